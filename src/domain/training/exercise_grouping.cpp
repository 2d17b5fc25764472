/*
 * Maps each way of tying exercises together to its label, stored text and description, where
 * `none` has only a label.
 */
#include "domain/training/exercise_grouping.h"

namespace tvl {

QList<ExerciseGrouping> allExerciseGroupings() { return {ExerciseGrouping::none, ExerciseGrouping::superset}; }

QString exerciseGroupingLabel(ExerciseGrouping grouping) {
    switch (grouping) {
        case ExerciseGrouping::none: return QStringLiteral("On its own");
        case ExerciseGrouping::superset: return QStringLiteral("Superset");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new grouping has no label.
    return {};
}

std::optional<QString> exerciseGroupingKind(ExerciseGrouping grouping) {
    if (grouping == ExerciseGrouping::superset) return QStringLiteral("superset");
    return std::nullopt;
}

std::optional<QString> exerciseGroupingDescription(ExerciseGrouping grouping) {
    if (grouping == ExerciseGrouping::superset) {
        return QStringLiteral("Two exercises alternated with no rest between them.");
    }
    return std::nullopt;
}

}  // namespace tvl
