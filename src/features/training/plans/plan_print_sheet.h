#pragma once

// The sheet that prints workout plans or saves them as a PDF: one plan or every active plan, in one of four
// layouts. A failure while the document is made or delivered shows in a snack bar and gives the buttons back.

#include "data/repositories/training/plan_repository.h"
#include "features/training/plans/plan_print.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/consumer_widget.h"

#include <QList>
#include <QPointer>

#include <optional>

namespace tvl {


class LinearProgress;
class ListTile;
class SegmentedButton;
class TvlButton;
enum class PdfDestination;

BottomSheet* showPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<WorkoutPlan>& plan);

class PlanPrintSheet final : public ConsumerWidget {
public:
    PlanPrintSheet(ProviderScope& scope, std::optional<WorkoutPlan> plan, QWidget* parent = nullptr);
    ~PlanPrintSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }

protected:
    void rebuild() override;

private:
    QList<WorkoutPlan> activePlans();
    void choose(PlanPrintLayout layout);
    void go(PdfDestination destination);
    void setBusy(bool busy);
    void closeSheet();

    std::optional<WorkoutPlan> plan_;
    PlanPrintLayout layout_ = PlanPrintLayout::singleSession;
    bool all_;
    bool busy_ = false;
    QPointer<BottomSheet> sheet_;
    SegmentedButton* what_ = nullptr;
    QList<ListTile*> layouts_;
    QWidget* buttons_ = nullptr;
    LinearProgress* progress_ = nullptr;
};

}  // namespace tvl
