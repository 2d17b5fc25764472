#include "domain/reports/energy_balance.h"

#include "platform/text/number_format.h"

#include <cmath>

namespace tvl {

namespace {

QStringList energyBalanceNotes(double resting, double weightKg, double heightCm, int age) {
    return {
        QStringLiteral("Resting rate from Mifflin-St Jeor: %1 kcal/day at %2 kg, %3 cm, age %4. The equation "
                       "predicts a population mean and is commonly out by 10% or more for an individual.")
            .arg(formatFixed(resting, 0), formatFixed(weightKg, 1), formatFixed(heightCm, 0))
            .arg(age),
        QStringLiteral("Daily baseline is that resting rate times 1.2, the lowest conventional activity multiplier, "
                       "because logged training is added separately rather than assumed into the multiplier."),
        QStringLiteral("Training energy is counted above rest \u2014 (MET \u2212 1) \u2014 so the hour you spent "
                       "training is not also counted as an hour of rest."),
        QStringLiteral("MET values come from the 2024 Adult Compendium of Physical Activities and are population "
                       "means for an activity, not a measurement of you doing it."),
        QStringLiteral("A session estimate uses the body weight recorded when it was logged, and the session's "
                       "minutes are shared between its movements in proportion to the sets logged against each."),
        QStringLiteral("Days with no diary entry are left out of the intake average rather than counted as zero."),
    };
}

// Sums and counts of one bucket while the days are walked.
struct EnergyBucket {
    QDate start;
    int days = 0;
    double intakeSum = 0;
    int intakeDays = 0;
    double trainingSum = 0;
    double weightSum = 0;
    int weightDays = 0;
};

}  // namespace

const QList<EnergyGranularity>& EnergyGranularities::all() {
    static const QList<EnergyGranularity> list{EnergyGranularity::daily, EnergyGranularity::weekly,
                                               EnergyGranularity::monthly};
    return list;
}

QString EnergyGranularities::label(EnergyGranularity granularity) {
    switch (granularity) {
    case EnergyGranularity::daily: return QStringLiteral("Daily");
    case EnergyGranularity::weekly: return QStringLiteral("Weekly");
    case EnergyGranularity::monthly: return QStringLiteral("Monthly");
    }
    return {};
}

QString EnergyGranularities::toString(EnergyGranularity granularity) {
    switch (granularity) {
    case EnergyGranularity::daily: return QStringLiteral("EnergyGranularity.daily");
    case EnergyGranularity::weekly: return QStringLiteral("EnergyGranularity.weekly");
    case EnergyGranularity::monthly: return QStringLiteral("EnergyGranularity.monthly");
    }
    return {};
}

QDate EnergyGranularities::bucketStart(QDate day, EnergyGranularity granularity) {
    switch (granularity) {
    case EnergyGranularity::daily: return day;
    case EnergyGranularity::weekly: return day.addDays(1 - day.dayOfWeek());
    case EnergyGranularity::monthly: return QDate(day.year(), day.month(), 1);
    }
    return day;
}

EnergyBalanceSeries EnergyBalanceSeries::unavailable(QString reason) {
    EnergyBalanceSeries s;
    s.notes = QStringList{std::move(reason)};
    return s;
}

int EnergyBalance::ageYears(QDate birth, QDate today) {
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

double EnergyBalance::baseline(double restingKcal) { return restingKcal * 1.2; }

EnergyBalanceSeries EnergyBalance::series(const EnergyBalanceInputs& in) {
    const std::optional<double> latestWeight =
        in.weightKgByDay.isEmpty() ? std::nullopt : std::optional<double>(in.weightKgByDay.last());
    QStringList missing;
    if (!in.heightCm) missing.append(QStringLiteral("height"));
    if (!in.birthDate) missing.append(QStringLiteral("date of birth"));
    if (in.sex != BiologicalSex::male && in.sex != BiologicalSex::female) missing.append(QStringLiteral("sex"));
    if (!latestWeight) missing.append(QStringLiteral("a body-weight measurement"));
    if (!missing.isEmpty()) {
        return EnergyBalanceSeries::unavailable(QStringLiteral("An energy-out estimate needs %1. Nothing is assumed "
                                                               "in their place.")
                                                    .arg(missing.join(QStringLiteral(", "))));
    }
    const int age = ageYears(*in.birthDate, in.today);
    const std::optional<double> resting = BodyMetrics::mifflinStJeor(*latestWeight, *in.heightCm, age, in.sex);
    if (!resting || !std::isfinite(*resting)) return EnergyBalanceSeries::unavailable(equationFailedNote);

    QDate first = in.lastDay;
    if (in.firstDay) {
        first = *in.firstDay;
    } else {
        if (!in.intakeKcalByDay.isEmpty()) first = std::min(first, in.intakeKcalByDay.firstKey());
        if (!in.trainingKcalByDay.isEmpty()) first = std::min(first, in.trainingKcalByDay.firstKey());
        if (in.intakeKcalByDay.isEmpty() && in.trainingKcalByDay.isEmpty()) first = in.lastDay;
    }

    QList<EnergyBucket> buckets;
    int daysWithoutIntake = 0;
    for (QDate day = first; day <= in.lastDay; day = day.addDays(1)) {
        const QDate start = EnergyGranularities::bucketStart(day, in.granularity);
        if (buckets.isEmpty() || buckets.last().start != start) buckets.append(EnergyBucket{start});
        EnergyBucket& b = buckets.last();
        ++b.days;
        if (const auto it = in.intakeKcalByDay.constFind(day); it != in.intakeKcalByDay.constEnd()) {
            b.intakeSum += *it;
            ++b.intakeDays;
        } else {
            ++daysWithoutIntake;
        }
        b.trainingSum += in.trainingKcalByDay.value(day, 0.0);
        if (const auto it = in.weightKgByDay.constFind(day); it != in.weightKgByDay.constEnd()) {
            b.weightSum += *it;
            ++b.weightDays;
        }
    }

    const double base = baseline(*resting);
    EnergyBalanceSeries out;
    out.granularity = in.granularity;
    for (const EnergyBucket& b : buckets) {
        EnergyPoint p;
        if (b.intakeDays > 0) p.intakeKcal = b.intakeSum / b.intakeDays;
        p.energyOutKcal = base + b.trainingSum / b.days;
        if (b.weightDays > 0) p.weightKg = b.weightSum / b.weightDays;
        out.points.append(p);
    }
    out.restingKcal = resting;
    out.method = method;
    out.notes = energyBalanceNotes(*resting, *latestWeight, *in.heightCm, age);
    out.daysWithoutIntake = daysWithoutIntake;
    return out;
}

}  // namespace tvl
