#pragma once

// Neutral observations about one report period: what the records show about training consistency, muscle balance,
// food logging against targets, the body-weight trend, stalled lifts and fasting. Each states a count and how it
// was counted, never advice. A pure calculation over ObservationInputs.

#include "domain/progress/series.h"
#include "domain/time/date_range.h"
#include "domain/units/units.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace tvl {

enum class ObservationKind { training, nutrition, body, consistency };
enum class ObservationWeight { note, worthSeeing };

struct Observation {
    ObservationKind kind = ObservationKind::training;
    QString headline;
    QString explanation;
    QString detail;
    ObservationWeight weight = ObservationWeight::note;
    bool operator==(const Observation&) const = default;
};

// Named counts in the order the reports gathered them; ties keep that order when sorted.
using NamedCounts = QList<std::pair<QString, qint64>>;

struct ObservationInputs {
    DateRange range{std::nullopt, QDate()};
    UnitSystem unitSystem = UnitSystem::metric;
    int fastsReached = 0;
    int fastsShort = 0;
    std::optional<std::chrono::milliseconds> longestFast;
    QSet<QDate> sessionDays;
    NamedCounts setsByMuscle;
    NamedCounts daysSinceByMuscle;
    int foodDays = 0;
    std::optional<double> averageKcal;
    std::optional<double> kcalTarget;
    std::optional<double> averageProtein;
    std::optional<double> proteinTarget;
    MeasurementSeries weights;  // kilograms
    NamedCounts stalledLifts;
};

struct Observations {
    // The findings of consistency, balance, nutrition, body, progress and fasting, in that order.
    static QList<Observation> from(const ObservationInputs& in);
};

}  // namespace tvl
