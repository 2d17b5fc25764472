#pragma once

// The sheet that prints workout plans or saves them as a PDF: one plan or every active plan, in one of four
// layouts (the shared print sheet over the plan document).

#include "data/repositories/training/plan_repository.h"
#include "features/common/pdf/print_sheet.h"
#include "features/training/plans/plan_print.h"

#include <QList>

#include <optional>

namespace tvl {

BottomSheet* showPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<WorkoutPlan>& plan);

class PlanPrintSheet final : public PrintSheet {
    Q_OBJECT
public:
    PlanPrintSheet(ProviderScope& scope, std::optional<WorkoutPlan> plan, QWidget* parent = nullptr);
    ~PlanPrintSheet() override;

protected:
    int countAll() override;
    MakePrintout prepare(int layout, bool all) override;

private:
    QList<WorkoutPlan> activePlans();

    std::optional<WorkoutPlan> plan_;
};

}  // namespace tvl
