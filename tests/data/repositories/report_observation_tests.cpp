/*
 * Checks the figures collected for the observations of one span: fasts, session days, sets and
 * days since by muscle, food averages, weights and stalled lifts. inputs() first reads the
 * nutrition summary and then passes it, with the weights, to observationInputs(), so food figures
 * in the result depend on that first read. One case has nothing but a goal; the other mixes rows
 * inside and outside the span and checks the figures one by one.
 */
#include "data/repositories/report_fixture.h"

namespace tvl {
namespace {

using test::await;

class ReportObservationTest : public test::ReportFixture {
protected:
    // Both reads use the same span, as the nutrition figures handed on must describe the days the
    // rest is gathered for.
    ObservationInputs inputs(const MeasurementSeries& weights = {}) {
        const NutritionSummary nutrition = await(repo().nutrition(profile_, december));
        return await(repo().observationInputs(profile_, nutrition, weights, december, UnitSystem::usCustomary));
    }
    void fast(qint64 started, qint64 ended, bool reached) {
        // reached_goal is stored as the case says and is not derived from the times, so a case has
        // to keep the two consistent itself.
        put(QStringLiteral("fasting_sessions"), {{QStringLiteral("profile_uuid"), profile_},
                                                 {QStringLiteral("kind"), QStringLiteral("sixteenEight")},
                                                 {QStringLiteral("goal_seconds"), 16 * 3600},
                                                 {QStringLiteral("started_at"), started},
                                                 {QStringLiteral("ended_at"), ended},
                                                 {QStringLiteral("reached_goal"), reached ? 1 : 0}});
    }
    // Ends on the day the fixture's clock stands at.
    const DateRange december = span(QDate(2026, 12, 1), QDate(2026, 12, 19));
};

// With no data the counts are 0 but averages and the longest fast are absent, so that "nothing
// recorded" is not mistaken for an average of 0.
TEST_F(ReportObservationTest, NothingRecordedGivesEmptyCountsAndNoAverages) {
    target(at(2026, 11, 1), 2200, 150);
    const ObservationInputs in = inputs();
    EXPECT_EQ(in.range, december);
    EXPECT_EQ(in.unitSystem, UnitSystem::usCustomary);
    EXPECT_EQ(in.fastsReached + in.fastsShort, 0);
    EXPECT_EQ(in.longestFast, std::nullopt);
    EXPECT_TRUE(in.sessionDays.isEmpty());
    EXPECT_EQ(in.foodDays, 0);
    EXPECT_EQ(in.averageKcal, std::nullopt);
    EXPECT_EQ(in.averageProtein, std::nullopt);
    EXPECT_EQ(in.kcalTarget, 2200.0);  // the targets are passed all the same
    EXPECT_EQ(in.proteinTarget, 150.0);
}

TEST_F(ReportObservationTest, GathersEveryFigureUnderTheMusclesLabels) {
    muscle(QStringLiteral("quads"), QStringLiteral("thighs"), QStringLiteral("Quads"));
    muscle(QStringLiteral("vastus"), QStringLiteral("thighs"), QStringLiteral("Quads"));  // the same label
    // Has no common name, so its key is the label expected below.
    muscle(QStringLiteral("lats"), QStringLiteral("back"));
    const QString squat = exercise(QStringLiteral("Squat"));
    // Squat trains only "quads" and lunge only "vastus", so the two keys behind one label carry
    // different figures: two sets last done on the 3rd, and one set done on the 10th.
    targets(squat, QStringLiteral("quads"), QStringLiteral("primary"));
    const QString lunge = exercise(QStringLiteral("Lunge"));
    targets(lunge, QStringLiteral("vastus"), QStringLiteral("primary"));
    targets(lunge, QStringLiteral("lats"), QStringLiteral("primary"));
    const QString s1 = session(at(2026, 12, 3, 9), at(2026, 12, 3, 10));
    set(entry(s1, squat), QStringLiteral("working"), 100, 5);
    set(entry(s1, squat), QStringLiteral("working"), 100, 5);
    set(entry(session(at(2026, 12, 10, 9), at(2026, 12, 10, 10)), lunge), QStringLiteral("working"), 40, 10);
    // Squat stalls: five entries at 100 x 5 (three in November), none better than the one before.
    for (int d = 1; d <= 3; ++d) set(entry(session(at(2026, 11, d, 9), at(2026, 11, d, 10)), squat), QStringLiteral("working"), 100, 5);
    // Trained only before the span: its muscle is no part of the span's work.
    muscle(QStringLiteral("glutes"), QStringLiteral("hips"));
    const QString thrust = exercise(QStringLiteral("Hip thrust"));
    targets(thrust, QStringLiteral("glutes"), QStringLiteral("primary"));
    set(entry(session(at(2026, 11, 30, 9), at(2026, 11, 30, 10)), thrust), QStringLiteral("working"), 80, 8);
    // 2000 g gives 2000 kcal and 100 g protein; the next day's 1000 g gives 1000 kcal and has no
    // protein row.
    eatFood(QDate(2026, 12, 4), food({{QStringLiteral("energy_kcal"), 100}, {QStringLiteral("protein"), 5}}), 2000);
    eatFood(QDate(2026, 12, 5), food({{QStringLiteral("energy_kcal"), 100}}), 1000);
    // From 20:00 to 12:00 is 16 hours, the longest in the span; the next one, to 08:00, is 12
    // hours and falls short.
    fast(at(2026, 12, 5, 20), at(2026, 12, 6, 12), true);
    fast(at(2026, 12, 7, 20), at(2026, 12, 8, 8), false);
    // At 24 hours it would be the longest fast if the span were ignored.
    fast(at(2026, 11, 20, 20), at(2026, 11, 21, 20), true);  // ended before the span
    const MeasurementSeries weights({{QDateTime(QDate(2026, 12, 2), QTime(0, 0)), 80.0}});

    const ObservationInputs in = inputs(weights);
    EXPECT_EQ(in.fastsReached, 1);
    EXPECT_EQ(in.fastsShort, 1);
    EXPECT_EQ(in.longestFast, std::chrono::milliseconds(16LL * 3600 * 1000));
    EXPECT_EQ(in.sessionDays, (QSet<QDate>{QDate(2026, 12, 3), QDate(2026, 12, 10)}));
    // "quads" and "vastus" share the label Quads: the later key's figures stand.
    EXPECT_EQ(in.setsByMuscle, (NamedCounts{{QStringLiteral("lats"), 1}, {QStringLiteral("Quads"), 1}}));
    // Days run from 10 to 19 December, so 9; the squats of the 3rd would have given 16 for
    // "quads".
    EXPECT_EQ(in.daysSinceByMuscle, (NamedCounts{{QStringLiteral("lats"), 9}, {QStringLiteral("Quads"), 9}}));
    EXPECT_EQ(in.foodDays, 2);
    EXPECT_EQ(in.averageKcal, 1500.0);
    // The 100 g of protein is divided by both logged days, including the one without a protein
    // figure, just as 3000 kcal over two days gives 1500.
    EXPECT_EQ(in.averageProtein, 50.0);
    EXPECT_EQ(in.weights, weights);
    // Five equal entries make four comparisons without progress. The three from November count, so
    // the search for stalls is not held to the span.
    EXPECT_EQ(in.stalledLifts, (NamedCounts{{QStringLiteral("Squat"), 4}}));
}

}  // namespace
}  // namespace tvl
