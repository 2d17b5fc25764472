/*
 * Builds an editing form from labelled fields and lets its save start once nothing is refused. A
 * field works out its own refusal, shows it under its editor and reports Enter, which the form
 * turns into a move to the next field or an attempt to save. Fields, checked controls and the
 * check of the whole form meet in save(), which then calls the stored save function. That function
 * has to be set beforehand, or Save does nothing. Closing goes through the sheet that showFrom()
 * creates, and a shared flag records whether a save was the cause.
 */
#include "features/common/form_sheet.h"

#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

// --- a field --------------------------------------------------------------------------------------------------------

FormField::FormField(const QString& label, const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setObjectName(name + QStringLiteral("Field"));
    // The column begins as label and message. The editor later goes between them at index 1, and a
    // help line goes just above the message.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new StyledLabel(label, &TvlTextTheme::labelLarge, &TvlPalette::text, this);
    label_->setObjectName(name + QStringLiteral("Label"));
    column->addWidget(label_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::danger, this);
    message_->setObjectName(name + QStringLiteral("Message"));
    message_->hide();
    reserveMessageLine(*message_);
    column->addWidget(message_);
}

QString FormField::label() const { return label_->text(); }

// isHidden() tells the label's own state, so a message counts even while the form around it is not
// on screen; isVisible() would answer no then.
QString FormField::message() const { return message_->isHidden() ? QString() : message_->text(); }

void FormField::setMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    if (editor_) setFieldError(*editor_, !message.isEmpty());
}

void FormField::setHelp(const QString& help) {
    // Deleting the old line also takes it out of the layout, so a second call replaces the help
    // instead of adding another line.
    delete help_;
    help_ = nullptr;
    if (help.isEmpty()) return;
    help_ = new StyledLabel(help, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this);
    help_->setObjectName(name_ + QStringLiteral("Help"));
    // Under the editor, above the message line.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(message_), help_);
}

// Needs the editor in place and returns null without one. Afterwards the editor stands in the
// inner row, where the column's indexOf() no longer finds it, which is why a suffix can be set
// just once.
QLabel* FormField::setSuffix(const QString& suffix) {
    if (!editor_) return nullptr;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The new row takes over the editor's index, so help and message stay below it.
    const int at = column->indexOf(editor_);
    column->removeWidget(editor_);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(editor_, 1);
    auto* unit = new StyledLabel(suffix, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this,
                                 name_ + QStringLiteral("Suffix"));
    line->addWidget(unit);
    column->insertLayout(at, line);
    return unit;
}

bool FormField::check() {
    const QString why = problem();
    setMessage(why);
    return why.isEmpty();
}

void FormField::setEditor(QWidget* editor) {
    editor_ = editor;
    editor->setAccessibleName(label_->text());
    label_->setBuddy(editor);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, editor);
    // Lets save(), showFrom() and submitFrom() call setFocus() on the field and have the cursor
    // land in the editor.
    setFocusProxy(editor);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        connect(line, &QLineEdit::returnPressed, this, &FormField::submitted);
        // A message goes once the text it was about is changed.
        connect(line, &QLineEdit::textEdited, this, [this] {
            // Checked while typing only when a message already shows, so a half-typed first entry
            // is not refused. The full check runs again, so the message may also change: clearing
            // a required text whose check had failed now shows `missing`.
            if (!message().isEmpty()) check();
        });
    }
}

// The body reads rule_ and not the parameter, which has been moved from by then.
TextFormField::TextFormField(const QString& label, const QString& name, TextRule rule, QWidget* parent)
    : FormField(label, name, parent), edit_(new QLineEdit(this)), rule_(std::move(rule)) {
    edit_->setObjectName(name);
    edit_->setMaxLength(rule_.maxChars);
    edit_->setPlaceholderText(rule_.placeholder);
    setEditor(edit_);
    setHelp(rule_.help);
}

QString TextFormField::text() const { return edit_->text().trimmed(); }

void TextFormField::setText(const QString& text) { edit_->setText(text); }

QString TextFormField::problem() const {
    const QString typed = text();
    // The text is trimmed, so spaces alone count as empty. An optional field left empty is
    // accepted without asking rule_.check.
    if (typed.isEmpty()) return rule_.required ? rule_.missing : QString();
    return rule_.check ? rule_.check(typed) : QString();
}

NumberFormField::NumberFormField(const QString& label, const QString& name, NumberRule rule, QWidget* parent)
    : FormField(label, name, parent), edit_(new NumberField(rule.mode, this)), rule_(std::move(rule)) {
    edit_->setObjectName(name);
    edit_->setMaxDecimals(rule_.decimals);
    // A minus sign can be typed only when the range reaches below zero.
    edit_->setAllowNegative(rule_.min < 0);
    setEditor(edit_);
}

std::optional<double> NumberFormField::value() const { return edit_->value(); }

void NumberFormField::setValue(std::optional<double> value) { edit_->setValue(value, rule_.decimals); }

QString NumberFormField::problem() const {
    const std::optional<double> number = value();
    if (!number) return rule_.required ? rule_.missing : QString();
    // Both ends belong to the range: with 20 to 400, the values 20 and 400 pass.
    if (*number >= rule_.min && *number <= rule_.max) return {};
    if (*number < rule_.min && !rule_.below.isEmpty()) return rule_.below;
    // An integer rule may still carry the default of 2 decimals, so its bounds are written with
    // none.
    const int decimals = rule_.mode == NumberField::Mode::integer ? 0 : rule_.decimals;
    QString text = QStringLiteral("Enter ") + formatTrimmed(rule_.min, decimals) + QStringLiteral(" to ") +
                   formatTrimmed(rule_.max, decimals);
    if (!rule_.unit.isEmpty()) text += QLatin1Char(' ') + rule_.unit;
    if (!rule_.why.isEmpty()) text += QStringLiteral(": ") + rule_.why;
    return text + QLatin1Char('.');
}

// --- the sheet ------------------------------------------------------------------------------------------------------

FormSheet::FormSheet(const QString& name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    title_ = new StyledLabel(title, &TvlTextTheme::titleLarge, &TvlPalette::text, this);
    title_->setObjectName(name + QStringLiteral("Title"));
    column->addWidget(title_);
    // The fields have a box of their own, so setLoading() can hide them together and the form's
    // message line keeps its place below them, however many are added later.
    fieldsBox_ = new QWidget(this);
    fieldsColumn_ = new QVBoxLayout(fieldsBox_);
    fieldsColumn_->setContentsMargins(0, 0, 0, 0);
    fieldsColumn_->setSpacing(8);
    column->addWidget(fieldsBox_);
    auto* row = new QHBoxLayout;
    closingRow_ = row;
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    cancelButton_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, this);
    cancelButton_->setObjectName(name + QStringLiteral("Cancel"));
    connect(cancelButton_, &QAbstractButton::clicked, this, &FormSheet::closeSheet);
    saveButton_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    saveButton_->setObjectName(name + QStringLiteral("Save"));
    connect(saveButton_, &QAbstractButton::clicked, this, &FormSheet::save);
    row->addStretch(1);
    row->addWidget(cancelButton_);
    row->addWidget(saveButton_);
    // Last in the column, so a sheet taller than the window keeps the row in view.
    column->addLayout(row);
}

FormSheet::~FormSheet() = default;

TextFormField* FormSheet::addText(const QString& label, const QString& name, TextRule rule) {
    auto* field = new TextFormField(label, name, std::move(rule), this);
    addField(field);
    return field;
}

NumberFormField* FormSheet::addNumber(const QString& label, const QString& name, NumberRule rule) {
    auto* field = new NumberFormField(label, name, std::move(rule), this);
    addField(field);
    return field;
}

void FormSheet::addWidget(QWidget* widget) {
    widget->setParent(this);
    fieldsColumn_->addWidget(widget);
}

void FormSheet::addLabelled(const QString& label, QWidget* control) {
    auto* part = new QWidget(this);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new StyledLabel(label, &TvlTextTheme::labelLarge, &TvlPalette::text, part);
    column->addWidget(caption);
    control->setParent(part);
    // A name the control already has is kept.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
    caption->setBuddy(control);
    column->addWidget(control);
    fieldsColumn_->addWidget(part);
}

// The second number of a pair is a layout stretch: 2 and 1 give the first field about two thirds
// of the width. The fields join fields_ like those of addField(), so Enter and the checks treat
// them alike.
void FormSheet::addRow(const QList<std::pair<FormField*, int>>& fields) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (const auto& entry : fields) {
        FormField* const field = entry.first;
        const int stretch = entry.second;
        field->setParent(row);
        fields_.append(field);
        // Aligned at the top, so a help line under one field does not shift its neighbour's label
        // and editor.
        line->addWidget(field, stretch, Qt::AlignTop);
        connect(field, &FormField::submitted, this, [this, field] { submitFrom(field); });
    }
    fieldsColumn_->addWidget(row);
}

void FormSheet::addChecked(QWidget* control, std::function<bool()> accept) {
    addWidget(control);
    if (!firstChecked_) firstChecked_ = control;
    // The control may be deleted before the form is. The check then counts as accepted and
    // `accept` is not called.
    QPointer<QWidget> shown(control);
    addCheck([shown, accept = std::move(accept)]() -> QWidget* {
        return shown && !accept() ? shown.data() : nullptr;
    });
}

void FormSheet::addCheck(std::function<QWidget*()> refused) { checks_.append(std::move(refused)); }

void FormSheet::setSnackBarCheck(std::function<QString()> check, int durationMs) {
    snackBarCheck_ = std::move(check);
    snackBarMs_ = durationMs;
}

// The order in fields_ is the order in which fields are checked, Enter moves on and the first
// focus is chosen.
void FormSheet::addField(FormField* field) {
    field->setParent(this);
    fields_.append(field);
    fieldsColumn_->addWidget(field);
    connect(field, &FormField::submitted, this, [this, field] { submitFrom(field); });
}

void FormSheet::setCheck(const QString& messageName, std::function<QString()> check) {
    check_ = std::move(check);
    setMessageLine(messageName);
}

void FormSheet::setMessageLine(const QString& name, ColorRole colour) {
    // An existing line is only renamed and keeps its colour, so a colour other than danger has to
    // be given before setCheck() or a first message makes the line.
    if (formMessage_) {
        formMessage_->setObjectName(name);
        return;
    }
    formMessage_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, colour, this, name);
    formMessage_->hide();
    reserveMessageLine(*formMessage_);
    // Under the fields, over the closing row.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(fieldsBox_) + 1, formMessage_);
}

bool FormSheet::showsFormMessage() const { return formMessage_ && !formMessage_->isHidden(); }

void FormSheet::showFormMessage(const QString& message) {
    if (!formMessage_) setMessageLine(objectName() + QStringLiteral("Message"));
    formMessage_->setText(message);
    formMessage_->setVisible(!message.isEmpty());
}

ActionControls FormSheet::heldControls() {
    QList<QWidget*> held{this};
    for (int i = 0; i < closingRow_->count(); ++i) {
        // The stretch in the row has no widget and is passed over.
        if (QWidget* w = closingRow_->itemAt(i)->widget()) held.append(w);
    }
    if (busyLabel_.isEmpty()) return ActionControls(held);
    QPointer<TvlButton> button(saveButton_);
    // Read as the save starts, so the label given back afterwards is the one shown just before.
    const QString idle = saveButton_->text();
    const QString busy = busyLabel_;
    return ActionControls(held).withMark(this, [button, idle, busy](bool on) {
        if (button) button->setText(on ? busy : idle);
    });
}

void FormSheet::whenDismissed(QObject* context, std::function<void()> dismissed) {
    // Has to follow showFrom(): before that there is no sheet to listen to and the call has no
    // effect.
    if (!sheet_ || !dismissed) return;
    connect(sheet_, &ModalLayer::finished, context, [bySave = closedBySave_, dismissed = std::move(dismissed)] {
        if (!*bySave) dismissed();
    });
}

// The flag is set before the close, so a listener that hears finished() during the close already
// reads the right cause.
void FormSheet::closeAfterSave() {
    *closedBySave_ = true;
    closeSheet();
}

void FormSheet::setLoading(bool loading) {
    // The ring doubles as the loading state. Asking twice for the same state changes nothing, so
    // there is one ring at most.
    if (loading == (loading_ != nullptr)) return;
    auto* column = static_cast<QVBoxLayout*>(layout());
    QList<QWidget*> parts{title_, fieldsBox_};
    for (int i = 0; i < closingRow_->count(); ++i) {
        if (QWidget* w = closingRow_->itemAt(i)->widget()) parts.append(w);
    }
    if (loading) {
        loading_ = new QWidget(this);
        auto* ring = new QVBoxLayout(loading_);
        ring->setContentsMargins(24, 24, 24, 24);
        auto* progress = new CircularProgress(32, loading_);
        progress->setObjectName(objectName() + QStringLiteral("Loading"));
        ring->addWidget(progress, 0, Qt::AlignCenter);
        column->insertWidget(0, loading_);
        loading_->show();
        // What a screen hid of its own stays hidden once the form shows.
        for (QWidget* w : parts) {
            // A widget that was not shown yet also reports isHidden(). The attribute separates it
            // from one hidden on purpose; without that test, loading before the first show would
            // leave the whole form out of the list to show again.
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
            w->hide();
            hiddenWhileLoading_.append(w);
        }
        return;
    }
    delete loading_;
    loading_ = nullptr;
    for (const QPointer<QWidget>& w : std::as_const(hiddenWhileLoading_)) {
        // Shows just what loading hid, and skips what was deleted in the meantime.
        if (w) w->show();
    }
    hiddenWhileLoading_.clear();
}

// Stores its work in the same save_ as setSave(), so whichever was called last decides what Save
// does.
void FormSheet::setHandOn(const QString& label, std::function<void()> handOn) {
    setSaveLabel(label);
    save_ = [this, handOn = std::move(handOn)](OverlayHost&) {
        // Closing may end the form, and this with it: the call is kept apart first.
        const std::function<void()> call = handOn;
        closeAfterSave();
        if (call) call();
    };
}

void FormSheet::addLeadingButton(TvlButton* button) {
    button->setParent(this);
    // Index 0 lies before the stretch, which pushes the button to the far end from Cancel and
    // Save. A second leading button lands ahead of the first.
    closingRow_->insertWidget(0, button);
}

void FormSheet::setSaveLabel(const QString& label) { saveButton_->setText(label); }

BottomSheet* FormSheet::showFrom(QWidget* from) {
    sheet_ = OverlayHost::of(from).showBottomSheet(this);
    sheet_->setObjectName(objectName() + QStringLiteral("Sheet"));
    // The keyboard starts in the first field, or the first control checked with them in a form without fields.
    if (!fields_.isEmpty()) {
        fields_.front()->setFocus(Qt::OtherFocusReason);
    } else if (firstChecked_) {
        firstChecked_->setFocus(Qt::OtherFocusReason);
    }
    return sheet_;
}

bool FormSheet::save() {
    // A running save holds the form disabled, so a second Save or Enter ends here.
    if (loading_ || !isEnabled() || !saveButton_->isEnabled() || !save_) return false;
    if (ready_ && !ready_()) return false;
    if (snackBarCheck_) {
        const QString refused = snackBarCheck_();
        if (!refused.isEmpty()) {
            SnackBarOptions options;
            options.durationMs = snackBarMs_;
            OverlayHost::of(this).showSnackBar(refused, options);
            return false;
        }
    }
    QWidget* first = nullptr;
    // The loop goes on after a refusal so that the messages appear together. With the second and
    // fourth field refused, both show theirs and the second takes the focus.
    for (FormField* field : std::as_const(fields_)) {
        if (!field->check() && !first) first = field;
    }
    for (const std::function<QWidget*()>& check : std::as_const(checks_)) {
        // Called before `first` is looked at, because the check also shows or clears the control's
        // own note.
        QWidget* refused = check();
        if (refused && !first) first = refused;
    }
    // Runs even when a field was refused, so its check must cope with values that are missing or
    // out of range.
    const QString refused = check_ ? check_() : QString();
    // An empty answer hides the message left from the save before.
    if (formMessage_) showFormMessage(refused);
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!refused.isEmpty()) return false;
    // The write may still be running when this returns, so true means started and not succeeded.
    save_(OverlayHost::of(this));
    return true;
}

void FormSheet::submitFrom(FormField* field) {
    const qsizetype at = fields_.indexOf(field);
    // With three fields, Enter in the first (at 0) moves to index 1, while in the last (at 2)
    // there is no index 3 and the form saves. The tab reason makes a line edit select its text,
    // ready to be typed over.
    if (enterMovesOn_ && at >= 0 && at + 1 < fields_.size()) {
        fields_.at(at + 1)->setFocus(Qt::TabFocusReason);
        return;
    }
    save();
}

QString FormSheet::firstMessage() const {
    for (const FormField* field : fields_) {
        if (!field->message().isEmpty()) return field->message();
    }
    return formMessage_ && !formMessage_->isHidden() ? formMessage_->text() : QString();
}

void FormSheet::clearFormMessage() {
    if (formMessage_) formMessage_->hide();
}

void FormSheet::rebuildSoon(std::function<void()> rebuild) {
    // Until the pending run is done, further requests are dropped together with their function, so
    // callers should pass one that reads the current state when it runs.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this, rebuild = std::move(rebuild)] {
        // Cleared before the call, so a change made during the rebuild can ask for another one.
        rebuildPending_ = false;
        rebuild();
    });
}

void FormSheet::closeSheet() {
    // Null before showFrom() and once the sheet is destroyed; closing then does nothing.
    if (sheet_) sheet_->close();
}

}  // namespace tvl
