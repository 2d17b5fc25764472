/*
 * Feeds the shared print sheet with diet plans. The setup names the layouts and texts to offer,
 * countAll gives the size of the active set, and prepare turns the chosen layout and scope into a
 * function that loads the plans and builds the printout. A layout number is a position in
 * allDietPrintLayouts, so the setup and prepare have to go on using that same list.
 */
#include "features/nutrition/plans/diet_plan_print_sheet.h"

#include "platform/futures.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

namespace tvl {

namespace {

PrintSheet::Setup dietPlanPrintSetup(const std::optional<DietPlan>& plan) {
    PrintSheet::Setup setup;
    setup.name = QStringLiteral("dietPlanPrintSheet");
    for (DietPrintLayout layout : allDietPrintLayouts()) {
        setup.layouts.append({dietPrintLayoutTitle(layout), dietPrintLayoutDescription(layout)});
    }
    setup.layout = static_cast<int>(allDietPrintLayouts().indexOf(DietPrintLayout::reference));
    if (plan) setup.single = plan->name;
    setup.nothingText = QStringLiteral("There is nothing in those plans to print yet.");
    return setup;
}

}  // namespace

BottomSheet* showDietPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<DietPlan>& plan) {
    return showPrintSheet(context, new DietPlanPrintSheet(scope, plan));
}

// The base is initialised before plan_, so the setup reads the plan's name before the move takes
// it.
DietPlanPrintSheet::DietPlanPrintSheet(ProviderScope& scope, std::optional<DietPlan> plan, QWidget* parent)
    : PrintSheet(scope, dietPlanPrintSetup(plan), parent), plan_(std::move(plan)) {
    // Called here because countAll would not yet resolve to this class inside the base
    // constructor.
    rebuild();
}

DietPlanPrintSheet::~DietPlanPrintSheet() = default;

QList<DietPlan> DietPlanPrintSheet::activePlans() {
    QList<DietPlan> out;
    // The plans page's own list, so a sheet opened from there knows its count at once.
    if (const std::optional<QList<DietPlanSummary>>& plans = watch(dietPlanSummariesProvider).valueOrNull()) {
        for (const DietPlanSummary& p : *plans) {
            if (p.plan.active) out.append(p.plan);
        }
    }
    return out;
}

int DietPlanPrintSheet::countAll() { return static_cast<int>(activePlans().size()); }

PrintSheet::MakePrintout DietPlanPrintSheet::prepare(int layout, bool all) {
    QStringList uuids;
    // A sheet opened without a plan prints the active ones, whatever `all` says.
    if (all || !plan_) {
        for (const DietPlan& p : activePlans()) uuids.append(p.uuid);
    } else {
        uuids.append(plan_->uuid);
    }
    DietPrintData data;
    data.layout = allDietPrintLayouts().value(layout, DietPrintLayout::reference);
    data.units = read(unitSystemProvider);
    data.printedAt = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs()).toLocalTime();
    if (const auto& profile = read(primaryProfileProvider).valueOrNull(); profile && *profile) {
        data.profileName = (*profile)->displayName;
    }
    const std::shared_ptr<DietPlanRepository> repo = read(dietPlanRepositoryProvider);
    // Holds copies and the repository, not the sheet, so it does not need the sheet to live on. It
    // appends to its own `data`, so one function object serves one call.
    return [repo, uuids, data]() mutable -> std::optional<Printout> {
        for (const QString& uuid : uuids) {
            // A plan deleted since the list was read has nothing left to print.
            std::optional<DietPlanDetail> detail = resultOf(repo->detail(uuid));
            if (detail) data.plans.append(std::move(*detail));
        }
        if (data.plans.isEmpty()) return std::nullopt;
        // Counts the plans loaded, not those asked for: three uuids with two plans deleted leave
        // one, and its name becomes the stem.
        const QString stem = data.plans.size() == 1 ? data.plans.front().plan.name : QStringLiteral("diet-plans");
        return Printout{buildDietPlanDocument(data), pdfFilename(stem, data.printedAt)};
    };
}

}  // namespace tvl
