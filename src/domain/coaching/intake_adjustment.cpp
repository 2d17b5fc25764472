/*
 * Works out an energy target from the records in two parts. A series of checks runs first, and the
 * first one that fails returns its blocker and reason alone. When all pass, the weight trend and
 * average intake give a maintenance figure, the desired rate shifts it, and a cap limits how far
 * the result may move from the current target. The inputs used and the assumptions behind them
 * travel with the suggestion.
 */
#include "domain/coaching/intake_adjustment.h"

#include <cmath>

namespace tvl {

namespace {

// Leaves the adjustment empty, which keeps the result to one form: a blocker with its reason.
AdjustmentResult adjustmentBlocked(AdjustmentBlocker blocker, QString reason) {
    AdjustmentResult out;
    out.blocker = blocker;
    out.reason = std::move(reason);
    return out;
}

}  // namespace

QString intakeGoalLabel(IntakeGoal goal) {
    switch (goal) {
        case IntakeGoal::lose: return QStringLiteral("Lose weight");
        case IntakeGoal::maintain: return QStringLiteral("Hold weight");
        case IntakeGoal::gain: return QStringLiteral("Gain weight");
    }
    return {};
}

// The bound is exclusive: a suggestion 24 kcal away is no change, one 25 away is a change.
bool IntakeAdjustment::isNoChange() const { return std::abs(suggestedTargetKcal - currentTargetKcal) < 25.0; }

AdjustmentResult IntakeAdjustments::suggest(const MeasurementSeries& weights, std::optional<double> currentTarget,
                                            double desiredRatePerWeek, int foodDays, int days, double averageIntake) {
    if (days < 28)
        return adjustmentBlocked(
            AdjustmentBlocker::notEnoughDays,
            QStringLiteral("This needs at least 28 days. Over a shorter window, weight change is mostly "
                           "water and glycogen, and the number this produces would swing far more than "
                           "your actual intake does."));
    if (weights.size() < 4)
        return adjustmentBlocked(
            AdjustmentBlocker::notEnoughWeighIns,
            QStringLiteral("This needs at least four weigh-ins to fit a trend to. With fewer, a single "
                           "unusual morning moves the answer by hundreds of calories."));
    // This floor and the share tested next both apply: 14 logged days of 28 pass here but fail
    // there, since 140 is below 168. A 28-day window therefore needs 17.
    if (foodDays < 14)
        return adjustmentBlocked(
            AdjustmentBlocker::notEnoughFoodDays,
            QStringLiteral("This needs at least 14 days of food logged. An average over fewer days is not "
                           "a reliable picture of what you actually eat."));
    // foodDays < 0.6 × days, in whole numbers so that 18 of 30 sits exactly on the line.
    if (qint64(foodDays) * 10 < qint64(days) * 6)
        return adjustmentBlocked(
            AdjustmentBlocker::patchyLogging,
            QStringLiteral("Food was logged on ") + QString::number(foodDays) + QStringLiteral(" of ") +
                QString::number(days) +
                QStringLiteral(" days. The days that go unlogged are usually not typical ones, so an "
                               "average over the rest would understate what was eaten."));
    // Written as a negated comparison so that a target that is not a number is refused along with
    // zero and negative ones.
    if (!currentTarget || !(*currentTarget > 0))
        return adjustmentBlocked(
            AdjustmentBlocker::noCurrentTarget,
            QStringLiteral("Set an energy target first. This works by adjusting one, not by inventing the "
                           "first."));
    // Four readings are not enough by themselves; when the series yields no slope, the same
    // blocker is returned with a different reason.
    const std::optional<double> slope = weights.slopePerWeek();
    if (!slope)
        return adjustmentBlocked(AdjustmentBlocker::notEnoughWeighIns,
                                 QStringLiteral("The weigh-ins do not span enough days to fit a trend to."));

    const double current = *currentTarget;
    // Weight lost means more was burned than eaten, so a negative slope raises maintenance. With
    // 2200 kcal eaten and -0.5 kg a week, -0.5 × 7700 / 7 is -550 a day, giving 2750. A desired
    // -0.25 kg a week then takes off 275, for a target of 2475.
    const double maintenance = averageIntake - *slope * kKcalPerKg / 7.0;
    double target = maintenance + desiredRatePerWeek * kKcalPerKg / 7.0;
    const double cap = kCapShare * current;
    // With a current target of 2000 the cap is 400, so 2475 is 475 away and becomes 2400. A move
    // of exactly the cap is left alone. The flag is kept because the target is overwritten next
    // and the assumptions must still mention the cap.
    const bool capped = std::abs(target - current) > cap;
    if (capped) target = target > current ? current + cap : current - cap;

    IntakeAdjustment a;
    a.averageIntakeKcal = averageIntake;
    a.weightSlopeKgPerWeek = *slope;
    a.maintenanceKcal = maintenance;
    a.currentTargetKcal = current;
    // Rounded only after capping, while maintenance stays unrounded.
    a.suggestedTargetKcal = std::round(target);  // halves away from zero
    a.days = days;
    a.weighIns = static_cast<int>(weights.size());
    a.foodDays = foodDays;
    a.assumptions << QStringLiteral(
                         "Your logged intake is close to what you actually ate. Under-reporting is common and would "
                         "make the maintenance figure look lower than it is.")
                  << QStringLiteral("A kilogram of body-mass change is treated as about ") +
                         QString::number(std::llround(kKcalPerKg)) +
                         QStringLiteral(" kcal. Real change includes water and lean tissue, so this is approximate.")
                  << QStringLiteral("Your activity over the next few weeks stays roughly what it was over the last ") +
                         QString::number(days) + QStringLiteral(" days.");
    if (capped)
        a.assumptions << QStringLiteral("The suggestion was capped at ") +
                             QString::number(std::llround(kCapShare * 100)) +
                             QStringLiteral(
                                 " % of your current target. The raw arithmetic pointed further, which "
                                 "usually means a logging gap rather than a real change.");
    AdjustmentResult out;
    out.adjustment = std::move(a);
    return out;
}

}  // namespace tvl
