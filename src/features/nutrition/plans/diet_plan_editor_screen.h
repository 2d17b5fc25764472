#pragma once

// The page on which one diet plan is shaped: its days, the meals of each day and the foods and recipe portions in
// each meal. Every change is written at once; the page follows the plan's watched detail, so there is no save
// step. It also switches the plan active, prints it and copies a day into the diary.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "features/nutrition/nutrition_page.h"
#include "features/nutrition/plans/diet_plan_hooks.h"

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tvl {

class DietPlanEditorScreen final : public NutritionPage {
    Q_OBJECT
public:
    DietPlanEditorScreen(ProviderScope& scope, QString planUuid, DietPlanHooks hooks = {}, QWidget* parent = nullptr);
    ~DietPlanEditorScreen() override;

    const QString& planUuid() const { return planUuid_; }

protected:
    void rebuild() override;

private:
    void showState(const QString& text, bool selectable, bool loading);
    void showPlan(const DietPlanDetail& detail);
    QWidget* dayBlock(const DietPlanDayDetail& day, bool metric);
    QWidget* mealBlock(const PlannedMealDetail& meal, bool metric, QWidget* parent);
    void toggleActive(bool active);
    void applyToDiary(const QString& dayUuid);
    void addFood(const QString& mealUuid, MealSlot slot);
    void addRecipe(const QString& mealUuid);
    // Runs a plan write; a failure shows in the snack bar.
    template <class Start>
    void write(Start start);

    QString planUuid_;
    DietPlanHooks hooks_;
    QPointer<QWidget> content_;
    std::optional<DietPlanDetail> shown_;
    std::optional<bool> starShown_;
};

}  // namespace tvl
