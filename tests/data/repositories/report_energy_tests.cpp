/*
 * Checks the energy balance report from stored rows to daily and weekly points. The tests put rows
 * into the tables through the shared report fixture, then ask for the balance together with the
 * intake that the nutrition report gives for the same span. The main test starts without a profile
 * and adds data step by step, so each answer tells what is still lacking until an estimate becomes
 * possible.
 */
#include "data/repositories/report_fixture.h"

namespace tvl {
namespace {

using test::await;

class ReportEnergyTest : public test::ReportFixture {
protected:
    // The intake by day goes in as an argument, so both reads have to use the same range for the
    // days to line up.
    EnergyBalanceSeries balance(DateRange range, EnergyGranularity g = EnergyGranularity::daily) {
        // The intake the page reads for the span, as the page hands it over.
        const NutritionSummary nutrition = await(repo().nutrition(profile_, range));
        return await(repo().energyBalance(profile_, range, g, nutrition.kcalByDay));
    }
    // Has to run before reading(), because it fills the definition ids that the readings refer to.
    void profile(const QString& sex) {
        put(QStringLiteral("user_profiles"), {{QStringLiteral("uuid"), profile_},
                                              {QStringLiteral("display_name"), QStringLiteral("Sam")},
                                              {QStringLiteral("sex"), sex},
                                              {QStringLiteral("birth_date"), at(1986, 12, 19)},
                                              {QStringLiteral("height_cm"), 180.0},
                                              {QStringLiteral("is_primary"), 1}});
        weight_ = put(QStringLiteral("measurement_definitions"), {{QStringLiteral("profile_uuid"), profile_},
                                                                  {QStringLiteral("builtin_key"), QStringLiteral("weight")},
                                                                  {QStringLiteral("name"), QStringLiteral("Weight")}});
        waist_ = put(QStringLiteral("measurement_definitions"), {{QStringLiteral("profile_uuid"), profile_},
                                                                 {QStringLiteral("builtin_key"), QStringLiteral("waist")},
                                                                 {QStringLiteral("name"), QStringLiteral("Waist")}});
    }
    // Writes the row with its exact time, so one day can hold several readings.
    void reading(const QString& definition, qint64 at, double value, bool deleted = false) {
        QVariantMap row{{QStringLiteral("profile_uuid"), profile_}, {QStringLiteral("definition_uuid"), definition},
                        {QStringLiteral("recorded_at"), at}, {QStringLiteral("value"), value}};
        if (deleted) row.insert(QStringLiteral("deleted_at"), qint64{1});
        put(QStringLiteral("measurement_records"), row);
    }
    QString weight_;
    QString waist_;
};

TEST_F(ReportEnergyTest, ReadsTheProfileItsWeighInsIntakeAndSessionEnergy) {
    const DateRange week = span(QDate(2026, 12, 7), QDate(2026, 12, 13));  // Monday to Sunday
    EXPECT_EQ(balance(week), EnergyBalanceSeries::unavailable(EnergyBalance::noProfileNote));

    profile(QStringLiteral("male"));
    reading(weight_, at(2026, 12, 6, 8), 80);  // the day before the span: not counted
    // A waist reading must not pass for a body weight, so the note below still asks for one.
    reading(waist_, at(2026, 12, 8, 8), 90);
    EXPECT_EQ(balance(week).notes, QStringList{QStringLiteral(
                                       "An energy-out estimate needs a body-weight measurement. Nothing is assumed in "
                                       "their place.")});

    reading(weight_, at(2026, 12, 8, 7), 81);
    reading(weight_, at(2026, 12, 8, 21), 80);   // the day's last reading wins
    reading(weight_, at(2026, 12, 12, 7), 90, true);
    // An amount of 2100 of a food with 100 kcal per 100 gives 2100 kcal for Wednesday.
    eatFood(QDate(2026, 12, 9), food({{QStringLiteral("energy_kcal"), 100}}), 2100);
    session(at(2026, 12, 10, 18), at(2026, 12, 10, 19), {{QStringLiteral("estimated_energy_kcal"), 350.0}});
    session(at(2026, 12, 11, 18), std::nullopt, {{QStringLiteral("estimated_energy_kcal"), 500.0}});  // not completed
    session(at(2026, 12, 12, 18), at(2026, 12, 12, 19));                                              // no estimate

    EnergyBalanceSeries s = balance(week);
    ASSERT_TRUE(s.isAvailable());
    // Matches the Mifflin-St Jeor equation for a man of 80 kg, 180 cm and 40 years: 800 + 1125 -
    // 200 + 5 = 1730. The deleted 90 kg would have given 1830.
    EXPECT_DOUBLE_EQ(*s.restingKcal, 1730);  // 40 today
    ASSERT_EQ(s.points.size(), 7);
    // Index 0 is Monday 7 December, so 1 is the day of the weigh-ins, 2 the day of the meal, and 3
    // and 4 the first two sessions.
    EXPECT_EQ(s.points[1].weightKg, 80.0);
    EXPECT_EQ(s.points[2].intakeKcal, 2100.0);
    // 2076 is 1730 * 1.2. The completed session adds its 350 on Thursday, while the open one on
    // Friday adds nothing of its 500.
    EXPECT_DOUBLE_EQ(s.points[3].energyOutKcal, 2076 + 350);
    EXPECT_DOUBLE_EQ(s.points[4].energyOutKcal, 2076);
    EXPECT_EQ(s.daysWithoutIntake, 6);

    s = balance(week, EnergyGranularity::weekly);
    ASSERT_EQ(s.points.size(), 1);
    // The weekly point is an average per day: 350 kcal of training over 7 days adds 50.
    EXPECT_DOUBLE_EQ(s.points[0].energyOutKcal, 2076 + 50);
}

TEST_F(ReportEnergyTest, AProfileWithoutASexIsNotEstimated) {
    profile(QStringLiteral("unspecified"));
    // With a weigh-in present, sex is the one thing lacking, and the note must name nothing else.
    reading(weight_, at(2026, 12, 8, 7), 81);
    EXPECT_EQ(balance(span(QDate(2026, 12, 7), QDate(2026, 12, 13))).notes,
              QStringList{QStringLiteral("An energy-out estimate needs sex. Nothing is assumed in their place.")});
}

}  // namespace
}  // namespace tvl
