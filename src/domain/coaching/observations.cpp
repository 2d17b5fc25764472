/*
 * Turns the figures of a period into short, neutral statements, each with a headline, an
 * explanation and the numbers behind it. Six independent observers append to one shared list in a
 * fixed order; none reads what another added, and each stays silent when its data is absent or
 * below its threshold. Weight is the observer's judgement of importance and does not affect the
 * order. Explanations describe what was logged and avoid advice, a tone that new texts should
 * keep.
 */
#include "domain/coaching/observations.h"

#include "domain/units/measurement_display.h"
#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

QString obsNumber(qint64 n) { return QString::number(n); }

// Takes its own copy, so the caller's list keeps its order. The sort is stable: entries with equal
// counts stay as they came in, which keeps the output the same for the same input.
NamedCounts obsLargestFirst(NamedCounts counts) {
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

Observation obsMake(ObservationKind kind, QString headline, QString explanation, QString detail,
                    ObservationWeight weight) {
    return Observation{kind, std::move(headline), std::move(explanation), std::move(detail), weight};
}

// Reports how often training was logged, either as an explicit empty period or as a weekly rate.
void observeConsistency(const ObservationInputs& in, QList<Observation>& out) {
    const std::optional<qint64> days = in.range.days();
    // A range without a day count has no rate, and under a week the scaling would exaggerate: one
    // session in two days would read as 3.5 a week.
    if (!days || *days < 7) return;
    const qint64 n = in.sessionDays.size();
    if (n == 0) {
        out << obsMake(ObservationKind::consistency, QStringLiteral("No sessions logged in this period"),
                       QStringLiteral("Nothing was recorded between the start and end of the range. That may mean no "
                                      "training happened, or that it happened and was not logged \u2014 the app cannot "
                                      "tell the difference."),
                       QStringLiteral("0 sessions across ") + obsNumber(*days) + QStringLiteral(" days"),
                       ObservationWeight::note);
        return;
    }
    // Days are turned into weeks as a fraction, so ranges need not be whole weeks: 5 session days
    // in 14 days give 2.5, and 5 in 10 give 3.5.
    const double rate = double(n) / (double(*days) / 7.0);
    // The threshold of two a week changes only the explanation; the headline, the detail and the
    // weight are the same on both sides of it.
    out << obsMake(
        ObservationKind::consistency, formatFixed(rate, 1) + QStringLiteral(" sessions a week over this period"),
        rate >= 2.0 ? QStringLiteral("Counted from the days a session was started.")
                    : QStringLiteral("This is the rate you actually logged, not a target. The app has no view "
                                     "on how often you should train."),
        obsNumber(n) + QStringLiteral(" session days across ") + obsNumber(*days) + QStringLiteral(" days"),
        ObservationWeight::note);
}

// Makes up to two separate observations: muscles with a long gap since training, and set counts
// that lie far apart. Either can appear without the other.
void observeBalance(const ObservationInputs& in, QList<Observation>& out) {
    NamedCounts gaps;
    // A gap counts from 14 days on; 13 is still left out.
    for (const auto& muscle : in.daysSinceByMuscle)
        if (muscle.second > 13) gaps << muscle;
    if (!gaps.isEmpty()) {
        // Sorting comes before the names are picked, so the three named are the longest gaps and
        // the first entry supplies the "longest gap" figure. Further muscles are left out of the
        // text without a mention.
        gaps = obsLargestFirst(gaps);
        QStringList names;
        for (qsizetype i = 0; i < gaps.size() && i < 3; ++i)
            names << gaps[i].first;
        out << obsMake(ObservationKind::training, QStringLiteral("Some muscles have not been trained in a while"),
                       QStringLiteral("The app is reporting a gap in your log, not prescribing a split. Direct work is "
                                      "not the only thing that trains a muscle, and a gap may be exactly what you "
                                      "intended."),
                       names.join(QStringLiteral(", ")) + QStringLiteral(" \u2014 longest gap ") +
                           obsNumber(gaps.first().second) + QStringLiteral(" days"),
                       ObservationWeight::worthSeeing);
    }
    if (in.setsByMuscle.size() >= 2) {
        const NamedCounts sorted = obsLargestFirst(in.setsByMuscle);
        const auto& most = sorted.first();
        const auto& least = sorted.last();
        // Both a ratio and a distance are required, so small counts do not trigger it. 12 sets
        // against 3 is reported (four times, 9 apart); 8 against 2 is not (four times, but only 6
        // apart), nor is 20 against 6 (14 apart, but under four times). A muscle listed with zero
        // sets sorts last and silences the comparison, whatever the others show.
        if (least.second > 0 && most.second >= 4 * least.second && most.second - least.second > 7)
            out << obsMake(
                ObservationKind::training, QStringLiteral("Set counts differ a lot between muscles"),
                QStringLiteral("Volume is counted from working sets that recorded a load and reps. A large "
                               "difference can be deliberate \u2014 a specialisation block looks exactly like "
                               "this."),
                most.first + QStringLiteral(": ") + obsNumber(most.second) + QStringLiteral(" sets; ") + least.first +
                    QStringLiteral(": ") + obsNumber(least.second) + QStringLiteral(" sets"),
                ObservationWeight::note);
    }
}

// Makes up to three independent observations: how complete the food log is, the energy average
// against its target, and the protein average against its target.
void observeNutrition(const ObservationInputs& in, QList<Observation>& out) {
    // Without a logged day there is nothing for an average to describe, so even averages that were
    // passed in are ignored.
    if (in.foodDays == 0) return;
    const std::optional<qint64> days = in.range.days();
    // foodDays < days × 0.5, in whole numbers.
    if (days && qint64(in.foodDays) * 2 < *days)
        out << obsMake(
            ObservationKind::nutrition,
            QStringLiteral("Food was logged on ") + obsNumber(in.foodDays) + QStringLiteral(" of ") + obsNumber(*days) +
                QStringLiteral(" days"),
            QStringLiteral("Averages below are over the days you logged, not the whole period, so they "
                           "describe those days rather than your intake overall."),
            obsNumber(in.foodDays) + QStringLiteral(" of ") + obsNumber(*days) + QStringLiteral(" days have entries"),
            ObservationWeight::note);
    // Needs an average and a positive target, but no day count for the range. A target of zero
    // would otherwise pass the test below for every average.
    if (in.averageKcal && in.kcalTarget && *in.kcalTarget > 0) {
        const double average = *in.averageKcal;
        const double target = *in.kcalTarget;
        // The distance counts in both directions; only the headline says which side it fell on.
        // Against 2000, an average of 1850 gives 1500 and stays silent, while 1800 gives exactly
        // 2000 and is reported.
        const double difference = std::abs(average - target);
        // At least 10 % of the target, compared as difference × 10 ≥ target so 2200 against 2000 is on the line.
        if (difference * 10.0 >= target)
            out << obsMake(ObservationKind::nutrition,
                           QStringLiteral("Averaging ") + wholeNumberText(difference) +
                               (average > target ? QStringLiteral(" kcal a day above target")
                                                 : QStringLiteral(" kcal a day below target")),
                           QStringLiteral("This compares what you logged against the target you set. It says nothing "
                                          "about whether the target is the right one."),
                           wholeNumberText(average) + QStringLiteral(" kcal logged on average, target ") + wholeNumberText(target) +
                               QStringLiteral(" kcal, over ") + obsNumber(in.foodDays) + QStringLiteral(" days"),
                           ObservationWeight::worthSeeing);
    }
    // Only a shortfall is reported, since an average above the target makes the left side of the
    // test negative. With a target of 150 g, 127.5 g gives 2250 against 2250 and is reported; 128
    // g gives 2200 and is not.
    if (in.averageProtein && in.proteinTarget && *in.proteinTarget > 0) {
        const double average = *in.averageProtein;
        const double target = *in.proteinTarget;
        // The target exceeds the average by at least 15 % of the target.
        if ((target - average) * 100.0 >= 15.0 * target)
            out << obsMake(ObservationKind::nutrition, QStringLiteral("Protein is averaging below your target"),
                           QStringLiteral("Your target, your logged intake, and the gap between them. The app did not "
                                          "choose the target and takes no view on it."),
                           wholeNumberText(average) + QStringLiteral(" g logged on average against a ") + wholeNumberText(target) +
                               QStringLiteral(" g target"),
                           ObservationWeight::note);
    }
}

// Describes the fitted weight trend. The series decides whether there is a slope; this function
// applies no minimum of its own.
void observeBody(const ObservationInputs& in, QList<Observation>& out) {
    const std::optional<double> slope = in.weights.slopePerWeek();
    if (!slope) {
        // A lone reading gets its own note. No readings, or several that yield no slope, produce
        // nothing.
        if (in.weights.size() == 1)
            out << obsMake(
                ObservationKind::body, QStringLiteral("One weight reading in this period"),
                QStringLiteral("A single reading is a value, not a trend. Two more and the app can fit a line "
                               "to them."),
                QStringLiteral("1 reading"), ObservationWeight::note);
        return;
    }
    // The slope is a mass per week, so the mass display for the user's unit system can format it
    // and " a week" is added by hand.
    const MeasurementDisplay display = MeasurementDisplay::forMass(in.unitSystem, 2);
    // The direction is put into words, so the amount is shown without its sign. The detail states
    // how many readings the line rests on and how many days they span, so that a thin basis is
    // visible.
    out << obsMake(
        ObservationKind::body,
        QStringLiteral("Body weight is trending ") + (*slope > 0 ? QStringLiteral("up") : QStringLiteral("down")) +
            QStringLiteral(" by ") + display.formatWithUnit(std::abs(*slope)) + QStringLiteral(" a week"),
        QStringLiteral("This is the slope of a line fitted to the readings you recorded. It describes what has "
                       "happened; it is not a prediction, and day-to-day weight moves for reasons that have "
                       "nothing to do with body composition."),
        QStringLiteral("least-squares line through ") + obsNumber(in.weights.size()) +
            QStringLiteral(" readings over ") + obsNumber(in.weights.spanDays().value_or(0)) + QStringLiteral(" days"),
        ObservationWeight::note);
}

// Combines all stalled lifts into a single observation, however many there are.
void observeProgress(const ObservationInputs& in, QList<Observation>& out) {
    if (in.stalledLifts.isEmpty()) return;
    const NamedCounts lifts = obsLargestFirst(in.stalledLifts);
    // One lift is named in the headline with its session count. With more, the headline gives the
    // full number of lifts and the detail names only the three longest stalls, so the two can
    // differ: five lifts in the headline, three listed below.
    const QString headline = lifts.size() == 1
                                 ? lifts.first().first + QStringLiteral(" has not moved for ") +
                                       obsNumber(lifts.first().second) + QStringLiteral(" sessions")
                                 : obsNumber(lifts.size()) + QStringLiteral(" lifts have not moved recently");
    QStringList detail;
    for (qsizetype i = 0; i < lifts.size() && i < 3; ++i)
        detail << lifts[i].first + QStringLiteral(": ") + obsNumber(lifts[i].second) + QStringLiteral(" sessions");
    out << obsMake(
        ObservationKind::training, headline,
        QStringLiteral("Counted from your logged sets: neither the load nor the reps improved. A stall can be "
                       "sleep, stress, a deliberate hold, or simply where you are \u2014 the app is reporting "
                       "the number, not diagnosing it."),
        detail.join(QStringLiteral("; ")), ObservationWeight::worthSeeing);
}

// Summarises the finished fasts, counting those that fell short of their goal together with those
// that reached it.
void observeFasting(const ObservationInputs& in, QList<Observation>& out) {
    // The first count is widened before the addition, so the sum is made in 64 bits and cannot
    // overflow an int.
    const qint64 total = qint64(in.fastsReached) + in.fastsShort;
    if (total == 0) return;
    const QString ending = total == 1 ? QString() : QStringLiteral("s");
    // With 3 reached and 2 short this reads "3 of 5 fasts reached the goal set"; with none short
    // it says that all of them did. The plural follows the total, not the number reached.
    const QString headline = in.fastsShort > 0
                                 ? obsNumber(in.fastsReached) + QStringLiteral(" of ") + obsNumber(total) +
                                       QStringLiteral(" fast") + ending + QStringLiteral(" reached the goal set")
                                 : obsNumber(total) + QStringLiteral(" fast") + ending +
                                       QStringLiteral(" finished, all reaching the goal set");
    QString detail = obsNumber(total) + QStringLiteral(" finished in this period");
    if (in.longestFast) {
        // The cast drops part minutes before the whole-hour test, so 16 h 0 min 40 s is 960
        // minutes and reads "16". 16 h 30 min is 990 minutes and reads "16.5".
        const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(*in.longestFast).count();
        const QString hours = minutes % 60 == 0 ? obsNumber(minutes / 60) : formatFixed(double(minutes) / 60.0, 1);
        // The longest fast goes in front of the count already built; without one, the detail is
        // the count alone.
        detail = QStringLiteral("longest ") + hours + QStringLiteral(" h, ") + detail;
    }
    out << obsMake(
        ObservationKind::nutrition, headline,
        QStringLiteral("Counted from the fasts you started and ended in this app. A fast ended early is counted "
                       "here too \u2014 reporting only the ones that finished would overstate the record."),
        detail, ObservationWeight::note);
}

}  // namespace

// The order of these calls is the order of the returned list. It is empty when no observer has
// anything to say.
QList<Observation> Observations::from(const ObservationInputs& in) {
    QList<Observation> out;
    observeConsistency(in, out);
    observeBalance(in, out);
    observeNutrition(in, out);
    observeBody(in, out);
    observeProgress(in, out);
    observeFasting(in, out);
    return out;
}

}  // namespace tvl
