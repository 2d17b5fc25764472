/*
 * Supplies the shared print sheet with its choices and its printout. The sheet asks how many plans
 * are active and calls prepare with a layout number and the choice between one plan and all.
 * prepare reads the providers at once and returns a closure, which loads the plans and builds the
 * document only when it is run.
 */
#include "features/training/plans/plan_print_sheet.h"

#include "platform/futures.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/plan_providers.h"

namespace tvl {

namespace {

PrintSheet::Setup planPrintSetup(const std::optional<WorkoutPlan>& plan) {
    PrintSheet::Setup setup;
    setup.name = QStringLiteral("planPrintSheet");
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        setup.layouts.append({planPrintLayoutLabel(layout), planPrintLayoutDescription(layout)});
    }
    // Looked up instead of written as a number, so the default stays the single session log if the
    // list is reordered.
    setup.layout = static_cast<int>(allPlanPrintLayouts().indexOf(PlanPrintLayout::singleSession));
    if (plan) setup.single = plan->name;
    setup.nothingText = QStringLiteral("There is nothing in those plans to print yet.");
    return setup;
}

}  // namespace

BottomSheet* showPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<WorkoutPlan>& plan) {
    return showPrintSheet(context, new PlanPrintSheet(scope, plan));
}

// The base is initialised before plan_, so the setup still sees the plan before it is moved from.
PlanPrintSheet::PlanPrintSheet(ProviderScope& scope, std::optional<WorkoutPlan> plan, QWidget* parent)
    : PrintSheet(scope, planPrintSetup(plan), parent), plan_(std::move(plan)) {
    // Called here because during the base constructor countAll() and prepare() would not yet reach
    // this class's overrides.
    rebuild();
}

PlanPrintSheet::~PlanPrintSheet() = default;

// Gives an empty list while the provider has no value.
QList<WorkoutPlan> PlanPrintSheet::activePlans() {
    QList<WorkoutPlan> out;
    if (const std::optional<QList<WorkoutPlan>>& plans = watch(plansProvider).valueOrNull()) {
        for (const WorkoutPlan& p : *plans) {
            if (p.active) out.append(p);
        }
    }
    return out;
}

int PlanPrintSheet::countAll() { return static_cast<int>(activePlans().size()); }

PrintSheet::MakePrintout PlanPrintSheet::prepare(int layout, bool all) {
    QStringList uuids;
    if (all) {
        for (const WorkoutPlan& p : activePlans()) uuids.append(p.uuid);
    } else if (plan_) {
        // A plan given to the sheet is printed whether or not it is active.
        uuids.append(plan_->uuid);
    }
    PlanPrintData data;
    // A number outside the list falls back to the single session log.
    data.layout = allPlanPrintLayouts().value(layout, PlanPrintLayout::singleSession);
    data.units = read(unitSystemProvider);
    data.printedAt = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs());
    if (const auto& profile = read(primaryProfileProvider).valueOrNull(); profile && *profile) {
        data.profileName = (*profile)->displayName;
    }
    const std::shared_ptr<PlanRepository> repo = read(planRepositoryProvider);
    // Mutable because the loaded plans are gathered in the closure's own copy of data.
    return [repo, uuids, data]() mutable -> std::optional<Printout> {
        for (const QString& uuid : uuids) {
            // A plan deleted since the list was read has nothing left to print.
            std::optional<PlanDetail> detail = resultOf(repo->detail(uuid));
            if (detail && !detail->plan.deletedAt) data.plans.append(std::move(*detail));
        }
        if (data.plans.isEmpty()) return std::nullopt;
        // Goes by the plans actually loaded: if two were asked for and one has been deleted, the
        // file is named after the other.
        const QString stem =
            data.plans.size() == 1 ? data.plans.front().plan.name : QStringLiteral("training-plans");
        return Printout{buildPlanDocument(data), pdfFilename(stem, data.printedAt)};
    };
}

}  // namespace tvl
