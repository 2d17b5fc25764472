/*
 * Tests the energy-balance series, which sets estimated energy out against logged intake and body
 * weight. Each test starts from one complete set of inputs, changes what it is about and runs
 * EnergyBalance::series. Energy out is the resting rate times 1.2 plus training, averaged over the
 * days of a bucket. Missing or unusable personal data gives an unavailable series with a note,
 * while days without a diary entry stay gaps.
 */
#include "domain/reports/energy_balance.h"

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

// A man of 180 cm born on 19 December 1986 with 80 kg in the period: 40 years old on 19 December 2026.
EnergyBalanceInputs manOf80Kg(QDate from, QDate to, EnergyGranularity granularity = EnergyGranularity::daily) {
    // Intake and training stay empty, so a test adds only the entries it needs. The single
    // weigh-in is dated to the first day so that it falls inside the period, and today is fixed so
    // that the age does not depend on when the test runs.
    EnergyBalanceInputs in;
    in.heightCm = 180;
    in.birthDate = QDate(1986, 12, 19);
    in.sex = BiologicalSex::male;
    in.weightKgByDay = {{from, 80.0}};
    in.firstDay = from;
    in.lastDay = to;
    in.today = QDate(2026, 12, 19);
    in.granularity = granularity;
    return in;
}

TEST(EnergyBalanceTest, RestsAtMifflinStJeorOfTheLatestWeightAndTheAgeToday) {
    struct Case {
        const char* name;
        QDate today;
        double resting;
    };
    // For a man the equation is 10 x 80 + 6.25 x 180 - 5 x age + 5. At age 40 that is 800 + 1125 -
    // 200 + 5 = 1730; one day earlier he is still 39, which adds 5.
    const Case cases[] = {
        {"on the 40th birthday", QDate(2026, 12, 19), 1730.0},
        {"the day before it", QDate(2026, 12, 18), 1735.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnergyBalanceInputs in = manOf80Kg(QDate(2026, 12, 1), QDate(2026, 12, 7));
        in.today = c.today;
        const EnergyBalanceSeries s = EnergyBalance::series(in);
        ASSERT_TRUE(s.isAvailable());
        EXPECT_DOUBLE_EQ(*s.restingKcal, c.resting);
        EXPECT_EQ(s.method, QStringLiteral("Mifflin-St Jeor"));
        EXPECT_DOUBLE_EQ(s.points.front().energyOutKcal, c.resting * 1.2);
    }
    EXPECT_DOUBLE_EQ(EnergyBalance::baseline(1730), 2076.0);

    // The last reading of the period is the one the equation takes.
    EnergyBalanceInputs in = manOf80Kg(QDate(2026, 12, 1), QDate(2026, 12, 7));
    // The reading of 5 December replaces that of 1 December in the equation: 812.5 + 1125 - 200 +
    // 5 = 1742.5. The note rounds this to 1743 and the weight to 81.3, while the figure itself
    // keeps its fraction.
    in.weightKgByDay.insert(QDate(2026, 12, 5), 81.25);
    const EnergyBalanceSeries s = EnergyBalance::series(in);
    EXPECT_DOUBLE_EQ(*s.restingKcal, 1742.5);
    // The count is asserted first because the checks below index up to notes[5].
    ASSERT_EQ(s.notes.size(), 6);
    EXPECT_EQ(s.notes[0], QStringLiteral("Resting rate from Mifflin-St Jeor: 1743 kcal/day at 81.3 kg, 180 cm, age "
                                         "40. The equation predicts a population mean and is commonly out by 10% or "
                                         "more for an individual."));
    EXPECT_EQ(s.notes[2], QStringLiteral("Training energy is counted above rest \u2014 (MET \u2212 1) \u2014 so the "
                                         "hour you spent training is not also counted as an hour of rest."));
    EXPECT_EQ(s.notes[5], QStringLiteral("Days with no diary entry are left out of the intake average rather than "
                                         "counted as zero."));
}

TEST(EnergyBalanceTest, NamesEveryMissingInputAndAssumesNothing) {
    struct Case {
        const char* name;
        std::function<void(EnergyBalanceInputs&)> change;
        QString note;
    };
    const QString tail = QStringLiteral(". Nothing is assumed in their place.");
    // The note lists what is missing in a fixed order: height, date of birth, sex, weight. An
    // unspecified sex counts as missing. The last two cases have every input, but with values the
    // equation cannot use, so they get a different note.
    const Case cases[] = {
        {"no height", [](EnergyBalanceInputs& in) { in.heightCm.reset(); },
         QStringLiteral("An energy-out estimate needs height") + tail},
        {"no birth date or sex",
         [](EnergyBalanceInputs& in) {
             in.birthDate.reset();
             in.sex = BiologicalSex::unspecified;
         },
         QStringLiteral("An energy-out estimate needs date of birth, sex") + tail},
        {"sex left unspecified", [](EnergyBalanceInputs& in) { in.sex = BiologicalSex::unspecified; },
         QStringLiteral("An energy-out estimate needs sex") + tail},
        {"no weigh-in in the period", [](EnergyBalanceInputs& in) { in.weightKgByDay.clear(); },
         QStringLiteral("An energy-out estimate needs a body-weight measurement") + tail},
        {"everything", [](EnergyBalanceInputs& in) { in = EnergyBalanceInputs{}; },
         QStringLiteral("An energy-out estimate needs height, date of birth, sex, a body-weight measurement") + tail},
        {"a birth date after today", [](EnergyBalanceInputs& in) { in.birthDate = QDate(2027, 1, 1); },
         EnergyBalance::equationFailedNote},
        {"a height of zero", [](EnergyBalanceInputs& in) { in.heightCm = 0.0; }, EnergyBalance::equationFailedNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnergyBalanceInputs in = manOf80Kg(QDate(2026, 12, 1), QDate(2026, 12, 7));
        // A logged day is present in all cases but "everything", so diary data alone must not make
        // the series available.
        in.intakeKcalByDay = {{QDate(2026, 12, 2), 2000.0}};
        c.change(in);
        const EnergyBalanceSeries s = EnergyBalance::series(in);
        EXPECT_FALSE(s.isAvailable());
        // Comparing whole series checks more than the note: nothing else may differ from the plain
        // unavailable result.
        EXPECT_EQ(s, EnergyBalanceSeries::unavailable(c.note));
    }
}

// A bucket is averaged over its days inside the period, not over a full week or month. From
// Wednesday 2 to Sunday 6 December there are five days, so 350 / 5 = 70 and not 50. December lies
// wholly inside the last period and is divided by 31, while November and January keep two days
// each.
TEST(EnergyBalanceTest, BucketsHoldOnlyTheDaysOfThePeriod) {
    struct Case {
        const char* name;
        QDate from;
        QDate to;
        EnergyGranularity granularity;
        QList<double> outAboveBaseline;  // one per bucket
    };
    // 350 kcal of training on Thursday 3 December 2026 (a Thursday) and nothing else.
    const Case cases[] = {
        {"seven days", QDate(2026, 11, 30), QDate(2026, 12, 6), EnergyGranularity::daily,
         {0, 0, 0, 350, 0, 0, 0}},
        {"a whole week", QDate(2026, 11, 30), QDate(2026, 12, 6), EnergyGranularity::weekly, {50}},
        {"Wednesday to the next Tuesday", QDate(2026, 12, 2), QDate(2026, 12, 8), EnergyGranularity::weekly,
         {350.0 / 5, 0}},
        {"months cut at both ends", QDate(2026, 11, 29), QDate(2027, 1, 2), EnergyGranularity::monthly,
         {0, 350.0 / 31, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnergyBalanceInputs in = manOf80Kg(c.from, c.to, c.granularity);
        in.trainingKcalByDay = {{QDate(2026, 12, 3), 350.0}};
        const EnergyBalanceSeries s = EnergyBalance::series(in);
        ASSERT_TRUE(s.isAvailable());
        EXPECT_EQ(s.granularity, c.granularity);
        ASSERT_EQ(s.points.size(), c.outAboveBaseline.size());
        for (qsizetype i = 0; i < s.points.size(); ++i) {
            // 2076 is the baseline of a day without training, 1730 x 1.2, so only the training
            // share remains.
            EXPECT_NEAR(s.points[i].energyOutKcal - 2076.0, c.outAboveBaseline[i], 1e-9) << i;
            EXPECT_EQ(s.points[i].intakeKcal, std::nullopt);
        }
        // daysTo leaves out one end, hence the + 1: 30 November to 6 December is 6 + 1 = 7 days,
        // none of them with a diary entry.
        EXPECT_EQ(s.daysWithoutIntake, c.from.daysTo(c.to) + 1);
    }
}

TEST(EnergyBalanceTest, IntakeAndWeightAreMeansOfTheDaysThatHaveThem) {
    // Monday 30 November to Sunday 6 December: two logged days, one of them 0 kcal, and two weigh-ins.
    EnergyBalanceInputs in = manOf80Kg(QDate(2026, 11, 30), QDate(2026, 12, 6), EnergyGranularity::weekly);
    // The day logged as 0 kcal counts in the mean, so the week gives (2400 + 0) / 2 = 1200. The
    // other five days are left out of the mean and counted as days without intake.
    in.intakeKcalByDay = {{QDate(2026, 12, 1), 2400.0}, {QDate(2026, 12, 2), 0.0}};
    in.weightKgByDay = {{QDate(2026, 11, 30), 80.0}, {QDate(2026, 12, 6), 79.0}};
    EnergyBalanceSeries s = EnergyBalance::series(in);
    ASSERT_EQ(s.points.size(), 1);
    EXPECT_EQ(s.points[0].intakeKcal, 1200.0);
    EXPECT_EQ(s.points[0].weightKg, 79.5);
    EXPECT_EQ(s.daysWithoutIntake, 5);

    // The same inputs are now split by day, where index i is i days after 30 November.
    in.granularity = EnergyGranularity::daily;
    s = EnergyBalance::series(in);
    ASSERT_EQ(s.points.size(), 7);
    EXPECT_EQ(s.points[2].intakeKcal, 0.0);  // logged, with no energy: a zero, not a gap
    EXPECT_EQ(s.points[3].intakeKcal, std::nullopt);
    EXPECT_EQ(s.points[0].weightKg, 80.0);
    EXPECT_EQ(s.points[1].weightKg, std::nullopt);
}

TEST(EnergyBalanceTest, WithoutAStartTheSeriesBeginsAtTheFirstLoggedDay) {
    EnergyBalanceInputs in = manOf80Kg(QDate(2026, 12, 10), QDate(2026, 12, 12));
    in.firstDay.reset();
    EnergyBalanceSeries s = EnergyBalance::series(in);
    // The weigh-in of 10 December does not move the start back; only diary and training entries
    // do.
    EXPECT_EQ(s.points.size(), 1);  // neither diary nor training: the last day alone

    in.intakeKcalByDay = {{QDate(2026, 12, 9), 1800.0}};
    in.trainingKcalByDay = {{QDate(2026, 12, 4), 300.0}};
    s = EnergyBalance::series(in);
    // The earlier of the two entries sets the start, here training on 4 December. Up to 12
    // December that makes nine days, with the diary entry of the 9th at index 5.
    ASSERT_EQ(s.points.size(), 9);
    EXPECT_DOUBLE_EQ(s.points[0].energyOutKcal, 2076.0 + 300.0);
    EXPECT_EQ(s.points[5].intakeKcal, 1800.0);
    EXPECT_EQ(s.daysWithoutIntake, 8);
}

TEST(EnergyBalanceTest, GranularitiesHaveTheirLabelsAndBucketStarts) {
    EXPECT_EQ(EnergyGranularities::label(EnergyGranularity::weekly), QStringLiteral("Weekly"));
    EXPECT_EQ(EnergyGranularities::toString(EnergyGranularity::monthly), QStringLiteral("EnergyGranularity.monthly"));
    // Sunday 6 December belongs to the week of Monday 30 November; a Monday starts its own week.
    EXPECT_EQ(EnergyGranularities::bucketStart(QDate(2026, 12, 6), EnergyGranularity::weekly), QDate(2026, 11, 30));
    EXPECT_EQ(EnergyGranularities::bucketStart(QDate(2026, 11, 30), EnergyGranularity::weekly), QDate(2026, 11, 30));
    EXPECT_EQ(EnergyGranularities::bucketStart(QDate(2026, 12, 6), EnergyGranularity::monthly), QDate(2026, 12, 1));
    // Across the autumn clock change (25 October 2026 in the test zone) every day is walked once.
    EnergyBalanceInputs in = manOf80Kg(QDate(2026, 10, 24), QDate(2026, 10, 26));
    // Steps of 24 hours from midnight would reach 25 October twice, at 0:00 and at 23:00, because
    // that day lasts 25 hours.
    EXPECT_EQ(EnergyBalance::series(in).points.size(), 3);
}

}  // namespace
}  // namespace tvl
