/*
 * Adds one exercise to a day of a plan through a bottom sheet with two steps: choose the plan,
 * then the day. planUuid_ holds the step: while it is empty rebuild() lists plans, otherwise the
 * training days of that plan, and choosePlan() switches between them. newPlan() and newDay()
 * create what is missing and then go on to add(), where every path ends: it writes the exercise,
 * closes the sheet and shows a message. While a write runs, busy_ disables the tiles that would
 * start another.
 */
#include "features/training/plans/add_to_plan_sheet.h"

#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "state/training/plan_actions.h"
#include "state/training/plan_providers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tvl {

BottomSheet* showAddToPlanSheet(QWidget* context, ProviderScope& scope, const QString& exerciseName,
                                const QString& exerciseUuid) {
    auto* content = new AddToPlanSheet(scope, exerciseUuid, exerciseName);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    // The content must exist before the sheet that shows it, so it learns its sheet only now;
    // closeSheet() does nothing until then.
    content->setSheet(sheet);
    return sheet;
}

AddToPlanSheet::AddToPlanSheet(ProviderScope& scope, QString exerciseUuid, QString exerciseName, QWidget* parent)
    : ConsumerWidget(scope, parent), exerciseUuid_(std::move(exerciseUuid)), exerciseName_(std::move(exerciseName)) {
    setObjectName(QStringLiteral("addToPlanSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    back_ = new IconButton(icon(u"arrow_back"), QStringLiteral("Back to the plan list"), this);
    back_->setObjectName(QStringLiteral("backToPlans"));
    // An empty uuid means that no plan is chosen, which takes the sheet back to the plan list.
    connect(back_, &QAbstractButton::clicked, this, [this] { choosePlan({}, {}); });
    header->addWidget(back_);
    title_ = new StyledLabel({}, &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle"));
    header->addWidget(title_, 1);
    column->addLayout(header);
    column->addWidget(new StyledLabel(exerciseName_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("exerciseName")));

    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 8, 0, 8);
    listLayout_->setSpacing(0);
    column->addWidget(list_);
    // Tells the user which sets to expect, since add() passes none and leaves them to the
    // repository. The text has to follow if that default changes.
    column->addWidget(new StyledLabel(QStringLiteral("Added as three sets of eight to twelve — the editor’s default, not a recommendation for this "
                       "movement. Change the sets, reps and load in the plan itself."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("footnote")));
    // Comes last because it uses the back button, the title and the list made above.
    rebuild();
}

AddToPlanSheet::~AddToPlanSheet() = default;

// Appends to the end of the list, so the order of the calls is the order on screen.
ListTile* AddToPlanSheet::addTile(const QString& name, const QString& glyph, const QString& title,
                                  const QString& subtitle) {
    auto* tile = new ListTile(icon(glyph), title, subtitle, list_);
    tile->setObjectName(name);
    listLayout_->addWidget(tile);
    return tile;
}

void AddToPlanSheet::rebuild() {
    const bool dayStep = !planUuid_.isEmpty();
    back_->setVisible(dayStep);
    title_->setText(dayStep ? QStringLiteral("Which day of ") + planName_ + QStringLiteral("?")
                            : QStringLiteral("Add to a plan"));
    // The list is made again from the current values; the focus, when it was in the list, goes to the sheet's
    // first control afterwards rather than being lost.
    const bool focusInList = list_->isAncestorOf(QApplication::focusWidget());
    // takeAt() gives the item to the caller but not the widget in it, so the two are disposed of
    // separately. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from view and from lookups at once; deleted when control is back in the event loop.
            w->hide();
            w->setObjectName(QString());
            // A click on a tile can lead here through choosePlan(); deleting the tile outright
            // would destroy the sender while its signal is still being handled.
            w->deleteLater();
        }
        delete item;
    }
    if (!dayStep) {
        const std::optional<QList<WorkoutPlan>>& plans = watch(plansProvider).valueOrNull();
        if (!plans || plans->isEmpty()) {
            listLayout_->addWidget(new StyledLabel(QStringLiteral("No plans yet. Create one and this exercise becomes its first entry."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, list_, QStringLiteral("noPlans")));
        } else {
            for (const WorkoutPlan& plan : *plans) {
                ListTile* tile = addTile(QStringLiteral("plan_") + plan.uuid,
                                         plan.active ? QStringLiteral("play_circle") : QStringLiteral("radio_button_unchecked"),
                                         plan.name, plan.active ? QStringLiteral("Active") : QString());
                // The uuid and name are copied, as `plan` refers into a list that may have been
                // replaced by the time of the click.
                connect(tile, &ListTile::clicked, this,
                        [this, uuid = plan.uuid, name = plan.name] { choosePlan(uuid, name); });
            }
        }
        listLayout_->addWidget(new SheetDivider(list_));
        ListTile* create = addTile(QStringLiteral("newPlan"), QStringLiteral("add"), QStringLiteral("New plan…"));
        // The busy state is applied only while tiles are being made, which is why setBusy() has to
        // rebuild the list.
        create->setEnabled(!busy_);
        connect(create, &ListTile::clicked, this, [this] { newPlan(); });
    } else {
        // The outer optional is empty while there is no value, the inner one when there is no such
        // plan.
        const std::optional<std::optional<PlanDetail>>& detail = watch(planDetailProvider(planUuid_)).valueOrNull();
        int shown = 0;
        if (detail && *detail) {
            for (const PlannedDay& day : (*detail)->days) {
                // Rest days take no exercises. They are not counted as shown either, so a plan
                // with only rest days gets the message below.
                if (day.day.isRestDay) continue;
                const int n = static_cast<int>(day.exercises.size());
                // Gives "Empty" for 0, "1 exercise" for 1 and "3 exercises" for 3.
                const QString subtitle = n == 0 ? QStringLiteral("Empty")
                                                : QString::number(n) + QStringLiteral(" exercise") +
                                                      (n == 1 ? QString() : QStringLiteral("s"));
                ListTile* tile = addTile(QStringLiteral("day_") + day.day.uuid, QStringLiteral("today"), day.day.name,
                                         subtitle);
                tile->setEnabled(!busy_);
                connect(tile, &ListTile::clicked, this,
                        [this, uuid = day.day.uuid, name = day.day.name] { add(uuid, name); });
                ++shown;
            }
        }
        if (shown == 0) {
            listLayout_->addWidget(new StyledLabel(QStringLiteral("This plan has no training days yet."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, list_, QStringLiteral("noDays")));
        }
        listLayout_->addWidget(new SheetDivider(list_));
        ListTile* create = addTile(QStringLiteral("newDay"), QStringLiteral("add"), QStringLiteral("New day…"));
        create->setEnabled(!busy_);
        connect(create, &ListTile::clicked, this, [this] { newDay(); });
    }
    // The back button is hidden in the plan step, so the list itself takes the focus there. The
    // cast gives both branches the same type.
    if (focusInList) (dayStep ? static_cast<QWidget*>(back_) : list_)->setFocus(Qt::OtherFocusReason);
}

void AddToPlanSheet::choosePlan(const QString& uuid, const QString& name) {
    planUuid_ = uuid;
    planName_ = name;
    rebuild();
}

void AddToPlanSheet::setBusy(bool busy) {
    // Leaves the tiles and the focus alone when nothing changes, since each rebuild replaces the
    // whole list.
    if (busy_ == busy) return;
    busy_ = busy;
    rebuild();
}

// Marks the sheet as a whole rather than one tile: a rebuild during the write replaces the tiles,
// while the flag carries over to the new ones.
ActionControls AddToPlanSheet::busyMark() {
    QPointer<AddToPlanSheet> self(this);
    return ActionControls::busy(this, [self](bool on) { self->setBusy(on); });
}

void AddToPlanSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

// Creates the plan together with a first day, as an exercise can only be added to a day, and then
// adds to that day without asking further.
void AddToPlanSheet::newPlan() {
    QPointer<AddToPlanSheet> self(this);
    askForName(this,
               {QStringLiteral("New plan"), QStringLiteral("Upper / lower, 5-day split, off-season…"), QString(),
                QString(), QStringLiteral("Create")},
               [self](std::optional<QString> name) {
                   if (!self || !name || name->isEmpty()) return;
                   const std::shared_ptr<PlanActions> actions = self->read(planActionsProvider);
                   const QString planName = *name;
                   runAction(
                       OverlayHost::of(self), self->busyMark(),
                       [actions, planName] { return actions->createWithDay(planName, QStringLiteral("Day 1")); },
                       [self, planName](const NewPlanAndDay& made) {
                           if (!self) return;
                           // Switches to the new plan before adding, so the sheet shows that
                           // plan's days until add() closes it.
                           self->choosePlan(made.planUuid, planName);
                           self->add(made.dayUuid, QStringLiteral("Day 1"));
                       });
               });
}

void AddToPlanSheet::newDay() {
    const std::optional<std::optional<PlanDetail>>& detail = read(planDetailProvider(planUuid_)).valueOrNull();
    // Counts every day, rest days included: a plan with two training days and one rest day
    // suggests "Day 4". Without loaded data the suggestion is "Day 1".
    const int next = (detail && *detail ? static_cast<int>((*detail)->days.size()) : 0) + 1;
    QPointer<AddToPlanSheet> self(this);
    // Kept from the start, so the day goes to the plan it was asked for even if the sheet has
    // moved to another one since.
    const QString planUuid = planUuid_;
    askForName(this,
               {QStringLiteral("New day"), QStringLiteral("Push, Legs, Day %1…").arg(next),
                QStringLiteral("Day %1").arg(next), QString(), QStringLiteral("Create")},
               [self, planUuid](std::optional<QString> name) {
                   if (!self || !name || name->isEmpty()) return;
                   const std::shared_ptr<PlanRepository> repo = self->read(planRepositoryProvider);
                   const QString dayName = *name;
                   runAction(
                       OverlayHost::of(self), self->busyMark(),
                       [repo, dayName, planUuid] { return repo->addDay(dayName, planUuid); },
                       [self, dayName](const QString& dayUuid) {
                           // If the sheet is gone by now, the new day stays in the plan but the
                           // exercise is not added.
                           if (!self) return;
                           self->add(dayUuid, dayName);
                       });
               });
}

void AddToPlanSheet::add(const QString& dayUuid, const QString& dayName) {
    // The window's overlays outlive the sheet, so the message can be shown after it closed.
    OverlayHost& host = OverlayHost::of(this);
    QPointer<OverlayHost> hostGuard(&host);
    QPointer<AddToPlanSheet> self(this);
    const std::shared_ptr<PlanRepository> repo = read(planRepositoryProvider);
    // Built before the write, as the sheet and its exercise name may no longer exist when the
    // message is shown.
    const QString message = exerciseName_ + QStringLiteral(" added to ") + dayName + QStringLiteral(".");
    runAction(
        host, busyMark(), [repo, dayUuid, exercise = exerciseUuid_] { return repo->addExercise(dayUuid, exercise); },
        [self, hostGuard, message](const QString&) {
                  if (!self) return;
                  // Closing may destroy this widget, so what follows uses only the captured
                  // message and the guarded host.
                  self->closeSheet();
                  if (hostGuard) hostGuard->showSnackBar(message);
              });
}

}  // namespace tvl
