#pragma once

// The texts of the report sections on screen, apart from their widgets: the facts and notes of the training,
// nutrition and fasting sections, the energy balance's figures and weight trend, the body map's lines, and the
// goal rows and calorie-target suggestion. The document has wordings of its own (report_pdf.h).

#include "data/repositories/reports/report_repository.h"
#include "domain/coaching/goal_progress.h"
#include "domain/coaching/intake_adjustment.h"
#include "domain/nutrition/fasting.h"
#include "domain/units/units.h"
#include "features/common/body_map.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace tvl {

using ReportFacts = QList<std::pair<QString, QString>>;

// "0 min", "59 min", "1h 5m", "2h 0m": whole hours and the minutes left, seconds dropped.
QString reportDurationText(std::chrono::seconds duration);
// "1250 kg", or in pounds outside the metric system.
QString reportVolumeText(double kg, UnitSystem units);

// Sessions, working sets, reps, volume, time and records.
ReportFacts trainingFacts(const TrainingSummary& summary, UnitSystem units);
// "1 session was started and never finished; those are not counted above."; none when every session ended.
std::optional<QString> unfinishedSessionsNote(const TrainingSummary& summary);
// Days logged, logging rate (with days in range), mean calories and macros per logged day.
ReportFacts nutritionFacts(const NutritionSummary& summary);
// "Averaged over the 1 day you actually logged, not over the whole period."
QString nutritionAveragedNote(int loggedDays);
// "Against a target of 2000 kcal, that is -180 kcal a day on average."; none without a target or a logged day.
std::optional<QString> nutritionTargetComparison(const NutritionSummary& summary);
// Fasts finished, reached, completion rate, longest, average and days with a fast.
ReportFacts fastingFacts(const FastingSummary& summary);

// The three figures over the series' periods: in per logged day, out, and the difference (highlighted when known).
struct EnergyTotals {
    QString in;
    QString out;
    QString difference;
    bool highlighted = false;
    bool operator==(const EnergyTotals&) const = default;
};
EnergyTotals energyTotals(const EnergyBalanceSeries& series);
// "Weight fell by 1.3 kg across this range (3 weigh-ins).", the held-steady sentence, or the two-weigh-ins hint.
QString energyWeightTrend(const EnergyBalanceSeries& series, UnitSystem units);
// The estimate note with the number of days without a diary entry.
QString energyEstimateNote(int daysWithoutIntake);
// "Calories in and estimated calories out, Weekly over 5 periods".
QString energyChartName(const EnergyBalanceSeries& series);

// Each region's share of the hardest-worked region's volume; keys that are no region are left out.
BodyShares bodyMapShares(const QMap<QString, double>& volumeByRegion);
// "Most worked: Chest, Back, Thighs."; none without shares.
std::optional<QString> bodyMapMostWorked(const BodyShares& shares);
// "Nothing recorded for neck, forearms."; none when every region has a share above 0.
std::optional<QString> bodyMapUntouched(const BodyShares& shares);
// "Chest: 3100 kg of volume".
QString bodyMapTapMessage(BodyRegion region, const QMap<QString, double>& volumeByRegion);

// "On track", "Behind the date", "Moving away", "Reached", "Not enough recorded".
QString goalPaceLabel(GoalPace pace);
// "82.5 kg of 78 kg · -0.4 kg a week recently · 30 days to the date · about 70 days at this rate".
QString goalDetail(const GoalStanding& standing);
// "0.25 kg/week".
QString intakeRateLabel(double kgPerWeek);
QString suggestionHeadline(const IntakeAdjustment& adjustment);
QString suggestionReasoning(const IntakeAdjustment& adjustment);

}  // namespace tvl
