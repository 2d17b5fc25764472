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
#include "state/training/training_providers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QHash>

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

QString movementPatternLabel(const QString& key) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("horizontal_push"), QStringLiteral("horizontal push")},
        {QStringLiteral("vertical_push"), QStringLiteral("vertical push")},
        {QStringLiteral("horizontal_pull"), QStringLiteral("horizontal pull")},
        {QStringLiteral("vertical_pull"), QStringLiteral("vertical pull")},
        {QStringLiteral("anti_extension"), QStringLiteral("anti-extension")},
        {QStringLiteral("anti_rotation"), QStringLiteral("anti-rotation")},
        {QStringLiteral("anti_lateral_flexion"), QStringLiteral("anti-lateral flexion")},
        {QStringLiteral("trunk_flexion"), QStringLiteral("trunk flexion")},
    };
    if (auto it = labels.constFind(key); it != labels.cend()) return *it;
    QString label = key;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<QString> templateDayNotes(const WorkoutTemplateDay& day) {
    if (day.patterns.isEmpty()) return std::nullopt;
    QStringList labels;
    for (const QString& p : day.patterns) labels.append(movementPatternLabel(p));
    return QStringLiteral("Movement slots: ") + labels.join(QStringLiteral(", ")) +
           QStringLiteral(". Filled with a starting exercise each — swap any of them. The set count is the one you "
                          "asked for, spread across the day; the rep range is the editor's own default. Neither is a "
                          "recommendation.");
}

QString createPlanFromTemplate(const PlanRepository& plans, const ExerciseRepository& exercises, const QString& name,
                               const WorkoutPlanTemplate& plan, int sets) {
    const QString planUuid = plans.createPlan(name).result();
    QStringList keys;
    for (const WorkoutTemplateDay& d : plan.days) keys.append(d.exerciseKeys);
    const QMap<QString, Exercise> found = exercises.bySourceIds(keys).result();
    for (const WorkoutTemplateDay& d : plan.days) {
        const QString dayUuid = plans.addDay(d.name, planUuid, d.isRest, templateDayNotes(d)).result();
        const QList<WorkoutTemplateSlot> slots = d.slots();
        const SetAllocation allocation = allocateSets(sets, static_cast<int>(slots.size()));
        for (int j = 0; j < allocation.setsPerSlot.size(); ++j) {
            const auto exercise = found.constFind(slots[j].exerciseKey);
            if (exercise == found.cend()) continue;
            SetGeneration generation;
            generation.sets = allocation.setsPerSlot[j];
            plans.addExercise(dayUuid, exercise->uuid, generation).result();
        }
    }
    return planUuid;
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
    column->addWidget(sheetLabel(QStringLiteral("New plan"), &TvlTextTheme::titleLarge, &TvlPalette::text, this,
                                 QStringLiteral("sheetTitle")));
    column->addWidget(sheetLabel(QStringLiteral("Name"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("planName"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setPlaceholderText(QStringLiteral("Upper/lower, 5×5, summer block…"));
    name_->setMaxLength(160);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameTyped_ = !text.isEmpty(); });
    column->addWidget(name_);

    column->addWidget(new SectionLabel(QStringLiteral("START FROM"), this));
    column->addWidget(sheetLabel(
        QStringLiteral("A layout, not a programme. It creates the days, names them and puts a starting exercise in "
                       "every slot — chosen for coverage and for equipment you are likely to have, not because it is "
                       "best for you. Swap, rename, add or delete any of it, and every set and rep is still yours to "
                       "set."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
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
    column->addWidget(sheetLabel(
        QStringLiteral("Your number, not a recommendation — the app has no view on how much you should train. Fewer "
                       "sets means fewer exercises rather than thinner ones, and the first movements of the day are "
                       "the ones that stay."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    auto* stepper = new QHBoxLayout;
    fewer_ = new IconButton(icon(u"remove"), QStringLiteral("One fewer set"), this);
    fewer_->setObjectName(QStringLiteral("fewerSets"));
    connect(fewer_, &QAbstractButton::clicked, this, [this] { changeSets(-1); });
    sets_ = sheetLabel({}, &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("setsPerDay"));
    sets_->setAlignment(Qt::AlignCenter);
    sets_->setMinimumWidth(48);
    more_ = new IconButton(icon(u"add"), QStringLiteral("One more set"), this);
    more_->setObjectName(QStringLiteral("moreSets"));
    connect(more_, &QAbstractButton::clicked, this, [this] { changeSets(1); });
    shape_ = sheetLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("shapeSummary"));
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
    const std::shared_ptr<PlanRepository> plans = scope_.read(planRepositoryProvider);
    const std::shared_ptr<ExerciseRepository> exercises = scope_.read(exerciseRepositoryProvider);
    const WorkoutPlanTemplate plan = workoutPlanTemplates()[selected_];
    QPointer<NewPlanSheet> self(this);
    runAction(host, {create_, empty_},
              [plans, exercises, name, plan, sets = setsPerDay_] {
                  return onWorker([plans, exercises, name, plan, sets] {
                      return createPlanFromTemplate(*plans, *exercises, name, plan, sets);
                  });
              },
              [self](const QString& uuid) {
                  if (self) self->finish(uuid);
              });
}

void NewPlanSheet::createEmpty() {
    QString name = name_->text().trimmed();
    if (name.isEmpty()) name = QStringLiteral("My plan");
    const std::shared_ptr<PlanRepository> plans = scope_.read(planRepositoryProvider);
    QPointer<NewPlanSheet> self(this);
    runAction(OverlayHost::of(this), {create_, empty_},
              [plans, name] {
                  return onWorker([plans, name] {
                      const QString uuid = plans->createPlan(name).result();
                      plans->addDay(QStringLiteral("Day 1"), uuid).result();
                      return uuid;
                  });
              },
              [self](const QString& uuid) {
                  if (self) self->finish(uuid);
              });
}

void NewPlanSheet::finish(const QString& planUuid) {
    if (onCreated) onCreated(planUuid);
    if (sheet_) sheet_->close();
}

}  // namespace tvl
