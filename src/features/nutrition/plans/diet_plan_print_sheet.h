#pragma once

// The sheet that prints diet plans or saves them as a PDF: the plan it was opened for or every active plan, in one
// of four layouts. A failure while the plans load, the document is made or delivered shows in a snack bar and
// gives the buttons back.

#include "features/nutrition/plans/diet_plan_print.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/overlay_host.h"

#include <QList>
#include <QPointer>

#include <optional>

namespace tvl {

class BottomSheet;
class LinearProgress;
class ListTile;
class SegmentedButton;
enum class PdfDestination;

class DietPlanPrintSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    DietPlanPrintSheet(ProviderScope& scope, std::optional<DietPlan> plan, QWidget* parent = nullptr);
    ~DietPlanPrintSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }

protected:
    void rebuild() override;

private:
    QList<DietPlan> activePlans();
    void choose(DietPrintLayout layout);
    void go(PdfDestination destination);
    void setBusy(bool busy);
    void closeSheet();

    std::optional<DietPlan> plan_;
    DietPrintLayout layout_ = DietPrintLayout::reference;
    bool all_ = false;
    bool busy_ = false;
    QPointer<BottomSheet> sheet_;
    SegmentedButton* what_ = nullptr;
    QList<ListTile*> layouts_;
    QWidget* buttons_ = nullptr;
    LinearProgress* progress_ = nullptr;
};

BottomSheet* showDietPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<DietPlan>& plan);

}  // namespace tvl
