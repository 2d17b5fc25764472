/*
 * Checks WarmUp::forWorkingSet, which turns a bar, a weight step and a working load into a ramp of
 * lighter sets with notes that explain it. One test lists inputs that get a ramp and compares the
 * sets and the notes. The other lists inputs that get none, where the plan has no sets, a working
 * load of zero and a single note with the reason. Weights are in kilograms, and the display passed
 * in decides which unit the notes use.
 */
#include "platform/utf8_text.h"
#include "domain/training/warm_up.h"

#include "domain/training/plate_math.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvl {
namespace {

constexpr double kWarmUpNear = 1e-9;

double warmUpLb(double pounds) { return Mass::lb(pounds).kg(); }

// The case tables hold pointers to these two displays, so they must outlive the tables.
const MeasurementDisplay kKg = MeasurementDisplay::forMass(UnitSystem::metric);
const MeasurementDisplay kLb = MeasurementDisplay::forMass(UnitSystem::usCustomary);

const char* kConventionNote =
    "The steps — 40%, 60%, 75% and 90% of your working weight, with the reps falling as the load rises — are a "
    "common practice convention rather than a finding from a trial. There is no strong evidence for one warm-up "
    "protocol over another.";
const char* kRestNote =
    "Rest is short between the light sets and closer to your working rest before the heaviest. A ramp that leaves "
    "you tired has defeated itself.";

// Takes the step already formatted, such as "2.5 lb", so a note in the wrong unit does not match.
QString roundedNote(const char* step) {
    return u8text("Every weight is rounded to ") + u8text(step) +
           u8text(", the smallest change you said your equipment can make, so each set is one you can actually load.");
}
// Expected in rows with a bar, between the rounding note and the rest note.
QString barNote(const char* bar) { return u8text("The first set is the empty bar at ") + u8text(bar) + u8text("."); }

struct RampCase {
    const char* label;
    const MeasurementDisplay* display;
    // 0 means there is no bar, and the step then serves as the lightest weight.
    double bar;
    double step;
    double working;
    // Each entry is the load in kilograms, the reps and the share of the working load as a
    // fraction. The empty bar has a share of 0.
    std::vector<WarmUpSet> sets;
    QStringList notes;
};

TEST(WarmUp, BuildsARampInLoadableSteps) {
    // Loads are rounded down to the step: 75% of 225 lb is 168.75 and becomes 165. With a bar,
    // loads not above it are dropped because the first set covers it, as with the 40 lb step
    // towards 100 lb. A load that repeats the one before goes too: in 10 kg steps towards 15 kg,
    // 11.25 becomes 10 and stays, while 13.5 also becomes 10 and is dropped.
    const RampCase cases[] = {
        {"100 kg from a 20 kg bar",
         &kKg,
         20,
         2.5,
         100,
         {{20, 10, 0}, {40, 8, 0.4}, {60, 5, 0.6}, {75, 3, 0.75}, {90, 1, 0.9}},
         {u8text(kConventionNote), roundedNote("2.5 kg"), barNote("20 kg"), u8text(kRestNote)}},
        // 90 % of 20 rounds down to 15 again and is dropped; without a bar there is no empty-bar set or note.
        {"20 kg without a bar",
         &kKg,
         0,
         5,
         20,
         {{5, 8, 0.4}, {10, 5, 0.6}, {15, 3, 0.75}},
         {u8text(kConventionNote), roundedNote("5 kg"), u8text(kRestNote)}},
        // Exactly one and a half bars still ramps; the light steps round up to the bar and are dropped.
        {"30 kg from a 20 kg bar",
         &kKg,
         20,
         2.5,
         30,
         {{20, 10, 0}, {22.5, 3, 0.75}, {25, 1, 0.9}},
         {u8text(kConventionNote), roundedNote("2.5 kg"), barNote("20 kg"), u8text(kRestNote)}},
        // Without a bar the lightest step is the floor: one step is enough for a ramp of one set.
        {"15 kg in 10 kg steps without a bar",
         &kKg,
         0,
         10,
         15,
         {{10, 3, 0.75}},
         {u8text(kConventionNote), roundedNote("10 kg"), u8text(kRestNote)}},
        // Pound steps divide a hair short of whole numbers (60 % of 225 lb is 26.999999999999996 steps of 5 lb);
        // the ramp must still land on 135 lb, not 130 lb.
        {"225 lb from the 45 lb bar",
         &kLb,
         PlateSets::poundBar,
         warmUpLb(5),
         warmUpLb(225),
         {{warmUpLb(45), 10, 0},
          {warmUpLb(90), 8, 0.4},
          {warmUpLb(135), 5, 0.6},
          {warmUpLb(165), 3, 0.75},
          {warmUpLb(200), 1, 0.9}},
         {u8text(kConventionNote), roundedNote("5 lb"), barNote("45 lb"), u8text(kRestNote)}},
        {"100 lb from the 45 lb bar",
         &kLb,
         PlateSets::poundBar,
         warmUpLb(5),
         warmUpLb(100),
         {{warmUpLb(45), 10, 0}, {warmUpLb(60), 5, 0.6}, {warmUpLb(75), 3, 0.75}, {warmUpLb(90), 1, 0.9}},
         {u8text(kConventionNote), roundedNote("5 lb"), barNote("45 lb"), u8text(kRestNote)}},
        {"67.5 lb, one and a half pound bars",
         &kLb,
         PlateSets::poundBar,
         warmUpLb(2.5),
         warmUpLb(67.5),
         {{warmUpLb(45), 10, 0}, {warmUpLb(50), 3, 0.75}, {warmUpLb(60), 1, 0.9}},
         {u8text(kConventionNote), roundedNote("2.5 lb"), barNote("45 lb"), u8text(kRestNote)}},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.label);
        const WarmUpPlan plan = WarmUp::forWorkingSet(*c.display, c.bar, c.step, c.working);
        // Ends the test on a mismatch, since the loop indexes plan.sets by the expected count.
        ASSERT_EQ(plan.sets.size(), static_cast<qsizetype>(c.sets.size()));
        for (size_t i = 0; i < c.sets.size(); ++i) {
            const WarmUpSet& a = plan.sets[static_cast<qsizetype>(i)];
            EXPECT_NEAR(a.loadKg, c.sets[i].loadKg, kWarmUpNear) << "set " << i + 1;
            EXPECT_EQ(a.reps, c.sets[i].reps) << "set " << i + 1;
            // Exact, because percent is the planned share and not worked out from the rounded
            // load: 165 of 225 lb is about 0.733, yet 0.75 is expected.
            EXPECT_EQ(a.percent, c.sets[i].percent) << "set " << i + 1;
        }
        EXPECT_EQ(plan.workingKg, c.working);
        // List equality covers the order of the notes as well as their text.
        EXPECT_EQ(plan.notes, c.notes);
    }
}

struct NoRampCase {
    const char* label;
    const MeasurementDisplay* display;
    double bar;
    double step;
    double working;
    QString reason;
};

TEST(WarmUp, SaysWhyThereIsNoRamp) {
    const QString noWorking = u8text("A warm-up ramp needs a working load to ramp towards.");
    const QString noStep = u8text("A warm-up ramp needs to know the smallest weight change your equipment can make, so "
                                "every set is one you can actually load.");
    // Gives the reason for a load under one and a half times the bar or, without a bar, the step.
    // So 29 kg falls short of 30, 7 kg of 7.5, and 60 lb of 67.5.
    auto closeTo = [](const char* load, const char* what) {
        return u8text("Your working load of ") + u8text(load) + u8text(" is close enough to ") + u8text(what) +
               u8text(" that a ramp would not add anything. Do a set or two at the working weight instead.");
    };
    // 40 kg with a 20 kg bar is far enough away to ramp, but in 20 kg steps 60%, 75% and 90% are
    // 24, 30 and 36 kg, which all round down to the bar.
    const QString nothingBetween = u8text("Every step of the ramp rounded to either the bar or the working weight, so "
                                        "there is nothing between them to warm up with.");
    // NaN has its own row because it compares false with every number, so a plain test for zero or
    // less would let it through.
    const NoRampCase cases[] = {
        {"no working load", &kKg, 20, 2.5, 0, noWorking},
        {"negative working load", &kKg, 20, 2.5, -10, noWorking},
        {"not a number", &kKg, 20, 2.5, std::nan(""), noWorking},
        {"no step", &kKg, 20, 0, 100, noStep},
        {"negative step", &kKg, 20, -2.5, 100, noStep},
        {"close to the bar", &kKg, 20, 2.5, 29, closeTo("29 kg", "the empty bar")},
        {"close to the lightest weight", &kKg, 0, 5, 7, closeTo("7 kg", "the lightest weight you have")},
        {"close to the pound bar", &kLb, PlateSets::poundBar, warmUpLb(5), warmUpLb(60),
         closeTo("60 lb", "the empty bar")},
        {"every step is the bar or the working load", &kKg, 20, 20, 40, nothingBetween},
    };
    for (const NoRampCase& c : cases) {
        SCOPED_TRACE(c.label);
        const WarmUpPlan plan = WarmUp::forWorkingSet(*c.display, c.bar, c.step, c.working);
        EXPECT_TRUE(plan.sets.isEmpty());
        // A plan with a ramp echoes the working load, but here it is 0 even for rows that passed a
        // positive one, such as 29 kg.
        EXPECT_EQ(plan.workingKg, 0);
        EXPECT_EQ(plan.notes, QStringList{c.reason});
    }
}

}  // namespace
}  // namespace tvl
