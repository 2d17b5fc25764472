#pragma once

// "What fits": the user's own recipes (at a fitting number of servings) and own foods (at 100 g) whose energy
// and macros land within a relative tolerance of a target, best first. Library and imported foods are not
// candidates. Nothing is written, cached or watched.

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class TvlDatabase;

struct MacroTarget {
    std::optional<double> kcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    double tolerance = 0.2;  // the largest relative deviation accepted for each figure
};

struct MealMatch {
    QString name;
    bool isRecipe = false;
    double servings = 1;  // a recipe's fitting servings; 1 for a food, whose figures are those of 100 g
    double kcal = 0;
    double proteinG = 0;
    double carbG = 0;
    double fatG = 0;
    double score = 0;  // the mean relative deviation over the scored figures; 0 fits exactly
    bool operator==(const MealMatch&) const = default;
};

class MealSearchRepository {
public:
    static constexpr int resultLimit = 25;

    explicit MealSearchRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // At most 25 matches, lowest score first; nothing when no figure is given.
    QFuture<QList<MealMatch>> search(MacroTarget target) const;

    // The score of a candidate's figures: none when a targeted figure (one above zero) is off by more than the
    // tolerance, or when no figure is targeted.
    static std::optional<double> distance(const MacroTarget& target, double kcal, double proteinG, double carbG,
                                          double fatG);

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
