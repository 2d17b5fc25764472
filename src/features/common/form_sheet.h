#pragma once

// A sheet that edits one thing: a title, typed fields one under the other and a closing row of "Cancel" and the
// save button. Each field has its label above it and under it the line that says why its value is refused; that
// line is kept whether shown or not (reserveMessageLine), so a message never moves the fields around it. On a sheet
// taller than the window the closing row stays in view under the scrolled fields (BottomSheet keeps a content's
// last row of buttons there).
//
// Save, or Enter in a one-line field, checks every field. A refused field shows its message and the first of them
// takes the focus; nothing is written. Otherwise the save runs once through runAction with the whole form disabled:
// success closes the sheet (then calls `saved`), a failure shows in the window's snack bar and gives the form back
// with everything typed still there. A second Save while one runs does nothing.
//
//     auto* form = new FormSheet(QStringLiteral("gymForm"), QStringLiteral("New gym"));
//     TextFormField* name = form->addText(QStringLiteral("Name"), QStringLiteral("gymName"), {.maxChars = 80});
//     NumberFormField* weight = form->addNumber(QStringLiteral("Weight"), QStringLiteral("weight"),
//                                               {.min = 20, .max = 400, .unit = QStringLiteral("kg")});
//     form->setSave(QStringLiteral("Save"), [repo, name] { return repo->create(name->text()); });
//     form->showFrom(this);

#include "features/common/write_action.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tvl {

class TvlButton;

// A labelled input of a form with its message line. problem() says why the value cannot be saved (empty when it
// can); check() shows that message, or clears it.
class FormField : public QWidget {
    Q_OBJECT
public:
    QString label() const;
    QWidget* editor() const { return editor_; }
    // The message shown now (empty when none).
    QString message() const;
    // Shows `message` under the field and marks the field refused; an empty message clears both.
    void setMessage(const QString& message);
    // A faint line under the editor saying what the field is for ("<name>Help"); empty removes it.
    void setHelp(const QString& help);
    // A unit after the editor on its line ("kg"); set once. The label ("<name>Suffix") is the form's; a unit that
    // follows a choice is changed on it.
    QLabel* setSuffix(const QString& suffix);
    bool check();
    virtual QString problem() const = 0;

Q_SIGNALS:
    // Enter in a one-line field.
    void submitted();

protected:
    // The field is named "<name>Field", its label "<name>Label" and its message "<name>Message".
    FormField(const QString& label, const QString& name, QWidget* parent);
    // Puts the editor under the label; the field takes it.
    void setEditor(QWidget* editor);

private:
    QString name_;
    QLabel* label_;
    QWidget* editor_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* message_;
};

// Text on one line. Refused: empty when required (`missing`), or what `check` says of the trimmed text.
struct TextRule {
    bool required = true;
    int maxChars = 200;
    QString missing = QStringLiteral("This cannot be empty.");
    std::function<QString(const QString&)> check = {};
    QString placeholder = {};
    QString help = {};
};

class TextFormField final : public FormField {
    Q_OBJECT
public:
    TextFormField(const QString& label, const QString& name, TextRule rule, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    // The text, trimmed.
    QString text() const;
    void setText(const QString& text);
    QString problem() const override;

private:
    QLineEdit* edit_;
    TextRule rule_;
};

// A number from `min` to `max` in `unit`, typed as NumberField allows. Refused: empty when required (`missing`),
// or outside the range ("Enter 20 to 400 kg." or, with a reason, "Enter 20 to 400 kg: the span of adult
// weights."); a number under `min` is refused with `below` instead when that is given ("A quantity cannot be
// negative.").
struct NumberRule {
    NumberField::Mode mode = NumberField::Mode::decimal;
    double min = 0;
    double max = 1e9;
    QString unit = {};
    QString why = {};
    int decimals = 2;
    bool required = true;
    QString missing = QStringLiteral("Enter a number.");
    QString below = {};
};

class NumberFormField final : public FormField {
    Q_OBJECT
public:
    NumberFormField(const QString& label, const QString& name, NumberRule rule, QWidget* parent = nullptr);
    NumberField* edit() const { return edit_; }
    // The number typed, whether or not it is in range; none while empty.
    std::optional<double> value() const;
    void setValue(std::optional<double> value);
    QString problem() const override;

private:
    NumberField* edit_;
    NumberRule rule_;
};

class FormSheet : public QWidget {
    Q_OBJECT
public:
    // The title is named "<name>Title", the buttons "<name>Cancel" and "<name>Save".
    FormSheet(const QString& name, const QString& title, QWidget* parent = nullptr);
    ~FormSheet() override;

    TextFormField* addText(const QString& label, const QString& name, TextRule rule = {});
    NumberFormField* addNumber(const QString& label, const QString& name, NumberRule rule = {});
    // A field of a kind of its own (a date, a pair of values): a FormField whose problem() says what it refuses;
    // the form owns it and checks it with the others.
    void addField(FormField* field);
    // Any other part of the form (a chip row, a note), in the order added; the form owns it.
    void addWidget(QWidget* widget);
    // A control of another kind (a choice from a list, a text of several lines) under its label, as a field
    // stands; the form owns it and names it for the label's reader.
    void addLabelled(const QString& label, QWidget* control);
    // A control that says itself why it refuses what it holds (a figure entry with its own note): the form owns it
    // and, on every save, calls `accept`, which shows or clears that note and answers whether the value can be
    // saved; a refused one stops the save and, when it is the first refused, takes the focus.
    void addChecked(QWidget* control, std::function<bool()> accept);
    // The same for controls the screen places itself (several figure entries side by side in a row it added):
    // `refused` checks them, shows or clears their notes and answers the first refused control, or none.
    void addCheck(std::function<QWidget*()> refused);
    // Fields side by side in one row (a value and its unit, the two ends of a range), each with its share of the
    // width; the form owns them and checks them with the others, in the order given.
    void addRow(const QList<std::pair<FormField*, int>>& fields);

    // The save button's label and what it runs: `start` returns the write's QFuture (see runAction). `saved`, when
    // given, runs after a success has closed the sheet, with the write's result if it takes one.
    template <class Start, class Saved = std::nullptr_t>
    void setSave(const QString& label, Start start, Saved saved = nullptr) {
        setSaveOrRefuse(label, std::move(start), nullptr, std::move(saved));
    }

    // As setSave, for a write whose answer may be a refusal (a generator that found nothing to build from): `refuse`
    // reads the answer, and a message keeps the sheet open with the form given back and the message on the form's
    // own line (setMessageLine); an empty one closes the sheet and calls `saved`. Once the form is gone, a refused
    // answer goes no further.
    template <class Start, class Refuse, class Saved = std::nullptr_t>
    void setSaveOrRefuse(const QString& label, Start start, Refuse refuse, Saved saved = nullptr) {
        setSaveLabel(label);
        save_ = [this, start = std::move(start), refuse = std::move(refuse),
                 saved = std::move(saved)](OverlayHost& host) mutable {
            QPointer<FormSheet> self(this);
            const ActionControls controls = heldControls();
            using Result = FutureValueOf<std::invoke_result_t<Start&>>;
            if constexpr (std::is_void_v<Result>) {
                static_assert(std::is_same_v<Refuse, std::nullptr_t>, "a write that answers nothing cannot refuse");
                runAction(host, controls, start, [self, saved] {
                    (void)saved;  // unused when nothing runs after the save
                    if (self) self->closeAfterSave();
                    if constexpr (!std::is_same_v<Saved, std::nullptr_t>) saved();
                });
            } else {
                runAction(host, controls, start, [self, refuse, saved](const Result& result) {
                    (void)saved;
                    (void)result;
                    (void)refuse;
                    if constexpr (!std::is_same_v<Refuse, std::nullptr_t>) {
                        if (!self) return;
                        const QString refused = refuse(result);
                        if (!refused.isEmpty()) {
                            self->showFormMessage(refused);
                            return;
                        }
                    }
                    if (self) self->closeAfterSave();
                    if constexpr (std::is_invocable_v<const Saved&, const Result&>) {
                        saved(result);
                    } else if constexpr (!std::is_same_v<Saved, std::nullptr_t>) {
                        saved();
                    }
                });
            }
        };
    }
    // The save button's label while its save runs ("Building…"); by default it keeps its own.
    void setBusyLabel(const QString& label) { busyLabel_ = label; }

    // For a form whose opener does the writing (a choice answered, a draft handed back): Save, once the fields are
    // accepted, closes the sheet and then calls `handOn`. Nothing runs in the sheet, so nothing is held.
    void setHandOn(const QString& label, std::function<void()> handOn);

    // A button of the form's own at the start of the closing row, apart from Cancel and the save button ("Remove");
    // the form owns it.
    void addLeadingButton(TvlButton* button);

    // Enter in a field moves to the next field and saves only in the last one (by default Enter saves in any).
    void setEnterMovesOn(bool movesOn) { enterMovesOn_ = movesOn; }
    // A check of the form as a whole, run with the fields' own on every save: a refusal that belongs to no one
    // field, or to several. What it answers is shown on the form's own message line over the closing row (named
    // `messageName`, its line kept whether shown or not) and stops the save; an empty answer lets it go on.
    void setCheck(const QString& messageName, std::function<QString()> check);
    // The form's own message line over the closing row, named `name`, in `colour` (danger unless a refusal is
    // rather a warning); made by setCheck when not made before. Every save clears it first.
    void setMessageLine(const QString& name, ColorRole colour = &TvlPalette::danger);
    // Whether the form's own line shows a message now.
    bool showsFormMessage() const;
    // A check run first on every save whose refusal belongs in no place of the form ("Give the plan a name
    // first."): it is said in the window's snack bar for `durationMs` and the save stops there, nothing else
    // checked or changed.
    void setSnackBarCheck(std::function<QString()> check, int durationMs);
    // Takes the form's own message away, as when the values it was about are changed.
    void clearFormMessage();
    // Whether the save closed the sheet (a write that succeeded, or values handed on) rather than Cancel or a
    // dismissal; an opener that hears the sheet close can tell the two apart.
    bool closedBySave() const { return *closedBySave_; }
    // Calls `dismissed` on `context`'s side when the sheet shown by showFrom closes other than by its save (Cancel,
    // Escape, a tap outside), as an opener waiting for an answer needs to hear.
    void whenDismissed(QObject* context, std::function<void()> dismissed);
    // The first message shown beside a field, in the order of the fields, else the form's own; empty when none.
    QString firstMessage() const;

    // Save (and Enter) do nothing, and say nothing, while `ready` answers no: there is nothing to write yet (the
    // profile it writes for is not loaded, neither a name nor a plan is given). The form stays as it is.
    void setReady(std::function<bool()> ready) { ready_ = std::move(ready); }

    // While a form reads what it edits, it shows only a progress ring in its place: no title, fields or buttons,
    // and Save does nothing. The form shows again as it was once loading ends.
    void setLoading(bool loading);
    bool isLoading() const { return loading_ != nullptr; }

    // Shows the form as a bottom sheet over `from`'s window; the sheet takes the form.
    BottomSheet* showFrom(QWidget* from);
    // Checks the fields and, when none is refused, starts the save. Returns whether it started.
    bool save();
    QLabel* titleLabel() const { return title_; }
    TvlButton* saveButton() const { return saveButton_; }
    TvlButton* cancelButton() const { return cancelButton_; }
    const QList<FormField*>& fields() const { return fields_; }

protected:
    // Closes the sheet the form is shown in, as after a write of the form's own that is not its save.
    void closeSheet();
    // Runs `rebuild` once on the next turn of the event loop, however often it is asked before then: a form that
    // listens to providers brings itself up to date once for any number of changes.
    void rebuildSoon(std::function<void()> rebuild);

private:
    void setSaveLabel(const QString& label);
    // The form and every button of its closing row, which may stand outside it, and the busy label's mark.
    ActionControls heldControls();
    void closeAfterSave();
    void showFormMessage(const QString& message);
    void submitFrom(FormField* field);

    QLabel* title_;
    QWidget* fieldsBox_;
    QVBoxLayout* fieldsColumn_;
    QHBoxLayout* closingRow_;
    QWidget* loading_ = nullptr;
    QList<QPointer<QWidget>> hiddenWhileLoading_;
    QLabel* formMessage_ = nullptr;
    std::function<QString()> check_;
    QString busyLabel_;
    std::function<QString()> snackBarCheck_;
    int snackBarMs_ = 0;
    QList<std::function<QWidget*()>> checks_;
    QPointer<QWidget> firstChecked_;
    TvlButton* cancelButton_;
    TvlButton* saveButton_;
    QList<FormField*> fields_;
    std::function<void(OverlayHost&)> save_;
    std::function<bool()> ready_;
    bool enterMovesOn_ = false;
    bool rebuildPending_ = false;
    // Shared, so that the sheet's close can still be told apart once the form is gone.
    std::shared_ptr<bool> closedBySave_ = std::make_shared<bool>(false);
    QPointer<BottomSheet> sheet_;
};

}  // namespace tvl
