/*
 * Exercises the rules that turn a period's training, food, weight and fasting records into short
 * observations. Each test fills in the inputs one rule reads and leaves the others at their
 * defaults, which produce nothing, so the size of the result shows whether that rule spoke.
 * Observations::from is called directly and returns a list whose order is part of the contract,
 * and the last test fixes that order across rules. Dates are counted back from a fixed end day.
 */
#include "domain/coaching/observations.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;

const QDate kEnd(2026, 3, 14);

// Both ends are included, hence the 1 - days: seven days ending on 14 March start on 8 March.
DateRange lastDays(int days) { return DateRange(kEnd.addDays(1 - days), kEnd); }

// Gives n different dates running back from kEnd. A set holds each date once, so the tests count
// days with a session and not sessions.
QSet<QDate> sessionDays(int n) {
    QSet<QDate> out;
    for (int i = 0; i < n; ++i)
        out << kEnd.addDays(-i);
    return out;
}

// The first number of each pair is a day offset from kEnd, with negative values before it.
MeasurementSeries readings(const QList<std::pair<int, double>>& dayAndKg) {
    QList<SeriesPoint> points;
    for (const auto& [day, kg] : dayAndKg)
        points << SeriesPoint{QDateTime(kEnd.addDays(day), QTime(0, 0)), kg};
    return MeasurementSeries(points);
}

// Reduces the result to its headlines, so one comparison covers both which observations appear and
// their order.
QStringList headlines(const ObservationInputs& in) {
    QStringList out;
    for (const Observation& o : Observations::from(in))
        out << o.headline;
    return out;
}

TEST(Observations, ConsistencyCountsSessionDaysAWeek) {
    const QString counted = QStringLiteral("Counted from the days a session was started.");
    const QString logged = QStringLiteral(
        "This is the rate you actually logged, not a target. The app has no view on how often you should train.");
    // The rate is session days × 7 / days in the range, to one decimal: 9 × 7 / 30 = 2.1. The
    // explanation changes with the rate. At 2.0 and above it just says how the days were counted,
    // while at 1.5 and 1.0 it adds that the rate is not a target. No sessions at all gets a text
    // of its own, because a gap in the log does not prove a gap in training.
    const struct {
        int days;
        int sessions;
        const char* headline;
        QString explanation;
        const char* detail;
    } cases[] = {
        {7, 2, "2.0 sessions a week over this period", counted, "2 session days across 7 days"},
        {7, 1, "1.0 sessions a week over this period", logged, "1 session days across 7 days"},
        {14, 3, "1.5 sessions a week over this period", logged, "3 session days across 14 days"},
        {30, 9, "2.1 sessions a week over this period", counted, "9 session days across 30 days"},
        {7, 0, "No sessions logged in this period",
         QStringLiteral("Nothing was recorded between the start and end of the range. That may mean no training "
                        "happened, or that it happened and was not logged \u2014 the app cannot tell the difference."),
         "0 sessions across 7 days"},
    };
    for (const auto& c : cases) {
        ObservationInputs in;
        in.range = lastDays(c.days);
        in.sessionDays = sessionDays(c.sessions);
        const QList<Observation> out = Observations::from(in);
        // The exact size matters twice: it shows no other rule spoke, and it guards the indexing
        // below.
        ASSERT_EQ(out.size(), 1) << c.days << " " << c.sessions;
        EXPECT_EQ(out[0].kind, ObservationKind::consistency);
        EXPECT_EQ(out[0].weight, ObservationWeight::note);
        EXPECT_EQ(out[0].headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(out[0].explanation, c.explanation) << c.days << " " << c.sessions;
        EXPECT_EQ(out[0].detail, QString::fromUtf8(c.detail));
    }
    // Fewer than seven days, and all of history, give no consistency observation.
    ObservationInputs shortRange;
    shortRange.range = lastDays(6);
    shortRange.sessionDays = sessionDays(3);
    EXPECT_TRUE(Observations::from(shortRange).isEmpty());
    ObservationInputs allHistory;
    // A range without a start has no length to divide by, so no weekly rate can be given.
    allHistory.range = DateRange(std::nullopt, kEnd);
    allHistory.sessionDays = sessionDays(3);
    EXPECT_TRUE(Observations::from(allHistory).isEmpty());
}

TEST(Observations, BalanceReportsLongGapsAndLopsidedSetCounts) {
    // Four of the five muscles reach the 14-day limit, but the detail names three. Sorted by
    // longest gap they are Back, Glutes, Chest and Biceps, so Biceps is cut, having come after
    // Chest in the input with the same 14 days.
    ObservationInputs gaps;
    gaps.daysSinceByMuscle = {{QStringLiteral("Calves"), 13},
                              {QStringLiteral("Chest"), 14},
                              {QStringLiteral("Back"), 30},
                              {QStringLiteral("Biceps"), 14},
                              {QStringLiteral("Glutes"), 20}};
    const QList<Observation> out = Observations::from(gaps);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].headline, QStringLiteral("Some muscles have not been trained in a while"));
    EXPECT_EQ(out[0].weight, ObservationWeight::worthSeeing);
    EXPECT_EQ(out[0].kind, ObservationKind::training);
    // 13 days is no gap; equal gaps keep their order.
    EXPECT_EQ(out[0].detail, QStringLiteral("Back, Glutes, Chest \u2014 longest gap 30 days"));
    gaps.daysSinceByMuscle = {{QStringLiteral("Calves"), 13}};
    EXPECT_TRUE(Observations::from(gaps).isEmpty());

    // The largest count must be at least four times the smallest: 12 to 3 and 36 to 9 are
    // reported, 11 to 3 is not. The ratio alone is not enough, as 8 to 2 is fourfold as well and
    // stays silent, and so does 40 to 0.
    const struct {
        qint64 most;
        qint64 least;
        bool reported;
    } sets[] = {{12, 3, true}, {11, 3, false}, {8, 2, false}, {40, 0, false}, {40, 9, true}, {36, 9, true}};
    for (const auto& c : sets) {
        ObservationInputs in;
        // The smallest count comes first and the largest second, with a third muscle just above
        // the smallest, so the rule has to search for both ends instead of relying on input order.
        in.setsByMuscle = {{QStringLiteral("Quads"), c.least},
                           {QStringLiteral("Chest"), c.most},
                           {QStringLiteral("Back"), c.least + 1}};
        const QList<Observation> found = Observations::from(in);
        ASSERT_EQ(found.size(), c.reported ? 1 : 0) << c.most << " vs " << c.least;
        if (!c.reported) continue;
        EXPECT_EQ(found[0].headline, QStringLiteral("Set counts differ a lot between muscles"));
        EXPECT_EQ(found[0].detail, QStringLiteral("Chest: ") + QString::number(c.most) +
                                       QStringLiteral(" sets; Quads: ") + QString::number(c.least) +
                                       QStringLiteral(" sets"));
    }
    // One muscle has nothing to be compared with, however many sets it has.
    ObservationInputs oneMuscle;
    oneMuscle.setsByMuscle = {{QStringLiteral("Chest"), 40}};
    EXPECT_TRUE(Observations::from(oneMuscle).isEmpty());
}

TEST(Observations, NutritionComparesLoggedDaysEnergyAndProteinWithTargets) {
    // Energy is reported from a difference of 10 % of the target in either direction, so 2200
    // against 2000 counts and 2199 does not. Protein is reported for a shortfall alone: 20 g of
    // 120 (16.7 %) counts, 17 g (14.2 %) does not. Logged days are mentioned when they make up
    // less than half of the range, which needs a range with a start; the averages are still judged
    // without one. With no food days every nutrition line is withheld, whatever the averages say.
    const struct {
        const char* name;
        std::optional<int> rangeDays;
        int foodDays;
        std::optional<double> kcal, kcalTarget, protein, proteinTarget;
        QStringList headlines;
    } cases[] = {
        {"energy 10 % above",
         30,
         30,
         2200,
         2000,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Averaging 200 kcal a day above target")}},
        {"energy just under 10 %", 30, 30, 2199, 2000, std::nullopt, std::nullopt, {}},
        {"energy below",
         30,
         30,
         1750.4,
         2000,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Averaging 250 kcal a day below target")}},
        {"no energy target", 30, 30, 2500, 0, std::nullopt, std::nullopt, {}},
        {"protein 20 g short of 120",
         30,
         30,
         std::nullopt,
         std::nullopt,
         100,
         120,
         {QStringLiteral("Protein is averaging below your target")}},
        {"protein 17 g short of 120", 30, 30, std::nullopt, std::nullopt, 103, 120, {}},
        {"protein above target", 30, 30, std::nullopt, std::nullopt, 200, 120, {}},
        {"14 of 30 days logged",
         30,
         14,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Food was logged on 14 of 30 days")}},
        {"15 of 30 days logged", 30, 15, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
        {"all history",
         std::nullopt,
         3,
         2200,
         2000,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Averaging 200 kcal a day above target")}},
        {"no food days", 30, 0, 2200, 2000, 100, 120, {}},
    };
    for (const auto& c : cases) {
        ObservationInputs in;
        in.range = c.rangeDays ? lastDays(*c.rangeDays) : DateRange(std::nullopt, kEnd);
        in.foodDays = c.foodDays;
        in.averageKcal = c.kcal;
        in.kcalTarget = c.kcalTarget;
        in.averageProtein = c.protein;
        in.proteinTarget = c.proteinTarget;
        QStringList found;
        // A 30-day range without sessions also yields a consistency observation, so the other
        // kinds are filtered out first.
        for (const Observation& o : Observations::from(in))
            if (o.kind == ObservationKind::nutrition) found << o.headline;
        EXPECT_EQ(found, c.headlines) << c.name;
    }

    // All three nutrition rules apply at once here: 12 of 30 days is under half, energy is 201
    // kcal over and protein 20.5 g short. The averages and the energy target end in .5 to show
    // that the text rounds halves up, 2200.5 to 2201 and 99.5 to 100.
    ObservationInputs all;
    all.range = lastDays(30);
    all.foodDays = 12;
    all.averageKcal = 2200.5;
    all.kcalTarget = 1999.5;
    all.averageProtein = 99.5;
    all.proteinTarget = 120;
    const QList<Observation> out = Observations::from(all);
    ASSERT_EQ(out.size(), 4);  // the consistency line, then the three nutrition lines in order
    EXPECT_EQ(out[1].detail, QStringLiteral("12 of 30 days have entries"));
    EXPECT_EQ(out[1].weight, ObservationWeight::note);
    EXPECT_EQ(out[2].headline, QStringLiteral("Averaging 201 kcal a day above target"));
    EXPECT_EQ(out[2].detail, QStringLiteral("2201 kcal logged on average, target 2000 kcal, over 12 days"));
    EXPECT_EQ(out[2].weight, ObservationWeight::worthSeeing);
    EXPECT_EQ(out[3].detail, QStringLiteral("100 g logged on average against a 120 g target"));
}

TEST(Observations, BodyWeightNeedsThreeReadingsOnDifferentDaysForATrend) {
    // A single reading is acknowledged, two give nothing, and three are enough for a fitted line.
    // The slope is written per week in the user's unit: half a kilogram a week becomes 1.1 lb. A
    // slope of exactly zero takes the "down" wording, and the number loses its decimals.
    const struct {
        const char* name;
        MeasurementSeries weights;
        UnitSystem units;
        QStringList headlines;
        const char* detail;
    } cases[] = {
        {"one reading",
         readings({{0, 80}}),
         UnitSystem::metric,
         {QStringLiteral("One weight reading in this period")},
         "1 reading"},
        {"two readings", readings({{-7, 80}, {0, 79}}), UnitSystem::metric, {}, ""},
        {"three readings falling",
         readings({{-14, 80}, {-7, 79.5}, {0, 79}}),
         UnitSystem::metric,
         {QStringLiteral("Body weight is trending down by 0.5 kg a week")},
         "least-squares line through 3 readings over 14 days"},
        {"three readings rising, in pounds",
         readings({{-14, 80}, {-7, 80.5}, {0, 81}}),
         UnitSystem::usCustomary,
         {QStringLiteral("Body weight is trending up by 1.1 lb a week")},
         "least-squares line through 3 readings over 14 days"},
        {"a flat line",
         readings({{-14, 80}, {-7, 80}, {0, 80}}),
         UnitSystem::metric,
         {QStringLiteral("Body weight is trending down by 0 kg a week")},
         "least-squares line through 3 readings over 14 days"},
    };
    for (const auto& c : cases) {
        ObservationInputs in;
        in.weights = c.weights;
        in.unitSystem = c.units;
        const QList<Observation> out = Observations::from(in);
        EXPECT_EQ(headlines(in), c.headlines) << c.name;
        // The case with two readings expects no observation, so there is no first element to
        // inspect.
        if (out.isEmpty()) continue;
        EXPECT_EQ(out[0].kind, ObservationKind::body);
        EXPECT_EQ(out[0].detail, QString::fromUtf8(c.detail)) << c.name;
    }
}

TEST(Observations, StalledLiftsAreListedMostSessionsFirst) {
    ObservationInputs one;
    // A single stalled lift is named in the headline, whereas several are summed up by their
    // number.
    one.stalledLifts = {{QStringLiteral("Bench press"), 4}};
    QList<Observation> out = Observations::from(one);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].headline, QStringLiteral("Bench press has not moved for 4 sessions"));
    EXPECT_EQ(out[0].detail, QStringLiteral("Bench press: 4 sessions"));
    EXPECT_EQ(out[0].weight, ObservationWeight::worthSeeing);

    ObservationInputs many;
    // The headline counts all four lifts, but the detail stops at three. Squat and Curl tie at 3
    // sessions; Squat was given first, so it keeps the last place and Curl is dropped.
    many.stalledLifts = {{QStringLiteral("Squat"), 3},
                         {QStringLiteral("Row"), 5},
                         {QStringLiteral("Curl"), 3},
                         {QStringLiteral("Deadlift"), 6}};
    out = Observations::from(many);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].headline, QStringLiteral("4 lifts have not moved recently"));
    EXPECT_EQ(out[0].detail, QStringLiteral("Deadlift: 6 sessions; Row: 5 sessions; Squat: 3 sessions"));
}

TEST(Observations, FastingCountsEveryFastAndWritesTheLongestInHours) {
    // The total is reached plus shortOf, so 3 and 1 read as "3 of 4". When no fast fell short the
    // wording changes to "all reaching", and a total of one uses the singular. The longest fast is
    // in hours with at most one decimal: 16 h 20 min 40 s is 16.34 and shows as 16.3. Without a
    // longest fast that part of the detail is left out.
    const struct {
        int reached;
        int shortOf;
        std::optional<std::chrono::milliseconds> longest;
        const char* headline;
        const char* detail;
    } cases[] = {
        {3, 1, 16h, "3 of 4 fasts reached the goal set", "longest 16 h, 4 finished in this period"},
        {2, 0, 16h + 30min, "2 fasts finished, all reaching the goal set", "longest 16.5 h, 2 finished in this period"},
        {1, 0, 16h + 20min + 40s, "1 fast finished, all reaching the goal set",
         "longest 16.3 h, 1 finished in this period"},
        {0, 1, std::nullopt, "0 of 1 fast reached the goal set", "1 finished in this period"},
    };
    for (const auto& c : cases) {
        ObservationInputs in;
        in.fastsReached = c.reached;
        in.fastsShort = c.shortOf;
        in.longestFast = c.longest;
        const QList<Observation> out = Observations::from(in);
        ASSERT_EQ(out.size(), 1) << c.headline;
        EXPECT_EQ(out[0].kind, ObservationKind::nutrition);
        EXPECT_EQ(out[0].headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(out[0].detail, QString::fromUtf8(c.detail));
    }
    // Zero finished fasts give no fasting line, and this also confirms that default inputs are
    // silent in every rule.
    EXPECT_TRUE(Observations::from(ObservationInputs{}).isEmpty());
}

TEST(Observations, RulesComeInTheirFixedOrder) {
    // Each rule is given just enough to produce one observation. Food is logged on all 14 days, so
    // the energy line is the one nutrition entry before the body line.
    ObservationInputs in;
    in.range = lastDays(14);
    in.sessionDays = sessionDays(4);
    in.daysSinceByMuscle = {{QStringLiteral("Back"), 20}};
    in.foodDays = 14;
    in.averageKcal = 2600;
    in.kcalTarget = 2000;
    in.weights = readings({{0, 80}});
    in.stalledLifts = {{QStringLiteral("Squat"), 3}};
    in.fastsReached = 1;
    QList<ObservationKind> kinds;
    for (const Observation& o : Observations::from(in))
        kinds << o.kind;
    // Training and nutrition both appear twice, because stalled lifts and fasts come after body
    // weight. The list is therefore ordered by rule and must not be grouped by kind.
    EXPECT_EQ(kinds, (QList<ObservationKind>{ObservationKind::consistency, ObservationKind::training,
                                             ObservationKind::nutrition, ObservationKind::body,
                                             ObservationKind::training, ObservationKind::nutrition}));
}

}  // namespace
}  // namespace tvl
