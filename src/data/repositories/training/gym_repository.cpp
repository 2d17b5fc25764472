/*
 * Stores gyms and their equipment rows, works out how much of the exercise library a gym covers,
 * and turns gyms into packages and back. The free functions in the unnamed namespace do the work
 * on a Connection, while the repository methods wrap them in jobs given to the database's run or
 * watch. A helper ending in "In" opens no transaction itself, so a method that needs several
 * writes to succeed or fail together opens one around the calls. Removal only stamps deletedAt, so
 * a query that wants live rows has to filter on it.
 */
#include "data/repositories/training/gym_repository.h"

#include "data/database/tables/common.h"
#include "training_tables.g.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The jobs capture the database and a copy of the uuid generator, never the repository, so a repository dropped
// while a write is queued leaves nothing dangling.

// The longest name a gym row takes.
constexpr qsizetype kMaxGymName = 160;

QString gymTableName(const char* name) { return QString::fromLatin1(name); }

// Throws before anything is written, so addEquipmentIn calls it first. A load is optional, and 0
// kg is accepted.
void checkDetails(const EquipmentDetails& details) {
    if (details.quantity < 1 || details.quantity > GymPayload::kMaxQuantity)
        throw ArgumentError(QStringLiteral("A quantity must be a whole number from 1 to ") +
                            QString::number(GymPayload::kMaxQuantity) + QLatin1Char('.'));
    // The range is written as a negated "inside" test so that NaN is refused too: each comparison
    // with NaN is false, which makes the negation true.
    if (details.maxLoadKg && !(*details.maxLoadKg >= 0 && *details.maxLoadKg <= GymPayload::kMaxLoadKg))
        throw ArgumentError(QStringLiteral("A maximum load must be between 0 and 5000 kg."));
}

// Touches only rows that carry the flag, so the updatedAt of the other gyms stays as it was. It
// leaves no default behind; a caller that wants one sets it afterwards, in the same transaction.
void clearDefault(Connection& c, const TvlDatabase& db, qint64 now) {
    const GymsTable& t = db.gyms();
    GymsCompanion values;
    values.isDefault = false;
    values.updatedAt = now;
    c.update(t, t.isDefault.equals(true), values);
}

// Needs the caller's transaction, because the check for a first gym, the clearing and the insert
// belong together. The uuid comes from the caller and is handed back unchanged.
QString createGymIn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& name,
                    const std::optional<QString>& address, const std::optional<QString>& notes) {
    const GymsTable& t = db.gyms();
    const qint64 now = db.clock().nowMs();
    // One row is enough to know that a live gym exists. Only deletedAt is tested, so an archived
    // gym also stops the new one from becoming the default.
    const bool first = c.select(t).where(t.deletedAt.isNull()).limit(1).get().isEmpty();
    // With no live gym left, a flag that is still set can only sit on a deleted row; it is cleared
    // so that the new gym is the only default.
    if (first) clearDefault(c, db, now);
    GymsCompanion row = GymsCompanion::insert(uuid, now, now, name);
    row.address = Value<QString>(address);
    row.notes = Value<QString>(notes);
    row.isDefault = first;
    row.searchText = normaliseForSearch(name);
    row.provenance = Provenance::user;
    c.insert(t, row);
    return uuid;
}

// The label plays no part in the lookup: a live piece is found by gym and key alone, whatever
// label it carries.
std::optional<GymEquipmentData> liveRowFor(Connection& c, const TvlDatabase& db, const QString& gymUuid,
                                           const QString& key) {
    const GymEquipmentTable& t = db.gymEquipment();
    const QList<GymEquipmentData> rows =
        c.select(t).where(t.gymUuid.equals(gymUuid) && t.equipmentKey.equals(key) && t.deletedAt.isNull()).get();
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// Takes one of three paths: raise the quantity of a live row for the key, revive a removed row
// with the same label, or insert a new row. The order matters, since a live row wins over a
// removed one. It reads before it writes, so callers run it inside a transaction.
void addEquipmentIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids, const QString& key,
                    const QString& gymUuid, const EquipmentDetails& details) {
    checkDetails(details);
    const GymEquipmentTable& t = db.gymEquipment();
    const qint64 now = db.clock().nowMs();
    if (const auto live = liveRowFor(c, db, gymUuid, key)) {
        // Merging adds up quantities, so 2 recorded and 3 added give 5. The live row keeps its own
        // label, maximum load and notes; those in the details are not used here.
        GymEquipmentCompanion values;
        values.quantity = live->quantity + details.quantity;
        values.available = true;
        values.updatedAt = now;
        c.update(t, t.uuid.equals(live->uuid), values);
        return;
    }
    // These values serve both remaining paths: the revival writes them straight to the old row,
    // and the insert copies them into a full row.
    GymEquipmentCompanion values;
    values.label = Value<QString>(details.label);
    values.quantity = details.quantity;
    values.maxLoadKg = Value<double>(details.maxLoadKg);
    values.notes = Value<QString>(details.notes);
    values.updatedAt = now;
    if (details.label) {
        // The unique key (gym, key, label) also holds removed rows: a labelled piece that was removed and is added
        // again takes its old row back instead of failing on the constraint.
        const QList<GymEquipmentData> removed = c.select(t)
                                                    .where(t.gymUuid.equals(gymUuid) && t.equipmentKey.equals(key) &&
                                                           t.label.equals(*details.label) && t.deletedAt.isNotNull())
                                                    .get();
        if (!removed.isEmpty()) {
            values.deletedAt = std::nullopt;
            values.available = true;
            // The details carry no increments, so those of the removed piece are reset instead of
            // reappearing on the new one.
            values.incrementsKg = QList<double>{};
            // The count goes on from the stored revision. A row at 3 goes to 4 when
            // removeEquipment removes it and to 5 when it is revived here.
            values.revision = removed.first().revision + 1;
            c.update(t, t.uuid.equals(removed.first().uuid), values);
            return;
        }
    }
    GymEquipmentCompanion row = GymEquipmentCompanion::insert(uuids(), now, now, gymUuid, key);
    row.label = values.label;
    row.quantity = values.quantity;
    row.maxLoadKg = values.maxLoadKg;
    row.notes = values.notes;
    c.insert(t, row);
}

void setAvailableIn(Connection& c, const TvlDatabase& db, const QString& rowUuid, bool available) {
    const GymEquipmentTable& t = db.gymEquipment();
    GymEquipmentCompanion values;
    values.available = available;
    values.updatedAt = db.clock().nowMs();
    c.update(t, t.uuid.equals(rowUuid), values);
}

// Sorts in memory by lower-cased name; the stable sort keeps types whose names differ only in case
// in the order the query gave them.
QList<EquipmentType> catalogueIn(Connection& c, const TvlDatabase& db) {
    const EquipmentTypesTable& t = db.equipmentTypes();
    QList<EquipmentType> rows = c.select(t).where(t.deletedAt.isNull()).get();
    std::stable_sort(rows.begin(), rows.end(), [](const EquipmentType& a, const EquipmentType& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return rows;
}

// The gym itself is looked up without a deletedAt filter, while its equipment is limited to live
// rows. Only a missing gym row gives nullopt; a gym without equipment gives an empty list.
std::optional<GymDetail> detailIn(Connection& c, const TvlDatabase& db, const QString& gymUuid) {
    const GymsTable& g = db.gyms();
    const std::optional<Gym> gym = c.select(g).where(g.uuid.equals(gymUuid)).getSingleOrNull();
    if (!gym) return std::nullopt;
    const GymEquipmentTable& t = db.gymEquipment();
    const QList<GymEquipmentData> equipment =
        c.select(t).where(t.gymUuid.equals(gymUuid) && t.deletedAt.isNull()).orderBy({t.equipmentKey.asc()}).get();
    return GymDetail{*gym, equipment};
}

// A key is in the set as soon as one live row for it is available, and several such rows still
// count as one key.
QSet<QString> availableKeysIn(Connection& c, const TvlDatabase& db, const QString& gymUuid) {
    const GymEquipmentTable& t = db.gymEquipment();
    QSet<QString> keys;
    for (const GymEquipmentData& row :
         c.select(t).where(t.gymUuid.equals(gymUuid) && t.deletedAt.isNull() && t.available.equals(true)).get())
        keys.insert(row.equipmentKey);
    return keys;
}

// `name` cut so that it and `suffix` fit a gym row, never splitting a surrogate pair.
QString fitted(const QString& name, const QString& suffix) {
    // Lengths are in UTF-16 units. The suffix " (2)" takes 4 of the 160, which leaves 156 for the
    // name.
    const qsizetype room = kMaxGymName - suffix.size();
    if (name.size() <= room) return name + suffix;
    qsizetype cut = room;
    // If the last unit kept is the first half of a surrogate pair, its second half lies beyond the
    // cut, so the cut moves back by one. The test for cut > 0 keeps at() from being asked for
    // index -1.
    if (cut > 0 && name.at(cut - 1).isHighSurrogate()) --cut;
    // Trimming removes a space left at the cut, which would otherwise double the one that starts
    // the suffix. It can only shorten the text, so the result still fits.
    return name.left(cut).trimmed() + suffix;
}

// Compares exact names, case included. With "Home" and "Home (2)" taken, the answer is "Home (3)".
// Each try starts again from the wanted name, so suffixes never pile up, and the loop ends because
// each number gives a different candidate while the taken names are finite.
QString freeName(const QString& wanted, const QSet<QString>& taken) {
    QString candidate = fitted(wanted, {});
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = fitted(wanted, QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'));
    return candidate;
}

// What a gym's coverage needs besides the gym's own pieces, read once for any number of gyms.
struct GymCoverageBasis {
    QList<EquipmentType> types;
    int total = 0;
    // Only links marked as required are listed, so an exercise without one does not appear here
    // and can't be blocked.
    QList<std::pair<QString, QString>> required;  // exercise uuid, equipment key
};

GymCoverageBasis gymCoverageBasisIn(Connection& c, const TvlDatabase& db) {
    GymCoverageBasis basis;
    const EquipmentTypesTable& types = db.equipmentTypes();
    basis.types = c.select(types).where(types.deletedAt.isNull()).get();
    basis.total = static_cast<int>(
        c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM exercises WHERE deleted_at IS NULL AND archived = 0"))
            .toInteger());
    // The join applies the same conditions to exercises as the count above. Both must change
    // together: a link to an archived exercise, for instance, would block something the total
    // doesn't include and make the possible count too low.
    for (const ResultRow& link : c.customSelect(QStringLiteral(
             "SELECT l.exercise_uuid AS exercise_uuid, l.equipment_key AS equipment_key "
             "FROM exercise_equipment_links l JOIN exercises e ON e.uuid = l.exercise_uuid "
             "WHERE l.deleted_at IS NULL AND l.required = 1 AND e.deleted_at IS NULL AND e.archived = 0"))) {
        basis.required.append(
            {link.readText(QStringLiteral("exercise_uuid")), link.readText(QStringLiteral("equipment_key"))});
    }
    return basis;
}

// Counts the exercises that can't be done and subtracts them from the total. The set of keys is
// taken by value because it is widened here, which leaves the caller's set as it was.
GymCoverage gymCoverageOf(QSet<QString> available, const GymCoverageBasis& basis) {
    // A specific piece also stands in for the generic kinds it satisfies (adjustable dumbbells are dumbbells),
    // as the library's equipment filter counts it.
    for (const EquipmentType& type : basis.types)
        if (available.contains(type.key))
            for (const QString& generic : type.satisfies) available.insert(generic);
    // A set, because an exercise may lack several pieces. With 10 exercises, one lacking two keys
    // and another lacking one, three links fail but two exercises are blocked, so 8 are possible.
    QSet<QString> blocked;
    for (const auto& [exercise, key] : basis.required)
        if (!available.contains(key)) blocked.insert(exercise);
    return GymCoverage{basis.total - static_cast<int>(blocked.size()), basis.total};
}

// The flag sorts in descending order to bring true before false. The name term is put together by
// hand to add the collation, and SQLite's NOCASE folds ASCII letters only.
QList<Gym> liveGymsIn(Connection& c, const TvlDatabase& db) {
    const GymsTable& t = db.gyms();
    return c.select(t)
        .where(t.archived.equals(false) && t.deletedAt.isNull())
        .orderBy({t.isDefault.desc(), OrderingTerm{t.name.qualified() + QStringLiteral(" COLLATE NOCASE"), false}})
        .get();
}

}  // namespace

// Counts rows, not pieces: an available row with a quantity of 4 adds 1.
int GymDetail::availableCount() const {
    return static_cast<int>(
        std::count_if(equipment.begin(), equipment.end(), [](const GymEquipmentData& row) { return row.available; }));
}

Watched<QList<Gym>> GymRepository::watchGyms() const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<Gym>>({gymTableName(GymsTable::kName)}, [db](Connection& c) { return liveGymsIn(c, *db); });
}

Watched<QList<GymSummary>> GymRepository::watchGymSummaries() const {
    const TvlDatabase* db = db_.get();
    // The list has to name each table the job reads, including those behind the coverage. If a
    // query below starts to read another table, add it here, or writes to that table won't refresh
    // the summaries.
    return db_->watch<QList<GymSummary>>(
        {gymTableName(GymsTable::kName), gymTableName(GymEquipmentTable::kName),
         gymTableName(EquipmentTypesTable::kName), gymTableName(ExercisesTable::kName),
         gymTableName(ExerciseEquipmentLinksTable::kName)},
        [db](Connection& c) {
            // Every gym's pieces in one statement, grouped here.
            struct Pieces {
                int recorded = 0;
                int marked = 0;  // rows marked available, as the detail counts them
                QSet<QString> available;
            };
            QHash<QString, Pieces> pieces;
            const GymEquipmentTable& t = db->gymEquipment();
            for (const GymEquipmentData& row : c.select(t).where(t.deletedAt.isNull()).get()) {
                // The subscript creates an empty entry the first time a gym's uuid turns up. Two
                // available rows and one unavailable row of the same key give recorded 3, marked 2
                // and one key in the set.
                Pieces& p = pieces[row.gymUuid];
                ++p.recorded;
                if (!row.available) continue;
                ++p.marked;
                p.available.insert(row.equipmentKey);
            }
            // Read once before the loop, since it is the same for all gyms.
            const GymCoverageBasis basis = gymCoverageBasisIn(c, *db);
            QList<GymSummary> out;
            for (Gym& gym : liveGymsIn(c, *db)) {
                // The lookup must come before the gym is moved into the summary below, because it
                // needs the uuid. A gym without equipment has no entry and gets zero counts and an
                // empty set.
                const Pieces p = pieces.value(gym.uuid);
                out.append({std::move(gym), p.recorded, p.marked,
                            gymCoverageOf(p.available, basis)});
            }
            return out;
        });
}

Watched<std::optional<GymDetail>> GymRepository::watchDetail(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<std::optional<GymDetail>>(
        {gymTableName(GymsTable::kName), gymTableName(GymEquipmentTable::kName)},
        [db, gymUuid = std::move(gymUuid)](Connection& c) { return detailIn(c, *db, gymUuid); });
}

QFuture<std::optional<GymDetail>> GymRepository::detail(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid)](Connection& c) { return detailIn(c, *db, gymUuid); });
}

QFuture<QString> GymRepository::createGym(QString name, std::optional<QString> address,
                                          std::optional<QString> notes) const {
    const TvlDatabase* db = db_.get();
    // Drawn before the job is queued, so the job captures a finished uuid and needs no copy of the
    // generator.
    const QString uuid = uuids_();
    return db_->run(
        [db, uuid, name = std::move(name), address = std::move(address), notes = std::move(notes)](Connection& c) {
            // The transaction keeps a failed insert from leaving the default flags cleared.
            return c.transaction([&] { return createGymIn(c, *db, uuid, name, address, notes); });
        });
}

QFuture<void> GymRepository::renameGym(QString gymUuid, QString name) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid), name = std::move(name)](Connection& c) {
        const GymsTable& t = db->gyms();
        GymsCompanion values;
        values.name = name;
        // The search text is derived from the name, so the two are written together, as
        // createGymIn does.
        values.searchText = normaliseForSearch(name);
        values.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(gymUuid), values);
    });
}

QFuture<void> GymRepository::setDefaultGym(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid)](Connection& c) {
        // Clearing has to come first, as it would otherwise wipe the flag just set. The
        // transaction keeps a failure between the two updates from leaving no default at all.
        c.transaction([&] {
            const qint64 now = db->clock().nowMs();
            clearDefault(c, *db, now);
            const GymsTable& t = db->gyms();
            GymsCompanion values;
            values.isDefault = true;
            values.updatedAt = now;
            c.update(t, t.uuid.equals(gymUuid), values);
        });
    });
}

QFuture<void> GymRepository::archiveGym(QString gymUuid, bool archived) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid), archived](Connection& c) {
        const GymsTable& t = db->gyms();
        GymsCompanion values;
        values.archived = archived;
        // No other gym takes over the flag, so archiving the default gym leaves none until one is
        // chosen. When restoring, the field stays unset and the update doesn't touch it.
        if (archived) values.isDefault = false;
        values.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(gymUuid), values);
    });
}

QFuture<void> GymRepository::addEquipment(QString equipmentKey, QString gymUuid, EquipmentDetails details) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, equipmentKey = std::move(equipmentKey), gymUuid = std::move(gymUuid),
                    details = std::move(details)](Connection& c) {
        // Looking for an existing row and writing the result form one unit, so the quantity or
        // revision that was read is the one being raised.
        c.transaction([&] { addEquipmentIn(c, *db, uuids, equipmentKey, gymUuid, details); });
    });
}

QFuture<void> GymRepository::removeEquipment(QString rowUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, rowUuid = std::move(rowUuid)](Connection& c) {
        const GymEquipmentTable& t = db->gymEquipment();
        // The row is read first because the new revision is worked out from the stored one. The
        // row itself stays in the table, where addEquipmentIn can find it again by its label.
        const std::optional<GymEquipmentData> row = c.select(t).where(t.uuid.equals(rowUuid)).getSingleOrNull();
        if (!row) return;
        const qint64 now = db->clock().nowMs();
        GymEquipmentCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        values.revision = row->revision + 1;
        c.update(t, t.uuid.equals(rowUuid), values);
    });
}

QFuture<void> GymRepository::setEquipmentAvailable(QString rowUuid, bool available) const {
    const TvlDatabase* db = db_.get();
    return db_->run(
        [db, rowUuid = std::move(rowUuid), available](Connection& c) { setAvailableIn(c, *db, rowUuid, available); });
}

QFuture<QList<EquipmentType>> GymRepository::equipmentCatalogue() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) { return catalogueIn(c, *db); });
}

QFuture<QHash<QString, QString>> GymRepository::equipmentCatalogueNames() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        QHash<QString, QString> names;
        // Hashing drops the catalogue's order, so a caller that needs sorted names uses
        // equipmentCatalogue.
        for (const EquipmentType& type : catalogueIn(c, *db)) names.insert(type.key, type.name);
        return names;
    });
}

QFuture<QSet<QString>> GymRepository::availableKeys(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid)](Connection& c) { return availableKeysIn(c, *db, gymUuid); });
}

QFuture<GymCoverage> GymRepository::coverage(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid)](Connection& c) {
        // Both arguments only read, so the order in which they are evaluated doesn't matter.
        return gymCoverageOf(availableKeysIn(c, *db, gymUuid), gymCoverageBasisIn(c, *db));
    });
}

QFuture<GymPayload> GymRepository::exportGym(QString gymUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, gymUuid = std::move(gymUuid)](Connection& c) {
        const GymsTable& g = db->gyms();
        const std::optional<Gym> gym =
            c.select(g).where(g.uuid.equals(gymUuid) && g.deletedAt.isNull()).getSingleOrNull();
        if (!gym) throw GymPackageException(QStringLiteral("That gym is gone."));
        const GymEquipmentTable& t = db->gymEquipment();
        GymPayload payload;
        payload.name = gym->name;
        payload.generatedAt = db->clock().nowUtc();
        payload.description = gym->description;
        payload.address = gym->address;
        payload.website = gym->website;
        payload.phone = gym->phone;
        payload.amenities = gym->amenities;
        payload.tags = gym->tags;
        payload.notes = gym->notes;
        for (const GymEquipmentData& row : c.select(t).where(t.gymUuid.equals(gymUuid) && t.deletedAt.isNull()).get())
            payload.equipment << GymEquipmentEntry{row.equipmentKey, row.label,     row.quantity, row.maxLoadKg,
                                                   row.incrementsKg, row.available, row.notes};
        return payload;
    });
}

QFuture<GymImportResult> GymRepository::importGym(GymPayload payload) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, payload = std::move(payload)](Connection& c) {
        return c.transaction([&] {
            // The known keys and the taken names are collected before anything is written, so the
            // new gym's own name can't count as taken.
            QSet<QString> known;
            for (const EquipmentType& type : catalogueIn(c, *db)) known.insert(type.key);
            const GymsTable& g = db->gyms();
            QSet<QString> names;
            // Archived gyms are included, so an imported gym also avoids their names.
            for (const Gym& gym : c.select(g).where(g.deletedAt.isNull()).get()) names.insert(gym.name);

            GymImportResult result;
            // Goes through the same path as a gym made by hand, so an import with no live gym
            // present becomes the default.
            result.gymUuid =
                createGymIn(c, *db, uuids(), freeName(payload.name, names), payload.address, payload.notes);
            // createGymIn takes only the name, address and notes and marks the row as made by the
            // user. This second update adds the other fields and changes the provenance to
            // imported.
            GymsCompanion extra;
            extra.description = Value<QString>(payload.description);
            extra.website = Value<QString>(payload.website);
            extra.phone = Value<QString>(payload.phone);
            extra.amenities = payload.amenities;
            extra.tags = payload.tags;
            extra.updatedAt = db->clock().nowMs();
            extra.provenance = Provenance::imported;
            c.update(g, g.uuid.equals(result.gymUuid), extra);

            // Entries that share a key end up in one row: quantities of 2 and 1 are stored as 3,
            // while the imported count rises by 2. An invalid quantity or load throws out of the
            // loop and undoes the whole import, but an unknown key is only counted.
            for (const GymEquipmentEntry& entry : payload.equipment) {
                if (!known.contains(entry.equipmentKey)) {
                    ++result.unknown;
                    continue;
                }
                addEquipmentIn(c, *db, uuids, entry.equipmentKey, result.gymUuid,
                               {entry.label, entry.quantity, entry.maxLoadKg, entry.notes});
                // addEquipmentIn accepts no availability and returns no uuid, so the row is looked
                // up again by its key and switched off afterwards.
                if (!entry.available)
                    if (const auto row = liveRowFor(c, *db, result.gymUuid, entry.equipmentKey))
                        setAvailableIn(c, *db, row->uuid, false);
                ++result.imported;
            }
            return result;
        });
    });
}

}  // namespace tvl
