#pragma once

// The list of the user's workout plans: one card per plan with its days at a glance and a switch that makes it
// active or not, a way to start one of its training days, the new-plan sheet and the print sheet for every active
// plan. A card opens its plan in the plan editor. Pushed over the Train screen. The cards hold controls (the
// switch, "Train"), so they stay widgets, kept by the plan's uuid; what they show comes with the page's one list
// (planSummariesProvider), so a card watches nothing of its own.

#include "data/repositories/training/plan_repository.h"
#include "features/common/keyed_widgets.h"
#include "features/common/record_page.h"
#include "data/repositories/training/plan_repository.h"

#include <QHash>

class QLabel;

namespace tvl {

class ElidedLabel;
class TvlButton;
class TvlCard;
class TvlSwitch;

// One plan: its name, whether it is active, what its days add up to and, when it has a training day, "Train".
class PlanCard final : public ConsumerWidget {
    Q_OBJECT
public:
    PlanCard(ProviderScope& scope, PlanSummary plan, QWidget* parent = nullptr);
    ~PlanCard() override;

    void setPlan(const PlanSummary& plan);
    const WorkoutPlan& plan() const { return plan_.plan; }
    QString daysLine() const;

protected:
    void rebuild() override {}

private:
    void toggle(bool wanted);

    PlanSummary plan_;
    TvlCard* card_ = nullptr;
    ElidedLabel* name_ = nullptr;
    TvlSwitch* active_ = nullptr;
    QLabel* days_ = nullptr;
    TvlButton* train_ = nullptr;
};

class PlansScreen final : public RecordPage {
    Q_OBJECT
public:
    explicit PlansScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~PlansScreen() override;

    // The new-plan sheet, then the editor of the plan it made.
    void create();
    void printActive();
    QList<PlanCard*> cards() const;

protected:
    void rebuild() override;

private:
    void showCards(const QList<PlanSummary>& plans);

    QHash<QString, PlanCard*> cards_;
};

}  // namespace tvl
