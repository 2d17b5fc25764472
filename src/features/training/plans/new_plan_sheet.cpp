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
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

int largestSlots(const WorkoutPlanTemplate& plan) {
    int largest = 0;
    for (const WorkoutTemplateDay& d : plan.days) {
        if (!d.isRest) largest = std::max(largest, static_cast<int>(d.slots().size()));
    }
    return largest;
}

}  // namespace

int templateSets(const WorkoutPlanTemplate& plan) { return largestSlots(plan) * 3; }

QString templateDaysSummary(const WorkoutPlanTemplate& plan) {
    const int training = plan.trainingDays();
    return trainingDaysSummary(training, static_cast<int>(plan.days.size()) - training);
}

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
    auto* content = new NewPlanSheet(scope);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    auto made = std::make_shared<std::optional<QString>>();
    content->onCreated = [made](const QString& uuid) { *made = uuid; };
    QObject::connect(sheet, &ModalLayer::finished, sheet,
                     [made, created = std::move(created)](const QVariant&) { created(*made); });
    return sheet;
}

NewPlanSheet::NewPlanSheet(ProviderScope& scope, QWidget* parent) : QWidget(parent), scope_(scope) {
    setObjectName(QStringLiteral("newPlanSheet"));
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    setsPerDay_ = templates.isEmpty() ? 12 : templateSets(templates.front());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("New plan"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    column->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("planName"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setPlaceholderText(QStringLiteral("Upper/lower, 5×5, summer block…"));
    name_->setMaxLength(160);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameTyped_ = !text.isEmpty(); });
    column->addWidget(name_);

    column->addWidget(new SectionLabel(QStringLiteral("START FROM"), this));
    column->addWidget(new StyledLabel(QStringLiteral("A layout, not a programme. It creates the days, names them and puts a starting exercise in "
                       "every slot — chosen for coverage and for equipment you are likely to have, not because it is "
                       "best for you. Swap, rename, add or delete any of it, and every set and rep is still yours to "
                       "set."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    for (int i = 0; i < templates.size(); ++i) {
        const WorkoutPlanTemplate& t = templates[i];
        auto* tile = new ListTile(TvlIcon{}, t.name, t.description, this);
        tile->setDetail(templateDaysSummary(t));
        tile->setChoice(true);
        tile->setObjectName(QStringLiteral("template_") + t.key);
        connect(tile, &ListTile::clicked, this, [this, i] { select(i); });
        tiles_.append(tile);
        column->addWidget(tile);
    }

    column->addWidget(new SectionLabel(QStringLiteral("WORKING SETS PER TRAINING DAY"), this));
    column->addWidget(new StyledLabel(QStringLiteral("Your number, not a recommendation — the app has no view on how much you should train. Fewer "
                       "sets means fewer exercises rather than thinner ones, and the first movements of the day are "
                       "the ones that stay."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    auto* stepper = new QHBoxLayout;
    fewer_ = new IconButton(icon(u"remove"), QStringLiteral("One fewer set"), this);
    fewer_->setObjectName(QStringLiteral("fewerSets"));
    connect(fewer_, &QAbstractButton::clicked, this, [this] { changeSets(-1); });
    sets_ = new StyledLabel({}, &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("setsPerDay"));
    sets_->setAlignment(Qt::AlignCenter);
    sets_->setMinimumWidth(48);
    more_ = new IconButton(icon(u"add"), QStringLiteral("One more set"), this);
    more_->setObjectName(QStringLiteral("moreSets"));
    connect(more_, &QAbstractButton::clicked, this, [this] { changeSets(1); });
    shape_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("shapeSummary"));
    stepper->addWidget(fewer_);
    stepper->addWidget(sets_);
    stepper->addWidget(more_);
    stepper->addWidget(shape_, 1);
    column->addLayout(stepper);

    empty_ = new TvlButton(QStringLiteral("Or start with an empty plan"), TvlButton::Variant::text, this);
    empty_->setObjectName(QStringLiteral("createEmpty"));
    connect(empty_, &QPushButton::clicked, this, [this] { createEmpty(); });
    column->addWidget(empty_, 0, Qt::AlignLeft);
    create_ = new TvlButton(QStringLiteral("Create"), TvlButton::Variant::filled, this);
    create_->setObjectName(QStringLiteral("createPlan"));
    connect(create_, &QPushButton::clicked, this, [this] { create(); });
    column->addWidget(create_);
    refresh();
    name_->setFocus(Qt::OtherFocusReason);
}

NewPlanSheet::~NewPlanSheet() = default;

void NewPlanSheet::select(int index) {
    const WorkoutPlanTemplate& t = workoutPlanTemplates()[index];
    selected_ = index;
    if (!nameTyped_) name_->setText(t.name);
    if (!setsAdjusted_) setsPerDay_ = templateSets(t);
    refresh();
}

void NewPlanSheet::changeSets(int by) {
    setsPerDay_ = std::max(1, setsPerDay_ + by);
    setsAdjusted_ = true;
    refresh();
}

void NewPlanSheet::refresh() {
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setLeading(icon(i == selected_ ? u"radio_button_checked" : u"radio_button_unchecked"));
        tiles_[i]->setSelected(i == selected_);
        tiles_[i]->setAccessibleDescription(i == selected_ ? QStringLiteral("Selected") : QString());
    }
    sets_->setText(QString::number(setsPerDay_));
    fewer_->setEnabled(setsPerDay_ > 1);
    shape_->setText(templates.isEmpty() ? QString() : planShapeSummary(templates[selected_], setsPerDay_));
}

void NewPlanSheet::create() {
    const QString name = name_->text().trimmed();
    OverlayHost& host = OverlayHost::of(this);
    if (name.isEmpty()) {
        host.showSnackBar(QStringLiteral("Give the plan a name first."));
        return;
    }
    const std::shared_ptr<PlanActions> actions = scope_.read(planActionsProvider);
    const WorkoutPlanTemplate plan = workoutPlanTemplates()[selected_];
    QPointer<NewPlanSheet> self(this);
    runAction(host, {create_, empty_},
              [actions, name, plan, sets = setsPerDay_] { return actions->createFromTemplate(name, plan, sets); },
              [self](const QString& uuid) {
                  if (self) self->finish(uuid);
              });
}

void NewPlanSheet::createEmpty() {
    QString name = name_->text().trimmed();
    if (name.isEmpty()) name = QStringLiteral("My plan");
    const std::shared_ptr<PlanActions> actions = scope_.read(planActionsProvider);
    QPointer<NewPlanSheet> self(this);
    runAction(OverlayHost::of(this), {create_, empty_},
              [actions, name] { return actions->createWithDay(name, QStringLiteral("Day 1")); },
              [self](const NewPlanAndDay& made) {
                  if (self) self->finish(made.planUuid);
              });
}

void NewPlanSheet::finish(const QString& planUuid) {
    if (onCreated) onCreated(planUuid);
    if (sheet_) sheet_->close();
}

}  // namespace tvl
