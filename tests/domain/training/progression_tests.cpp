/*
 * Checks what Progression::next suggests for the next session, given the last session's sets, the
 * scheme, the count of earlier misses and the load step. A table holds inputs beside the full
 * expected suggestion, and one loop runs each row and compares it field by field, so wording,
 * load, reps and set count are pinned together. Loads are in kilograms throughout, even in the US
 * cases, where the step and the displayed text are what change to pounds. Smaller tests cover the
 * default steps, rounding to a step, and the note for schemes that fall back to double
 * progression.
 */
#include "domain/training/progression.h"

#include <gtest/gtest.h>

#include <optional>

namespace tvl {
namespace {

using A = ProgressionAction;
using S = ProgressionScheme;

constexpr UnitSystem kProgressionMetric = UnitSystem::metric;
constexpr UnitSystem kProgressionUs = UnitSystem::usCustomary;

// Starts with a space because it is joined straight onto the end of a suggestion message, as in
// kInsideRange + kNote. The fallback rows compare the whole message, so a changed word or a lost
// space breaks them as well as the schemeNote test.
const QString kNote = QStringLiteral(
    " (This exercise is set to a scheme this version does not work out, so the suggestion below is double "
    "progression.)");
// No call here passes a rep range, so the 6 and 12 in this text are the bounds next works with by
// itself. The expected actions depend on them: 5 reps is a miss, 7 is inside and 12 is the top.
const QString kInsideRange =
    QStringLiteral("Inside the 6\u201312 range. Same weight, one more rep before the load goes up.");

// Sets of one load, all completed.
QList<PerformedSet> sets(std::optional<double> load, std::initializer_list<qint64> reps) {
    QList<PerformedSet> out;
    // An empty load marks a bodyweight set. The last field is the completed flag, so rows that
    // need an unfinished set build one by hand.
    for (qint64 r : reps) out.append(PerformedSet{r, load, std::nullopt, true});
    return out;
}

// One row of the table. Rows use designated initialisers, which must follow this declaration
// order, so moving a field here means reordering the rows. Fields that a row leaves out take the
// defaults below.
struct ProgressionCase {
    const char* name;
    UnitSystem units;
    S scheme;
    QList<PerformedSet> last;
    // Counts misses in the sessions before the one in last, which is not included. With 1 here and
    // another miss in last, the message says "twice in a row".
    int priorMisses = 0;
    // Compared with the prior misses plus the current one. A value of 1 deloads on the first miss,
    // while rows that keep the default hold on the first and deload on the second.
    int missesBeforeDeload = Progression::kDefaultMissesBeforeDeload;
    // Share of the load taken off before rounding: 0.2 of 100 kg leaves 80 kg. A value above 1
    // counts as 1, so the load stops at 0 and does not go negative.
    double deloadFraction = Progression::kDefaultDeloadFraction;
    std::optional<double> step = std::nullopt;  // the unit system's default when absent
    ProgressionSuggestion expected;
};

// Puts the values in the field order of ProgressionSuggestion. The first load and reps are the
// advice, while lastLoad and lastReps report what it was based on. lastReps is the lowest count
// among the completed sets, such as 7 for 8, 8, 7.
ProgressionSuggestion suggestion(A action, QString message, std::optional<double> load, std::optional<qint64> reps,
                                 std::optional<qint64> setCount, std::optional<double> lastLoad,
                                 std::optional<qint64> lastReps) {
    return ProgressionSuggestion{action, std::move(message), load, reps, setCount, lastLoad, lastReps};
}

TEST(Progression, WorkedExamples) {
    // Two completed sets at the top plus an unfinished one of 4 reps. If the unfinished set
    // counted, the lowest would be 4, under the minimum of 6, and the result would be a hold
    // instead of more load.
    QList<PerformedSet> withIncomplete = sets(100, {12, 12});
    withIncomplete.append(PerformedSet{4, 100, std::nullopt, false});
    // One set of 8 without a load, then 9 reps at 20 kg. The expected load comes from the loaded
    // set but the reps from the lowest of both, so 8 leads to a suggestion of 9 reps at 20 kg.
    QList<PerformedSet> mixedLoads = sets(std::nullopt, {8});
    mixedLoads.append(sets(20, {9}));

    // The lowest completed set decides a loaded row. Under 6 is a miss; from 6 up linear load adds
    // weight, while the other schemes add a rep until the lowest reaches 12. New loads are rounded
    // to the step: 100 kg plus 5 lb is 45.09 steps, so 45 steps or 225 lb. In a deload, 62.5 kg
    // less a tenth is 56.25 kg, which is 22.5 metric steps and becomes 57.5 kg, or 24.8 US steps
    // and becomes 125 lb.
    const ProgressionCase cases[] = {
        {.name = "nothing logged",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = {},
         .expected = ProgressionSuggestion::noHistory()},
        {.name = "only incomplete sets",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = {PerformedSet{8, 100, std::nullopt, false}},
         .expected = ProgressionSuggestion::noHistory()},
        {.name = "double progression inside the range",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(100, {8, 8, 7}),
         .expected = suggestion(A::increaseReps, kInsideRange, 100, 8, std::nullopt, 100, 7)},
        {.name = "double progression inside the range, US",
         .units = kProgressionUs,
         .scheme = S::doubleProgression,
         .last = sets(100, {8, 8, 7}),
         .expected = suggestion(A::increaseReps, kInsideRange, 100, 8, std::nullopt, 100, 7)},
        {.name = "double progression at the top",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(100, {12, 12, 12}),
         .expected = suggestion(A::increaseLoad,
                                QStringLiteral("Hit 12 reps on every set. Adding 2.5 kg and starting again at 6."),
                                102.5, 6, std::nullopt, 100, 12)},
        {.name = "double progression at the top, US (225 lb)",
         .units = kProgressionUs,
         .scheme = S::doubleProgression,
         .last = sets(100, {12, 12, 12}),
         .expected = suggestion(A::increaseLoad,
                                QStringLiteral("Hit 12 reps on every set. Adding 5 lb and starting again at 6."),
                                45 * 2.26796185, 6, std::nullopt, 100, 12)},
        {.name = "an incomplete set is ignored",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = withIncomplete,
         .expected = suggestion(A::increaseLoad,
                                QStringLiteral("Hit 12 reps on every set. Adding 2.5 kg and starting again at 6."),
                                102.5, 6, std::nullopt, 100, 12)},
        {.name = "linear load",
         .units = kProgressionMetric,
         .scheme = S::linearLoad,
         .last = sets(80, {6, 7, 6}),
         .expected = suggestion(A::increaseLoad, QStringLiteral("Met the target of 6 on every set. Adding 2.5 kg."),
                                82.5, 6, std::nullopt, 80, 6)},
        {.name = "linear load, US (180 lb)",
         .units = kProgressionUs,
         .scheme = S::linearLoad,
         .last = sets(80, {6, 7, 6}),
         .expected = suggestion(A::increaseLoad, QStringLiteral("Met the target of 6 on every set. Adding 5 lb."),
                                36 * 2.26796185, 6, std::nullopt, 80, 6)},
        {.name = "linear load never adds reps",
         .units = kProgressionMetric,
         .scheme = S::linearLoad,
         .last = sets(80, {12, 13}),
         .expected = suggestion(A::increaseLoad, QStringLiteral("Met the target of 6 on every set. Adding 2.5 kg."),
                                82.5, 6, std::nullopt, 80, 12)},
        {.name = "volume progression adds a set",
         .units = kProgressionMetric,
         .scheme = S::volumeProgression,
         .last = sets(60, {12, 12, 12}),
         .expected = suggestion(A::addSet, QStringLiteral("Hit 12 reps on all 3 sets. Same weight, one more set."), 60,
                                12, 4, 60, 12)},
        {.name = "volume progression below the top adds a rep",
         .units = kProgressionMetric,
         .scheme = S::volumeProgression,
         .last = sets(60, {12, 11, 12}),
         .expected = suggestion(A::increaseReps, kInsideRange, 60, 12, std::nullopt, 60, 11)},
        {.name = "first miss holds",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(62.5, {8, 4, 6}),
         .expected = suggestion(A::hold,
                                QStringLiteral("Came up short of 4 reps against a target of 6. Repeating the same "
                                               "weight before changing anything."),
                                62.5, 6, std::nullopt, 62.5, 4)},
        {.name = "second miss in a row deloads",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(62.5, {8, 4, 6}),
         .priorMisses = 1,
         .expected = suggestion(A::deload,
                                QStringLiteral("Missed the bottom of the range twice in a row. Dropping to 57.5 kg "
                                               "to rebuild, rather than grinding."),
                                57.5, 6, std::nullopt, 62.5, 4)},
        {.name = "second miss in a row deloads, US (125 lb)",
         .units = kProgressionUs,
         .scheme = S::doubleProgression,
         .last = sets(62.5, {8, 4, 6}),
         .priorMisses = 1,
         .expected = suggestion(A::deload,
                                QStringLiteral("Missed the bottom of the range twice in a row. Dropping to 125 lb "
                                               "to rebuild, rather than grinding."),
                                25 * 2.26796185, 6, std::nullopt, 62.5, 4)},
        {.name = "one miss before a deload: the first miss deloads",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(62.5, {5}),
         .missesBeforeDeload = 1,
         .expected = suggestion(A::deload,
                                QStringLiteral("Missed the bottom of the range once. Dropping to 57.5 kg "
                                               "to rebuild, rather than grinding."),
                                57.5, 6, std::nullopt, 62.5, 5)},
        {.name = "a rule's own step and fraction",
         .units = kProgressionMetric,
         .scheme = S::linearLoad,
         .last = sets(100, {5, 6}),
         .priorMisses = 3,
         .missesBeforeDeload = 3,
         .deloadFraction = 0.2,
         .step = 5,
         .expected = suggestion(A::deload,
                                QStringLiteral("Missed the bottom of the range 4 times in a row. Dropping to 80 kg "
                                               "to rebuild, rather than grinding."),
                                80, 6, std::nullopt, 100, 5)},
        {.name = "a deload fraction above one is taken as one",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(40, {3}),
         .priorMisses = 1,
         .deloadFraction = 1.5,
         .expected = suggestion(A::deload,
                                QStringLiteral("Missed the bottom of the range twice in a row. Dropping to 0 kg "
                                               "to rebuild, rather than grinding."),
                                0, 6, std::nullopt, 40, 3)},
        {.name = "bodyweight below the top adds a rep",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = sets(std::nullopt, {10, 9, 8}),
         .expected = suggestion(A::increaseReps, QStringLiteral("Bodyweight movement \u2014 add a rep."), std::nullopt,
                                9, std::nullopt, std::nullopt, 8)},
        {.name = "bodyweight at the top holds",
         .units = kProgressionUs,
         .scheme = S::linearLoad,
         .last = sets(std::nullopt, {12, 13, 12}),
         .expected = suggestion(A::hold,
                                QStringLiteral("Topped the rep range at bodyweight. Progress by adding load, slowing "
                                               "the tempo, or moving to a harder variation."),
                                std::nullopt, 12, std::nullopt, std::nullopt, 12)},
        {.name = "one loaded set makes it a loaded movement",
         .units = kProgressionMetric,
         .scheme = S::doubleProgression,
         .last = mixedLoads,
         .expected = suggestion(A::increaseReps, kInsideRange, 20, 9, std::nullopt, 20, 8)},
        {.name = "percentage of max falls back with the note",
         .units = kProgressionMetric,
         .scheme = S::percentageOfMax,
         .last = sets(100, {8, 8, 7}),
         .expected = suggestion(A::increaseReps, kInsideRange + kNote, 100, 8, std::nullopt, 100, 7)},
        {.name = "custom falls back with the note on a hold",
         .units = kProgressionMetric,
         .scheme = S::custom,
         .last = sets(50, {5}),
         .expected = suggestion(A::hold,
                                QStringLiteral("Came up short of 5 reps against a target of 6. Repeating the same "
                                               "weight before changing anything.") +
                                    kNote,
                                50, 6, std::nullopt, 50, 5)},
        {.name = "kind none decides as double progression, without a note",
         .units = kProgressionMetric,
         .scheme = S::none,
         .last = sets(100, {8, 8, 7}),
         .expected = suggestion(A::increaseReps, kInsideRange, 100, 8, std::nullopt, 100, 7)},
    };
    for (const ProgressionCase& c : cases) {
        // Adds the row's name to a failure, which would otherwise point just at the shared loop.
        SCOPED_TRACE(c.name);
        // Rows without a step get the default of their own unit system. A step given in a row is
        // in kilograms whatever its units.
        const double step = c.step.value_or(Progression::defaultLoadStepKg(c.units));
        // Units reach next in two separate ways: the display sets how weights read in the message,
        // and the step sets the grid for the loads. Both must come from the same system, or the
        // message would speak in pounds about a load on 2.5 kg steps.
        const ProgressionSuggestion got =
            Progression::next(c.priorMisses, c.missesBeforeDeload, c.scheme, c.last,
                              MeasurementDisplay::forMass(c.units), c.deloadFraction, step);
        EXPECT_EQ(got.action, c.expected.action);
        // Compared in full, figures included, so a weight written in the wrong unit fails here
        // even when loadKg is right.
        EXPECT_EQ(got.message, c.expected.message);
        // A fatal check, because the comparison after it reads both optionals. It sits in the test
        // body, so a mismatch ends the whole test and later rows do not run.
        ASSERT_EQ(got.loadKg.has_value(), c.expected.loadKg.has_value());
        if (got.loadKg) {
            // Allows a few units in the last place, since US loads are products such as 36 *
            // 2.26796185 and can reach the same value by a different route.
            EXPECT_DOUBLE_EQ(*got.loadKg, *c.expected.loadKg);
        }
        EXPECT_EQ(got.reps, c.expected.reps);
        // Filled in the volume row that adds a set: three completed sets at 12 reps give 4.
        EXPECT_EQ(got.sets, c.expected.sets);
        // Exact equality, since the last load is reported as it was logged: 100 kg stays 100 in
        // the US rows although it is not on the 5 lb grid.
        EXPECT_EQ(got.lastLoadKg, c.expected.lastLoadKg);
        EXPECT_EQ(got.lastReps, c.expected.lastReps);
    }
}

// Follows a US load through to the text a user reads. 100 kg is about 220.46 lb, so adding 5 lb
// gives 225.46 lb; the sum itself has to be rounded to arrive at 225.
TEST(Progression, UsLoadsLandOnWholePlates) {
    // 102.05828325 kg is 225 lb: the US step keeps a suggestion on the 5-lb grid.
    const auto got = Progression::next(0, 2, S::doubleProgression, sets(100, {12, 12, 12}),
                                       MeasurementDisplay::forMass(kProgressionUs), 0.1,
                                       Progression::defaultLoadStepKg(kProgressionUs));
    // Stops here when no load is suggested, as the next lines dereference the optional.
    ASSERT_TRUE(got.loadKg);
    EXPECT_NEAR(*got.loadKg, 102.05828325, 1e-9);
    EXPECT_EQ(MeasurementDisplay::forMass(kProgressionUs).formatWithUnit(*got.loadKg), QStringLiteral("225 lb"));
}

TEST(Progression, DefaultStepsAndRounding) {
    EXPECT_DOUBLE_EQ(Progression::defaultLoadStepKg(kProgressionMetric), 2.5);
    // This is 5 lb in kilograms, 5 * 0.45359237.
    EXPECT_DOUBLE_EQ(Progression::defaultLoadStepKg(kProgressionUs), 2.26796185);

    struct Round {
        double value, step, expected;
    };
    // The value is divided by the step, rounded to a whole count and multiplied back: 56.2 / 2.5
    // is 22.48, so 22 steps or 55. A zero or negative step returns the value untouched.
    const Round cases[] = {
        {56.25, 2.5, 57.5},                   // 22.5 steps: a half goes up
        {-56.25, 2.5, -57.5},                 // and away from zero below it
        {56.2, 2.5, 55},      {7.3, 0, 7.3},  // no step: unchanged
        {7.3, -2.5, 7.3},
    };
    for (const Round& r : cases) {
        EXPECT_DOUBLE_EQ(Progression::roundToStep(r.value, r.step), r.expected) << r.value << " by " << r.step;
    }
}

// S::none is in the group without a note even though it also decides as double progression: next
// gives it the same suggestion as percentageOfMax, just without the added text.
TEST(Progression, OnlyTheFourWorkedOutSchemesGoWithoutANote) {
    for (S s : {S::none, S::linearLoad, S::doubleProgression, S::volumeProgression}) {
        EXPECT_TRUE(Progression::schemeNote(s).isEmpty()) << static_cast<int>(s);
    }
    // A scheme that gains rules of its own has to move from this list to the one above, and its
    // rows in the main table then lose kNote.
    for (S s : {S::percentageOfMax, S::rpeRegulated, S::topSetBackoff, S::custom}) {
        EXPECT_EQ(Progression::schemeNote(s), kNote) << static_cast<int>(s);
    }
}

}  // namespace
}  // namespace tvl
