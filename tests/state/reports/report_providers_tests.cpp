/*
 * Checks the figures behind the report: empty without a profile, gathered into one report with
 * one, and reworked after a refresh, a new date range or another granularity. Food is logged
 * through the repository on the day of the app's clock, and the summary is then read by way of
 * `settled()`. The summary keeps what it has read until it is refreshed or the range changes, and
 * the report follows it.
 */
#include "state/reports/report_providers.h"

#include "state/nutrition/nutrition_providers.h"
#include "state/services/date_range_providers.h"
#include "state/reports/report_scope_fixture.h"
#include "support/insert_row.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::waitUntil;

class ReportProviders : public test::ReportScopeFixture {
protected:
    // Logs `grams` of a food of 250 kcal per 100 g on the clock's day.
    void logFood(const QString& profile, double grams) {
        // A fixed uuid lets repeated calls in one test share the same food.
        const QString food = QStringLiteral("00000000-0000-4000-8000-00000000f00d");
        await(app.db().run([food](Connection& c) {
            // Inserts the food and its energy only on the first call, so a second call logs more
            // of the same food instead of adding its row twice.
            if (c.customSelect(QStringLiteral("SELECT 1 FROM foods WHERE uuid = ?"), {SqlValue(food)}).isEmpty()) {
                test::insertRow(c, QStringLiteral("foods"), QStringLiteral("Oats"), {{QStringLiteral("uuid"), food}});
                test::insertRow(c, QStringLiteral("food_nutrients"), QStringLiteral("n"),
                                {{QStringLiteral("food_uuid"), food}, {QStringLiteral("nutrient_key"), QStringLiteral("energy_kcal")},
                                 {QStringLiteral("amount"), 250.0}});
            }
        }));
        // Runs after the food has been stored, because the entry refers to it by uuid. 200 g at
        // 250 kcal per 100 g make 500 kcal.
        await(scope.read(nutritionRepositoryProvider)
                  ->logFood(profile, QDateTime::fromMSecsSinceEpoch(app.clock().nowMs()), MealSlot::breakfast, food,
                            std::nullopt, 1, grams));
    }
};

TEST_F(ReportProviders, WithoutAProfileEveryFigureIsEmpty) {
    EXPECT_EQ(settled(nutritionSummaryProvider), NutritionSummary{});
    EXPECT_EQ(settled(trainingSummaryProvider), TrainingSummary{});
    EXPECT_EQ(settled(reportLabelsProvider), ReportLabels{});
    // Without a profile there is no report at all, whereas the energy balance below is still a
    // series, one that carries the reason it is unavailable.
    EXPECT_EQ(settled(reportDataProvider), std::nullopt);
    EXPECT_EQ(settled(energyBalanceProvider), EnergyBalanceSeries::unavailable(QStringLiteral("No profile yet.")));
    EXPECT_TRUE(settled(volumeByRegionProvider).isEmpty());
    // Read directly rather than through `settled()`, since this provider gives a plain list with
    // no loading state.
    EXPECT_TRUE(scope.read(reportBodyWeightSeriesProvider).isEmpty());
}

TEST_F(ReportProviders, TheReportGathersTheFiguresAndFollowsARefresh) {
    const QString profile = createProfile();
    logFood(profile, 200);

    NutritionSummary nutrition = settled(nutritionSummaryProvider);
    EXPECT_EQ(nutrition.loggedDays, 1);
    EXPECT_DOUBLE_EQ(nutrition.totalKcal, 500);
    // The range in force before any choice is made spans 91 days, and only one of them has an
    // entry.
    EXPECT_EQ(nutrition.daysInRange, 91);

    const std::optional<ReportData> data = settled(reportDataProvider);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->profileName, QStringLiteral("Sam"));
    EXPECT_EQ(data->range, scope.read(dateRangeProvider));
    // The report is stamped from the app's clock and not the system's, which makes an exact
    // comparison possible.
    EXPECT_EQ(data->generatedAt.toMSecsSinceEpoch(), app.clock().nowMs());
    EXPECT_EQ(data->nutrition, nutrition);
    EXPECT_EQ(data->training, TrainingSummary{});
    EXPECT_EQ(data->unitSystem, UnitSystem::metric);

    // A later write does not change figures already read, until they are refreshed.
    logFood(profile, 100);
    EXPECT_DOUBLE_EQ(scope.read(nutritionSummaryProvider).value().totalKcal, 500);
    refreshNutritionSummary(scope);
    nutrition = settled(nutritionSummaryProvider);
    // The first 500 kcal plus 100 g more of the same food, another 250.
    EXPECT_DOUBLE_EQ(nutrition.totalKcal, 750);
    // The report is built from the summary and may catch up later, so it is waited for separately.
    EXPECT_TRUE(waitUntil([&] {
        const auto& d = scope.read(reportDataProvider);
        return d.hasData() && d.value() && d.value()->nutrition.totalKcal == 750;
    }));

    // A new span reads everything again: a week that ended before today logged nothing.
    scope.notifier(rangeSelectionProvider)
        .setCustom(localTime(2026, 1, 1), localTime(2026, 1, 7));
    // Both ends count, so 1 to 7 January is 7 days. That number also tells the new summary from
    // the old one of 91 days.
    EXPECT_TRUE(waitUntil([&] {
        const auto& n = scope.read(nutritionSummaryProvider);
        return n.hasData() && n.value().daysInRange == 7;
    }));
    EXPECT_EQ(scope.read(nutritionSummaryProvider).value().loggedDays, 0);
}

TEST_F(ReportProviders, TheGranularityChoiceReworksTheEnergyBalance) {
    createProfile();
    EXPECT_EQ(scope.read(energyGranularityProvider), EnergyGranularity::daily);
    // The granularity is set on the series even when it has no figures to show.
    EXPECT_EQ(settled(energyBalanceProvider).granularity, EnergyGranularity::daily);
    scope.notifier(energyGranularityProvider).set(EnergyGranularity::weekly);
    // The profile has no height, birth date, sex or weight: still unavailable, naming all four.
    EXPECT_EQ(settled(energyBalanceProvider).notes,
              QStringList{QStringLiteral("An energy-out estimate needs height, date of birth, sex, a body-weight "
                                         "measurement. Nothing is assumed in their place.")});
}

}  // namespace
}  // namespace tvl
