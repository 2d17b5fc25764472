#pragma once

// The sheet that prints diet plans or saves them as a PDF: the plan it was opened for or every active plan, in one
// of four layouts (the shared print sheet over the diet plan document).

#include "features/common/pdf/print_sheet.h"
#include "features/nutrition/plans/diet_plan_print.h"

#include <QList>

#include <optional>

namespace tvl {

class DietPlanPrintSheet final : public PrintSheet {
    Q_OBJECT
public:
    DietPlanPrintSheet(ProviderScope& scope, std::optional<DietPlan> plan, QWidget* parent = nullptr);
    ~DietPlanPrintSheet() override;

protected:
    int countAll() override;
    MakePrintout prepare(int layout, bool all) override;

private:
    QList<DietPlan> activePlans();

    std::optional<DietPlan> plan_;
};

BottomSheet* showDietPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<DietPlan>& plan);

}  // namespace tvl
