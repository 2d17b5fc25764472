#pragma once

// The progress screens' providers and their one way to write: the progress repository, the measurement tracks and
// latest readings, the body snapshot, each measurement's history, the goals, the progress photos and the media
// folder, and ProgressActions. The unit system (profile_providers.h), the attachment store (database_providers.h)
// and the shared span of days (date_range_providers.h) are declared where the rest of the program finds them.
//
// Thread: everything here is read and called on the UI thread.

#include "data/repositories/progress/progress_repository.h"
#include "domain/body/body_snapshot.h"
#include "domain/progress/before_after.h"
#include "domain/units/measurement_display.h"
#include "platform/reactive/provider_scope.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace tvl {

// The folder "media" in the data folder (where the database lives), created with any missing parents when it is
// not there; looked up once per scope. Fails when it cannot be created.
extern const FutureProvider<QString> mediaDirectoryProvider;
// The repository over the current database; it asks attachmentStoreProvider for the store at each photo call.
extern const Provider<std::shared_ptr<ProgressRepository>> progressRepositoryProvider;
// The primary profile's switched-on tracks over dateRangeProvider's span; one empty list without a profile.
extern const StreamProvider<QList<MeasurementTrack>> measurementTracksProvider;
// As measurementTracksProvider, with the switched-off measurements too.
extern const StreamProvider<QList<MeasurementTrack>> allMeasurementTracksProvider;
// Built-in key -> the newest reading of all time in its canonical unit, from every track (switched off or not);
// the values of the last list that arrived, or empty before the first.
extern const Provider<QMap<QString, double>> latestMeasurementsProvider;
// BMI, BMR and TDEE of the primary profile from its details and the latest readings.
extern const Provider<BodySnapshot> bodySnapshotProvider;
// The primary profile's live readings of one measurement (keyed by the definition's uuid), oldest first; an empty
// list without a profile.
extern const ProviderFamily<QString, StreamProvider<QList<MeasurementRecord>>> measurementRecordsProvider;
// The primary profile's goals, achieved ones too when the key is true; open goals first, then by target date
// (undated first), then newest first. An empty list without a profile.
extern const ProviderFamily<bool, StreamProvider<QList<UserGoal>>> goalsProvider;
// The primary profile's progress photos of one pose (all poses without one), newest first; an empty list until
// the profile and the media folder are known.
extern const ProviderFamily<std::optional<QString>, StreamProvider<QList<ProgressPhoto>>> progressPhotosProvider;
// The distinct poses of the primary profile's photos; empty until the profile and the media folder are known.
// Worked out again after every change to the photos.
extern const FutureProvider<QStringList> posesUsedProvider;

// The display every measurement view converts and formats through: the definition's kind and canonical unit in
// `system`, with the kind's own decimals.
MeasurementDisplay displayFor(const MeasurementDefinition& definition, UnitSystem system);

// Every write of the progress screens. It holds only the scope and reads what it needs when each operation is
// called (never earlier), so it never goes stale. The operations that act for the primary profile (record,
// createGoal, addPhoto) do nothing without one.
class ProgressActions {
public:
    explicit ProgressActions(ProviderScope& scope) : scope_(&scope) {}

    // Stores the reading of `date`'s local day (replacing that day's reading), refreshes the day's body-fat
    // estimate after a waist, neck or hips reading, then refreshes every goal. Values are canonical.
    QFuture<void> record(QString definitionUuid, QDateTime date, double value,
                         std::optional<double> valueSecondary = std::nullopt,
                         std::optional<QString> notes = std::nullopt) const;
    // Soft-deletes a reading, then refreshes every goal of the primary profile when there is one.
    QFuture<void> deleteRecord(QString recordUuid) const;
    QFuture<void> setMeasurementEnabled(QString definitionUuid, bool enabled) const;

    // Creates a goal for the primary profile starting now, then refreshes every goal; answers its uuid, or none
    // without a profile.
    QFuture<std::optional<QString>> createGoal(QString kind, QString title,
                                               std::optional<double> startValue = std::nullopt,
                                               std::optional<double> targetValue = std::nullopt,
                                               std::optional<QString> unit = std::nullopt,
                                               std::optional<QString> targetRefUuid = std::nullopt,
                                               std::optional<QDate> targetDate = std::nullopt) const;
    QFuture<void> updateGoal(QString goalUuid, QString title, std::optional<double> currentValue = std::nullopt,
                             std::optional<double> targetValue = std::nullopt,
                             std::optional<QDate> targetDate = std::nullopt) const;
    QFuture<void> deleteGoal(QString goalUuid) const;
    // Measurement, strength and consistency goals of the profile, one after the other.
    QFuture<void> refreshEveryGoal(QString profileUuid) const;

    // Imports a picked picture as a progress photo of the primary profile; none without a profile.
    QFuture<std::optional<ProgressPhoto>> addPhoto(QByteArray bytes, QString fileName, QString pose,
                                                   QDateTime takenAt) const;
    QFuture<void> deletePhoto(QString photoUuid) const;
    QFuture<void> setPhotoIsBefore(QString photoUuid, bool isBefore) const;
    // The two sides of a before-and-after picture, each with the latest reading on or before its day of every
    // switched-on measurement, formatted in the current unit system.
    QFuture<BeforeAfter> buildComparison(ProgressPhoto before, ProgressPhoto after) const;

    bool operator==(const ProgressActions& other) const { return scope_ == other.scope_; }

private:
    std::shared_ptr<ProgressRepository> repo() const;
    std::optional<UserProfile> primaryProfile() const;

    ProviderScope* scope_;
};

extern const Provider<ProgressActions> progressActionsProvider;

}  // namespace tvl
