#pragma once

// The page listing the user's diet plans, newest activity first: create one from a template, draft one from the
// user's own food, print, or open a plan in the editor. Plans are not deleted here.

#include "features/nutrition/nutrition_page.h"
#include "features/nutrition/plans/diet_plan_hooks.h"

#include <QHash>

class QScrollArea;
class QVBoxLayout;

namespace tvl {

class DietPlanRow;

class DietPlansScreen final : public NutritionPage {
    Q_OBJECT
public:
    explicit DietPlansScreen(ProviderScope& scope, DietPlanHooks hooks = {}, QWidget* parent = nullptr);
    ~DietPlansScreen() override;

    // Opens the editor of a plan on this page's stack.
    void openPlan(const QString& planUuid);

protected:
    void rebuild() override;

private:
    void create();
    void draft();

    DietPlanHooks hooks_;
    QHash<QString, DietPlanRow*> rows_;
};

// Pushes the diet plan list on the page stack of `host`.
void pushDietPlansScreen(QWidget* host, ProviderScope& scope, DietPlanHooks hooks = {});

}  // namespace tvl
