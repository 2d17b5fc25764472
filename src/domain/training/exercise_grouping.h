#pragma once

// How planned exercises can be tied together, with the texts a picker shows and the text a plan stores.

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// How planned exercises can be tied together.
enum class ExerciseGrouping { none, superset };

// Every grouping, in the order a picker lists them.
QList<ExerciseGrouping> allExerciseGroupings();
// "On its own", "Superset".
QString exerciseGroupingLabel(ExerciseGrouping grouping);
// The text stored in `group_kind`: none for `none`, "superset" for a superset.
std::optional<QString> exerciseGroupingKind(ExerciseGrouping grouping);
std::optional<QString> exerciseGroupingDescription(ExerciseGrouping grouping);

}  // namespace tvl
