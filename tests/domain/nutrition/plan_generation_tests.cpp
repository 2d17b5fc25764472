/*
 * Covers the generator that fills days of meals from a list of candidates. An energy target is
 * divided over the slots of a MealSplit, a rotation picks a candidate for each slot that has one,
 * and the portion is rounded to a step of that candidate; slots that miss their share are listed
 * in notNear. The tests follow that path from refusals through portion size and rotation to slot
 * preferences, and end with the split itself.
 */
#include "domain/nutrition/plan_generation.h"

#include <gtest/gtest.h>

#include <limits>

namespace tvl {
namespace {

// Energy is per 100 g for a food, so a quantity of 4.4 means 440 g, and per serving for a recipe.
// The empty last field leaves the candidate free for any slot.
PlanCandidate food(const QString& uuid, double kcalPer100g) { return {uuid, false, kcalPer100g, 100, {}}; }
PlanCandidate recipe(const QString& uuid, double kcalPerServing) { return {uuid, true, kcalPerServing, 250, {}}; }

// Portions follow this order, while notNear is sorted by text, which puts dinner before lunch.
const MealSplit threeMeals =
    MealSplit::even({QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("dinner")});

// Some inputs break two rules at once, which pins the order: the target is judged before the floor
// of 800 kcal, and both before the candidates. NaN and infinity count as no target. A period
// without days is refused as noCandidates even though a candidate is given.
TEST(PlanGeneration, RefusesInTheOrderOfItsChecks) {
    const QList<PlanCandidate> some{food(QStringLiteral("a"), 150)};
    const struct {
        const char* what;
        QList<PlanCandidate> candidates;
        int days;
        std::optional<double> target;
        MealSplit split;
        std::optional<PlanRefusal> refusal;
    } cases[] = {
        {"no target", some, 7, std::nullopt, threeMeals, PlanRefusal::noTarget},
        {"zero", some, 7, 0.0, threeMeals, PlanRefusal::noTarget},
        {"negative", some, 7, -100.0, threeMeals, PlanRefusal::noTarget},
        {"not a number", some, 7, std::numeric_limits<double>::quiet_NaN(), threeMeals, PlanRefusal::noTarget},
        {"infinite", some, 7, std::numeric_limits<double>::infinity(), threeMeals, PlanRefusal::noTarget},
        {"no target beats no candidates", {}, 7, std::nullopt, threeMeals, PlanRefusal::noTarget},
        {"below the floor", some, 7, 799.0, threeMeals, PlanRefusal::belowGenerationFloor},
        {"the floor beats no candidates", {}, 7, 500.0, threeMeals, PlanRefusal::belowGenerationFloor},
        {"at the floor", some, 7, 800.0, threeMeals, std::nullopt},
        {"no candidates", {}, 7, 2000.0, threeMeals, PlanRefusal::noCandidates},
        {"no energy", {food(QStringLiteral("a"), 0)}, 7, 2000.0, threeMeals, PlanRefusal::noCandidates},
        {"no slots", some, 7, 2000.0, MealSplit::even({}), PlanRefusal::noSlots},
        {"shares of zero", some, 7, 2000.0, MealSplit{{{QStringLiteral("lunch"), 0.0}}}, PlanRefusal::noSlots},
        {"no days", some, 0, 2000.0, threeMeals, PlanRefusal::noCandidates},
        {"negative days", some, -3, 2000.0, threeMeals, PlanRefusal::noCandidates},
    };
    for (const auto& c : cases) {
        const PlanGenerationResult r = PlanGenerator::generate(c.candidates, c.days, c.target, 0, c.split);
        EXPECT_EQ(r.refusal, c.refusal) << c.what;
        if (r.isRefused()) {
            EXPECT_TRUE(r.days.isEmpty()) << c.what;
            EXPECT_TRUE(r.notNear.isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(planRefusalText(PlanRefusal::belowGenerationFloor), QStringLiteral("PlanRefusal.belowGenerationFloor"));
}

// Foods go in steps of 0.1 and recipes in steps of 0.25. 666.67 / 150 = 4.44 becomes 4.4, 666.67 /
// 450 = 1.48 becomes 1.5, and 666.67 / 1200 = 0.56 becomes 0.5, where 600 kcal is still near. At
// 30 kcal the limit of 1000 g yields just 300 kcal, and one step of the 9000 kcal food already
// gives 900.
TEST(PlanGeneration, PortionsAreStepsOfTheCandidateNearTheSlotsShare) {
    // 2000 kcal over three meals: 666.67 kcal a slot.
    const struct {
        PlanCandidate candidate;
        double quantity;
        bool near;
    } cases[] = {
        {food(QStringLiteral("f150"), 150), 4.4, true},
        {food(QStringLiteral("f30"), 30), 10, false},  // held at 1000 g
        {recipe(QStringLiteral("r450"), 450), 1.5, true},
        {recipe(QStringLiteral("r1200"), 1200), 0.5, true},
        {recipe(QStringLiteral("r10000"), 10000), 0.25, false},  // rounds to nothing: one step all the same
        {food(QStringLiteral("f9000"), 9000), 0.1, false},
    };
    for (const auto& c : cases) {
        // One candidate has to fill all three slots on both days, so the six portions must be the
        // same.
        const PlanGenerationResult r = PlanGenerator::generate({c.candidate}, 2, 2000.0, 0, threeMeals);
        ASSERT_FALSE(r.isRefused());
        ASSERT_EQ(r.days.size(), 2);
        for (const GeneratedDay& d : r.days) {
            ASSERT_EQ(d.portions.size(), 3);
            for (const PlannedPortion& p : d.portions) EXPECT_NEAR(p.quantity, c.quantity, 1e-9) << c.candidate.uuid.toStdString();
        }
        // Each slot is named once, in text order, however many days missed it.
        const QStringList all{QStringLiteral("breakfast"), QStringLiteral("dinner"), QStringLiteral("lunch")};
        EXPECT_EQ(r.notNear, c.near ? QStringList{} : all) << c.candidate.uuid.toStdString();
        EXPECT_EQ(r.days[0].portions[1].slotKey, QStringLiteral("lunch"));
    }
}

// The count runs on from one day to the next: with rotation 0 the first day takes A, B, C and the
// second starts at D. Rotation 5 starts at 5 mod 4 = 1, which is B. Rotation -1 also starts at B
// and goes on with A, B, C, as the absolute values of -1, 0, 1, 2 would give.
TEST(PlanGeneration, TheRotationTakesCandidatesInTurnAcrossSlotsAndDays) {
    const QList<PlanCandidate> four{food(QStringLiteral("A"), 150), food(QStringLiteral("B"), 150),
                                    food(QStringLiteral("C"), 150), food(QStringLiteral("D"), 150)};
    const struct {
        qint64 rotation;
        QString picks;
    } cases[] = {{0, QStringLiteral("ABC DAB")}, {5, QStringLiteral("BCD ABC")}, {-1, QStringLiteral("BAB CDA")}};
    for (const auto& c : cases) {
        const PlanGenerationResult r = PlanGenerator::generate(four, 2, 2000.0, c.rotation, threeMeals);
        QStringList days;
        for (const GeneratedDay& d : r.days) {
            QString s;
            for (const PlannedPortion& p : d.portions) s += p.candidate.uuid;
            days << s;
        }
        EXPECT_EQ(days.join(QLatin1Char(' ')), c.picks) << c.rotation;
    }
}

TEST(PlanGeneration, CandidatesMeantForASlotGoThereFirst) {
    PlanCandidate oats = food(QStringLiteral("oats"), 380);
    // Oats are limited to breakfast and win it over rice, which names no slot; rice is then the
    // one choice left for the other two meals.
    oats.slots = {QStringLiteral("breakfast")};
    const QList<PlanCandidate> candidates{oats, food(QStringLiteral("rice"), 130)};
    const PlanGenerationResult r = PlanGenerator::generate(candidates, 1, 2000.0, 0, threeMeals);
    QStringList picks;
    for (const PlannedPortion& p : r.days[0].portions) picks << p.candidate.uuid;
    EXPECT_EQ(picks, (QStringList{QStringLiteral("oats"), QStringLiteral("rice"), QStringLiteral("rice")}));

    // A slot with no candidate at all is noted and gets no portion.
    PlanCandidate only = food(QStringLiteral("eggs"), 150);
    only.slots = {QStringLiteral("breakfast")};
    const PlanGenerationResult partial = PlanGenerator::generate({only}, 1, 2000.0, 0, threeMeals);
    EXPECT_EQ(partial.days[0].portions.size(), 1);
    // Breakfast is near its share with 440 g of eggs, so it is not named.
    EXPECT_EQ(partial.notNear, (QStringList{QStringLiteral("dinner"), QStringLiteral("lunch")}));
}

TEST(MealSplit, SharesAreEvenAndNormalised) {
    // The repeated lunch is dropped before the division, so each slot gets a half and not a third.
    const MealSplit split = MealSplit::even({QStringLiteral("lunch"), QStringLiteral("snack"), QStringLiteral("lunch")});
    ASSERT_EQ(split.shares.size(), 2);
    EXPECT_EQ(split.shares[0], (std::pair{QStringLiteral("lunch"), 0.5}));
    EXPECT_EQ(split.total(), 1.0);
    // Shares act as weights: 3 and 1 add up to 4 and become 0.75 and 0.25.
    const MealSplit uneven{{{QStringLiteral("lunch"), 3.0}, {QStringLiteral("dinner"), 1.0}}};
    EXPECT_EQ(uneven.normalised(), (QList<std::pair<QString, double>>{{QStringLiteral("lunch"), 0.75},
                                                                       {QStringLiteral("dinner"), 0.25}}));
    EXPECT_TRUE(MealSplit::even({}).normalised().isEmpty());
}

}  // namespace
}  // namespace tvl
