/*
 * Checks how a set structure and a few numbers turn into a list of prescribed sets, and how a
 * warm-up ramp is built for a top load. Tables hold the expected sets in a short form, and
 * expectSets compares them with the result by position. Building is tried without plates, on
 * metric plates and on pound plates, since rounding to a loadable weight changes the figures.
 * Loads are in kilograms everywhere, so pound cases convert on the way in. Further tests cover
 * labels, the text form, out-of-range counts and reps, and a missing top load.
 */
#include "platform/utf8_text.h"
#include "domain/training/set_structure.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvl {
namespace {

// Slack in kilograms for loads that come from a division or a pound conversion, such as 250.0 / 3.
// It is far smaller than a plate step, so a load rounded to the wrong plate still fails.
constexpr double kStructureNear = 1e-9;

double structureLb(double pounds) { return Mass::lb(pounds).kg(); }

const PlateRounding kMetricPlates = PlateRounding::forSystem(UnitSystem::metric);
const PlateRounding kUsPlates = PlateRounding::forSystem(UnitSystem::usCustomary);

// One expected set; the set number is its 1-based position.
struct Want {
    int repsMin;
    int repsMax;
    std::optional<double> loadKg;
    // Empty means the request named no rest, while 0 is a real value: a drop follows its set at
    // once even when the request asks for 90 seconds.
    std::optional<int> rest;
    bool isWarmUp = false;
    bool isDrop = false;
    // Null expects no note at all, which is different from an empty one.
    const char* note = nullptr;
};

// The fatal checks in here return from this helper alone, so a caller's loop carries on with its
// next case.
void expectSets(const QList<SetPrescription>& actual, const std::vector<Want>& expected, const char* label) {
    // Has to come first, because the loop indexes actual by the expected count.
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size())) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SetPrescription& a = actual[static_cast<qsizetype>(i)];
        const Want& w = expected[i];
        SCOPED_TRACE(testing::Message() << label << " set " << i + 1);
        // Numbering runs through the whole list, so the drop after four working sets is number 5.
        EXPECT_EQ(a.setNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(a.repsMin, w.repsMin);
        EXPECT_EQ(a.repsMax, w.repsMax);
        ASSERT_EQ(a.loadKg.has_value(), w.loadKg.has_value());
        if (w.loadKg) {
            EXPECT_NEAR(*a.loadKg, *w.loadKg, kStructureNear);
        }
        EXPECT_EQ(a.restSeconds, w.rest);
        EXPECT_EQ(a.isWarmUp, w.isWarmUp);
        EXPECT_EQ(a.isDrop, w.isDrop);
        EXPECT_EQ(a.note, w.note ? std::optional<QString>(u8text(w.note)) : std::nullopt);
    }
}

TEST(SetStructure, LabelsAndDescriptionsInPickerOrder) {
    struct Case {
        SetStructure structure;
        const char* label;
        const char* description;
    };
    const Case cases[] = {
        {SetStructure::straight, "Straight sets",
         "The same load and rep range every set. The default, and the one most programmes are built from."},
        {SetStructure::pyramid, "Pyramid", "Load rises and reps fall each set, working up to the heaviest set last."},
        {SetStructure::reversePyramid, "Reverse pyramid",
         "The heaviest set first, while you are freshest, then load comes off and reps go up."},
        {SetStructure::dropSet, "Drop set",
         "A working set taken to the prescribed reps, then the load cut and continued without rest."},
        {SetStructure::topBackoff, "Top set and back-offs", "One heavy set, then lighter sets for volume."},
    };
    // Collects the structures in row order for the comparison with allSetStructures() at the end,
    // so swapping rows or adding a structure without a row fails the test.
    QList<SetStructure> order;
    for (const Case& c : cases) {
        order.append(c.structure);
        EXPECT_EQ(setStructureLabel(c.structure), u8text(c.label));
        EXPECT_EQ(setStructureDescription(c.structure), u8text(c.description));
    }
    EXPECT_EQ(allSetStructures(), order);
}

TEST(SetPrescription, RepsLabelAndTextForm) {
    SetPrescription range;
    range.setNumber = 1;
    range.repsMin = 8;
    range.repsMax = 12;
    range.loadKg = 100;
    EXPECT_EQ(range.repsLabel(), u8text("8–12"));
    EXPECT_EQ(range.toString(), u8text("SetPrescription(1: 8–12 @ 100.0kg)"));

    // Equal minimum and maximum print as one figure, and without a load the text form leaves out
    // the @ part.
    SetPrescription single;
    single.setNumber = 2;
    single.repsMin = 5;
    single.repsMax = 5;
    EXPECT_EQ(single.repsLabel(), u8text("5"));
    EXPECT_EQ(single.toString(), u8text("SetPrescription(2: 5)"));

    single.loadKg = 250.0 / 3;
    EXPECT_EQ(single.toString(), u8text("SetPrescription(2: 5 @ 83.3kg)"));
    // 82.25 is exact in binary, so this is a true tie; rounding half to even would print 82.2.
    single.loadKg = 82.25;  // a tie rounds away from zero, as every shown figure does
    EXPECT_EQ(single.toString(), u8text("SetPrescription(2: 5 @ 82.3kg)"));
}

// The optional parts are empty by default: no top load gives sets without loads, and no plates
// leaves the loads unrounded.
SetStructureRequest request(SetStructure structure, int sets, int repsMin, int repsMax,
                            std::optional<double> topLoadKg = std::nullopt,
                            std::optional<int> restSeconds = std::nullopt,
                            std::optional<PlateRounding> plates = std::nullopt) {
    return {structure, sets, repsMin, repsMax, topLoadKg, restSeconds, std::move(plates)};
}

struct BuildCase {
    const char* label;
    SetStructureRequest request;
    std::vector<Want> sets;
};

TEST(SetStructures, BuildsEachStructure) {
    // The drop is an extra set after the requested ones, so a request for 4 returns 5, and that
    // last one carries this note.
    const char* drop = "Straight into the drop, no rest";
    // A pyramid spreads the load evenly from 75% to 100% of the top and the reps from maximum down
    // to minimum. In the four-set case the second set is a third of the way: 83.33 kg, or 82.5 on
    // metric plates, and 10.67 reps, so 11. A reverse pyramid is the same list backwards. A drop
    // uses 75% of the load and a back-off 85%. On pound plates 187.5 lb, midway between two loads,
    // is expected as the lower 185.
    const BuildCase cases[] = {
        {"straight",
         request(SetStructure::straight, 4, 8, 12, 100, 90),
         {{8, 12, 100, 90}, {8, 12, 100, 90}, {8, 12, 100, 90}, {8, 12, 100, 90}}},
        {"pyramid without plates",
         request(SetStructure::pyramid, 4, 8, 12, 100),
         {{12, 12, 75, {}}, {11, 11, 250.0 / 3, {}}, {9, 9, 275.0 / 3, {}}, {8, 8, 100, {}}}},
        {"pyramid on metric plates",
         request(SetStructure::pyramid, 4, 8, 12, 100, std::nullopt, kMetricPlates),
         {{12, 12, 75, {}}, {11, 11, 82.5, {}}, {9, 9, 92.5, {}}, {8, 8, 100, {}}}},
        {"reverse pyramid on metric plates",
         request(SetStructure::reversePyramid, 4, 8, 12, 100, std::nullopt, kMetricPlates),
         {{8, 8, 100, {}}, {9, 9, 92.5, {}}, {11, 11, 82.5, {}}, {12, 12, 75, {}}}},
        {"drop set",
         request(SetStructure::dropSet, 4, 8, 12, 100, 90),
         {{8, 12, 100, 90}, {8, 12, 100, 90}, {8, 12, 100, 90}, {8, 12, 100, 90}, {8, 12, 75, 0, false, true, drop}}},
        {"top set and back-offs",
         request(SetStructure::topBackoff, 4, 8, 12, 100),
         {{8, 8, 100, {}, false, false, "Top set"},
          {8, 12, 85, {}, false, false, "Back-off"},
          {8, 12, 85, {}, false, false, "Back-off"},
          {8, 12, 85, {}, false, false, "Back-off"}}},
        {"top set alone", request(SetStructure::topBackoff, 1, 3, 5), {{3, 3, {}, {}, false, false, "Top set"}}},
        // Pound loads round on the 45 lb bar with pound plates, so they stay whole pounds.
        {"pyramid on pound plates",
         request(SetStructure::pyramid, 4, 8, 12, structureLb(225), std::nullopt, kUsPlates),
         {{12, 12, structureLb(170), {}},
          {11, 11, structureLb(185), {}},
          {9, 9, structureLb(205), {}},
          {8, 8, structureLb(225), {}}}},
        {"reverse pyramid on pound plates",
         request(SetStructure::reversePyramid, 4, 8, 12, structureLb(225), std::nullopt, kUsPlates),
         {{8, 8, structureLb(225), {}},
          {9, 9, structureLb(205), {}},
          {11, 11, structureLb(185), {}},
          {12, 12, structureLb(170), {}}}},
        {"straight on pound plates",
         request(SetStructure::straight, 2, 5, 5, structureLb(225), 180, kUsPlates),
         {{5, 5, structureLb(225), 180}, {5, 5, structureLb(225), 180}}},
        {"drop set on pound plates",
         request(SetStructure::dropSet, 1, 8, 12, structureLb(225), 120, kUsPlates),
         {{8, 12, structureLb(225), 120}, {8, 12, structureLb(170), 0, false, true, drop}}},
        {"top set and back-offs on pound plates",
         request(SetStructure::topBackoff, 2, 5, 8, structureLb(225), std::nullopt, kUsPlates),
         {{5, 5, structureLb(225), {}, false, false, "Top set"},
          {5, 8, structureLb(190), {}, false, false, "Back-off"}}},
    };
    for (const BuildCase& c : cases) expectSets(SetStructures::build(c.request), c.sets, c.label);
}

TEST(SetStructures, ClampsCountsAndRepRanges) {
    EXPECT_TRUE(SetStructures::build(request(SetStructure::straight, 0, 8, 12, 100)).isEmpty());
    // No working sets means no drop either, although a drop set otherwise adds one to the count.
    EXPECT_TRUE(SetStructures::build(request(SetStructure::dropSet, -2, 8, 12)).isEmpty());
    // The minimum is raised to 1, and a maximum below the minimum is raised to meet it. So 0-0
    // becomes 1-1, and 10-6 becomes 10-10 rather than being swapped.
    expectSets(SetStructures::build(request(SetStructure::straight, 2, 0, 0)), {{1, 1, {}, {}}, {1, 1, {}, {}}},
               "reps 0-0");
    expectSets(SetStructures::build(request(SetStructure::straight, 1, 10, 6)), {{10, 10, {}, {}}}, "reps 10-6");
    // The minimum of -3 becomes 1 before the reps are spread, so the two sets run from 5 to 1.
    expectSets(SetStructures::build(request(SetStructure::pyramid, 2, -3, 5)),
               {{5, 5, {}, {}}, {1, 1, {}, {}}}, "pyramid from a negative minimum");
}

// Plates are supplied without a load to show that rounding does not turn an empty load into a
// figure such as the weight of the bar.
TEST(SetStructures, WithoutATopLoadNoSetHasALoad) {
    for (SetStructure structure : allSetStructures()) {
        const QList<SetPrescription> sets =
            SetStructures::build(request(structure, 3, 8, 12, std::nullopt, std::nullopt, kMetricPlates));
        // An empty list would otherwise pass, since the loop below would have nothing to check.
        ASSERT_FALSE(sets.isEmpty());
        for (const SetPrescription& set : sets) EXPECT_FALSE(set.loadKg.has_value()) << setStructureLabel(structure).toStdString();
    }
    // A single set sits at the end of a pyramid (lo reps, full load) and the start of a reverse one.
    expectSets(SetStructures::build(request(SetStructure::pyramid, 1, 8, 12, 100)),
               {{8, 8, 100, {}}}, "pyramid of one");
    // One set leaves no gap to spread load and reps over, so both directions must settle on the
    // top load at the minimum reps.
    expectSets(SetStructures::build(request(SetStructure::reversePyramid, 1, 8, 12, 100)),
               {{8, 8, 100, {}}}, "reverse pyramid of one");
}

struct WarmUpCase {
    const char* label;
    std::optional<PlateRounding> plates;
    // A plain number rather than an optional, so 0 stands for no top load and gives an empty ramp.
    double top;
    std::vector<Want> sets;
};

TEST(SetStructures, WarmUpRampsInFrontOfATopLoad) {
    // The ramp takes 50%, 70% and 85% of the top load for 8, 5 and 3 reps. Rounding does not go
    // below the bar: half of 30 kg is 15, expected as 20. Steps not lighter than the top are
    // dropped, so 20 kg gives nothing, while 22.5 kg keeps three equal sets of 20. On pound
    // plates, midway figures are expected lower: half of 225 is 112.5, listed as 110.
    const WarmUpCase cases[] = {
        {"100 kg, no plates", std::nullopt, 100,
         {{8, 8, 50, 60, true}, {5, 5, 70, 60, true}, {3, 3, 85, 60, true}}},
        {"30 kg on metric plates", kMetricPlates, 30,
         {{8, 8, 20, 60, true}, {5, 5, 20, 60, true}, {3, 3, 25, 60, true}}},
        {"20 kg on metric plates", kMetricPlates, 20, {}},
        {"22.5 kg on metric plates keeps only lighter steps", kMetricPlates, 22.5,
         {{8, 8, 20, 60, true}, {5, 5, 20, 60, true}, {3, 3, 20, 60, true}}},
        {"no top load", std::nullopt, 0, {}},
        {"225 lb on pound plates", kUsPlates, structureLb(225),
         {{8, 8, structureLb(110), 60, true}, {5, 5, structureLb(155), 60, true}, {3, 3, structureLb(190), 60, true}}},
        {"the 45 lb bar alone", kUsPlates, structureLb(45), {}},
    };
    for (const WarmUpCase& c : cases) expectSets(SetStructures::warmUp(c.plates, c.top), c.sets, c.label);
}

}  // namespace
}  // namespace tvl
