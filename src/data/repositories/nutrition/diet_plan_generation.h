#pragma once

// Generating a diet plan from the user's own recipes and foods: the candidates are read from the database, the
// days worked out by PlanGenerator, and an accepted result written as an ordinary plan, all of it at once.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "domain/nutrition/plan_generation.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class TvlDatabase;

struct GeneratedPlan {
    PlanGenerationResult result;
    std::optional<QString> planUuid;  // none when nothing was written
};

class DietPlanGenerator {
public:
    explicit DietPlanGenerator(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(db), plans_(std::move(db), std::move(uuids)) {}

    // Live recipes with energy per serving and own or imported live foods with energy, by uuid. Copies of library
    // foods are never candidates, nor is a recipe without weight, whose portions would carry no figures.
    QFuture<QList<PlanCandidate>> candidates() const;
    // Writes the plan, its days, meals and items in one transaction when the result is not refused; the plan is
    // not made active.
    QFuture<GeneratedPlan> generate(int days, std::optional<double> targetKcal, QString name, qint64 rotation,
                                    MealSplit split) const;

    static QList<PlanCandidate> candidatesOn(Connection& c, const TvlDatabase& db);

private:
    std::shared_ptr<TvlDatabase> db_;
    DietPlanRepository plans_;
};

}  // namespace tvl
