// The inputs of the observations: the figures of ReportRepository's other reads, the nutrition summary its caller
// has and the fasting summary of the span, gathered in one job.

#include "data/repositories/nutrition/fasting_repository.h"
#include "data/repositories/reports/report_repository.h"

#include <algorithm>

namespace tvl {

namespace {

// Re-keys a muscle map by label (the key itself without one); a label met again takes the later value.
NamedCounts observedByLabel(const QMap<QString, int>& byKey, const QMap<QString, QString>& labels) {
    NamedCounts out;
    // The map is walked in key order, so of two keys sharing a label the greater key's value
    // stays, in the place of the first. Values of 4 and 6 leave 6, not 10.
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        const QString label = labels.value(it.key(), it.key());
        const auto same = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == label; });
        if (same != out.end()) {
            same->second = it.value();
        } else {
            out.append({label, it.value()});
        }
    }
    return out;
}

}  // namespace

// Does its reads one after another on the connection it is given. Nutrition and body weight arrive
// already computed and are only copied or averaged here.
ObservationInputs ReportRepository::observationInputsOn(Connection& c, const TvlDatabase& db,
                                                        const QString& profileUuid, const NutritionSummary& nutrition,
                                                        const MeasurementSeries& bodyWeight, const DateRange& range,
                                                        UnitSystem unitSystem, QDate today) {
    const QSet<QDate> trainedDays = trainedDaysOn(c, profileUuid, range);
    // One read of the entries yields both results. The activity keeps to the range, while the
    // stalled lifts look at the profile's whole history.
    const auto [activity, stalled] = activityAndStalledLiftsOn(c, profileUuid, range, today);
    const FastingSummary fasting = FastingRepository::summaryOn(c, db, profileUuid, range);
    const QStringList muscles = activity.sets.keys();
    // The keys of the set counts are enough, because the activity fills its set counts and its
    // days since for the same muscles.
    const QMap<QString, QString> labels = muscleNamesOn(c, QSet<QString>(muscles.begin(), muscles.end()));

    ObservationInputs in;
    in.range = range;
    in.unitSystem = unitSystem;
    in.fastsReached = fasting.reached;
    in.fastsShort = fasting.endedEarly;
    // Without a fast in the span the field keeps its default instead of taking a length from an
    // empty summary.
    if (!fasting.isEmpty()) in.longestFast = fasting.longest;
    in.sessionDays = trainedDays;
    in.setsByMuscle = observedByLabel(activity.sets, labels);
    in.daysSinceByMuscle = observedByLabel(activity.daysSince, labels);
    in.foodDays = nutrition.loggedDays;
    // Guards the division, and averages over the logged days rather than the whole span: 14,000
    // kcal on 7 logged days of a month give 2,000.
    if (nutrition.loggedDays > 0) {
        in.averageKcal = nutrition.totalKcal / nutrition.loggedDays;
        in.averageProtein = nutrition.totalProteinGrams / nutrition.loggedDays;
    }
    in.kcalTarget = nutrition.targetKcal;
    in.proteinTarget = nutrition.targetProteinGrams;
    in.weights = bodyWeight;
    // The stalled lifts come from a map sorted by exercise name, so the list is in name order too.
    for (auto it = stalled.cbegin(); it != stalled.cend(); ++it) in.stalledLifts.append({it.key(), it.value()});
    return in;
}

QFuture<ObservationInputs> ReportRepository::observationInputs(QString profileUuid, NutritionSummary nutrition,
                                                               MeasurementSeries bodyWeight, DateRange range,
                                                               UnitSystem unitSystem) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), nutrition = std::move(nutrition),
                     bodyWeight = std::move(bodyWeight), range = std::move(range), unitSystem](Connection& c) {
        return observationInputsOn(c, *db, profileUuid, nutrition, bodyWeight, range, unitSystem,
                                   db->clock().today());
    });
}

}  // namespace tvl
