/*
 * Each dialog is built the same way: the content widget first, then the dialog shown through the
 * anchor's overlay host, then the buttons and the finished signal wired to one shared reply. The
 * reply closes the dialog and passes on the value, with nullopt standing for cancel or dismissal.
 * Renaming a plan only fills in a request and leaves the rest to askForName. The caller gets its
 * answer through the callback, while the returned dialog pointer is there as soon as it is shown.
 */
#include "features/training/plans/plan_dialogs.h"

#include "features/training/plans/plan_sheet_parts.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

// Calls `answer` exactly once, whichever way the dialog ends.
template <class T>
struct OnceAnswer {
    // Shared because the reply is copied into several closures; a plain bool would give each copy
    // its own flag and allow a second answer.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::shared_ptr<std::function<void(std::optional<T>)>> answer;

    explicit OnceAnswer(std::function<void(std::optional<T>)> a)
        : answer(std::make_shared<std::function<void(std::optional<T>)>>(std::move(a))) {}
    void operator()(QPointer<TvlDialog> dialog, std::optional<T> value) const {
        // The flag is set before close(), since closing can bring the finished signal back here
        // with nullopt. That nested call then returns at once and the real value still reaches the
        // caller.
        if (*done) return;
        *done = true;
        if (dialog) dialog->close();
        (*answer)(std::move(value));
    }
};

}  // namespace

TvlDialog* askPlanName(QWidget* anchor, const QString& currentName, std::function<void(std::optional<QString>)> answer) {
    NameRequest request;
    request.title = QStringLiteral("Rename this plan");
    request.hint = QStringLiteral("Upper/lower, Off-season, Week 1–4…");
    request.initial = currentName;
    request.label = QStringLiteral("Name");
    request.confirm = QStringLiteral("Save");
    request.selectAll = true;
    return askForName(anchor, request, std::move(answer));
}

// Whether this edits or adds depends on currentName being present, not on its text. An empty field
// is answered as an empty name, which the caller must tell apart from nullopt.
TvlDialog* askDay(QWidget* anchor, const std::optional<QString>& currentName, bool restDay,
                  std::function<void(std::optional<DayAnswer>)> answer) {
    const bool editing = currentName.has_value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dayDialogContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, content));
    auto* field = new QLineEdit(currentName.value_or(QString()), content);
    field->setObjectName(QStringLiteral("dayName"));
    field->setAccessibleName(QStringLiteral("Name"));
    field->setPlaceholderText(QStringLiteral("Push, Lower body, Saturday…"));
    field->setMinimumWidth(320);
    // Enter in the field does not close this dialog: the switch below it is part of the answer.
    field->installEventFilter(new EnterFilter(field, {}));
    column->addWidget(field);
    auto* rest = new SwitchRow(QStringLiteral("Rest day"), {}, content);
    rest->setObjectName(QStringLiteral("restDaySwitch"));
    rest->setChecked(restDay);
    column->addWidget(rest);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(
        content, editing ? QStringLiteral("Rename this day") : QStringLiteral("Add a day"));
    QPointer<TvlDialog> guard(dialog);
    const OnceAnswer<DayAnswer> reply(std::move(answer));
    // Covers endings that press no button. After a button has answered, this call finds the flag
    // set and does nothing.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [guard, reply](const QVariant&) { reply(guard, std::nullopt); });
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard, reply] { reply(guard, std::nullopt); });
    dialog->addButton(editing ? QStringLiteral("Save") : QStringLiteral("Add"), TvlDialog::Role::primary,
                      [guard, reply, field, rest] { reply(guard, DayAnswer{field->text().trimmed(), rest->isChecked()}); });
    field->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// The ticked uuids live in one shared list that the toggles change and the confirm button reads.
TvlDialog* askSuperset(QWidget* anchor, const QList<PlannedExercise>& exercises,
                       std::function<void(std::optional<QStringList>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("supersetDialogContent"));
    content->setFixedWidth(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto chosen = std::make_shared<QStringList>();
    QList<QCheckBox*> boxes;
    for (const PlannedExercise& e : exercises) {
        auto* box = new QCheckBox(e.exerciseName, content);
        box->setObjectName(QStringLiteral("pick_") + e.row.uuid);
        column->addWidget(box);
        boxes.append(box);
    }
    column->addWidget(new StyledLabel(QStringLiteral("Pick at least two. They will be performed back to back with rest only "
                                                "after the last one."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content));

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, QStringLiteral("Superset which exercises?"));
    QPointer<TvlDialog> guard(dialog);
    const OnceAnswer<QStringList> reply(std::move(answer));
    QObject::connect(dialog, &ModalLayer::finished, dialog, [guard, reply](const QVariant&) { reply(guard, std::nullopt); });
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard, reply] { reply(guard, std::nullopt); });
    TvlButton* group = dialog->addButton(QStringLiteral("Group them"), TvlDialog::Role::primary, [guard, reply, chosen] {
        // Repeats the rule behind the button's enabled state, so fewer than two uuids can never be
        // answered.
        if (chosen->size() >= 2) reply(guard, *chosen);
    });
    group->setEnabled(false);
    for (int i = 0; i < boxes.size(); ++i) {
        // boxes and exercises run in parallel, so index i means the same exercise in both. The
        // uuid is copied because the list is only borrowed for this call and a toggle comes later.
        const QString uuid = exercises[i].row.uuid;
        QObject::connect(boxes[i], &QCheckBox::toggled, group, [chosen, uuid, group](bool on) {
            // Removing first keeps each uuid in the list once and puts a fresh tick last: ticking
            // B, A, C, then unticking and reticking B, gives A, C, B.
            chosen->removeAll(uuid);
            if (on) chosen->append(uuid);
            group->setEnabled(chosen->size() >= 2);
        });
    }
    // front() needs a non-empty list, and a day without exercises yields no boxes.
    if (!boxes.isEmpty()) boxes.front()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

}  // namespace tvl
