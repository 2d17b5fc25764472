#pragma once

// The gyms a user trains in and the equipment each one has: the gym list, one gym with its equipment, creating,
// renaming, archiving and choosing the default gym, ticking equipment on and off, the share of the exercise
// library a gym's equipment makes possible, and the conversion of a gym to and from a gym package. Gyms are
// archived, never deleted; equipment rows are deleted softly.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "data/transfer/gym_package.h"
#include "training_tables.g.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tvl {

// One gym with its live equipment rows, ordered by equipment key.
struct GymDetail {
    Gym gym;
    QList<GymEquipmentData> equipment;

    // The rows marked available.
    int availableCount() const;

    bool operator==(const GymDetail&) const = default;
};

// How many live, unarchived exercises the gym's available equipment makes possible, out of how many.
struct GymCoverage {
    int possible = 0;
    int total = 0;
    bool operator==(const GymCoverage&) const = default;
};

// A gym as the gyms page shows it: the gym, how many pieces of equipment it records and has, and its coverage.
struct GymSummary {
    Gym gym;
    int equipment = 0;
    int available = 0;
    GymCoverage coverage;
    bool operator==(const GymSummary&) const = default;
};

struct GymImportResult {
    QString gymUuid;
    int imported = 0;  // entries whose key the equipment catalogue knows, repeats included
    int unknown = 0;   // entries skipped because the catalogue does not know their key
    bool operator==(const GymImportResult&) const = default;
};

// The optional values of addEquipment. Set the ones needed on a default value (a designated initialiser that
// leaves members out trips -Wmissing-field-initializers).
struct EquipmentDetails {
    std::optional<QString> label;
    qint64 quantity = 1;
    std::optional<double> maxLoadKg;
    std::optional<QString> notes;
};

class GymRepository {
public:
    explicit GymRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // Live, unarchived gyms: the default first, then by name without regard to case.
    Watched<QList<Gym>> watchGyms() const;
    // The same gyms in the same order with their counts and coverage, in a fixed number of statements however
    // many gyms there are.
    Watched<QList<GymSummary>> watchGymSummaries() const;
    // detail() now and after every write to gyms or gym equipment.
    Watched<std::optional<GymDetail>> watchDetail(QString gymUuid) const;
    // The gym (even when marked deleted) with its live equipment; none when no row has the uuid.
    QFuture<std::optional<GymDetail>> detail(QString gymUuid) const;

    // A new gym; the very first gym (archived ones count as gyms) becomes the default. Answers its uuid.
    QFuture<QString> createGym(QString name, std::optional<QString> address = std::nullopt,
                               std::optional<QString> notes = std::nullopt) const;
    // Stores the name as given (callers pass a non-empty, trimmed name); an unknown uuid changes nothing.
    QFuture<void> renameGym(QString gymUuid, QString name) const;
    // Clears every default flag, then sets it on this gym (archived or not). An unknown uuid leaves no default.
    QFuture<void> setDefaultGym(QString gymUuid) const;
    // Archiving also clears the gym's default flag; restoring leaves the flag as it is.
    QFuture<void> archiveGym(QString gymUuid, bool archived) const;

    // Raises the quantity of the gym's live row for the key (and marks it available), or inserts a new row with
    // the details. Throws ArgumentError for a quantity outside 1 to 10000 or a load outside 0 to 5000 kg.
    QFuture<void> addEquipment(QString equipmentKey, QString gymUuid, EquipmentDetails details = {}) const;
    // Soft-deletes the row and raises its revision; an unknown uuid does nothing.
    QFuture<void> removeEquipment(QString rowUuid) const;
    QFuture<void> setEquipmentAvailable(QString rowUuid, bool available) const;

    // Every live equipment type (inventory-only ones too), by lower-cased name.
    QFuture<QList<EquipmentType>> equipmentCatalogue() const;
    // The same types as key -> name.
    QFuture<QHash<QString, QString>> equipmentCatalogueNames() const;
    // Keys of the gym's live rows that are marked available.
    QFuture<QSet<QString>> availableKeys(QString gymUuid) const;
    // An exercise is possible when every equipment it requires is available; bodyweight movements always are.
    QFuture<GymCoverage> coverage(QString gymUuid) const;

    // The live gym and its live equipment as a package; GymPackageException "That gym is gone." when the gym is
    // missing or deleted. Opening hours are not exported.
    QFuture<GymPayload> exportGym(QString gymUuid) const;
    // A new gym from a package, named as the package says or with " (2)", " (3)"… when a live gym already has
    // that exact name; entries of unknown keys are skipped and counted. Runs as one transaction, so a failure
    // leaves no half-imported gym.
    QFuture<GymImportResult> importGym(GymPayload payload) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
