#pragma once

// The providers through which every report view reaches the report figures: the repository over the database, the
// primary profile's summaries over the shared span of days, their labels, the energy balance, the work by body
// region and the one record the report document is built from. They hold nothing of their own; each is worked out
// again when the primary profile, the span, the database or a choice it reads changes. The figures are read once:
// a write to the tables does not by itself recompute them (refreshNutritionSummary() does, for the diary figures).
//
// Thread: read on the UI thread; every figure is gathered by a job on the database's worker.

#include "data/repositories/progress/progress_repository.h"
#include "data/repositories/reports/report_repository.h"
#include "domain/nutrition/fasting.h"
#include "domain/units/units.h"
#include "platform/reactive/provider_scope.h"

#include <QDateTime>
#include <QMap>
#include <QPromise>

#include <memory>
#include <optional>

namespace tvl {

// Names for the keys of a training summary's volume maps.
struct ReportLabels {
    QMap<QString, QString> exerciseNames;  // exercise uuid -> name
    QMap<QString, QString> muscleNames;    // muscle key -> label
    bool operator==(const ReportLabels&) const = default;
};

// Everything the report document holds, gathered at one moment.
struct ReportData {
    QString profileName;
    DateRange range{std::nullopt, QDate()};
    QDateTime generatedAt;  // local
    TrainingSummary training;
    NutritionSummary nutrition;
    QList<MeasurementTrack> measurements;  // the switched-on tracks, cut to the span
    UnitSystem unitSystem = UnitSystem::metric;
    QMap<QString, QString> exerciseNames;
    QMap<QString, QString> muscleNames;
    FastingSummary fasting;
    bool operator==(const ReportData&) const = default;
};

// Counts the refreshes asked for; the nutrition figures are read again at each.
class ReportRefresh final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

// The energy balance's bucket size; starts at daily and lasts for the run, never stored.
class EnergyGranularityNotifier final : public Notifier<EnergyGranularity> {
public:
    EnergyGranularity build(Ref&) override { return EnergyGranularity::daily; }
    void set(EnergyGranularity granularity) { setState(granularity); }
};

extern const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider;
extern const NotifierProvider<ReportRefresh> nutritionSummaryRefreshProvider;
// The empty summary without a primary profile.
extern const FutureProvider<NutritionSummary> nutritionSummaryProvider;
extern const FutureProvider<TrainingSummary> trainingSummaryProvider;
// Labels of the training summary's exercises and muscles; waits for that summary and fails with it.
extern const FutureProvider<ReportLabels> reportLabelsProvider;
// None without a primary profile. Waits for the summaries, the labels and the fasting summary; the measurement
// tracks are taken as they stand (none while they load).
extern const FutureProvider<std::optional<ReportData>> reportDataProvider;
// The series of the first switched-on track of body weight; empty while the tracks load or without one.
extern const Provider<MeasurementSeries> reportBodyWeightSeriesProvider;
extern const NotifierProvider<EnergyGranularityNotifier> energyGranularityProvider;
// Without a primary profile, an unavailable series saying "No profile yet.".
extern const FutureProvider<EnergyBalanceSeries> energyBalanceProvider;
// Region key -> weighted volume in kg; empty without a primary profile.
extern const FutureProvider<QMap<QString, double>> volumeByRegionProvider;

// A future that finishes only when the provider computing it is worked out again (and is then dropped): the value
// of a provider still waiting for another one's value.
template <class T>
QFuture<T> waitingFuture(Ref& ref) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    ref.onDispose([promise] {});
    return promise->future();
}

// Reads the nutrition summary again, and everything worked out from it.
void refreshNutritionSummary(ProviderScope& scope);

}  // namespace tvl
