/*
 * Pins the order of the exercise groupings and the exact label, kind and description text of each.
 */
#include "domain/training/exercise_grouping.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(ExerciseGroupings, CarryLabelKindAndDescription) {
    EXPECT_EQ(allExerciseGroupings(), (QList<ExerciseGrouping>{ExerciseGrouping::none, ExerciseGrouping::superset}));
    EXPECT_EQ(exerciseGroupingLabel(ExerciseGrouping::none), QStringLiteral("On its own"));
    // A lone exercise has a label but neither kind nor description, so callers must check for a
    // value before using those two.
    EXPECT_FALSE(exerciseGroupingKind(ExerciseGrouping::none));
    EXPECT_FALSE(exerciseGroupingDescription(ExerciseGrouping::none));
    EXPECT_EQ(exerciseGroupingLabel(ExerciseGrouping::superset), QStringLiteral("Superset"));
    EXPECT_EQ(exerciseGroupingKind(ExerciseGrouping::superset), QStringLiteral("superset"));
    EXPECT_EQ(exerciseGroupingDescription(ExerciseGrouping::superset),
              QStringLiteral("Two exercises alternated with no rest between them."));
}

}  // namespace
}  // namespace tvl
