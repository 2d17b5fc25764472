/*
 * Supplies progress data for the primary profile and carries out the writes that change it. The
 * data streams watch the profile's uuid and the repository, so they restart with either; the photo
 * providers also wait for the media folder. ProgressActions reads the current profile and
 * repository at the time of a call and chains its asynchronous steps on the scope's context.
 * Saving or deleting a reading and creating a goal end in refreshEveryGoal, so goals are brought
 * up to date after the data they rest on.
 */
#include "state/progress/progress_providers.h"

#include "data/repositories/progress/body_fat_estimator.h"
#include "data/repositories/progress/body_figures.h"
#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/date_range_providers.h"
#include "state/services/platform_providers.h"

#include <QDir>

namespace tvl {

namespace {

// Counts the photos added through ProgressActions; posesUsedProvider watches it so that an added photo always
// brings a fresh list of poses, even when its pose was already in use.
class PhotosAdded final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

const NotifierProvider<PhotosAdded> photosAddedProvider("photosAddedProvider");

// Shared by the two track providers, which differ in enabledOnly alone. The date range is watched,
// so choosing another range opens a new stream; without a profile the range is not a dependency
// and an empty list is sent at once.
Stream<QList<MeasurementTrack>> tracksOfPrimary(Ref& ref, bool enabledOnly) {
    const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
    if (!uuid) return Stream<QList<MeasurementTrack>>::just({});
    const DateRange range = ref.watch(dateRangeProvider);
    return Stream<QList<MeasurementTrack>>::from(
        ref.watch(progressRepositoryProvider)->watchTracks(*uuid, range, enabledOnly));
}

// True once the media folder is known; the photo providers stay empty until then.
bool mediaKnown(Ref& ref) { return ref.watch(mediaDirectoryProvider).hasData(); }

}  // namespace

const FutureProvider<QString> mediaDirectoryProvider("mediaDirectoryProvider", [](Ref& ref) {
    const std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    const QString folder = AttachmentStore::defaultMediaDirectory(*db);
    // Made on the database worker, off the UI thread; the job needs nothing of the connection.
    return db->run([folder](Connection&) {
        // mkpath also succeeds when the folder is already there, so this throws on a real failure.
        // The error leaves the provider without data, and the photo providers then stay empty.
        if (!QDir().mkpath(folder))
            throw StateError(QStringLiteral("The media folder could not be created: ") + folder);
        return folder;
    });
});

const Provider<std::shared_ptr<ProgressRepository>> progressRepositoryProvider(
    "progressRepositoryProvider", [](Ref& ref) {
        ProviderScope* scope = &ref.scope();
        // The repository gets a function, not the store itself. The store is looked up when the
        // function is called, so building the repository does not make it depend on the store. The
        // captured scope pointer does not own the scope, which has to outlive any such call.
        AttachmentStoreReader store = [scope] { return scope->read(attachmentStoreProvider); };
        return std::make_shared<ProgressRepository>(ref.watch(databaseProvider), randomUuids(), std::move(store));
    });

const StreamProvider<QList<MeasurementTrack>> measurementTracksProvider(
    "measurementTracksProvider", [](Ref& ref) { return tracksOfPrimary(ref, true); });

// Includes the switched-off tracks. latestMeasurementsProvider builds on this one, so turning a
// measurement off does not remove its last figure.
const StreamProvider<QList<MeasurementTrack>> allMeasurementTracksProvider(
    "allMeasurementTracksProvider", [](Ref& ref) { return tracksOfPrimary(ref, false); });

const Provider<QMap<QString, double>> latestMeasurementsProvider("latestMeasurementsProvider", [](Ref& ref) {
    // The latest data stays in the value after a later failure, so a failed reload keeps the last figures.
    const std::optional<QList<MeasurementTrack>>& tracks = ref.watch(allMeasurementTracksProvider).valueOrNull();
    if (!tracks) return QMap<QString, double>();
    return latestMeasurementsOf(*tracks);
});

const Provider<BodySnapshot> bodySnapshotProvider("bodySnapshotProvider", [](Ref& ref) {
    const std::optional<std::optional<UserProfile>>& loaded = ref.watch(primaryProfileProvider).valueOrNull();
    const std::optional<UserProfile> profile = loaded ? *loaded : std::nullopt;
    const QMap<QString, double>& latest = ref.watch(latestMeasurementsProvider);
    const QDate today = ref.watch(clockProvider)->today();
    return bodySnapshotOf(bodySnapshotInputsOf(profile, latest, today));
});

const ProviderFamily<QString, StreamProvider<QList<MeasurementRecord>>> measurementRecordsProvider(
    [](const QString& definitionUuid) {
        return std::make_unique<StreamProvider<QList<MeasurementRecord>>>(
            "measurementRecordsProvider", [definitionUuid](Ref& ref) {
                using S = Stream<QList<MeasurementRecord>>;
                const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
                if (!uuid) return S::just({});
                return S::from(ref.watch(progressRepositoryProvider)->watchRecords(definitionUuid, *uuid));
            });
    });

const ProviderFamily<bool, StreamProvider<QList<UserGoal>>> goalsProvider([](const bool& includeAchieved) {
    return std::make_unique<StreamProvider<QList<UserGoal>>>("goalsProvider", [includeAchieved](Ref& ref) {
        using S = Stream<QList<UserGoal>>;
        const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
        if (!uuid) return S::just({});
        return S::from(ref.watch(progressRepositoryProvider)->watchGoals(*uuid, includeAchieved));
    });
});

const ProviderFamily<std::optional<QString>, StreamProvider<QList<ProgressPhoto>>> progressPhotosProvider(
    [](const std::optional<QString>& pose) {
        return std::make_unique<StreamProvider<QList<ProgressPhoto>>>("progressPhotosProvider", [pose](Ref& ref) {
            using S = Stream<QList<ProgressPhoto>>;
            const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
            // mediaKnown stands first so that it runs, and registers its dependency, whether or
            // not there is a profile.
            if (!mediaKnown(ref) || !uuid) return S::just({});
            return S::from(ref.watch(progressRepositoryProvider)->watchPhotos(*uuid, pose));
        });
    });

// posesUsed answers once and does not follow the photos, so this provider depends on watched
// values whose content it ignores.
const FutureProvider<QStringList> posesUsedProvider("posesUsedProvider", [](Ref& ref) {
    const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
    if (!mediaKnown(ref) || !uuid) return QtFuture::makeReadyFuture(QStringList());
    // Watched only so that every change to the photos asks again.
    ref.watch(progressPhotosProvider(std::nullopt));
    ref.watch(photosAddedProvider);
    return ref.watch(progressRepositoryProvider)->posesUsed(*uuid);
});

MeasurementDisplay displayFor(const MeasurementDefinition& definition, UnitSystem system) {
    return MeasurementDisplay(definition.quantityKind, definition.canonicalUnit, system);
}

// --- ProgressActions -------------------------------------------------------------------------------------------

std::shared_ptr<ProgressRepository> ProgressActions::repo() const { return scope_->read(progressRepositoryProvider); }

// Reads without watching, so the answer is the profile at this moment. Loading and no profile both
// give none, and the callers then return a finished future instead of an error.
std::optional<UserProfile> ProgressActions::primaryProfile() const {
    const std::optional<std::optional<UserProfile>>& loaded = scope_->read(primaryProfileProvider).valueOrNull();
    return loaded ? *loaded : std::nullopt;
}

// Runs four steps in turn: save the reading, read the definitions, estimate body fat again if the
// reading feeds it, refresh the goals. The order matters, since the estimate needs the saved
// reading and the goals need both. Without a primary profile nothing is saved and the future still
// finishes normally.
QFuture<void> ProgressActions::record(QString definitionUuid, QDateTime date, double value,
                                      std::optional<double> valueSecondary, std::optional<QString> notes) const {
    const std::optional<UserProfile> profile = primaryProfile();
    if (!profile) return QtFuture::makeReadyFuture();
    // The profile repository and the database are fetched once, up front, and held by the
    // continuations, so the save, the definition read and the estimate work on objects that stay
    // alive until they are used.
    const std::shared_ptr<ProfileRepository> profiles = scope_->read(profileRepositoryProvider);
    const std::shared_ptr<TvlDatabase> db = scope_->read(databaseProvider);
    const QString profileUuid = profile->uuid;
    // A copy, because the caller's ProgressActions may be gone before the last step runs.
    const ProgressActions self = *this;
    QObject* ui = scope_->context();
    MeasurementReadingExtras extras;
    extras.valueSecondary = valueSecondary;
    extras.notes = std::move(notes);
    // The continuation itself returns a future, so unwrap joins the two into one that finishes
    // with the inner result.
    QFuture<QList<MeasurementDefinition>> definitions =
        thenOn(profiles->recordMeasurement(definitionUuid, profileUuid, date, value, extras), ui,
               [profiles, profileUuid] { return profiles->readMeasurementDefinitions(profileUuid, false); })
            .unwrap();
    QFuture<void> estimated =
        thenOn(std::move(definitions), ui,
               [db, profileUuid, definitionUuid, date](const QList<MeasurementDefinition>& all) {
                   // Stays empty when no definition has this uuid or when the matching one has no
                   // built-in key.
                   std::optional<QString> key;
                   for (const MeasurementDefinition& d : all) {
                       if (d.uuid != definitionUuid) continue;
                       key = d.builtinKey;
                       break;
                   }
                   if (!BodyFatEstimator::isInput(key)) return QtFuture::makeReadyFuture();
                   // The estimate is awaited but its value is dropped, which gives this branch the
                   // same QFuture<void> type as the early return.
                   return BodyFatEstimator(db).refresh(profileUuid, date).then([](std::optional<double>) {});
               })
            .unwrap();
    return thenOn(std::move(estimated), ui, [self, profileUuid] { return self.refreshEveryGoal(profileUuid); })
        .unwrap();
}

// Deletes first and looks for a profile afterwards: without one the record is still removed and
// just the goal refresh is left out.
QFuture<void> ProgressActions::deleteRecord(QString recordUuid) const {
    const ProgressActions self = *this;
    return thenOn(repo()->deleteRecord(std::move(recordUuid)), scope_->context(),
                  [self] {
                      const std::optional<UserProfile> profile = self.primaryProfile();
                      if (!profile) return QtFuture::makeReadyFuture();
                      return self.refreshEveryGoal(profile->uuid);
                  })
        .unwrap();
}

QFuture<void> ProgressActions::setMeasurementEnabled(QString definitionUuid, bool enabled) const {
    return scope_->read(profileRepositoryProvider)->setMeasurementEnabled(std::move(definitionUuid), enabled);
}

// Gives none, and stores nothing, without a primary profile. Otherwise the future finishes with
// the new uuid after the goals were refreshed, so the caller finds the new goal already brought up
// to date.
QFuture<std::optional<QString>> ProgressActions::createGoal(QString kind, QString title,
                                                            std::optional<double> startValue,
                                                            std::optional<double> targetValue,
                                                            std::optional<QString> unit,
                                                            std::optional<QString> targetRefUuid,
                                                            std::optional<QDate> targetDate) const {
    const std::optional<UserProfile> profile = primaryProfile();
    if (!profile) return QtFuture::makeReadyFuture(std::optional<QString>());
    NewGoal goal;
    goal.profileUuid = profile->uuid;
    goal.title = std::move(title);
    goal.kind = std::move(kind);
    goal.startDate = QDateTime::fromMSecsSinceEpoch(scope_->read(clockProvider)->nowMs());
    goal.startValue = startValue;
    goal.targetValue = targetValue;
    goal.unit = std::move(unit);
    goal.targetRefUuid = std::move(targetRefUuid);
    goal.targetDate = targetDate;
    const ProgressActions self = *this;
    const QString profileUuid = profile->uuid;
    return thenOn(repo()->createGoal(std::move(goal)), scope_->context(),
                  [self, profileUuid](const QString& goalUuid) {
                      return self.refreshEveryGoal(profileUuid).then(
                          [goalUuid] { return std::optional<QString>(goalUuid); });
                  })
        .unwrap();
}

QFuture<void> ProgressActions::updateGoal(QString goalUuid, QString title, std::optional<double> currentValue,
                                          std::optional<double> targetValue, std::optional<QDate> targetDate) const {
    GoalEdit edit;
    edit.title = std::move(title);
    edit.currentValue = currentValue;
    edit.targetValue = targetValue;
    edit.targetDate = targetDate;
    return repo()->updateGoal(std::move(goalUuid), std::move(edit));
}

QFuture<void> ProgressActions::deleteGoal(QString goalUuid) const { return repo()->deleteGoal(std::move(goalUuid)); }

// Refreshes measurement, strength and consistency goals one after another; each kind starts when
// the one before has finished. The continuations hold the repository, so the steps share one even
// if the provider makes a new one meanwhile.
QFuture<void> ProgressActions::refreshEveryGoal(QString profileUuid) const {
    const std::shared_ptr<ProgressRepository> r = repo();
    QObject* ui = scope_->context();
    QFuture<void> strength =
        thenOn(r->refreshMeasurementGoals(profileUuid), ui, [r, profileUuid] { return r->refreshStrengthGoals(profileUuid); })
            .unwrap();
    return thenOn(std::move(strength), ui, [r, profileUuid] { return r->refreshConsistencyGoals(profileUuid); })
        .unwrap();
}

QFuture<std::optional<ProgressPhoto>> ProgressActions::addPhoto(QByteArray bytes, QString fileName, QString pose,
                                                                QDateTime takenAt) const {
    const std::optional<UserProfile> profile = primaryProfile();
    if (!profile) return QtFuture::makeReadyFuture(std::optional<ProgressPhoto>());
    ProviderScope* scope = scope_;
    return thenOn(repo()->addPhoto(std::move(bytes), std::move(fileName), std::move(pose), profile->uuid,
                                   std::move(takenAt)),
                  scope_->context(), [scope](const ProgressPhoto& photo) {
                      // Bumped after the photo is saved; any earlier, the poses could be read
                      // again before the new one was there.
                      scope->notifier(photosAddedProvider).bump();
                      return std::optional<ProgressPhoto>(photo);
                  });
}

QFuture<void> ProgressActions::deletePhoto(QString photoUuid) const { return repo()->deletePhoto(std::move(photoUuid)); }

QFuture<void> ProgressActions::setPhotoIsBefore(QString photoUuid, bool isBefore) const {
    return repo()->setPhotoIsBefore(std::move(photoUuid), isBefore);
}

// Sets the readings of two photo days side by side. The bare comparison, with titles and dates but
// no readings, is the answer without a profile or without definitions. Otherwise two lookups go
// out per definition, and the answers are sorted back to their side by position.
QFuture<BeforeAfter> ProgressActions::buildComparison(ProgressPhoto before, ProgressPhoto after) const {
    BeforeAfter bare;
    bare.before = ComparisonSide{QStringLiteral("Before"), before.takenAt(), {}};
    bare.after = ComparisonSide{QStringLiteral("After"), after.takenAt(), {}};
    const std::optional<UserProfile> profile = primaryProfile();
    if (!profile) return QtFuture::makeReadyFuture(bare);
    const UnitSystem system = scope_->read(unitSystemProvider);
    const std::shared_ptr<ProgressRepository> r = repo();
    const QString profileUuid = profile->uuid;
    QObject* ui = scope_->context();
    using Latest = std::optional<MeasurementRecord>;
    return thenOn(scope_->read(profileRepositoryProvider)->readMeasurementDefinitions(profileUuid, true), ui,
                  [r, ui, profileUuid, system, bare](const QList<MeasurementDefinition>& definitions) {
                  // Every definition for the before day, then every one for the after day.
                  if (definitions.isEmpty()) return QtFuture::makeReadyFuture(bare);
                  QList<QFuture<Latest>> asked;
                  // The sequence fixes the meaning of each position: with 3 definitions, questions
                  // 0 to 2 belong to the before day and 3 to 5 to the after day. A reading older
                  // than the photo can answer, as the lookup takes the latest up to that date.
                  for (const ComparisonSide* side : {&bare.before, &bare.after})
                      for (const MeasurementDefinition& d : definitions)
                          asked.append(r->latestOnOrBefore(side->date, d.uuid, profileUuid));
                  // whenAll keeps the order of asking, whichever answer arrives first, and hands
                  // over finished futures, failed ones included.
                  return thenOn(QtFuture::whenAll(asked.begin(), asked.end()), ui,
                                [definitions, system, bare](const QList<QFuture<Latest>>& answers) {
                          BeforeAfter comparison = bare;
                          const qsizetype n = definitions.size();
                          for (qsizetype i = 0; i < answers.size(); ++i) {
                              const Latest found = resultOf(answers[i]);  // rethrows a failed read
                              // No reading up to that day means no row, so the two sides can have
                              // different lengths and must not be matched by row number.
                              if (!found) continue;
                              // With n = 3, answer 4 gives 4 % 3 = 1, the second definition, and
                              // as 4 is not below 3 it goes to the after side. n is at least 1
                              // here, since an empty list returned earlier.
                              const MeasurementDefinition& d = definitions[i % n];
                              ComparisonSide& side = i < n ? comparison.before : comparison.after;
                              side.readings.append(
                                  ComparisonReading{d.name, displayFor(d, system).formatWithUnit(found->value)});
                          }
                          return comparison;
                      });
              })
        .unwrap();
}

// Watches nothing, so the action object is not rebuilt when the profile or the database changes;
// it looks them up per call.
const Provider<ProgressActions> progressActionsProvider("progressActionsProvider",
                                                        [](Ref& ref) { return ProgressActions(ref.scope()); });

}  // namespace tvl
