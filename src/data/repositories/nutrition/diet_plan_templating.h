#pragma once

// Making a diet plan from a template of the catalogue: the plan, its days, meals and portions, the library foods
// copied into the user's foods, the portions scaled to an energy target and the plan made active, all in one
// transaction, so a failure leaves no half-made plan behind. A template food the attached library cannot supply is
// left out of the plan and named in the result, never written as a portion of an unknown food.

#include "data/repositories/profile/profile_repository.h"
#include "data/seed/diet_plan_templates.h"
#include "domain/planning/portion_scaling.h"
#include "platform/sql/sql_database.h"

#include <QFuture>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class TvlDatabase;

struct TemplatePlanResult {
    QString planUuid;
    std::optional<ScaledDay> scaled;  // none without a usable target or without foods with energy
    QStringList missingFoods;         // template food names the library could not supply, in the template's order
};

class DietPlanTemplating {
public:
    explicit DietPlanTemplating(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // A target that is none, not finite or not above 0 writes the template's own weights.
    QFuture<TemplatePlanResult> create(QString name, DietPlanTemplate plan, std::optional<double> targetKcal) const;

    // The library food identifier a template food key stands for; none for a key outside the catalogue.
    static std::optional<QString> libraryUuidOf(const QString& foodKey);
    // kcal per 100 g of each food key whose food has a live energy amount; one read, none of it for an empty map.
    static QHash<QString, double> energyPer100gOn(Connection& c, const QList<std::pair<QString, QString>>& foods);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
