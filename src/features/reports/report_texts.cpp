/*
 * Turns report summaries into label and value pairs and finished sentences, keeping no state
 * between calls. Sums, means and differences stay in full precision and are rounded only on their
 * way into text. Where a figure has no basis, such as a mean over no logged days, the function
 * drops that entry, shows a dash, returns a plain hint or returns nullopt, so callers must be
 * ready for a missing sentence. For the body map, bodyMapShares runs first and its result feeds
 * bodyMapMostWorked and bodyMapUntouched, while the tap message reads the raw volumes.
 */
#include "features/reports/report_texts.h"

#include "domain/training/interval_plan.h"
#include "domain/units/measurement_display.h"
#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Rounds at the last moment, so a difference shown beside two rounded figures can be one off from
// them: 2100.4 less 1999.6 shows as 2100, 2000 and 101.
QString textRound(double value) { return formatFixed(value, 0); }

// Picks only the wording; the caller writes the number itself. Zero takes the `many` form, as in
// "0 days".
QString plural(qint64 n, const QString& one, const QString& many) { return n == 1 ? one : many; }

// A whole number as it is, anything else with one decimal.
QString goalNumber(double value) { return value == std::floor(value) ? formatFixed(value, 0) : formatFixed(value, 1); }

}  // namespace

QString reportDurationText(std::chrono::seconds duration) {
    // A negative duration is clamped to zero before the division, so it reads "0 min". 3,900
    // seconds give 65 minutes, which become "1h 5m" below.
    const qint64 minutes = std::max<qint64>(0, duration.count()) / 60;
    const qint64 hours = minutes / 60;
    if (hours == 0) return QString::number(minutes) + QStringLiteral(" min");
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes % 60);
}

QString reportVolumeText(double kg, UnitSystem units) {
    if (units == UnitSystem::metric) return textRound(kg) + QStringLiteral(" kg");
    // Volumes arrive in kilograms and are divided by the kilograms in one pound: 100 kg becomes
    // "220 lb".
    return textRound(kg / 0.45359237) + QStringLiteral(" lb");
}

ReportFacts trainingFacts(const TrainingSummary& s, UnitSystem units) {
    return {{QStringLiteral("Sessions"), QString::number(s.sessionsCompleted)},
            {QStringLiteral("Working sets"), QString::number(s.workingSets)},
            {QStringLiteral("Reps"), QString::number(s.repetitions)},
            {QStringLiteral("Volume"), reportVolumeText(s.volumeKg, units)},
            {QStringLiteral("Time"), reportDurationText(s.timeTraining)},
            {QStringLiteral("Records"), QString::number(s.personalRecords)}};
}

std::optional<QString> unfinishedSessionsNote(const TrainingSummary& s) {
    // Five started and four completed leave one open, giving "1 session was"; two open give "2
    // sessions were". A difference of zero or less yields no note.
    const int open = s.sessionsStarted - s.sessionsCompleted;
    if (open <= 0) return std::nullopt;
    return QString::number(open) + QStringLiteral(" session") +
           plural(open, QStringLiteral(" was"), QStringLiteral("s were")) +
           QStringLiteral(" started and never finished; those are not counted above.");
}

ReportFacts nutritionFacts(const NutritionSummary& s) {
    // Held as a double so the divisions below keep their fractions: 5 logged days of 7 give 71%,
    // where whole-number division would give 0%.
    const double d = s.loggedDays;
    ReportFacts facts{{QStringLiteral("Days logged"), QStringLiteral("%1 of %2").arg(s.loggedDays).arg(s.daysInRange)}};
    // An empty range has no rate, and this check keeps the division from running with zero.
    if (s.daysInRange != 0) {
        facts.append({QStringLiteral("Logging rate"), textRound(d / s.daysInRange * 100) + QLatin1Char('%')});
    }
    // The means divide by the logged days, so with none logged the list ends here, after the day
    // count and any rate.
    if (s.loggedDays == 0) return facts;
    facts.append({QStringLiteral("Mean calories"), textRound(s.totalKcal / d) + QStringLiteral(" kcal")});
    facts.append({QStringLiteral("Mean protein"), textRound(s.totalProteinGrams / d) + QStringLiteral(" g")});
    facts.append({QStringLiteral("Mean carbs"), textRound(s.totalCarbGrams / d) + QStringLiteral(" g")});
    facts.append({QStringLiteral("Mean fat"), textRound(s.totalFatGrams / d) + QStringLiteral(" g")});
    return facts;
}

// One day reads "1 day you", four read "4 days you": the second placeholder takes just the plural
// ending.
QString nutritionAveragedNote(int loggedDays) {
    return QStringLiteral("Averaged over the %1 day%2 you actually logged, not over the whole period.")
        .arg(loggedDays)
        .arg(plural(loggedDays, QString(), QStringLiteral("s")));
}

std::optional<QString> nutritionTargetComparison(const NutritionSummary& s) {
    if (!s.targetKcal || s.loggedDays == 0) return std::nullopt;
    const double mean = s.totalKcal / s.loggedDays;
    // The figure is mean minus target, so eating under the target shows a minus sign: a mean of
    // 1820 against 2000 gives -180.
    return QStringLiteral("Against a target of %1 kcal, that is %2 kcal a day on average.")
        .arg(textRound(*s.targetKcal), textRound(mean - *s.targetKcal));
}

ReportFacts fastingFacts(const FastingSummary& s) {
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    // A fast counts as finished whether it reached its goal or ended early: 3 reached and 2 ended
    // early show as 5 finished, 3 reached.
    ReportFacts facts{{QStringLiteral("Fasts finished"), QString::number(s.reached + s.endedEarly)},
                      {QStringLiteral("Reached the goal"), QString::number(s.reached)}};
    // The rate is a fraction scaled to a percentage here, so 0.6 shows as "60%". Rate and average
    // are optional and their rows vanish when absent, so don't rely on a row's position in the
    // list.
    if (const std::optional<double> rate = s.completionRate()) {
        facts.append({QStringLiteral("Completion rate"), textRound(*rate * 100) + QLatin1Char('%')});
    }
    facts.append({QStringLiteral("Longest"), describeDuration(duration_cast<microseconds>(s.longest))});
    if (const auto mean = s.meanLength()) {
        facts.append({QStringLiteral("Average"), describeDuration(duration_cast<microseconds>(*mean))});
    }
    facts.append({QStringLiteral("Days with a fast"), QString::number(s.fastDays)});
    return facts;
}

EnergyTotals energyTotals(const EnergyBalanceSeries& series) {
    const QString dash = QStringLiteral("\u2014");
    double inSum = 0;
    int inCount = 0;
    double outSum = 0;
    for (const EnergyPoint& p : series.points) {
        // Intake and energy out have different divisors. Intakes of 2000, none and 2200 average
        // 2100 over two points, while energy out is averaged over all three; counting the gap as
        // zero would pull intake down to 1400.
        if (p.intakeKcal) {
            inSum += *p.intakeKcal;
            ++inCount;
        }
        outSum += p.energyOutKcal;
    }
    // A series without points shows an energy out of 0 kcal instead of dividing by zero.
    const double out = series.points.isEmpty() ? 0.0 : outSum / static_cast<double>(series.points.size());
    EnergyTotals totals{dash, textRound(out) + QStringLiteral(" kcal"), dash, false};
    // Without any intake, the in and difference figures stay dashes and the highlight stays off.
    if (inCount == 0) return totals;
    const double in = inSum / inCount;
    totals.in = textRound(in) + QStringLiteral(" kcal");
    // Only the plus sign is added by hand, since a negative number brings its own minus. In 2100
    // and out 2300 show "-200 kcal".
    totals.difference = (in - out >= 0 ? QStringLiteral("+") : QString()) + textRound(in - out) + QStringLiteral(" kcal");
    totals.highlighted = true;
    return totals;
}

QString energyWeightTrend(const EnergyBalanceSeries& series, UnitSystem units) {
    QList<double> weights;
    // Points without a weight are skipped, so the count in the sentence is of points that carry
    // one, in series order.
    for (const EnergyPoint& p : series.points) {
        if (p.weightKg) weights.append(*p.weightKg);
    }
    if (weights.size() < 2) {
        return QStringLiteral("Two weigh-ins in this range would let the app show the weight trend beside these "
                              "figures.");
    }
    // Just the first and last weights decide the trend; readings between them affect only the
    // count. 80.0, 81.2 and 78.7 read as a fall of 1.3 kg.
    const double change = weights.last() - weights.first();
    const qsizetype n = weights.size();
    // The threshold is in kilograms in either unit system, as the weights are converted only for
    // display. A change of 0.04 kg counts as steady.
    if (std::abs(change) >= 0.05) {
        const MeasurementDisplay display(QStringLiteral("mass"), QStringLiteral("kg"), units, 1);
        // The verb carries the direction, so the amount is passed without its sign.
        return QStringLiteral("Weight %1 by %2 across this range (%3 weigh-ins).")
            .arg(change > 0 ? QStringLiteral("rose") : QStringLiteral("fell"), display.formatWithUnit(std::abs(change)))
            .arg(n);
    }
    return QStringLiteral("Weight held steady across this range (%1 weigh-ins).").arg(n);
}

QString energyEstimateNote(int daysWithoutIntake) {
    return QStringLiteral("Calories out is an estimate. Calories in is what you logged; %1 day%2 in this range had no "
                          "diary entry and are left out of the intake average rather than counted as zero.")
        .arg(daysWithoutIntake)
        .arg(plural(daysWithoutIntake, QString(), QStringLiteral("s")));
}

QString energyChartName(const EnergyBalanceSeries& series) {
    return QStringLiteral("Calories in and estimated calories out, %1 over %2 periods")
        .arg(EnergyGranularities::label(series.granularity))
        .arg(series.points.size());
}

// Scales volumes to 0 to 1 for the map: chest 3100 and back 1550 become 1.0 and 0.5. When no
// volume is above zero, the shares are set to 0.0 to avoid dividing by zero.
BodyShares bodyMapShares(const QMap<QString, double>& volumeByRegion) {
    double most = 0;
    for (double v : volumeByRegion) most = std::max(most, v);
    BodyShares shares;
    for (auto it = volumeByRegion.cbegin(); it != volumeByRegion.cend(); ++it) {
        if (const std::optional<BodyRegion> region = bodyRegionFromKey(it.key())) {
            shares.insert(*region, most > 0 ? it.value() / most : 0.0);
        }
    }
    return shares;
}

std::optional<QString> bodyMapMostWorked(const BodyShares& shares) {
    if (shares.isEmpty()) return std::nullopt;
    QList<std::pair<BodyRegion, double>> order;
    for (auto it = shares.cbegin(); it != shares.cend(); ++it) order.append({it.key(), it.value()});
    // The stable sort keeps regions with equal shares in the map's order, so the sentence doesn't
    // change between calls. Up to three are named.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList labels;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, order.size()); ++i) labels << bodyRegionLabel(order[i].first);
    return QStringLiteral("Most worked: ") + labels.join(QStringLiteral(", ")) + QLatin1Char('.');
}

std::optional<QString> bodyMapUntouched(const BodyShares& shares) {
    QStringList labels;
    for (BodyRegion region : bodyRegions()) {
        // A region absent from the shares counts as 0, so it is listed just like one recorded with
        // no volume.
        if (!(shares.value(region, 0.0) > 0)) labels << bodyRegionLabel(region).toLower();
    }
    if (labels.isEmpty()) return std::nullopt;
    return QStringLiteral("Nothing recorded for ") + labels.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString bodyMapTapMessage(BodyRegion region, const QMap<QString, double>& volumeByRegion) {
    // A region without an entry reads as 0, and the figure stays in kilograms because no unit
    // system is passed in.
    return bodyRegionLabel(region) + QStringLiteral(": ") + textRound(volumeByRegion.value(bodyRegionKey(region), 0.0)) +
           QStringLiteral(" kg of volume");
}

QString goalPaceLabel(GoalPace pace) {
    switch (pace) {
    case GoalPace::onTrack: return QStringLiteral("On track");
    case GoalPace::behind: return QStringLiteral("Behind the date");
    case GoalPace::wrongDirection: return QStringLiteral("Moving away");
    case GoalPace::achieved: return QStringLiteral("Reached");
    case GoalPace::unknown: return QStringLiteral("Not enough recorded");
    }
    // Reached only for a value outside the listed paces; the switch has no default, which lets
    // compilers warn when a new pace isn't handled.
    return {};
}

QString goalDetail(const GoalStanding& g) {
    // The space belongs to the unit, so a goal without one leaves no gap after its numbers.
    const QString unit = g.unit ? QLatin1Char(' ') + *g.unit : QString();
    QStringList parts;
    // Progress needs both values. Whole numbers lose their decimals, so 82.5 and 78 in kg give
    // "82.5 kg of 78 kg".
    if (g.currentValue && g.targetValue) {
        parts << goalNumber(*g.currentValue) + unit + QStringLiteral(" of ") + goalNumber(*g.targetValue) + unit;
    }
    // A rate of exactly zero is left out rather than shown as "0 a week".
    if (g.ratePerWeek && *g.ratePerWeek != 0) {
        parts << (*g.ratePerWeek > 0 ? QStringLiteral("+") : QString()) + goalNumber(*g.ratePerWeek) + unit +
                     QStringLiteral(" a week recently");
    }
    if (g.daysToDate) {
        // Negative days mean the date has passed, so -3 reads "3 days past the date"; the day
        // itself reads "0 days to the date".
        parts << (*g.daysToDate < 0 ? QString::number(-*g.daysToDate) + QStringLiteral(" days past the date")
                                    : QString::number(*g.daysToDate) + QStringLiteral(" days to the date"));
    }
    if (g.daysAtRate) parts << QStringLiteral("about %1 days at this rate").arg(*g.daysAtRate);
    if (g.explanation) parts << *g.explanation;
    if (parts.isEmpty()) return QStringLiteral("Nothing recorded against this yet.");
    return parts.join(QStringLiteral(" \u00b7 "));
}

// The sign is dropped, so losing and gaining at the same pace get the same label; the caller has
// to show the direction.
QString intakeRateLabel(double kgPerWeek) { return shortestRoundTrip(std::abs(kgPerWeek)) + QStringLiteral(" kg/week"); }

QString suggestionHeadline(const IntakeAdjustment& a) {
    const double s = a.suggestedTargetKcal;
    const double c = a.currentTargetKcal;
    // Handled first, because the sentence below can only say up or down. A suggestion of 2100
    // against a target of 2250 reads "2100 kcal, down 150 from 2250".
    if (a.isNoChange()) {
        return QStringLiteral("Your current target of %1 kcal already matches what your record points to.").arg(textRound(c));
    }
    return QStringLiteral("Your record points to %1 kcal, %2 %3 from %4.")
        .arg(textRound(s), s > c ? QStringLiteral("up") : QStringLiteral("down"), textRound(std::abs(s - c)), textRound(c));
}

QString suggestionReasoning(const IntakeAdjustment& a) {
    // QString::arg fills the lowest-numbered placeholder left, so the calls must stay in this
    // order. %4 holds only a plus or nothing, and %5 brings its own minus: a slope of -0.3 reads
    // "-0.30 kg".
    return QStringLiteral("Over %1 days you logged food on %2 of them, averaging %3 kcal, and your weight moved %4%5 kg "
                          "a week across %6 weigh-ins. That puts your maintenance at about %7 kcal.")
        .arg(a.days)
        .arg(a.foodDays)
        .arg(textRound(a.averageIntakeKcal), a.weightSlopeKgPerWeek >= 0 ? QStringLiteral("+") : QString(),
             formatFixed(a.weightSlopeKgPerWeek, 2))
        .arg(a.weighIns)
        .arg(textRound(a.maintenanceKcal));
}

}  // namespace tvl
