#pragma once

// Calories in against calories out, bucket by bucket: the logged intake of each day set against the resting rate
// (Mifflin-St Jeor) times 1.2 plus the estimated energy of the completed sessions, with the body weight of the
// same days beside it. Nothing is assumed for a missing input: the series is then unavailable and its one note
// says what is missing.
//
// Days are local calendar dates; energies kcal, weights kilograms, heights centimetres.

#include "domain/body/body_metrics.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

enum class EnergyGranularity { daily, weekly, monthly };

struct EnergyGranularities final {
    EnergyGranularities() = delete;
    static const QList<EnergyGranularity>& all();
    // "Daily", "Weekly", "Monthly".
    static QString label(EnergyGranularity granularity);
    // "EnergyGranularity.weekly".
    static QString toString(EnergyGranularity granularity);
    // The first day of the bucket `day` falls in: the day itself, the Monday of its week, or the first of its month.
    static QDate bucketStart(QDate day, EnergyGranularity granularity);
};

// One bucket of the series (its date is its position in the list).
struct EnergyPoint {
    std::optional<double> intakeKcal;  // mean over the bucket's days with a diary entry; none when none has
    double energyOutKcal = 0;          // the daily baseline plus the bucket's training energy over its days
    std::optional<double> weightKg;    // mean over the bucket's days with a weigh-in; none when none has

    bool operator==(const EnergyPoint&) const = default;
};

struct EnergyBalanceSeries {
    EnergyGranularity granularity = EnergyGranularity::daily;
    QList<EnergyPoint> points;  // in bucket order, the first holding the first day of the series
    std::optional<double> restingKcal;  // unrounded
    std::optional<QString> method;      // "Mifflin-St Jeor" when computed
    QStringList notes;                  // the assumptions, or the one reason there is no series
    int daysWithoutIntake = 0;

    bool isAvailable() const { return restingKcal.has_value() && !points.isEmpty(); }
    // A series that could not be worked out, with the reason.
    static EnergyBalanceSeries unavailable(QString reason);
    bool operator==(const EnergyBalanceSeries&) const = default;
};

// What the series is worked out from. The day maps hold only days that have a value.
struct EnergyBalanceInputs {
    std::optional<double> heightCm;
    std::optional<QDate> birthDate;
    BiologicalSex sex = BiologicalSex::unspecified;
    QMap<QDate, double> weightKgByDay;    // the day's last reading
    QMap<QDate, double> intakeKcalByDay;  // only days with diary items
    QMap<QDate, double> trainingKcalByDay;
    std::optional<QDate> firstDay;  // the range's start; none for all of history
    QDate lastDay;                  // the range's end
    QDate today;
    EnergyGranularity granularity = EnergyGranularity::daily;
};

struct EnergyBalance final {
    EnergyBalance() = delete;

    // Whole years from `birth` to `today`: one less while today's month and day come before the birth's.
    static int ageYears(QDate birth, QDate today);
    // The daily baseline: the resting rate times 1.2, the lowest conventional activity multiplier.
    static double baseline(double restingKcal);
    static EnergyBalanceSeries series(const EnergyBalanceInputs& inputs);

    static inline const QString method = QStringLiteral("Mifflin-St Jeor");
    static inline const QString noProfileNote = QStringLiteral("No profile to estimate a resting rate from.");
    static inline const QString equationFailedNote =
        QStringLiteral("The resting-rate equation could not be applied to this profile.");
};

}  // namespace tvl
