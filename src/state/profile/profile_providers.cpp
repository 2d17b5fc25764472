/*
 * Derives the health streams and the unit system from one source, the primary profile's stream.
 * The profile is narrowed to its uuid first; the health providers watch that uuid, open their
 * streams for it and fall back to an empty value without one. The unit system is taken from the
 * full profile, so it follows an edit of that setting.
 */
#include "state/profile/profile_providers.h"

#include "state/database/database_providers.h"
#include "profile_tables.g.h"

namespace tvl {

namespace {

// The primary profile's uuid, through a value provider of its own so that editing the profile does not restart
// the per-profile streams; only another primary profile does.
std::optional<QString> primaryUuid(Ref& ref) { return ref.watch(primaryProfileUuidProvider); }

}  // namespace

const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider(
    "profileRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<ProfileRepository>(db, randomUuids());
    });

const Provider<std::shared_ptr<HealthRepository>> healthRepositoryProvider(
    "healthRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<HealthRepository>(db, randomUuids());
    });

const StreamProvider<std::optional<UserProfile>> primaryProfileProvider("primaryProfileProvider", [](Ref& ref) {
    return Stream<std::optional<UserProfile>>::from(ref.watch(profileRepositoryProvider)->watchPrimary());
});

const Provider<std::optional<QString>> primaryProfileUuidProvider("primaryProfileUuidProvider", [](Ref& ref) {
    const auto& profile = ref.watch(primaryProfileProvider).valueOrNull();
    // Two layers of optional are unwrapped: the outer is empty until a profile value has arrived,
    // the inner when the answer was that no primary profile exists.
    if (!profile || !profile->has_value()) return std::optional<QString>();
    return std::optional<QString>((*profile)->uuid);
});

const StreamProvider<QList<HealthEntry>> profileHealthEntriesProvider("profileHealthEntriesProvider", [](Ref& ref) {
    const auto uuid = primaryUuid(ref);
    // Sends an empty list as data, so a view without a profile gets no entries instead of endless
    // loading.
    if (!uuid) return Stream<QList<HealthEntry>>::just({});
    return Stream<QList<HealthEntry>>::from(ref.watch(healthRepositoryProvider)->watchForProfile(*uuid));
});

const StreamProvider<QMap<QString, MedicationSchedule>> profileMedicationSchedulesProvider(
    "profileMedicationSchedulesProvider", [](Ref& ref) {
        using Map = QMap<QString, MedicationSchedule>;
        const auto uuid = primaryUuid(ref);
        if (!uuid) return Stream<Map>::just({});
        return Stream<Map>::from(ref.watch(healthRepositoryProvider)->watchSchedulesForProfile(*uuid));
    });

const StreamProvider<QList<DashboardMedication>> dashboardMedicationsProvider(
    "dashboardMedicationsProvider", [](Ref& ref) {
        const auto uuid = primaryUuid(ref);
        if (!uuid) return Stream<QList<DashboardMedication>>::just({});
        return Stream<QList<DashboardMedication>>::from(
            ref.watch(healthRepositoryProvider)->watchDashboardMedications(*uuid));
    });

const Provider<UnitSystem> unitSystemProvider("unitSystemProvider", [](Ref& ref) {
    const auto& profile = ref.watch(primaryProfileProvider).valueOrNull();
    // Both optional layers must be filled before the setting is read. Metric thus covers the time
    // before the profile arrives, and a US customary profile switches the value once it does.
    if (profile && profile->has_value() && (*profile)->unitSystem == UnitSystemValue::usCustomary)
        return UnitSystem::usCustomary;
    return UnitSystem::metric;
});

}  // namespace tvl
