#pragma once

// The figures of the reports: what a profile ate, trained and weighed over a span of days, how its work divides
// over the body regions, which lifts have stalled, and the energy balance. Only reads; nothing here writes, and
// nothing is kept between calls, so two calls never influence each other.
//
// Every span is read from its first local midnight (0 without a start) to its last millisecond, both inclusive.
// Each operation is one job on the database's worker; the synchronous ...On forms serve a job already there.

#include "data/database/tvl_database.h"
#include "domain/coaching/observations.h"
#include "domain/reports/energy_balance.h"
#include "domain/time/date_range.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace tvl {

// What was logged in the diary over a span. Averages are not kept: readers divide a total by loggedDays, so a
// span with gaps is averaged over the days actually logged.
struct NutritionSummary {
    int loggedDays = 0;    // days with at least one live diary item
    int daysInRange = 0;   // the span's days; loggedDays for a span without a start
    double totalKcal = 0;
    double totalProteinGrams = 0;
    double totalCarbGrams = 0;
    double totalFatGrams = 0;
    QMap<QDate, double> kcalByDay;  // logged days only: a day without items is absent, never zero
    std::optional<double> targetKcal;          // of the target most recently started on or before the last day
    std::optional<double> targetProteinGrams;

    bool operator==(const NutritionSummary&) const = default;
};

// What was trained over a span. Sets, repetitions and volume count completed working sets only.
struct TrainingSummary {
    int sessionsStarted = 0;
    int sessionsCompleted = 0;  // of those, the ones that ended
    int workingSets = 0;
    int repetitions = 0;
    double volumeKg = 0;                      // load × reps of the sets that have both
    std::chrono::seconds timeTraining{0};     // of the sessions that ended
    QMap<QString, double> volumeByMuscle;     // muscle key -> exercise volume × the target's weight
    QMap<QString, double> volumeByExercise;   // exercise uuid -> volume
    QMap<QDate, int> sessionsByDay;           // sessions started on each local date
    int personalRecords = 0;

    bool operator==(const TrainingSummary&) const = default;
};

// How a session's work divides over the body regions of its exercises' muscles.
struct RegionWork {
    // Region key to amount, in the order the regions were first reached (exercises in session order, then by key).
    QList<std::pair<QString, double>> byRegion;
    // True when the amounts are load × reps; false when they are set counts because nothing carried a weight.
    bool byVolume = false;

    bool operator==(const RegionWork&) const = default;
};

// The prime-mover work of each muscle over a span: completed working sets, and whole local days since the last
// session that worked it.
struct MuscleActivity {
    QMap<QString, int> daysSince;
    QMap<QString, int> sets;

    bool operator==(const MuscleActivity&) const = default;
};

class ReportRepository {
public:
    explicit ReportRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // Per logged day, the energy and macros of its live items, each item counted the way the diary counts it (a
    // quick entry by its typed figures, a recipe by its figures per 100 g, a food by its amounts for its basis
    // weight); and the energy and protein targets of the macro target most recently started on or before the
    // span's last day, closed since or not.
    QFuture<NutritionSummary> nutrition(QString profileUuid, DateRange range) const;
    // The sessions started in the span, ended or not, with their completed working sets.
    QFuture<TrainingSummary> training(QString profileUuid, DateRange range) const;
    // Region key -> load × reps of the completed sets that are not warm-ups and carry both, summed per exercise
    // entry and credited to each region its muscles reach once, at the strongest role there (primary 1, secondary
    // 0.5, any other role 0.25). Regions nothing reached are absent.
    QFuture<QMap<QString, double>> volumeByRegion(QString profileUuid, DateRange range) const;
    // Per exercise of the session, the volume (load × reps, a missing value as 0) and the count of its completed
    // sets that are not warm-ups, credited to every region its muscle targets reach, once per exercise and region
    // with the strongest role: 1 for a primary, 0.5 for a secondary and 0.25 for any other role. The volumes when
    // they add up to more than zero, otherwise the set counts.
    QFuture<RegionWork> regionWorkForSession(QString sessionUuid) const;
    // Completed working sets per muscle the exercise names as primary, and days since each was last worked.
    QFuture<MuscleActivity> muscleActivity(QString profileUuid, DateRange range) const;
    // Names by uuid, deleted exercises included; a uuid without a row is absent.
    QFuture<QMap<QString, QString>> exerciseNames(QSet<QString> exerciseUuids) const;
    // The common name (else the name) by key, deleted muscles included; a key without a row is absent.
    QFuture<QMap<QString, QString>> muscleNames(QSet<QString> muscleKeys) const;
    // Both of the above in one job: the exercises' names, then the muscles' labels.
    QFuture<std::pair<QMap<QString, QString>, QMap<QString, QString>>> labels(QSet<QString> exerciseUuids,
                                                                              QSet<QString> muscleKeys) const;
    // Exercise name -> how many of its newest entries in a row (2 to 5, of its six newest) beat neither the top
    // working load nor, at an equal load, the top reps of the entry before; over the whole history. Exercises
    // that are not stalled are absent.
    QFuture<QMap<QString, int>> stalledLifts(QString profileUuid) const;
    // What the observations of a span are worked out from: the days trained and the fasting summary of the span,
    // its prime-mover work per muscle under the muscles' labels, the stalled lifts of the whole history, the body-
    // weight series given and the span's nutrition summary (as nutrition() gives it; the caller has it already).
    // One job; a failure of any read fails it whole.
    QFuture<ObservationInputs> observationInputs(QString profileUuid, NutritionSummary nutrition,
                                                 MeasurementSeries bodyWeight, DateRange range,
                                                 UnitSystem unitSystem) const;
    // Calories in against the resting rate × 1.2 plus the completed sessions' energy, by bucket over the span. The
    // calories in are the kcalByDay of the span's nutrition summary, which the caller has read.
    QFuture<EnergyBalanceSeries> energyBalance(QString profileUuid, DateRange range, EnergyGranularity granularity,
                                               QMap<QDate, double> intakeKcalByDay) const;

    static NutritionSummary nutritionOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                        const DateRange& range);
    static TrainingSummary trainingOn(Connection& c, const QString& profileUuid, const DateRange& range);
    // The local dates of the training summary's sessionsByDay, read without the sets.
    static QSet<QDate> trainedDaysOn(Connection& c, const QString& profileUuid, const DateRange& range);
    static QMap<QString, double> volumeByRegionOn(Connection& c, const QString& profileUuid, const DateRange& range);
    static RegionWork readRegionWork(Connection& c, const QString& sessionUuid);
    static MuscleActivity muscleActivityOn(Connection& c, const QString& profileUuid, const DateRange& range,
                                           QDate today);
    static QMap<QString, QString> exerciseNamesOn(Connection& c, const QSet<QString>& exerciseUuids);
    static QMap<QString, QString> muscleNamesOn(Connection& c, const QSet<QString>& muscleKeys);
    static QMap<QString, int> stalledLiftsOn(Connection& c, const QString& profileUuid);
    static ObservationInputs observationInputsOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                                 const NutritionSummary& nutrition,
                                                 const MeasurementSeries& bodyWeight, const DateRange& range,
                                                 UnitSystem unitSystem, QDate today);
    static EnergyBalanceSeries energyBalanceOn(Connection& c, const QString& profileUuid, const DateRange& range,
                                               EnergyGranularity granularity,
                                               const QMap<QDate, double>& intakeKcalByDay, QDate today);

    // The bounds every span is read with: its first local midnight (0 without a start) and its last millisecond.
    static std::pair<qint64, qint64> boundsOf(const DateRange& range);

private:
    // The muscle activity of the span and the stalled lifts of the whole history, from one read of the sets.
    static std::pair<MuscleActivity, QMap<QString, int>> activityAndStalledLiftsOn(Connection& c,
                                                                                   const QString& profileUuid,
                                                                                   const DateRange& range, QDate today);

    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
