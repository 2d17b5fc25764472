/*
 * Offers plan layouts with a number of sets per training day, and creates either a plan from the
 * chosen layout or an empty one with a single day. The choice lives in selected_ and setsPerDay_;
 * select() and changeSets() alter them and then call refresh(), which redraws the tiles, the
 * number and the summary from those two. Two flags, nameTyped_ and setsAdjusted_, keep a later
 * pick of a layout from overwriting what the user has entered. Both ways of creating end in the
 * created callback, which showNewPlanSheet() wraps so that its caller hears back a single time.
 */
#include "features/training/plans/new_plan_sheet.h"

#include "domain/planning/set_allocation.h"
#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "features/training/plans/plan_texts.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "state/training/plan_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tvl {

namespace {

// Rest days are passed over, and a plan without training days gives 0.
int largestSlots(const WorkoutPlanTemplate& plan) {
    int largest = 0;
    for (const WorkoutTemplateDay& d : plan.days) {
        if (!d.isRest) largest = std::max(largest, static_cast<int>(d.slots().size()));
    }
    return largest;
}

}  // namespace

// Three sets for each slot of the fullest training day: days of 5 and 4 slots give 15.
int templateSets(const WorkoutPlanTemplate& plan) { return largestSlots(plan) * 3; }

// The second argument is what remains of the days: 7 days with 4 of training leave 3.
QString templateDaysSummary(const WorkoutPlanTemplate& plan) {
    const int training = plan.trainingDays();
    return trainingDaysSummary(training, static_cast<int>(plan.days.size()) - training);
}

// Describes how the sets spread over the fullest training day. An even split such as 3, 3, 3 is
// worded as so many sets each, while 3, 3, 2 is listed number by number and ends in "3, 3, 2
// sets". The empty case has to return first, because the comparison reads per.front().
QString planShapeSummary(const WorkoutPlanTemplate& plan, int sets) {
    const SetAllocation allocation = allocateSets(sets, largestSlots(plan));
    if (allocation.setsPerSlot.isEmpty()) return QStringLiteral("Nothing to fill.");
    const QList<int>& per = allocation.setsPerSlot;
    QString text = countedWord(static_cast<int>(per.size()), QStringLiteral("exercise")) + QStringLiteral(", ");
    if (std::all_of(per.cbegin(), per.cend(), [&per](int k) { return k == per.front(); })) {
        return text + countedWord(per.front(), QStringLiteral("set")) + QStringLiteral(" each");
    }
    QStringList numbers;
    for (int k : per) numbers.append(QString::number(k));
    return text + numbers.join(QStringLiteral(", ")) + QStringLiteral(" sets");
}

BottomSheet* showNewPlanSheet(QWidget* context, ProviderScope& scope,
                              std::function<void(std::optional<QString>)> created) {
    // Answered once: with the new plan, or with nothing when the sheet closes without one. Create closes the sheet
    // before it answers, the empty plan answers before it closes the sheet.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(created));
    // Every copy of this lambda shares the one holder in answer, so whichever path comes first
    // uses it up for the others. A null callback from the caller ends here too.
    const auto answerOnce = [answer](const std::optional<QString>& uuid) {
        if (!*answer) return;
        // The holder is emptied before the call, not after it, so a dismissal set off from inside
        // the callback finds nothing left to answer.
        const std::function<void(std::optional<QString>)> call = std::exchange(*answer, nullptr);
        call(uuid);
    };
    auto* content = new NewPlanSheet(scope, [answerOnce](const QString& uuid) { answerOnce(uuid); });
    BottomSheet* sheet = content->showFrom(context);
    content->whenDismissed(sheet, [answerOnce] { answerOnce(std::nullopt); });
    return sheet;
}

NewPlanSheet::NewPlanSheet(ProviderScope& scope, std::function<void(const QString&)> created, QWidget* parent)
    : FormSheet(QStringLiteral("newPlanSheet"), QStringLiteral("New plan"), parent), scope_(scope),
      created_(std::move(created)) {
    titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    // Starts from the first layout's own number, or from 12 when there are no layouts.
    setsPerDay_ = templates.isEmpty() ? 12 : templateSets(templates.front());
    // A missing name is said in the snack bar, so the field itself refuses nothing.
    name_ = addText(QStringLiteral("Name"), QStringLiteral("planName"),
                    {.required = false,
                     .maxChars = 160,
                     .placeholder = QStringLiteral("Upper/lower, 5\u00D75, summer block\u2026")});
    // Only typing sets the flag, since setText() in select() doesn't fire textEdited. Clearing the
    // box resets it, and the next layout picked fills in its name again.
    connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { nameTyped_ = !text.isEmpty(); });

    auto* choice = new QWidget;
    auto* column = new QVBoxLayout(choice);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(QStringLiteral("START FROM"), choice));
    column->addWidget(new StyledLabel(QStringLiteral("A layout, not a programme. It creates the days, names them and puts a starting exercise in "
                       "every slot \u2014 chosen for coverage and for equipment you are likely to have, not because it is "
                       "best for you. Swap, rename, add or delete any of it, and every set and rep is still yours to "
                       "set."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, choice));
    // Tiles are appended in the order of the templates, so one index serves both lists in select()
    // and refresh().
    for (int i = 0; i < templates.size(); ++i) {
        const WorkoutPlanTemplate& t = templates[i];
        auto* tile = new ListTile(TvlIcon{}, t.name, t.description, choice);
        tile->setDetail(templateDaysSummary(t));
        tile->setChoice(true);
        tile->setObjectName(QStringLiteral("template_") + t.key);
        connect(tile, &ListTile::clicked, this, [this, i] { select(i); });
        tiles_.append(tile);
        column->addWidget(tile);
    }

    column->addWidget(new SectionLabel(QStringLiteral("WORKING SETS PER TRAINING DAY"), choice));
    column->addWidget(new StyledLabel(QStringLiteral("Your number, not a recommendation \u2014 the app has no view on how much you should train. Fewer "
                       "sets means fewer exercises rather than thinner ones, and the first movements of the day are "
                       "the ones that stay."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, choice));
    auto* stepper = new QHBoxLayout;
    fewer_ = new IconButton(icon(u"remove"), QStringLiteral("One fewer set"), choice);
    fewer_->setObjectName(QStringLiteral("fewerSets"));
    connect(fewer_, &QAbstractButton::clicked, this, [this] { changeSets(-1); });
    sets_ = new StyledLabel({}, &TvlTextTheme::titleMedium, &TvlPalette::text, choice, QStringLiteral("setsPerDay"));
    sets_->setAlignment(Qt::AlignCenter);
    sets_->setMinimumWidth(48);
    more_ = new IconButton(icon(u"add"), QStringLiteral("One more set"), choice);
    more_->setObjectName(QStringLiteral("moreSets"));
    connect(more_, &QAbstractButton::clicked, this, [this] { changeSets(1); });
    shape_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, choice, QStringLiteral("shapeSummary"));
    stepper->addWidget(fewer_);
    stepper->addWidget(sets_);
    stepper->addWidget(more_);
    stepper->addWidget(shape_, 1);
    column->addLayout(stepper);
    addWidget(choice);

    empty_ = new TvlButton(QStringLiteral("Or start with an empty plan"), TvlButton::Variant::text);
    empty_->setObjectName(QStringLiteral("createEmpty"));
    connect(empty_, &QPushButton::clicked, this, [this] { createEmpty(); });
    addLeadingButton(empty_);

    saveButton()->setObjectName(QStringLiteral("createPlan"));
    // An empty string stands for no objection.
    setSnackBarCheck(
        [this] { return name_->text().isEmpty() ? QStringLiteral("Give the plan a name first.") : QString(); }, 4000);
    setSave(
        QStringLiteral("Create"),
        [this] {
            // Name, layout and set count are read when the save runs, so it takes the values on
            // screen at that moment and not those from construction.
            const std::shared_ptr<PlanActions> actions = scope_.read(planActionsProvider);
            return actions->createFromTemplate(name_->text(), workoutPlanTemplates()[selected_], setsPerDay_);
        },
        [created = created_](const QString& uuid) {
            // The callback is the lambda's own copy, so calling it doesn't need the sheet to be
            // alive.
            if (created) created(uuid);
        });
    // Has to come last: it writes to the tiles, the counter, the fewer button and the summary,
    // which must all exist by now.
    refresh();
}

NewPlanSheet::~NewPlanSheet() = default;

// The name and the set count follow the layout until the user changes them. With a fullest day of
// 6 slots the count becomes 18; after one press of the plus button it is 19 and stays there
// whichever layout is picked next.
void NewPlanSheet::select(int index) {
    const WorkoutPlanTemplate& t = workoutPlanTemplates()[index];
    selected_ = index;
    if (!nameTyped_) name_->setText(t.name);
    if (!setsAdjusted_) setsPerDay_ = templateSets(t);
    refresh();
}

// The count never drops below 1, and there is no upper limit here. Any press marks the number as
// the user's own, and nothing in this code takes that mark back.
void NewPlanSheet::changeSets(int by) {
    setsPerDay_ = std::max(1, setsPerDay_ + by);
    setsAdjusted_ = true;
    refresh();
}

// Redraws everything that depends on the choice and changes none of the state, so it can be called
// after any change.
void NewPlanSheet::refresh() {
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setLeading(icon(i == selected_ ? u"radio_button_checked" : u"radio_button_unchecked"));
        tiles_[i]->setSelected(i == selected_);
        tiles_[i]->setAccessibleDescription(i == selected_ ? QStringLiteral("Selected") : QString());
    }
    sets_->setText(QString::number(setsPerDay_));
    // Matches the floor of 1 in changeSets().
    fewer_->setEnabled(setsPerDay_ > 1);
    // The test for an empty list comes before the indexing, which would otherwise reach past the
    // end.
    shape_->setText(templates.isEmpty() ? QString() : planShapeSummary(templates[selected_], setsPerDay_));
}

// Goes round the form's save and its name check, so a missing name becomes "My plan" instead of a
// message. The chosen layout and the set count play no part.
void NewPlanSheet::createEmpty() {
    QString name = name_->text();
    if (name.isEmpty()) name = QStringLiteral("My plan");
    const std::shared_ptr<PlanActions> actions = scope_.read(planActionsProvider);
    // The write carries its own copies of the actions and the name, and the sheet is reached
    // through a QPointer because it may be closed before the result arrives.
    QPointer<NewPlanSheet> self(this);
    // Held as the form's own save holds it; a failure gives it back with the name still there.
    runAction(OverlayHost::of(this), {this, empty_, cancelButton(), saveButton()},
              [actions, name] { return actions->createWithDay(name, QStringLiteral("Day 1")); },
              [self, created = created_](const NewPlanAndDay& made) {
                  // The answer goes out before the sheet closes; the other way round, the
                  // dismissal would answer first with nothing. The sheet is tested afterwards
                  // because the callback may have brought it down.
                  if (created) created(made.planUuid);
                  if (self) self->closeSheet();
              });
}

}  // namespace tvl
