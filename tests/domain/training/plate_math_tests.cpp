/*
 * Checks how plates are chosen for a bar, with weights held in kilograms even for pound equipment.
 * PlateSets supplies the standard plates and bars, normalise tidies a list of sizes, load fills
 * the bar without going past the target, and closestTo may go one step above it when that is
 * nearer. Both return a BarLoading that remembers the target asked for, which its exactness and
 * difference are measured against.
 */
#include "domain/training/plate_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

// Absorbs the rounding left by converting pounds to kilograms and adding plates up.
constexpr double kPlateNear = 1e-9;

double plateLb(double pounds) { return Mass::lb(pounds).kg(); }
QList<double> lbList(std::initializer_list<double> pounds) {
    QList<double> out;
    for (double p : pounds) out.append(plateLb(p));
    return out;
}

// Filled during static initialisation, so PlateSets::forSystem runs before main and before any
// test.
const QList<double> kPlateMetric = PlateSets::forSystem(UnitSystem::metric);
const QList<double> kPlateUs = PlateSets::forSystem(UnitSystem::usCustomary);

// A failed ASSERT leaves only this helper, which keeps the loop from reading past the shorter
// list; the calling test carries on.
void expectPlates(const QList<double>& actual, const QList<double>& expected, const char* label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (qsizetype i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], kPlateNear) << label << " #" << i;
}

TEST(PlateSets, StandardPlatesAndBarsOfEachSystem) {
    EXPECT_EQ(kPlateMetric, (QList<double>{25, 20, 15, 10, 5, 2.5, 1.25}));
    expectPlates(kPlateUs, {20.41165665, 15.87573295, 11.33980925, 4.5359237, 2.26796185, 1.133980925}, "us");
    EXPECT_NEAR(PlateSets::poundBar, 20.41165665, kPlateNear);
    EXPECT_EQ(PlateSets::barFor(UnitSystem::metric), 20.0);
    EXPECT_EQ(PlateSets::barFor(UnitSystem::usCustomary), PlateSets::poundBar);

    const PlateRounding us = PlateRounding::forSystem(UnitSystem::usCustomary);
    EXPECT_EQ(us.plateSizesKg, kPlateUs);
    EXPECT_EQ(us.barKg, PlateSets::poundBar);
    EXPECT_EQ(PlateRounding::forSystem(UnitSystem::metric), (PlateRounding{kPlateMetric, 20}));
}

TEST(PlateMath, NormaliseDropsNonPositiveSizesAndSortsHeaviestFirst) {
    // NaN is not greater than zero and so is dropped with the non-positive sizes; left in, it
    // would upset the sort. Duplicates stay as separate entries, and no pair count is set.
    const QList<PlateStock> stock = PlateMath::normalise({5, 0, 25, -1, 5, std::nan("")});
    EXPECT_EQ(stock, (QList<PlateStock>{{25, std::nullopt}, {5, std::nullopt}, {5, std::nullopt}}));
    EXPECT_TRUE(PlateMath::normalise({}).isEmpty());
}

// One loading and its expected result. perSide lists the plates on one end of the bar, so the
// total is the bar plus twice their sum.
struct LoadCase {
    const char* label;
    QList<double> sizes;
    double bar;
    double target;
    QList<double> perSide;
    double total;
    bool exact;
    bool barTooHeavy;
};

TEST(PlateMath, LoadsGreedilyFromTheHeaviestPlate) {
    // For 100 on a 20 kg bar, 40 goes on each side: 25 fits, 20 does not fit the remaining 15,
    // then 15 does. For 61.2 each side needs 20.6; after 20 the remaining 0.6 is below the
    // smallest plate, so the total stays at 60.
    const LoadCase cases[] = {
        {"100 on 20 kg", kPlateMetric, 20, 100, {25, 15}, 100, true, false},
        {"bar heavier than target", kPlateMetric, 20, 15, {}, 20, false, true},
        {"bar alone is the target", kPlateMetric, 20, 20, {}, 20, true, false},
        {"smallest pair too big", kPlateMetric, 20, 21, {}, 20, false, false},
        {"a size used several times", kPlateMetric, 20, 220, {25, 25, 25, 25}, 220, true, false},
        {"falls short of the target", kPlateMetric, 20, 61.2, {20}, 60, false, false},
        {"zero and negative sizes ignored", {0, -5, 10}, 20, 50, {10}, 40, false, false},
        {"unsorted with duplicates", {5, 25, 5}, 20, 80, {25, 5}, 80, true, false},
        {"no sizes at all", {}, 20, 100, {}, 20, false, false},
        {"no bar", kPlateMetric, 0, 50, {25}, 50, true, false},
        {"225 lb on the 45 lb bar", kPlateUs, PlateSets::poundBar, plateLb(225), lbList({45, 45}), plateLb(225), true,
         false},
        {"315 lb on the 45 lb bar", kPlateUs, PlateSets::poundBar, plateLb(315), lbList({45, 45, 45}), plateLb(315),
         true, false},
        {"100 lb on the 45 lb bar", kPlateUs, PlateSets::poundBar, plateLb(100), lbList({25, 2.5}), plateLb(100), true,
         false},
        {"187.5 lb on the 45 lb bar", kPlateUs, PlateSets::poundBar, plateLb(187.5), lbList({45, 25}), plateLb(185),
         false, false},
    };
    for (const LoadCase& c : cases) {
        const BarLoading loading = PlateMath::load(c.sizes, c.bar, c.target);
        expectPlates(loading.perSide, c.perSide, c.label);
        EXPECT_NEAR(loading.totalKg, c.total, kPlateNear) << c.label;
        // Bar and target are handed back untouched and compare exactly, while the total is a sum
        // and needs the tolerance.
        EXPECT_EQ(loading.barKg, c.bar) << c.label;
        EXPECT_EQ(loading.targetKg, c.target) << c.label;
        EXPECT_EQ(loading.isExact(), c.exact) << c.label;
        EXPECT_EQ(loading.barTooHeavy(), c.barTooHeavy) << c.label;
        EXPECT_NEAR(loading.difference(), c.total - c.target, kPlateNear) << c.label;
    }
}

TEST(PlateMath, DifferenceIsSignedAgainstTheTarget) {
    EXPECT_DOUBLE_EQ(PlateMath::load(kPlateMetric, 20, 15).difference(), 5);
    EXPECT_DOUBLE_EQ(PlateMath::load(kPlateMetric, 20, 21).difference(), -1);
}

TEST(PlateMath, ImpossibleTargetsReturnInsteadOfLoadingForever) {
    // No comparison with NaN holds, so no plate is ever found to fit and the bare bar comes back.
    const BarLoading nan = PlateMath::load(kPlateMetric, 20, std::nan(""));
    EXPECT_TRUE(nan.perSide.isEmpty());
    EXPECT_EQ(nan.totalKg, 20);

    const BarLoading infinite = PlateMath::load(kPlateMetric, 20, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(infinite.isExact());
    // Taking a plate off an infinite remainder leaves it infinite, so only a cap on the plates per
    // side ends the loop. The same goes for 1e300, where subtracting 25 changes nothing in a
    // double.
    EXPECT_LE(infinite.perSide.size(), 1000);
    EXPECT_FALSE(PlateMath::closestTo(kPlateMetric, 1e300).isExact());
}

struct ClosestCase {
    const char* label;
    QList<double> sizes;
    double bar;
    double target;
    double total;
};

TEST(PlateMath, ClosestToPicksTheNearestAchievableTotal) {
    const double usBar = PlateSets::poundBar;
    // 22.4 loads to 20, but one more smallest pair gives 22.5, which is 0.1 off instead of 2.4. At
    // 23.75 both 22.5 and 25 are 1.25 away and the lighter wins. For 168.75 lb, 165 is 3.75 off
    // and 170 only 1.25.
    const ClosestCase cases[] = {
        {"one pair of 1.25 above", kPlateMetric, 20, 22.4, 22.5},
        {"tie goes to the lighter", kPlateMetric, 20, 23.75, 22.5},
        {"greedy is nearer", kPlateMetric, 20, 61.2, 60},
        {"below the bar", kPlateMetric, 20, 15, 20},
        {"exact", kPlateMetric, 20, 100, 100},
        {"rounds down to 82.5", kPlateMetric, 20, 250.0 / 3, 82.5},
        {"rounds up to 92.5", kPlateMetric, 20, 275.0 / 3, 92.5},
        {"no sizes", {}, 20, 50, 20},
        {"no positive sizes", {0, -2.5}, 20, 50, 20},
        {"225 lb stays 225 lb", kPlateUs, usBar, plateLb(225), plateLb(225)},
        {"168.75 lb goes up to 170 lb", kPlateUs, usBar, plateLb(168.75), plateLb(170)},
        {"187.5 lb ties down to 185 lb", kPlateUs, usBar, plateLb(187.5), plateLb(185)},
        {"206.25 lb goes down to 205 lb", kPlateUs, usBar, plateLb(206.25), plateLb(205)},
        {"below the 45 lb bar", kPlateUs, usBar, plateLb(30), plateLb(45)},
        // Pound plates on a 20 kg bar cannot make whole pound totals: 225 lb comes out 224.1 lb.
        {"pound plates on a 20 kg bar", kPlateUs, 20, plateLb(225), 20 + 4 * plateLb(45)},
    };
    for (const ClosestCase& c : cases) {
        // closestTo takes the target before the bar, load the bar before the target. Both are
        // doubles, so a swap compiles without complaint.
        const BarLoading loading = PlateMath::closestTo(c.sizes, c.target, c.bar);
        EXPECT_NEAR(loading.totalKg, c.total, kPlateNear) << c.label;
        EXPECT_EQ(loading.barKg, c.bar) << c.label;
        EXPECT_EQ(loading.targetKg, c.target) << c.label;
    }
    EXPECT_EQ(PlateMath::closestTo(kPlateMetric, 22.4).barKg, 20) << "the bar defaults to 20 kg";
    // PlateRounding brings its own bar and plates, so only the target is passed.
    EXPECT_TRUE(PlateRounding::forSystem(UnitSystem::usCustomary).closestTo(plateLb(225)).isExact());
    const BarLoading up = PlateMath::closestTo(kPlateMetric, 22.4);
    expectPlates(up.perSide, {1.25}, "22.4 per side");
    // The step above answers for the target that was asked for, not the one it was loaded towards.
    EXPECT_FALSE(up.isExact());
    EXPECT_NEAR(up.difference(), 0.1, kPlateNear);
}

TEST(PlateMath, TextForms) {
    // A missing pair count prints as null, and weights keep one decimal even when whole. In the
    // loading text the brackets hold one side's plates and stay empty for a bare bar.
    EXPECT_EQ(PlateStock({25, std::nullopt}).toString(), QStringLiteral("PlateStock(25.0 kg, pairs: null)"));
    EXPECT_EQ(PlateStock({2.5, 4}).toString(), QStringLiteral("PlateStock(2.5 kg, pairs: 4)"));
    EXPECT_EQ(PlateMath::load(kPlateMetric, 20, 100).toString(),
              QStringLiteral("BarLoading(100.0 kg = bar 20.0 + (25.0, 15.0))"));
    EXPECT_EQ(PlateMath::load(kPlateMetric, 20, 15).toString(), QStringLiteral("BarLoading(20.0 kg = bar 20.0 + ())"));
}

}  // namespace
}  // namespace tvl
