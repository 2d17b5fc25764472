#pragma once

// The nutrition data of a profile: finding foods (the user's own and those of the attached library), the recent
// and favourite foods, how many foods can be found, the daily macro targets and the totals of the last week. Every
// operation is one job on the database's worker; nothing is kept between calls.

#include "data/repositories/profile_repository.h"
#include "domain/nutrition/plan_average.h"
#include "domain/nutrition/rolling_average.h"
#include "nutrition_tables.g.h"
#include "tvl_enums.g.h"

#include <QDateTime>

#include <QFuture>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class ResultRow;
class TvlDatabase;

// One food as a list shows it. The figures are the stored amounts (per 100 g), null when the food has no such
// nutrient.
struct FoodSummary {
    QString uuid;  // the food's row, or a library food identifier (LibraryFoodId)
    QString name;
    VerificationLevel verification = VerificationLevel::unknown;
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    bool operator==(const FoodSummary&) const = default;
};

class NutritionRepository {
public:
    static constexpr int searchLimit = 50;
    static constexpr int recentLimit = 20;

    explicit NutritionRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // At most 50 foods for a typed text: favourites first, then shorter names, then names without regard to case.
    // A blank text lists the favourites; the library is searched only for a text that is not blank, and a library
    // food whose copy is already listed appears once, as the copy.
    QFuture<QList<FoodSummary>> search(QString text) const;
    // The profile's 20 most logged foods, the most used first and, at equal use, the one logged last.
    QFuture<QList<FoodSummary>> recentFoods(QString profileUuid) const;
    QFuture<QSet<QString>> favouriteFoodUuids() const;
    // How many foods can be found: live own foods, plus the library's foods without a live copy.
    QFuture<qint64> librarySize() const;

    // --- macro targets -----------------------------------------------------------------------------------------
    // The profile's target in force: its live active row with the latest effective_from.
    QFuture<std::optional<MacroGoal>> activeGoal(QString profileUuid) const;
    // Closes every active target of the profile and inserts the new one, effective now, in one transaction, so
    // the profile is never left without a target by a failure between the two. Figures are stored as given.
    QFuture<MacroGoal> setGoal(QString profileUuid, std::optional<double> energyKcal,
                               std::optional<double> proteinGrams, std::optional<double> carbGrams,
                               std::optional<double> fatGrams, std::optional<double> fibreGrams = std::nullopt,
                               std::optional<QString> source = std::nullopt) const;
    // Makes a plan's average the target unless the target in force was set by hand; true when it wrote one. An
    // average without energy is never used.
    QFuture<bool> setGoalFromPlan(std::optional<PlanAverage> average, QString planUuid, QString profileUuid) const;

    // --- days ----------------------------------------------------------------------------------------------------
    // A calendar day as the instant of its local midnight in milliseconds: every time of one local day gives the
    // same key. The date is the one `time` reads (its own zone or UTC).
    static qint64 dayKey(const QDateTime& time);
    // The totals of each of the last seven local calendar days (today last), with the current target.
    QFuture<QList<RollingDay>> rollingDays(QString profileUuid) const;

    // The synchronous forms, for a job already on the worker.
    static QList<FoodSummary> searchOn(Connection& c, const TvlDatabase& db, const QString& text);
    static qint64 librarySizeOn(Connection& c, const TvlDatabase& db);
    static std::optional<MacroGoal> activeGoalOn(Connection& c, const TvlDatabase& db, const QString& profileUuid);

    // A result row with the columns uuid, name, verification, kcal, protein, carb and fat.
    static FoodSummary summaryFrom(const ResultRow& row);
    // The level whose name equals the text exactly; unknown for any other text.
    static VerificationLevel verificationFrom(const QString& text);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
