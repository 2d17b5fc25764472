/*
 * Gathers the report figures for the primary profile and the shared span, and joins them into the
 * one record a report document needs. The nutrition and training summaries are read straight from
 * the repository; the labels, the energy balance and the joined record are built on top of them
 * and wait for them or fail with them. Inputs are watched before any early return, so a later
 * change to one of them runs the provider again. A refresh counter is the way to have the diary
 * figures read anew after a write.
 */
#include "state/reports/report_providers.h"

#include "state/database/database_providers.h"
#include "state/nutrition/fasting_providers.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/date_range_providers.h"
#include "state/services/platform_providers.h"


namespace tvl {

namespace {

// `make` of the awaited value; the waiting future while it loads, its failure when it failed.
template <class T, class S, class F>
QFuture<T> reportAfter(Ref& ref, const AsyncValue<S>& awaited, F make) {
    // The failure is tested first, so it is reported rather than waited on.
    if (awaited.hasError()) return QtFuture::makeExceptionalFuture<T>(awaited.exception());
    if (!awaited.hasData()) return waitingFuture<T>(ref);
    // `make` runs within this call, which is why callers may hand in lambdas that capture their
    // locals by reference. A continuation that `make` attaches to a future must not do so.
    return make(awaited.value());
}

QSet<QString> reportKeysOf(const QMap<QString, double>& map) {
    // Kept in a variable because both iterators must come from the same list; two calls of keys()
    // would give two separate ones.
    const QStringList keys = map.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

}  // namespace

const Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider("reportRepositoryProvider", [](Ref& ref) {
    return std::make_shared<ReportRepository>(ref.watch(databaseProvider));
});

const NotifierProvider<ReportRefresh> nutritionSummaryRefreshProvider("nutritionSummaryRefreshProvider");

const FutureProvider<NutritionSummary> nutritionSummaryProvider("nutritionSummaryProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    const DateRange range = ref.watch(dateRangeProvider);
    // Watched only for its change: the count is ignored, but each bump() causes a new read.
    ref.watch(nutritionSummaryRefreshProvider);
    // A ready empty summary rather than a waiting future, so the providers built on this one do
    // not hang without a profile.
    if (!profile) return QtFuture::makeReadyFuture(NutritionSummary{});
    return repo->nutrition(*profile, range);
});

const FutureProvider<TrainingSummary> trainingSummaryProvider("trainingSummaryProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    // No refresh counter is watched here, so refreshNutritionSummary() leaves the training figures
    // alone.
    const DateRange range = ref.watch(dateRangeProvider);
    if (!profile) return QtFuture::makeReadyFuture(TrainingSummary{});
    return repo->training(*profile, range);
});

const FutureProvider<ReportLabels> reportLabelsProvider("reportLabelsProvider", [](Ref& ref) {
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    return reportAfter<ReportLabels>(ref, ref.watch(trainingSummaryProvider), [&](const TrainingSummary& t) {
        // Only the keys that occur in the summary's volume maps are looked up. The continuation
        // captures nothing, since it can run after the locals of this provider are gone.
        return repo->labels(reportKeysOf(t.volumeByExercise), reportKeysOf(t.volumeByMuscle))
            .then([](const std::pair<QMap<QString, QString>, QMap<QString, QString>>& names) {
                return ReportLabels{names.first, names.second};
            });
    });
});

const FutureProvider<std::optional<ReportData>> reportDataProvider("reportDataProvider", [](Ref& ref) {
    using Result = std::optional<ReportData>;
    const auto& profile = ref.watch(primaryProfileProvider).valueOrNull();
    const DateRange range = ref.watch(dateRangeProvider);
    const AsyncValue<TrainingSummary>& training = ref.watch(trainingSummaryProvider);
    const AsyncValue<NutritionSummary>& nutrition = ref.watch(nutritionSummaryProvider);
    const AsyncValue<ReportLabels>& labels = ref.watch(reportLabelsProvider);
    const AsyncValue<QList<MeasurementTrack>>& tracks = ref.watch(measurementTracksProvider);
    const UnitSystem units = ref.watch(unitSystemProvider);
    // The fasting summary is keyed by both ends of the span, so a new span watches a different
    // summary.
    const AsyncValue<FastingSummary>& fasting = ref.watch(fastingSummaryProvider({range.from(), range.to()}));
    const std::shared_ptr<const Clock> clock = ref.watch(clockProvider);
    // Two levels: the outer one is empty while the profile has no value yet, the inner one when
    // there is no profile. Both give a ready "none", not a waiting future.
    if (!profile || !profile->has_value()) return QtFuture::makeReadyFuture(Result());
    // Tested before the wait below, so one failure shows even while another input still loads.
    // With several failures the first in this order is reported. The tracks are left out on
    // purpose of the record: their failure does not fail the report.
    for (const std::exception_ptr& e : {training.exception(), nutrition.exception(), labels.exception(), fasting.exception()}) {
        if (e) return QtFuture::makeExceptionalFuture<Result>(e);
    }
    if (!training.hasData() || !nutrition.hasData() || !labels.hasData() || !fasting.hasData()) {
        return waitingFuture<Result>(ref);
    }
    ReportData data;
    data.profileName = (*profile)->displayName;
    data.range = range;
    // The moment this record was put together, so it moves on with each new run.
    data.generatedAt = QDateTime::fromMSecsSinceEpoch(clock->nowMs(), Qt::LocalTime);
    data.training = training.value();
    data.nutrition = nutrition.value();
    // Tracks that are loading or failed count as none; once they arrive, the watch above builds
    // the record again with them.
    data.measurements = tracks.hasData() ? tracks.value() : QList<MeasurementTrack>{};
    data.unitSystem = units;
    data.exerciseNames = labels.value().exerciseNames;
    data.muscleNames = labels.value().muscleNames;
    data.fasting = fasting.value();
    return QtFuture::makeReadyFuture(Result(std::move(data)));
});

const Provider<MeasurementSeries> reportBodyWeightSeriesProvider("reportBodyWeightSeriesProvider", [](Ref& ref) {
    const AsyncValue<QList<MeasurementTrack>>& tracks = ref.watch(measurementTracksProvider);
    if (!tracks.hasData()) return MeasurementSeries();
    for (const MeasurementTrack& t : tracks.value()) {
        // The first match ends the search, and the series is returned by value, so the caller does
        // not depend on the track list staying alive.
        if (t.definition.builtinKey == QStringLiteral("weight")) return t.series;
    }
    return MeasurementSeries();
});

const NotifierProvider<EnergyGranularityNotifier> energyGranularityProvider("energyGranularityProvider");

const FutureProvider<EnergyBalanceSeries> energyBalanceProvider("energyBalanceProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    const DateRange range = ref.watch(dateRangeProvider);
    // Only this provider reads the bucket size, so changing it recomputes the balance without
    // reading the nutrition summary again.
    const EnergyGranularity granularity = ref.watch(energyGranularityProvider);
    const AsyncValue<NutritionSummary>& nutrition = ref.watch(nutritionSummaryProvider);
    if (!profile) return QtFuture::makeReadyFuture(EnergyBalanceSeries::unavailable(QStringLiteral("No profile yet.")));
    // The intake is the nutrition summary's, read once for the whole page.
    return reportAfter<EnergyBalanceSeries>(ref, nutrition, [&](const NutritionSummary& n) {
        // `profile` can be dereferenced here because the empty case has returned above and
        // reportAfter() calls this lambda at once.
        return repo->energyBalance(*profile, range, granularity, n.kcalByDay);
    });
});

const FutureProvider<QMap<QString, double>> volumeByRegionProvider("volumeByRegionProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    const DateRange range = ref.watch(dateRangeProvider);
    if (!profile) return QtFuture::makeReadyFuture(QMap<QString, double>{});
    // Asked of the repository directly rather than added up from the training summary, so it
    // neither waits for that summary nor fails with it.
    return repo->volumeByRegion(*profile, range);
});

// The bump reaches nutritionSummaryProvider and, through it, the energy balance and the report
// record. It returns at once, without waiting for the new figures.
void refreshNutritionSummary(ProviderScope& scope) { scope.notifier(nutritionSummaryRefreshProvider).bump(); }

}  // namespace tvl
