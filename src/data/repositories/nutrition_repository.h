#pragma once

// The food side of the nutrition data: finding foods (the user's own and those of the attached library), the
// recent and favourite foods, and how many foods can be found. Every operation is one job on the database's
// worker; nothing is kept between calls.

#include "data/repositories/profile_repository.h"
#include "tvl_enums.g.h"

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

    // The synchronous forms, for a job already on the worker.
    static QList<FoodSummary> searchOn(Connection& c, const TvlDatabase& db, const QString& text);
    static qint64 librarySizeOn(Connection& c, const TvlDatabase& db);

    // A result row with the columns uuid, name, verification, kcal, protein, carb and fat.
    static FoodSummary summaryFrom(const ResultRow& row);
    // The level whose name equals the text exactly; unknown for any other text.
    static VerificationLevel verificationFrom(const QString& text);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
