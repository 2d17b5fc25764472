/*
 * Exercises GymRepository against a temporary database whose time comes from a manual clock. The
 * tests write through the repository and then read back in two ways: through its own queries and
 * watches, or by direct selects that also return archived and removed rows. That second path shows
 * what a removal or a refused write really left behind. Repository calls are asynchronous, so they
 * are wrapped in await, which blocks until the result or exception arrives. Equipment types and
 * exercises are inserted directly, and coverage, import and the catalogue depend on those rows
 * being there first.
 */
#include "platform/utf8_text.h"
#include "data/repositories/training/gym_repository.h"
#include "data/database/tables/common.h"
#include "support/temp_database.h"
#include "training_tables.g.h"

#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;


// Members are built in declaration order, which matters here: the clock goes into the database,
// and the database goes into the repository. Moving one above the member it uses would hand over
// something not yet constructed.
class Gyms : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    TvlDatabase& db = temp.db();
    GymRepository repo{temp.database()};

    // Reads the database's own clock, so rows inserted by the helpers carry times from the same
    // source as the rest of the database.
    qint64 now() const { return db.clock().nowMs(); }

    // Applies no filter on archived or deleted gyms, so an empty result means that no gym row
    // exists at all. Name breaks ties between gyms created at the same clock time.
    QList<Gym> allGyms() {
        return await(db.run([this](Connection& c) {
            return c.select(db.gyms()).orderBy({db.gyms().createdAt.asc(), db.gyms().name.asc()}).get();
        }));
    }
    Gym gym(const QString& uuid) {
        return await(db.run([this, uuid](Connection& c) {
            return c.select(db.gyms()).where(db.gyms().uuid.equals(uuid)).getSingle();
        }));
    }
    // Returns removed pieces too, since nothing here filters on deletedAt. Tests that want only
    // live pieces go through repo.detail instead.
    QList<GymEquipmentData> equipmentRows(const QString& gymUuid) {
        return await(db.run([this, gymUuid](Connection& c) {
            const GymEquipmentTable& t = db.gymEquipment();
            return c.select(t).where(t.gymUuid.equals(gymUuid)).orderBy({t.createdAt.asc()}).get();
        }));
    }
    // Rows written in the same millisecond share `created_at`, so tests find a piece by its key.
    QString equipmentUuid(const QString& gymUuid, const char* key) {
        // The first match wins and removed rows are included, so once a key has been removed and
        // added again this may return the old row. Fetch the uuid while the key still has a single
        // row.
        for (const GymEquipmentData& row : equipmentRows(gymUuid))
            if (row.equipmentKey == QLatin1String(key)) return row.uuid;
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller carries on with
        // an empty uuid.
        ADD_FAILURE() << "no equipment " << key;
        return {};
    }
    QStringList names(const QList<Gym>& gyms) {
        QStringList out;
        for (const Gym& g : gyms) out << g.name;
        return out;
    }
    // Returns the first list the watch delivers. If none arrives in time the expectation fails and
    // an empty list comes back.
    QList<Gym> listed() {
        QList<Gym> value;
        bool got = false;
        QObject context;
        // The callback writes to locals by reference, so the subscription is declared after them:
        // locals are destroyed in reverse order, and it ends before they do.
        WatchSubscription sub = repo.watchGyms().listen(&context, [&](const QList<Gym>& gyms) {
            value = gyms;
            got = true;
        });
        EXPECT_TRUE(waitUntil([&] { return got; }));
        return value;
    }
    void addType(const char* key, const char* name, bool deleted = false) {
        await(db.run([this, key, name, deleted](Connection& c) {
            EquipmentTypesCompanion row = EquipmentTypesCompanion::insert(newUuid(), now(), now(), u8text(key),
                                                                          u8text(name), u8text("free_weights"));
            // A deleted type is still inserted, only with deletedAt set, so a test can check that
            // queries skip it.
            if (deleted) row.deletedAt = now();
            c.insert(db.equipmentTypes(), row);
        }));
    }
    // Inserts the exercise and its equipment links in one database call. Required links leave the
    // required column at its default, while optional ones set it to false.
    QString addExercise(const char* name, QStringList required, QStringList optional = {}, bool archived = false) {
        const QString uuid = newUuid();
        await(db.run([this, uuid, name, required, optional, archived](Connection& c) {
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now(), now(), u8text(name));
            row.archived = archived;
            // The exercise row goes in before its links, because each link refers to it by uuid.
            c.insert(db.exercises(), row);
            for (const QString& key : required)
                c.insert(db.exerciseEquipmentLinks(),
                         ExerciseEquipmentLinksCompanion::insert(newUuid(), now(), now(), uuid, key));
            for (const QString& key : optional) {
                ExerciseEquipmentLinksCompanion link =
                    ExerciseEquipmentLinksCompanion::insert(newUuid(), now(), now(), uuid, key);
                link.required = false;
                c.insert(db.exerciseEquipmentLinks(), link);
            }
        }));
        return uuid;
    }
    // Leaves the other details at their defaults, so adding with it changes the count without
    // supplying a label, load or notes.
    EquipmentDetails quantity(qint64 n) {
        EquipmentDetails d;
        d.quantity = n;
        return d;
    }
};

// The default flag goes to a new gym only when no gym row exists yet, not whenever no default is
// set. After the first gym is archived there is no default at all, and the third gym still does
// not get one.
TEST_F(Gyms, OnlyTheVeryFirstGymBecomesTheDefault) {
    const QString first = await(repo.createGym(u8text("Home"), u8text("1 Main St"), u8text("Garage")));
    const QString second = await(repo.createGym(u8text("Work")));
    EXPECT_TRUE(gym(first).isDefault);
    EXPECT_FALSE(gym(second).isDefault);
    const Gym row = gym(first);
    EXPECT_EQ(row.address, u8text("1 Main St"));
    EXPECT_EQ(row.notes, u8text("Garage"));
    EXPECT_EQ(row.provenance, Provenance::user);
    EXPECT_EQ(row.searchText, u8text("home"));
    EXPECT_FALSE(row.archived);

    // Archiving the default also clears its flag, and no other gym is promoted in its place, as
    // the loop below confirms.
    await(repo.archiveGym(first, true));
    EXPECT_FALSE(gym(first).isDefault);
    EXPECT_TRUE(gym(first).archived);
    const QString third = await(repo.createGym(u8text("Park")));
    EXPECT_FALSE(gym(third).isDefault) << "the archived gym is still a gym";
    for (const Gym& g : allGyms()) EXPECT_FALSE(g.isDefault) << g.name.toStdString();

    await(repo.archiveGym(first, false));
    EXPECT_FALSE(gym(first).archived);
    EXPECT_FALSE(gym(first).isDefault) << "restoring does not bring the default back";
}

// Setting a default clears the flag on the other gyms, whatever happens to the target. An archived
// gym can be chosen, and its flag is set even though it stays archived.
TEST_F(Gyms, SetDefaultLeavesExactlyOneDefaultOrNoneForAnUnknownGym) {
    const QString a = await(repo.createGym(u8text("A")));
    const QString b = await(repo.createGym(u8text("B")));
    await(repo.archiveGym(b, true));
    await(repo.setDefaultGym(b));
    EXPECT_FALSE(gym(a).isDefault);
    EXPECT_TRUE(gym(b).isDefault);
    // No row matches this uuid, yet the old default is still cleared, so the call ends with no
    // default rather than leaving B in place.
    await(repo.setDefaultGym(newUuid()));
    for (const Gym& g : allGyms()) EXPECT_FALSE(g.isDefault);
}

TEST_F(Gyms, TheListPutsTheDefaultFirstThenNamesWithoutCaseAndLeavesArchivedOut) {
    await(repo.createGym(u8text("Zulu")));  // first, so the default
    await(repo.createGym(u8text("Beta")));
    await(repo.createGym(u8text("alpha")));
    const QString archived = await(repo.createGym(u8text("Archived")));
    await(repo.archiveGym(archived, true));
    // Zulu leads only because it is the default. A plain character comparison would put Beta
    // before alpha, since capitals sort before small letters.
    EXPECT_EQ(names(listed()), (QStringList{u8text("Zulu"), u8text("alpha"), u8text("Beta")}));
}

TEST_F(Gyms, RenameWritesTheSearchTextAndUnknownUuidsChangeNothing) {
    const QString uuid = await(repo.createGym(u8text("Home")));
    await(repo.renameGym(uuid, u8text("Crème Gym")));
    EXPECT_EQ(gym(uuid).name, u8text("Crème Gym"));
    // The search text is folded as well as lower-cased: the accent in the name is dropped, so a
    // search typed without it can match.
    EXPECT_EQ(gym(uuid).searchText, u8text("creme gym"));
    // Comparing the rows before and after catches a stray change to any gym, not just to the one
    // named in the calls.
    const QList<Gym> before = allGyms();
    await(repo.renameGym(newUuid(), u8text("Other")));
    await(repo.archiveGym(newUuid(), true));
    await(repo.removeEquipment(newUuid()));
    EXPECT_EQ(allGyms(), before);
}

// A live key is merged into its row, while a removed key starts afresh. The barbell goes 1 + 1 = 2
// and then 2 + 3 = 5 in the same row. The bench ends up with two rows, one removed and one live.
TEST_F(Gyms, AddingAKeyTwiceRaisesTheQuantityAndARemovedKeyComesBackAsANewRow) {
    const QString g = await(repo.createGym(u8text("Home")));
    EquipmentDetails first;
    first.label = u8text("Olympic");
    first.maxLoadKg = 300;
    first.notes = u8text("Knurled");
    await(repo.addEquipment(u8text("barbell"), g, first));
    // This add carries no label, load or notes. The checks below show that values left out do not
    // wipe those stored by the first add.
    await(repo.addEquipment(u8text("barbell"), g, quantity(1)));
    QList<GymEquipmentData> rows = equipmentRows(g);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].quantity, 2);
    EXPECT_TRUE(rows[0].available);
    EXPECT_EQ(rows[0].label, u8text("Olympic"));
    EXPECT_EQ(rows[0].maxLoadKg, 300.0);

    await(repo.setEquipmentAvailable(rows[0].uuid, false));
    await(repo.addEquipment(u8text("barbell"), g, quantity(3)));
    rows = equipmentRows(g);
    EXPECT_EQ(rows[0].quantity, 5);
    EXPECT_TRUE(rows[0].available) << "adding marks the piece available again";

    await(repo.addEquipment(u8text("bench"), g));
    const QString bench = equipmentUuid(g, "bench");
    await(repo.removeEquipment(bench));
    await(repo.addEquipment(u8text("bench"), g));
    // One barbell row plus the removed and the new bench rows make three.
    rows = equipmentRows(g);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].deletedAt.has_value());
    // Removal is an update of the row, so it raises the revision from 1 to 2 and stamps updatedAt
    // and deletedAt with the same time.
    EXPECT_EQ(rows[1].revision, 2);
    EXPECT_EQ(rows[1].updatedAt, *rows[1].deletedAt);
    EXPECT_FALSE(rows[2].deletedAt.has_value());
    EXPECT_NE(rows[2].uuid, bench);
    EXPECT_EQ(rows[2].quantity, 1);
}

// The removed row stays in the table with its label, so a second row for the same gym, key and
// label must be able to exist beside it.
TEST_F(Gyms, ALabelledPieceRemovedAndAddedAgainDoesNotTripTheUniqueKey) {
    const QString g = await(repo.createGym(u8text("Home")));
    EquipmentDetails rack;
    rack.label = u8text("Rack A");
    await(repo.addEquipment(u8text("power_rack"), g, rack));
    await(repo.removeEquipment(equipmentRows(g)[0].uuid));
    rack.quantity = 2;
    await(repo.addEquipment(u8text("power_rack"), g, rack));
    const std::optional<GymDetail> detail = await(repo.detail(g));
    ASSERT_TRUE(detail.has_value());
    ASSERT_EQ(detail->equipment.size(), 1);
    // The quantity is 2, not 3: the single rack that was removed is not counted into the new row.
    EXPECT_EQ(detail->equipment[0].quantity, 2);
    EXPECT_EQ(detail->equipment[0].label, u8text("Rack A"));
}

TEST_F(Gyms, AddEquipmentRefusesQuantitiesAndLoadsOutOfRange) {
    const QString g = await(repo.createGym(u8text("Home")));
    // The refused quantities are 0 and 10001, and each throws instead of being pulled into range.
    EXPECT_THROW(await(repo.addEquipment(u8text("bench"), g, quantity(0))), ArgumentError);
    EXPECT_THROW(await(repo.addEquipment(u8text("bench"), g, quantity(10001))), ArgumentError);
    EquipmentDetails load;
    load.maxLoadKg = -5;
    EXPECT_THROW(await(repo.addEquipment(u8text("bench"), g, load)), ArgumentError);
    // NaN needs its own case, because every ordering comparison with it is false: a test such as
    // load < 0 would let it through.
    load.maxLoadKg = std::nan("");
    EXPECT_THROW(await(repo.addEquipment(u8text("bench"), g, load)), ArgumentError);
    // No row was written by the four refused calls, not even one marked as removed.
    EXPECT_TRUE(equipmentRows(g).isEmpty());
}

// Three pieces are added out of key order. Removing the dumbbell takes it out of the detail, while
// the unavailable kettlebell stays listed but is left out of the count and of availableKeys,
// giving 2 rows and 1 available.
TEST_F(Gyms, DetailOrdersLiveEquipmentByKeyAndCountsTheAvailableOnes) {
    const QString g = await(repo.createGym(u8text("Home")));
    for (const char* key : {"kettlebell", "barbell", "dumbbell"}) await(repo.addEquipment(u8text(key), g));
    await(repo.setEquipmentAvailable(equipmentUuid(g, "kettlebell"), false));
    await(repo.removeEquipment(equipmentUuid(g, "dumbbell")));

    const std::optional<GymDetail> detail = await(repo.detail(g));
    ASSERT_TRUE(detail.has_value());
    QStringList keys;
    for (const GymEquipmentData& row : detail->equipment) keys << row.equipmentKey;
    EXPECT_EQ(keys, (QStringList{u8text("barbell"), u8text("kettlebell")}));
    EXPECT_EQ(detail->availableCount(), 1);
    EXPECT_EQ(await(repo.availableKeys(g)), QSet<QString>{u8text("barbell")});
    // An unknown gym yields an empty optional, so callers must check the detail before reading it.
    EXPECT_EQ(await(repo.detail(newUuid())), std::nullopt);
}

TEST_F(Gyms, WatchDetailFollowsRenamesAndEquipmentChanges) {
    const QString g = await(repo.createGym(u8text("Home")));
    std::optional<GymDetail> latest;
    int emissions = 0;
    QObject context;
    WatchSubscription sub = repo.watchDetail(g).listen(&context, [&](const std::optional<GymDetail>& d) {
        latest = d;
        ++emissions;
    });
    // Waiting for the first emission before renaming makes sure the rename reaches a watch that is
    // already running, instead of simply being part of its first read.
    ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));
    await(repo.renameGym(g, u8text("Garage")));
    // Waits for the content, not for an emission count, so the test does not depend on how many
    // times one write makes the watch fire.
    ASSERT_TRUE(waitUntil([&] { return latest && latest->gym.name == u8text("Garage"); }));
    await(repo.addEquipment(u8text("bench"), g));
    ASSERT_TRUE(waitUntil([&] { return latest && latest->equipment.size() == 1; }));
}

// Lower-cased, the names run ab wheel, barbell, smith machine. By raw characters barbell would
// come last, and Aaa old would lead if deleted types were not skipped.
TEST_F(Gyms, TheCatalogueIsSortedByLowerCasedNameAndSkipsDeletedTypes) {
    addType("smith", "Smith machine");
    addType("bar", "barbell");
    addType("ab", "Ab wheel");
    addType("old", "Aaa old", true);
    QStringList order;
    for (const EquipmentType& t : await(repo.equipmentCatalogue())) order << t.key;
    EXPECT_EQ(order, (QStringList{u8text("ab"), u8text("bar"), u8text("smith")}));
    const QHash<QString, QString> names = await(repo.equipmentCatalogueNames());
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(u8text("bar")), u8text("barbell"));
}

// The first number is the exercises covered, the second all that are not archived, here 4 of the 5
// inserted. Push-up and Curl need nothing, so coverage starts at 2. The barbell adds Squat, and
// the bench completes Bench press.
TEST_F(Gyms, CoverageCountsExercisesWhoseRequiredEquipmentIsAllAvailable) {
    addExercise("Push-up", {});
    addExercise("Curl", {}, {u8text("dumbbell")});  // optional equipment never blocks
    addExercise("Bench press", {u8text("barbell"), u8text("bench")});
    addExercise("Squat", {u8text("barbell")});
    addExercise("Old lift", {u8text("cable")}, {}, true);  // archived: not counted at all
    const QString g = await(repo.createGym(u8text("Home")));

    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{2, 4}));
    await(repo.addEquipment(u8text("barbell"), g));
    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{3, 4}));
    await(repo.addEquipment(u8text("bench"), g));
    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{4, 4}));
    await(repo.setEquipmentAvailable(equipmentUuid(g, "bench"), false));
    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{3, 4})) << "an unavailable bench is no bench";
}

TEST_F(Gyms, ASpecificPieceCoversExercisesThatAskForTheGenericOne) {
    addType("dumbbell", "Dumbbells");
    await(db.run([this](Connection& c) {
        EquipmentTypesCompanion row =
            EquipmentTypesCompanion::insert(newUuid(), now(), now(), u8text("adjustable_dumbbells"),
                                            u8text("Adjustable dumbbells"), u8text("free_weights"));
        // Owning this type also meets a requirement for the keys listed here, so adjustable
        // dumbbells cover Dumbbell press although the exercise asks for dumbbell.
        row.satisfies = QStringList{u8text("dumbbell")};
        c.insert(db.equipmentTypes(), row);
    }));
    addExercise("Dumbbell press", {u8text("dumbbell")});
    // Cable row is never covered here. It keeps the total at 2 and shows that the substitute
    // counts only for the key it names.
    addExercise("Cable row", {u8text("cable")});
    const QString g = await(repo.createGym(u8text("Home")));

    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{0, 2}));
    await(repo.addEquipment(u8text("adjustable_dumbbells"), g));
    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{1, 2}));
    await(repo.setEquipmentAvailable(equipmentUuid(g, "adjustable_dumbbells"), false));
    EXPECT_EQ(await(repo.coverage(g)), (GymCoverage{0, 2}));
}

TEST_F(Gyms, ExportingAMissingGymSaysItIsGone) {
    const QString g = await(repo.createGym(u8text("Home")));
    await(db.run([this, g](Connection& c) {
        GymsCompanion values;
        values.deletedAt = now();
        c.update(db.gyms(), db.gyms().uuid.equals(g), values);
    }));
    // A gym marked deleted and a uuid that was never stored must give the same message.
    for (const QString& uuid : {g, newUuid()}) {
        try {
            await(repo.exportGym(uuid));
            FAIL() << "expected GymPackageException";
        } catch (const GymPackageException& e) {
            EXPECT_EQ(e.message(), u8text("That gym is gone."));
        }
    }
}

// Of the five entries, barbell, bench and the second barbell are known, so imported is 3, and sled
// and yoke make unknown 2. The count is of entries, not rows: the two barbell entries share one
// row with quantity 1 + 2 = 3.
TEST_F(Gyms, ImportNamesClashesWithANumberAndCountsUnknownKeys) {
    for (const char* key : {"barbell", "bench", "rack"}) addType(key, key);
    GymPayload payload;
    payload.name = u8text("Home");
    payload.equipment = {
        GymEquipmentEntry{u8text("barbell"), {}, 1, {}, {}, true, {}},
        GymEquipmentEntry{u8text("sled"), {}, 1, {}, {}, true, {}},
        GymEquipmentEntry{u8text("bench"), u8text("Flat"), 2, {}, {}, false, {}},
        GymEquipmentEntry{u8text("yoke"), {}, 1, {}, {}, true, {}},
        GymEquipmentEntry{u8text("barbell"), {}, 2, {}, {}, true, {}},
    };
    const GymImportResult first = await(repo.importGym(payload));
    EXPECT_EQ(first.imported, 3);
    EXPECT_EQ(first.unknown, 2);
    const Gym created = gym(first.gymUuid);
    EXPECT_EQ(created.name, u8text("Home"));
    EXPECT_EQ(created.provenance, Provenance::imported);
    EXPECT_TRUE(created.isDefault) << "no gym existed before";
    const std::optional<GymDetail> detail = await(repo.detail(first.gymUuid));
    ASSERT_EQ(detail->equipment.size(), 2);
    EXPECT_EQ(detail->equipment[0].equipmentKey, u8text("barbell"));
    EXPECT_EQ(detail->equipment[0].quantity, 3) << "a repeated key adds to the first entry's row";
    EXPECT_EQ(detail->equipment[1].label, u8text("Flat"));
    EXPECT_FALSE(detail->equipment[1].available);

    EXPECT_EQ(gym(await(repo.importGym(payload)).gymUuid).name, u8text("Home (2)"));
    EXPECT_EQ(gym(await(repo.importGym(payload)).gymUuid).name, u8text("Home (3)"));
    // Name clashes are judged with case: home differs from the stored Home, so it is kept without
    // a number.
    payload.name = u8text("home");
    EXPECT_EQ(gym(await(repo.importGym(payload)).gymUuid).name, u8text("home"));
    EXPECT_FALSE(gym(await(repo.importGym(payload)).gymUuid).isDefault);
}

// The name is cut to 160 characters before clashes are looked for. For the second import the stem
// is cut again, to 156, so that the 4 characters of the suffix still fit within 160.
TEST_F(Gyms, ImportedNamesAreCutToFitAGymRowWithTheirNumber) {
    GymPayload payload;
    payload.name = QString(4000, QLatin1Char('g'));
    const Gym first = gym(await(repo.importGym(payload)).gymUuid);
    EXPECT_EQ(first.name, QString(160, QLatin1Char('g')));
    const Gym second = gym(await(repo.importGym(payload)).gymUuid);
    EXPECT_EQ(second.name, QString(156, QLatin1Char('g')) + u8text(" (2)"));
}

// The first entry is valid and the second is refused, so the failure comes from the list's later
// part. Since allGyms hides nothing, the empty result shows that the gym row was not kept, not
// even as deleted.
TEST_F(Gyms, AFailedImportLeavesNoGymBehind) {
    addType("bench", "Bench");
    GymPayload payload;
    payload.name = u8text("Home");
    payload.equipment = {GymEquipmentEntry{u8text("bench"), {}, 1, {}, {}, true, {}},
                         GymEquipmentEntry{u8text("bench"), {}, 0, {}, {}, true, {}}};  // refused by addEquipment
    EXPECT_THROW(await(repo.importGym(payload)), ArgumentError);
    EXPECT_TRUE(allGyms().isEmpty());
}

TEST_F(Gyms, ExportThenImportReproducesTheGymUnderANewNameAndUuid) {
    // Both keys must be in the catalogue, or the import would count them as unknown and leave them
    // out of the copy.
    for (const char* key : {"barbell", "dumbbell"}) addType(key, key);
    const QString g = await(repo.createGym(u8text("Iron"), u8text("2 Side St"), u8text("Open late")));
    // createGym is given only name, address and notes here, so the remaining fields are written
    // straight to the row.
    await(db.run([this, g](Connection& c) {
        GymsCompanion values;
        values.description = u8text("Two racks");
        values.website = u8text("https://iron.example");
        values.phone = u8text("555 0100");
        values.amenities = QStringList{u8text("sauna"), u8text("Lockers")};
        values.tags = QStringList{u8text("city")};
        c.update(db.gyms(), db.gyms().uuid.equals(g), values);
    }));
    EquipmentDetails bar;
    bar.label = u8text("Olympic");
    bar.quantity = 2;
    bar.maxLoadKg = 250.5;
    bar.notes = u8text("Knurled");
    await(repo.addEquipment(u8text("barbell"), g, bar));
    await(repo.addEquipment(u8text("dumbbell"), g));
    await(repo.setEquipmentAvailable(equipmentUuid(g, "dumbbell"), false));

    const GymPayload exported = await(repo.exportGym(g));
    EXPECT_EQ(exported.name, u8text("Iron"));
    EXPECT_EQ(exported.generatedAt, clock->nowUtc());
    // Encoding and decoding in between means the check covers the package format as well as the
    // repository's export and import.
    const GymImportResult result = await(repo.importGym(GymPayload::decode(exported.encode(), clock->nowUtc())));
    ASSERT_NE(result.gymUuid, g);
    const Gym original = gym(g);
    const Gym copy = gym(result.gymUuid);
    EXPECT_EQ(copy.name, u8text("Iron (2)"));
    EXPECT_EQ(copy.description, original.description);
    EXPECT_EQ(copy.address, original.address);
    EXPECT_EQ(copy.website, original.website);
    EXPECT_EQ(copy.phone, original.phone);
    // Amenities are compared as sets, so their order may change on the way through. Tags below
    // must keep theirs.
    EXPECT_EQ(QSet<QString>(copy.amenities.begin(), copy.amenities.end()),
              QSet<QString>(original.amenities.begin(), original.amenities.end()));
    EXPECT_EQ(copy.tags, original.tags);
    EXPECT_EQ(copy.notes, original.notes);

    // Picks only the fields a package should carry over. Values that belong to one row, such as
    // its uuid, are bound to differ between the gyms.
    auto comparable = [](const GymEquipmentData& row) {
        return std::make_tuple(row.equipmentKey, row.label, row.quantity, row.maxLoadKg, row.available, row.notes);
    };
    const QList<GymEquipmentData> before = await(repo.detail(g))->equipment;
    const QList<GymEquipmentData> after = await(repo.detail(result.gymUuid))->equipment;
    ASSERT_EQ(after.size(), before.size());
    // Pairing by index works because detail orders equipment by key for both gyms.
    for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(comparable(after[i]), comparable(before[i]));
}

}  // namespace
}  // namespace tvl
