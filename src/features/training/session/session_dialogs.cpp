/*
 * Shows three modal dialogs that share one route from the user to the caller. A parentless content
 * column is filled with fields and handed to the overlay host, then buttons are added whose
 * handlers close the dialog with or without a value. The callback runs from the dialog's finished
 * signal and not from a button, so an end without a value turns into an empty answer in one place.
 * Showing does not wait for the user: the functions return while the dialog is open, so the
 * handlers copy what they need and check a QPointer to the dialog before using it.
 */
#include "features/training/session/session_dialogs.h"

#include "features/training/session/set_fields.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/training/workout_controller.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tvl {

namespace {

// Hands back two linked objects: the widget is returned, its layout comes out through the
// reference. The widget has no parent here, so a caller must pass it on to showDialog; the layout
// belongs to the widget.
QWidget* dialogColumn(const QString& name, QVBoxLayout*& column) {
    auto* content = new QWidget;
    content->setObjectName(name);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return content;
}

}  // namespace

void showRenameSessionDialog(QWidget* from, const QString& currentName,
                             std::function<void(std::optional<QString>)> answer) {
    QVBoxLayout* column = nullptr;
    QWidget* content = dialogColumn(QStringLiteral("renameSessionContent"), column);
    column->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::labelLarge, &TvlPalette::text, content));
    auto* field = new QLineEdit(currentName, content);
    field->setObjectName(QStringLiteral("renameSessionField"));
    field->setAccessibleName(QStringLiteral("Name"));
    field->setPlaceholderText(QStringLiteral("Push, Leg day, Morning session\u2026"));
    field->setMaxLength(120);
    column->addWidget(field);
    column->addWidget(new StyledLabel(QStringLiteral("Leave it empty and it is listed by its date."),
                                      &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content));

    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Name this workout"));
    dialog->setObjectName(QStringLiteral("renameSessionDialog"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(QStringLiteral("renameSessionCancel"));
    // Shared by the Save button and the Return key, so both trim and close alike. The guard is
    // tested before the field is read because the field is a raw pointer into the dialog's
    // content. A text of blanks trims to an empty string, which still makes a valid QVariant and
    // so differs from Cancel.
    auto save = [guard, field] {
        if (guard) guard->close(field->text().trimmed());
    };
    dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary, save)
        ->setObjectName(QStringLiteral("renameSessionSave"));
    QObject::connect(field, &QLineEdit::returnPressed, dialog, save);
    // The dialog is also the context object, so the connection ends with it. Validity decides the
    // answer, not emptiness: testing for an empty string here would turn a cleared name into a
    // cancel.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer](const QVariant& result) {
        if (!result.isValid()) return answer(std::nullopt);
        answer(result.toString());
    });
    // With the whole name selected, the first key typed replaces it.
    field->setFocus();
    field->selectAll();
}

// The elapsed time has two uses here: converted to Duration it fills the sentence and the field,
// while the original milliseconds stay aside for "Keep it".
void showDurationCheckDialog(QWidget* from, std::chrono::milliseconds elapsed,
                             std::function<void(std::optional<std::chrono::milliseconds>)> answer) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    QVBoxLayout* column = nullptr;
    QWidget* content = dialogColumn(QStringLiteral("durationCheckContent"), column);
    column->addWidget(new StyledLabel(QStringLiteral("The clock has been running for ") +
                                          describeDuration(duration_cast<Duration>(elapsed)) +
                                          QStringLiteral(". If the session was left open, correct it here \u2014 "
                                                         "otherwise every average built on it is wrong."),
                                      &TvlTextTheme::bodyMedium, &TvlPalette::text, content));
    column->addWidget(new StyledLabel(QStringLiteral("Time"), &TvlTextTheme::labelLarge, &TvlPalette::text, content));
    QLineEdit* field = clockField(formatClock(duration_cast<Duration>(elapsed)), QStringLiteral("h:mm:ss"), content);
    field->setObjectName(QStringLiteral("durationCheckField"));
    field->setAccessibleName(QStringLiteral("Time"));
    column->addWidget(field);
    auto* reading = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content);
    reading->setObjectName(QStringLiteral("durationCheckReading"));
    column->addWidget(reading);

    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("How long was this workout?"));
    dialog->setObjectName(QStringLiteral("durationCheckDialog"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(QStringLiteral("durationCheckCancel"));
    // Sends back the elapsed count itself and ignores the field, so an edited or unreadable text
    // has no effect and nothing is lost by going through clock text. The count travels as qint64,
    // which the finished handler turns back into milliseconds.
    dialog->addButton(QStringLiteral("Keep it"), TvlDialog::Role::secondary, [guard, elapsed] {
        if (guard) guard->close(QVariant::fromValue<qint64>(elapsed.count()));
    })->setObjectName(QStringLiteral("durationCheckKeep"));
    // Parses the text again at the click instead of relying on the button's enabled state; a text
    // that does not parse leaves the dialog open. By the field's own hint 1:15:00 and 75 both mean
    // 75 minutes, which is sent as 4500000.
    TvlButton* use = dialog->addButton(QStringLiteral("Use this"), TvlDialog::Role::primary, [guard, field] {
        const std::optional<Duration> typed = parseClock(field->text());
        if (guard && typed) guard->close(QVariant::fromValue<qint64>(duration_cast<milliseconds>(*typed).count()));
    });
    use->setObjectName(QStringLiteral("durationCheckUse"));
    // Keeps the button and the line under the field in step with the text: either the time as it
    // was understood, or a hint in the danger colour with the button disabled.
    auto sync = [field, reading, use] {
        const std::optional<Duration> typed = parseClock(field->text());
        use->setEnabled(typed.has_value());
        if (typed) {
            reading->setText(QStringLiteral("= ") + describeDuration(*typed));
            followTextStyle(*reading, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle);
        } else {
            reading->setText(QStringLiteral("Could not read that. Try 1:15:00, or 75 for minutes."));
            followTextStyle(*reading, &TvlTextTheme::bodySmall, &TvlPalette::danger);
        }
    };
    QObject::connect(field, &QLineEdit::textChanged, dialog, sync);
    // The first text was set before the signal was connected, so the reading and the button need
    // this one direct call.
    sync();
    // A time of zero is a valid result and is passed on as zero; an invalid QVariant alone means
    // no answer.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer](const QVariant& result) {
        if (!result.isValid()) return answer(std::nullopt);
        answer(milliseconds(result.toLongLong()));
    });
    field->setFocus();
    field->selectAll();
}

// The logged values become text in the display units, and Save reads that text back through the
// same two displays. A value the set lacks leaves its field text empty.
void showEditSetDialog(QWidget* from, const SetLog& set, const QString& exerciseName, const SetTracks& tracks,
                       const MeasurementDisplay& mass, const MeasurementDisplay& distance,
                       std::function<void(std::optional<SetLogEdit>)> answer) {
    QVBoxLayout* column = nullptr;
    QWidget* content = dialogColumn(QStringLiteral("editSetContent"), column);
    SetEntryText start;
    if (set.loadKg) start.load = mass.format(*set.loadKg);
    if (set.reps) start.reps = QString::number(*set.reps);
    if (set.durationSeconds) start.time = formatClock(std::chrono::seconds(*set.durationSeconds));
    // The record holds metres while the display is given kilometres: 5000 m is passed as 5.0.
    if (set.distanceMetres) start.distance = distance.format(*set.distanceMetres / 1000.0);
    auto* fields = new SetFields(tracks, mass, distance, content);
    fields->setObjectName(QStringLiteral("editSetFields"));
    fields->setText(start);
    column->addWidget(fields);

    // A kind the logger does not offer (a failure set, say) keeps its kind: no chips are shown for it.
    const bool offersKinds = std::any_of(setKindChoices().begin(), setKindChoices().end(),
                                         [&set](SetKindChoice choice) { return setKindOf(choice) == set.setKind; });
    column->addSpacing(4);
    auto* kinds = new QWidget(content);
    kinds->setObjectName(QStringLiteral("editSetKinds"));
    kinds->setVisible(offersKinds);
    auto* flow = new FlowLayout(kinds);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new ChipGroup(kinds);
    // Chips are added in the order of setKindChoices(), and Save uses the checked index to look up
    // that same list, so the two orders must stay equal.
    for (SetKindChoice choice : setKindChoices()) {
        auto* chip = new TvlChip(setKindChoiceLabel(choice), TvlChip::Kind::choice, kinds);
        chip->setObjectName(QStringLiteral("editSetKind_") + setKindChoiceLabel(choice));
        group->addChip(chip);
        flow->addWidget(chip);
        if (setKindOf(choice) == set.setKind) chip->setChecked(true);
    }
    column->addWidget(kinds);
    auto* problem = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, content);
    problem->setObjectName(QStringLiteral("editSetProblem"));
    problem->hide();
    column->addWidget(problem);

    // A message about the old input disappears at the next change of the fields.
    QObject::connect(fields, &SetFields::changed, problem, &QWidget::hide);

    TvlDialog* dialog = OverlayHost::of(from).showDialog(
        content, QStringLiteral("Set ") + QString::number(set.setNumber) + QStringLiteral(" — ") + exerciseName);
    dialog->setObjectName(QStringLiteral("editSetDialog"));
    QPointer<TvlDialog> guard(dialog);
    // What the dialog answers, filled in by Save just before it closes.
    auto edit = std::make_shared<std::optional<SetLogEdit>>();

    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(QStringLiteral("editSetCancel"));
    dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary,
                      [guard, fields, group, problem, tracks, mass, distance, edit, offersKinds] {
                          if (!guard) return;
                          // The result holds either a message or a checked entry. A message is
                          // shown under the fields and the dialog stays open for another try.
                          const auto read =
                              readSetEntry(tracks, fields->text(), mass, distance, SetEntryUse::edit);
                          if (const QString* message = std::get_if<QString>(&read)) {
                              problem->setText(*message);
                              problem->show();
                              return;
                          }
                          const SetEntry& entry = std::get<SetEntry>(read);
                          // Untracked quantities stay unset in the edit, which keeps them apart
                          // from a tracked one whose entry is empty. For an exercise that tracks
                          // weight and reps, loadKg and reps are given while time and distance are
                          // left out.
                          SetLogEdit out;
                          if (tracks.weight) out.loadKg = Value<double>(entry.loadKg);
                          if (tracks.reps) out.reps = Value<qint64>(entry.reps);
                          if (tracks.duration) out.durationSeconds = Value<qint64>(entry.durationSeconds);
                          if (tracks.distance) out.distanceMetres = Value<double>(entry.distanceMetres);
                          const int checked = group->checkedIndex();
                          // An index below zero means no chip is checked. In that case, or when
                          // the chips are hidden, the kind is left out of the edit.
                          if (offersKinds && checked >= 0) out.setKind = setKindOf(setKindChoices().at(checked));
                          *edit = std::move(out);
                          // The value true just marks the result as valid; the edit itself goes
                          // through the shared pointer and must be stored before this call, since
                          // closing leads to the handler that reads it.
                          guard->close(true);
                      })
        ->setObjectName(QStringLiteral("editSetSave"));
    // Both conditions must hold for an edit to be passed on: a valid result and an edit that Save
    // has stored.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer, edit](const QVariant& result) {
        if (!result.isValid() || !edit->has_value()) return answer(std::nullopt);
        answer(*edit);
    });
    fields->focusFirst();
}

}  // namespace tvl
