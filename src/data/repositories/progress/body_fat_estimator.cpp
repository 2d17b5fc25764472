/*
 * Derives a body-fat percentage from stored circumferences and saves it as a reading of the day.
 * The job first checks the profile's height and sex, then gathers the newest waist, neck and hip
 * values up to the end of the day, and hands them to the Navy equation. The result is written only
 * after a check that the day's body fat was not entered by other means. Each unmet condition ends
 * the job with none before anything is written.
 */
#include "data/repositories/progress/body_fat_estimator.h"

#include "data/repositories/progress/body_figures.h"
#include "domain/body/body_metrics.h"

namespace tvl {

namespace {

// The pointer refers into `definitions`, so the list must stay alive and unchanged while the
// result is used.
const MeasurementDefinition* firstWithKey(const QList<MeasurementDefinition>& definitions, const QString& key) {
    for (const MeasurementDefinition& d : definitions) {
        if (d.builtinKey == key) return &d;
    }
    return nullptr;
}

}  // namespace

bool BodyFatEstimator::isInput(const std::optional<QString>& builtinKey) {
    return builtinKey && (*builtinKey == QLatin1String("waist") || *builtinKey == QLatin1String("neck") ||
                          *builtinKey == QLatin1String("hips"));
}

QFuture<std::optional<double>> BodyFatEstimator::refresh(QString profileUuid, QDateTime day) const {
    // The job holds its own copy, with its own share of the database, so the estimator may be
    // destroyed before the job runs.
    const BodyFatEstimator self = *this;
    return db_->run([self, profileUuid = std::move(profileUuid), day = std::move(day)](Connection& c) {
        return self.refreshIn(c, profileUuid, day);
    });
}

std::optional<double> BodyFatEstimator::refreshIn(Connection& c, const QString& profileUuid,
                                                  const QDateTime& day) const {
    const UserProfilesTable& profiles = db_->userProfiles();
    const std::optional<UserProfile> profile =
        c.select(profiles).where(profiles.uuid.equals(profileUuid)).limit(1).getSingleOrNull();
    if (!profile || !profile->heightCm) return std::nullopt;
    const BiologicalSex sex = biologicalSexOf(profile->sex);
    if (sex == BiologicalSex::unspecified) return std::nullopt;

    const ProfileRepository repository(db_, uuids_);
    // Switched-off definitions count: an estimate is kept even while body fat is hidden.
    const QList<MeasurementDefinition> definitions = repository.readMeasurementDefinitionsIn(c, profileUuid);
    const MeasurementDefinition* bodyFat = firstWithKey(definitions, QStringLiteral("body_fat"));
    if (!bodyFat) return std::nullopt;

    const qint64 dayStart = ProfileRepository::readingDayKey(day);
    // The day's last millisecond, found by stepping back from the next local midnight. Adding 24
    // hours to the start would be wrong on days when the clocks change.
    const qint64 dayEnd = QDateTime(day.toLocalTime().date().addDays(1), QTime(0, 0), Qt::LocalTime)
                              .toMSecsSinceEpoch() - 1;
    const MeasurementRecordsTable& records = db_->measurementRecords();
    // Inputs need not be measured on the same day: a neck reading from Monday still serves a waist
    // reading from Thursday. Readings after the day are left out, so refreshing a past day does
    // not use later values.
    const auto latest = [&](const char* key) -> std::optional<double> {
        const MeasurementDefinition* d = firstWithKey(definitions, QString::fromLatin1(key));
        if (!d) return std::nullopt;
        const std::optional<MeasurementRecord> r =
            c.select(records)
                .where(records.profileUuid.equals(profileUuid) && records.definitionUuid.equals(d->uuid) &&
                       records.deletedAt.isNull() && records.recordedAt.lessOrEqual(dayEnd))
                .orderBy({records.recordedAt.desc()})
                .limit(1)
                .getSingleOrNull();
        if (!r) return std::nullopt;
        return r->value;
    };
    const std::optional<double> waist = latest("waist");
    const std::optional<double> neck = latest("neck");
    const std::optional<double> hips = latest("hips");
    if (!waist || !neck) return std::nullopt;
    // Hips are required only for the female equation; for a male profile they may be missing.
    if (sex == BiologicalSex::female && !hips) return std::nullopt;

    const std::optional<Estimated<double>> estimate =
        BodyMetrics::navyBodyFat(sex, *profile->heightCm, *neck, *waist, hips);
    if (!estimate) return std::nullopt;

    const std::optional<MeasurementRecord> ofTheDay =
        c.select(records)
            .where(records.profileUuid.equals(profileUuid) && records.definitionUuid.equals(bodyFat->uuid) &&
                   records.deletedAt.isNull() && records.recordedAt.greaterOrEqual(dayStart) &&
                   records.recordedAt.lessOrEqual(dayEnd))
            .limit(1)
            .getSingleOrNull();
    // A reading without a context also differs from the estimate's mark, so a typed value stops
    // the write. An earlier estimate passes and is replaced. Deleted rows are not seen here, so a
    // deleted typed reading does not block a new estimate.
    if (ofTheDay && ofTheDay->context != estimateContext) return std::nullopt;

    MeasurementReadingExtras extras;
    extras.context = estimateContext;
    repository.recordMeasurementIn(c, bodyFat->uuid, profileUuid, day, estimate->value, extras);
    return estimate->value;
}

}  // namespace tvl
