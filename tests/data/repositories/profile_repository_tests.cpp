/*
 * Exercises profile creation, editing, watching and daily body readings against a temporary
 * database, then the guidance texts for the built-in measurements. The fixture ties a manual
 * clock, a database and a repository together; a test acts through the repository and then reads
 * the raw tables, deleted rows included, so it also sees what the repository's own reads would
 * hide. Database work is asynchronous, so each result passes through await before it is checked.
 * Time moves where a test advances the clock, which has to happen before a write whose updatedAt
 * must come out later. Expected instants are written in UTC while inputs are local Berlin times,
 * so the two sides are computed independently.
 */
#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "domain/body/measurement_guidance.h"
#include "support/temp_database.h"
#include "profile_tables.g.h"
#include "support/local_time.h"

#include <QHash>

#include <gtest/gtest.h>

#include <ctime>

#include <atomic>
#include <memory>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

using test::localTime;
// Builds an expected instant directly in UTC, so the value does not depend on the zone the tests
// run in and can check conversions made from localTime.
qint64 utcMs(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toMSecsSinceEpoch();
}

// The built-in catalogue as a new profile must hold it, written out independently of the repository's list.
struct ExpectedDefinition {
    // Compared with builtinKey, which is how tests and callers find a definition, since its uuid
    // is random for each profile.
    const char* key;
    const char* name;
    const char* kind;
    const char* unit;
    // Whether a new profile starts with this measurement switched on; five entries do.
    bool on;
};
// The order matters: entry i is compared with the i-th definition read back, whose sortOrder must
// also be i. Adding, removing or moving a measurement means changing this table as well as the
// counts 23, 22 and 5 used in later tests.
const ExpectedDefinition kCatalogue[] = {
    {"weight", "Body weight", "mass", "kg", true},
    {"body_fat", "Body fat", "percent", "%", false},
    {"waist", "Waist", "length", "cm", true},
    {"chest", "Chest", "length", "cm", true},
    {"chest_under", "Under bust", "length", "cm", false},
    {"hips", "Hips", "length", "cm", true},
    {"upper_arm_left", "Left bicep", "length", "cm", false},
    {"upper_arm_right", "Right bicep", "length", "cm", false},
    {"thigh_left", "Left thigh", "length", "cm", false},
    {"thigh_right", "Right thigh", "length", "cm", false},
    {"neck", "Neck", "length", "cm", true},
    {"calf_left", "Left calf", "length", "cm", false},
    {"calf_right", "Right calf", "length", "cm", false},
    {"forearm_left", "Left forearm", "length", "cm", false},
    {"forearm_right", "Right forearm", "length", "cm", false},
    {"shoulders", "Shoulders", "length", "cm", false},
    {"blood_pressure", "Blood pressure", "bloodPressure", "mmHg", false},
    {"resting_heart_rate", "Resting heart rate", "heartRate", "bpm", false},
    {"heart_rate_variability", "Heart rate variability", "duration", "ms", false},
    {"blood_glucose", "Blood glucose", "glucose", "mmol/L", false},
    {"blood_oxygen", "Blood oxygen", "percent", "%", false},
    {"body_temperature", "Body temperature", "temperature", "degC", false},
    {"respiratory_rate", "Respiratory rate", "count", "breaths/min", false},
};

// A request with every optional detail filled in. The birth date is a local time on purpose, so
// that storing it has to convert it: 08:30 in Berlin in May becomes 06:30 UTC. Tests may use the
// request twice, as display names need not be unique.
CreateProfileRequest ana() {
    CreateProfileRequest r;
    r.displayName = QStringLiteral("Ana Lúcia");
    r.sex = SexValue::female;
    r.birthDate = localTime(1990, 5, 17, 8, 30);
    r.heightCm = 168.5;
    r.unitSystem = UnitSystemValue::usCustomary;
    return r;
}

// Rows of a table straight from the file, deleted ones included.
template <class Pick>
auto rowsOf(TvlDatabase& db, Pick table) {
    // The lambda captures a plain pointer to the database, which outlives the job because await
    // blocks here until the rows have arrived.
    TvlDatabase* d = &db;
    return await(d->run([d, table](Connection& c) {
        // The picker returns a reference to the table object, hence the "const auto&" return types
        // at the call sites; plain auto would make them return a copy.
        const auto& t = table(*d);
        // There is no filter on deletedAt, unlike in the repository's reads. Rows written with the
        // same createdAt have no further order, so tests with several rows should match them by
        // uuid.
        return c.select(t).orderBy({t.createdAt.asc()}).get();
    }));
}

// Sorted by recordedAt, which holds the day key and not the time of entry, so the rows come back
// in day order whatever order they were written in. Deleted readings are included, which the
// revival test needs.
QList<MeasurementRecord> readings(TvlDatabase& db) {
    TvlDatabase* d = &db;
    return await(d->run([d](Connection& c) {
        const MeasurementRecordsTable& t = d->measurementRecords();
        return c.select(t).orderBy({t.recordedAt.asc()}).get();
    }));
}

// Members are built in declaration order and destroyed in reverse: the clock goes into the
// database and the database into the repository, so reordering them would hand over something not
// yet constructed. Each test gets a fresh fixture and so starts with empty tables.
class ProfileRepositoryTest : public ::testing::Test {
protected:
    // First, so the zone is set before the database starts and restored after it has closed.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Shares the clock with the test, so advancing it changes the timestamps of later writes.
    TempDatabase temp{clock};
    ProfileRepository repo{temp.database(), randomUuids()};

    // Returns the profiles of the raw table, deleted ones too, which is how a test can tell a row
    // that was never written from one that is merely hidden.
    QList<UserProfile> profiles() { return rowsOf(temp.db(), [](TvlDatabase& d) -> const auto& { return d.userProfiles(); }); }
    // Covers the definitions of all profiles together, in contrast to definition(), which reads
    // one profile through the repository.
    QList<MeasurementDefinition> definitions() {
        return rowsOf(temp.db(), [](TvlDatabase& d) -> const auto& { return d.measurementDefinitions(); });
    }
    // Looks a definition up by its built-in key among the live ones of one profile. A missing key
    // marks the test as failed but does not stop it: the caller goes on with a default-constructed
    // definition, so later failures in the same test may just follow from this one.
    MeasurementDefinition definition(const QString& profileUuid, const char* key) {
        for (const MeasurementDefinition& d : await(repo.readMeasurementDefinitions(profileUuid))) {
            if (d.builtinKey == QString::fromLatin1(key)) return d;
        }
        ADD_FAILURE() << "no definition " << key;
        return {};
    }
};

TEST_F(ProfileRepositoryTest, CreateProfileWritesOnePrimaryProfileAndTheCatalogueInOrder) {
    EXPECT_FALSE(await(repo.readPrimary()).has_value());
    const QString uuid = await(repo.createProfile(ana()));
    EXPECT_EQ(uuid.size(), 36);

    const QList<UserProfile> rows = profiles();
    ASSERT_EQ(rows.size(), 1);
    const UserProfile& p = rows.first();
    EXPECT_EQ(p.uuid, uuid);
    EXPECT_EQ(p.displayName, QStringLiteral("Ana Lúcia"));
    // The search text is derived from the name by lowering its case and dropping accents, so a
    // search typed without accents can match.
    EXPECT_EQ(p.searchText, QStringLiteral("ana lucia"));
    EXPECT_EQ(p.sex, SexValue::female);
    EXPECT_EQ(p.birthDate, utcMs(1990, 5, 17, 6, 30));  // 08:30 summer time in Berlin
    EXPECT_EQ(p.heightCm, 168.5);
    EXPECT_EQ(p.unitSystem, UnitSystemValue::usCustomary);
    EXPECT_EQ(p.energyUnit, QStringLiteral("kcal"));
    EXPECT_EQ(p.preferredBmrFormula, QStringLiteral("mifflinStJeor"));
    EXPECT_EQ(p.preferredOneRmFormula, QStringLiteral("epley"));
    EXPECT_EQ(p.activityLevel, QStringLiteral("moderate"));
    EXPECT_FALSE(p.avatarAttachmentUuid.has_value());
    EXPECT_FALSE(p.notes.has_value());
    EXPECT_FALSE(p.deletedAt.has_value());
    EXPECT_TRUE(p.isPrimary);
    EXPECT_EQ(p.revision, 1);
    // A new row takes both times from one clock reading; a later update moves only updatedAt.
    EXPECT_EQ(p.createdAt, p.updatedAt);
    EXPECT_EQ(await(repo.readPrimary()), p);

    const QList<MeasurementDefinition> defs = await(repo.readMeasurementDefinitions(uuid));
    // Fatal, because the loop below indexes kCatalogue by the position of each definition and
    // would run past its end if there were more definitions than entries.
    ASSERT_EQ(defs.size(), std::size(kCatalogue));
    QSet<QString> uuids;
    for (qsizetype i = 0; i < defs.size(); ++i) {
        const MeasurementDefinition& d = defs.at(i);
        const ExpectedDefinition& e = kCatalogue[i];
        // Adds the measurement's key to each failure message in this pass, since the expectations
        // below do not say which entry they concern.
        SCOPED_TRACE(e.key);
        EXPECT_EQ(d.builtinKey, QString::fromUtf8(e.key));
        EXPECT_EQ(d.name, QString::fromUtf8(e.name));
        EXPECT_EQ(d.quantityKind, QString::fromUtf8(e.kind));
        EXPECT_EQ(d.canonicalUnit, QString::fromUtf8(e.unit));
        EXPECT_EQ(d.enabled, e.on);
        EXPECT_EQ(d.sortOrder, i);
        EXPECT_EQ(d.profileUuid, uuid);
        EXPECT_EQ(d.provenance, Provenance::builtin);
        EXPECT_FALSE(d.higherIsBetter.has_value());
        EXPECT_FALSE(d.notes.has_value());
        EXPECT_FALSE(d.sourceId.has_value());
        EXPECT_FALSE(d.sourceRelease.has_value());
        // The definitions carry the profile's own creation time, so the whole creation shares one
        // timestamp.
        EXPECT_EQ(d.createdAt, p.createdAt);
        EXPECT_EQ(d.updatedAt, p.createdAt);
        EXPECT_EQ(d.revision, 1);
        EXPECT_EQ(d.uuid.size(), 36);
        uuids.insert(d.uuid);
    }
    // A set drops duplicates, so equal sizes prove that each definition got its own uuid; the next
    // check adds that none of them repeats the profile's.
    EXPECT_EQ(uuids.size(), defs.size());
    EXPECT_FALSE(uuids.contains(uuid));

    // The catalogue onboarding reads is the same list.
    const QList<DefaultMeasurement>& catalogue = ProfileRepository::defaultMeasurements();
    ASSERT_EQ(catalogue.size(), defs.size());
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue.at(i).key, defs.at(i).builtinKey);
        EXPECT_EQ(catalogue.at(i).enabled, defs.at(i).enabled);
    }
}

// Creates one profile with just a name and one with a birth date already in UTC. Absent details
// must stay null, with sex unspecified and units metric, and a UTC time must be stored as the same
// instant without a second shift.
TEST_F(ProfileRepositoryTest, OptionalDetailsAreStoredEmptyAndBirthDatesAsTheirInstant) {
    CreateProfileRequest bare;
    bare.displayName = QStringLiteral("Sam");
    const QString a = await(repo.createProfile(bare));

    CreateProfileRequest utc = bare;
    utc.birthDate = QDateTime(QDate(1985, 1, 2), QTime(23, 0), Qt::UTC);
    const QString b = await(repo.createProfile(utc));

    for (const UserProfile& p : profiles()) {
        // Picks the row by uuid and not by position, because both profiles may have the same
        // createdAt and then come back in either order.
        if (p.uuid == a) {
            EXPECT_FALSE(p.birthDate.has_value());
            EXPECT_FALSE(p.heightCm.has_value());
            EXPECT_EQ(p.sex, SexValue::unspecified);
            EXPECT_EQ(p.unitSystem, UnitSystemValue::metric);
        } else {
            EXPECT_EQ(p.uuid, b);
            EXPECT_EQ(p.birthDate, utcMs(1985, 1, 2, 23));
        }
    }
}

TEST_F(ProfileRepositoryTest, AFailedCreateLeavesNoProfileAndNoDefinitions) {
    // The twelfth definition reuses the eleventh's uuid, so its insert fails after the profile and eleven
    // definitions were written.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The counter sits behind a shared_ptr so that copies of the lambda count together and the
    // test can read the total afterwards; it is atomic so the count holds whichever thread calls
    // the generator.
    UuidGenerator clashing = [calls, random = randomUuids()] {
        static const QString repeated = QStringLiteral("11111111-1111-4111-8111-111111111111");
        // Counts from 1. Call 1 is the profile's uuid and calls 2 to 24 belong to the definitions,
        // so 12 and 13 are the eleventh and twelfth definition.
        const int n = ++*calls;
        return (n == 12 || n == 13) ? repeated : random();
    };
    ProfileRepository failing(temp.database(), clashing);
    EXPECT_THROW(await(failing.createProfile(ana())), SqlError);
    // Stopping at 13 shows that uuids are drawn one row at a time and that nothing more was
    // attempted after the failing insert.
    EXPECT_EQ(calls->load(), 13);
    EXPECT_TRUE(profiles().isEmpty());
    EXPECT_TRUE(definitions().isEmpty());

    // A name the table refuses fails before anything is written.
    CreateProfileRequest unnamed = ana();
    unnamed.displayName.clear();
    // The exception differs from the SqlError above: an empty name is refused by validation,
    // before the statement reaches the database.
    EXPECT_THROW(await(repo.createProfile(unnamed)), InvalidDataException);
    EXPECT_TRUE(profiles().isEmpty());
    EXPECT_TRUE(definitions().isEmpty());
}

TEST_F(ProfileRepositoryTest, CreateInsideALargerTransactionRollsBackWithIt) {
    // Onboarding's pattern: the profile, its switches and the caller's own writes, all or nothing.
    const ProfileRepository* r = &repo;
    // The "In" variants run on the connection they are given and so join the caller's transaction,
    // where the plain methods start a job of their own. The uncommitted profile and definitions
    // are already readable on that connection, which is why the loop can switch them.
    auto job = temp.db().transaction([r](Connection& c) {
        const QString uuid = r->createProfileIn(c, ana());
        for (const MeasurementDefinition& d : r->readMeasurementDefinitionsIn(c, uuid)) {
            // The comparison is the new flag, so this turns body_fat on and turns everything else
            // off, including the five that start switched on.
            r->setMeasurementEnabledIn(c, d.uuid, d.builtinKey == QStringLiteral("body_fat"));
        }
        // Thrown after all the repository's writes have succeeded, so the empty tables below can
        // only come from the rollback of the outer transaction. The exception itself reaches the
        // caller through await.
        throw StateError(QStringLiteral("a later write failed"));
    });
    EXPECT_THROW(await(job), StateError);
    EXPECT_TRUE(profiles().isEmpty());
    EXPECT_TRUE(definitions().isEmpty());

    auto committed = temp.db().transaction([r](Connection& c) {
        const QString uuid = r->createProfileIn(c, ana());
        for (const MeasurementDefinition& d : r->readMeasurementDefinitionsIn(c, uuid)) {
            r->setMeasurementEnabledIn(c, d.uuid, d.builtinKey == QStringLiteral("body_fat"));
        }
        return uuid;
    });
    const QString uuid = await(committed);
    const QList<MeasurementDefinition> on = await(repo.readMeasurementDefinitions(uuid, true));
    // One remains: the five defaults were switched off and body_fat, off by default, was switched
    // on.
    ASSERT_EQ(on.size(), 1);
    EXPECT_EQ(on.first().builtinKey, QStringLiteral("body_fat"));
}

// Being primary depends on the live profiles at the time of creation. The first is primary, the
// second is not, and after the first is deleted a third becomes primary although the second still
// exists.
TEST_F(ProfileRepositoryTest, OnlyTheFirstLiveProfileBecomesPrimary) {
    const QString first = await(repo.createProfile(ana()));
    CreateProfileRequest ben;
    ben.displayName = QStringLiteral("Ben");
    const QString second = await(repo.createProfile(ben));
    QHash<QString, bool> primary;
    for (const UserProfile& p : profiles()) primary.insert(p.uuid, p.isPrimary);
    EXPECT_EQ(primary, (QHash<QString, bool>{{first, true}, {second, false}}));
    EXPECT_EQ(await(repo.readPrimary())->uuid, first);

    // Once the primary profile is deleted, the next new profile is the user's.
    TvlDatabase* d = &temp.db();
    // Marks the row deleted straight in the table and leaves isPrimary as it was, so what follows
    // shows that deleted rows are ignored when the primary profile is looked for.
    await(d->run([d, first](Connection& c) {
        UserProfilesCompanion gone;
        gone.deletedAt = d->clock().nowMs();
        c.update(d->userProfiles(), d->userProfiles().uuid.equals(first), gone);
    }));
    // Deleting the primary profile does not promote the remaining one; there is no primary until a
    // new profile is created.
    EXPECT_FALSE(await(repo.readPrimary()).has_value());
    const QString third = await(repo.createProfile(ben));
    EXPECT_EQ(await(repo.readPrimary())->uuid, third);

    // The database itself refuses a second live primary profile.
    EXPECT_THROW(await(d->run([d, second](Connection& c) {
                     UserProfilesCompanion promote;
                     promote.isPrimary = true;
                     c.update(d->userProfiles(), d->userProfiles().uuid.equals(second), promote);
                 })),
                 SqlError);
}

TEST_F(ProfileRepositoryTest, EnabledOnlyListsTheFiveSwitchedOnLiveDefinitionsOfThatProfile) {
    const QString uuid = await(repo.createProfile(ana()));
    // A second profile with an identical catalogue, so a query that forgot to filter by profile
    // would return twice the rows.
    const QString other = await(repo.createProfile(ana()));
    auto names = [&](bool enabledOnly) {
        QStringList out;
        for (const MeasurementDefinition& d : await(repo.readMeasurementDefinitions(uuid, enabledOnly))) {
            EXPECT_EQ(d.profileUuid, uuid);
            out << d.name;
        }
        return out;
    };
    EXPECT_EQ(names(true), (QStringList{QStringLiteral("Body weight"), QStringLiteral("Waist"),
                                        QStringLiteral("Chest"), QStringLiteral("Hips"), QStringLiteral("Neck")}));
    // The full catalogue has 23 entries; after one deletion below, 22 are left here, while the
    // other profile keeps its five enabled ones.
    EXPECT_EQ(names(false).size(), 23);

    // A deleted definition is gone from both lists; the other profile's are untouched.
    const MeasurementDefinition chest = definition(uuid, "chest");
    TvlDatabase* d = &temp.db();
    await(d->run([d, id = chest.uuid](Connection& c) {
        MeasurementDefinitionsCompanion gone;
        gone.deletedAt = d->clock().nowMs();
        c.update(d->measurementDefinitions(), d->measurementDefinitions().uuid.equals(id), gone);
    }));
    EXPECT_EQ(names(true), (QStringList{QStringLiteral("Body weight"), QStringLiteral("Waist"),
                                        QStringLiteral("Hips"), QStringLiteral("Neck")}));
    EXPECT_EQ(names(false).size(), 22);
    EXPECT_EQ(await(repo.readMeasurementDefinitions(other, true)).size(), 5);
}

TEST_F(ProfileRepositoryTest, SwitchingAMeasurementChangesOnlyItsFlagAndTime) {
    const QString uuid = await(repo.createProfile(ana()));
    const MeasurementDefinition before = definition(uuid, "body_fat");
    // Without this step both writes could carry the same time, and the strict comparison of
    // updatedAt below would fail.
    clock->advance(std::chrono::milliseconds(2));
    await(repo.setMeasurementEnabled(before.uuid, true));
    const MeasurementDefinition after = definition(uuid, "body_fat");
    EXPECT_TRUE(after.enabled);
    EXPECT_GT(after.updatedAt, before.updatedAt);
    // Starts from the old row and changes just the two columns allowed to differ, so comparing
    // whole rows catches a change to any other column.
    MeasurementDefinition expected = before;
    expected.enabled = true;
    expected.updatedAt = after.updatedAt;
    EXPECT_EQ(after, expected);  // the revision is not raised

    const QList<MeasurementDefinition> all = definitions();
    // An unknown uuid is silently accepted and changes nothing, whereas updateProfile throws for a
    // missing profile.
    await(repo.setMeasurementEnabled(QStringLiteral("00000000-0000-4000-8000-00000000dead"), false));
    EXPECT_EQ(definitions(), all);
}

TEST_F(ProfileRepositoryTest, UpdateProfileWritesOnlyThePresentColumns) {
    const QString uuid = await(repo.createProfile(ana()));
    const UserProfile before = profiles().first();
    clock->advance(std::chrono::milliseconds(2));

    // A companion holds a value only for the columns assigned to it; columns left alone are absent
    // and must not be written.
    UserProfilesCompanion rename;
    rename.displayName = QStringLiteral("Ána María");
    await(repo.updateProfile(uuid, rename));
    const UserProfile renamed = profiles().first();
    UserProfile expected = before;
    expected.displayName = QStringLiteral("Ána María");
    expected.searchText = QStringLiteral("ana maria");  // a rename rewrites what search finds the profile by
    expected.revision = 2;
    // Copied from the stored row, since the exact time is not the point; the next check requires
    // that it moved forward.
    expected.updatedAt = renamed.updatedAt;
    EXPECT_GT(renamed.updatedAt, before.updatedAt);
    EXPECT_EQ(renamed, expected);

    // A present null clears a column; the revision rises once per update.
    UserProfilesCompanion clear;
    // Assigning nullopt makes the column present with a null value, which clears it. Leaving
    // heightCm unassigned would instead keep 168.5.
    clear.heightCm = std::nullopt;
    clear.unitSystem = UnitSystemValue::metric;
    await(repo.updateProfile(uuid, clear));
    const UserProfile cleared = profiles().first();
    EXPECT_FALSE(cleared.heightCm.has_value());
    EXPECT_EQ(cleared.unitSystem, UnitSystemValue::metric);
    EXPECT_EQ(cleared.displayName, QStringLiteral("Ána María"));
    EXPECT_EQ(cleared.searchText, QStringLiteral("ana maria"));  // untouched by an update without a name
    // Two columns changed in this call but the revision went up by one: 1 on creation, 2 after the
    // rename, 3 now.
    EXPECT_EQ(cleared.revision, 3);
}

TEST_F(ProfileRepositoryTest, UpdatingAMissingProfileFailsAndWritesNothing) {
    await(repo.createProfile(ana()));
    const QList<UserProfile> before = profiles();
    UserProfilesCompanion rename;
    rename.displayName = QStringLiteral("Nobody");
    // The update must find its row or throw. The comparison below covers whole rows, so it would
    // also notice a revision or time raised on the existing profile.
    EXPECT_THROW(await(repo.updateProfile(QStringLiteral("00000000-0000-4000-8000-00000000beef"), rename)),
                 StateError);
    EXPECT_EQ(profiles(), before);
}

TEST_F(ProfileRepositoryTest, WatchPrimaryFollowsCreationEditsAndDeletion) {
    // Declared before the subscription so that it is destroyed after it; the callback writes to
    // this list by reference.
    QList<std::optional<UserProfile>> seen;
    QObject context;
    WatchSubscription sub =
        repo.watchPrimary().listen(&context, [&](const std::optional<UserProfile>& p) { seen.append(p); });
    // The first value arrives without any write and is empty, as no profile exists. Waiting for
    // each value before the next write ties sizes 1 to 4 to one step each: initial state,
    // creation, edit, deletion.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_FALSE(seen.last().has_value());

    const QString uuid = await(repo.createProfile(ana()));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    ASSERT_TRUE(seen.last().has_value());
    EXPECT_EQ(seen.last()->uuid, uuid);

    UserProfilesCompanion units;
    units.unitSystem = UnitSystemValue::metric;
    await(repo.updateProfile(uuid, units));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last()->unitSystem, UnitSystemValue::metric);

    UserProfilesCompanion gone;
    // Here the deletion goes through updateProfile, which accepts deletedAt like any other column;
    // watchers then get an empty value and not the deleted profile.
    gone.deletedAt = clock->nowMs();
    await(repo.updateProfile(uuid, gone));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_FALSE(seen.last().has_value());
    EXPECT_FALSE(await(repo.readPrimary()).has_value());
}

// --- readings ------------------------------------------------------------------------------------------------

class Readings : public ProfileRepositoryTest {
protected:
    // Prepares a profile and the uuid of its weight definition for each reading test. A failed
    // assertion here keeps the test body from running, so no test goes on with empty uuids.
    void SetUp() override {
        // In Berlin the clocks go back on 27 October 2024, so its two midnights are 25 hours, or
        // 90000 seconds, apart. Any other difference means local times are not computed in that
        // zone, and the day keys expected below would be wrong.
        ASSERT_EQ(localTime(2024, 10, 27).secsTo(localTime(2024, 10, 28)), 25 * 3600)
            << "the Europe/Berlin zone is not installed";
        profile = await(repo.createProfile(ana()));
        weight = definition(profile, "weight").uuid;
    }
    // Writes for the fixture's own profile and waits for the write to finish, so calls take effect
    // in the order they appear.
    void record(const QString& def, const QDateTime& at, double value, MeasurementReadingExtras extras = {}) {
        await(repo.recordMeasurement(def, profile, at, value, std::move(extras)));
    }
    QString profile;
    QString weight;
};

// One definition has at most one row per local day. The second reading updates that row in place:
// uuid and createdAt stay, while value, updatedAt and revision change.
TEST_F(Readings, ASecondReadingOnTheSameDayReplacesTheFirst) {
    record(weight, localTime(2024, 5, 6, 7, 0), 80.0);
    const MeasurementRecord first = readings(temp.db()).first();
    clock->advance(std::chrono::milliseconds(2));
    record(weight, localTime(2024, 5, 6, 21, 0), 79.6);

    const QList<MeasurementRecord> rows = readings(temp.db());
    ASSERT_EQ(rows.size(), 1);
    const MeasurementRecord& r = rows.first();
    EXPECT_EQ(r.value, 79.6);
    EXPECT_EQ(r.revision, 2);
    EXPECT_EQ(r.recordedAt, utcMs(2024, 5, 5, 22));  // local midnight of 6 May (summer time)
    EXPECT_EQ(r.uuid, first.uuid);
    EXPECT_EQ(r.createdAt, first.createdAt);
    EXPECT_GT(r.updatedAt, first.updatedAt);
    EXPECT_EQ(r.profileUuid, profile);
    EXPECT_EQ(r.definitionUuid, weight);
    EXPECT_EQ(first.revision, 1);
    EXPECT_FALSE(first.deletedAt.has_value());
}

TEST_F(Readings, EachReadingIsKeyedByTheLocalMidnightOfItsDay) {
    // Times near midnight and on the two days whose length the clock change alters. The keys are written as UTC
    // instants: midnight in Berlin is 23:00 UTC the day before in winter and 22:00 UTC in summer.
    struct Case {
        // The moment the user took the reading, in local time.
        QDateTime at;
        // The recordedAt value expected for it, in UTC milliseconds.
        qint64 key;
    };
    const Case cases[] = {
        {localTime(2024, 1, 14, 23, 59), utcMs(2024, 1, 13, 23)},
        {localTime(2024, 1, 15, 0, 1), utcMs(2024, 1, 14, 23)},
        {localTime(2024, 1, 15, 0, 0), utcMs(2024, 1, 14, 23)},
        {localTime(2024, 3, 31, 1, 30), utcMs(2024, 3, 30, 23)},  // before the spring change, same day as ...
        {localTime(2024, 3, 31, 12, 0), utcMs(2024, 3, 30, 23)},  // ... this one after it
        {localTime(2024, 4, 1, 0, 30), utcMs(2024, 3, 31, 22)},   // the next day starts 23 hours later
        {localTime(2024, 10, 26, 23, 30), utcMs(2024, 10, 25, 22)},
        {localTime(2024, 10, 27, 0, 30), utcMs(2024, 10, 26, 22)},
        {localTime(2024, 10, 27, 23, 30), utcMs(2024, 10, 26, 22)},  // 24 hours later, still the 25-hour day
        {localTime(2024, 10, 28, 0, 10), utcMs(2024, 10, 27, 23)},
    };
    // Checks the key calculation on its own first, so a wrong key is reported with its time before
    // the stored rows are compared.
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileRepository::readingDayKey(c.at), c.key) << c.at.toString(Qt::ISODate).toStdString();
    }

    double value = 70;
    // Writes ten readings valued 70 to 79 in table order. They fall on seven days, so three of
    // them are replaced: 71, 73 and 77.
    for (const Case& c : cases) record(weight, c.at, value++);
    QList<qint64> keys;
    QList<double> values;
    for (const MeasurementRecord& r : readings(temp.db())) {
        keys << r.recordedAt;
        values << r.value;
    }
    EXPECT_EQ(keys, (QList<qint64>{utcMs(2024, 1, 13, 23), utcMs(2024, 1, 14, 23), utcMs(2024, 3, 30, 23),
                                   utcMs(2024, 3, 31, 22), utcMs(2024, 10, 25, 22), utcMs(2024, 10, 26, 22),
                                   utcMs(2024, 10, 27, 23)}));
    // The last reading of each day won.
    EXPECT_EQ(values, (QList<double>{70, 72, 74, 75, 76, 78, 79}));
}

TEST_F(Readings, RecordingOnADeletedDayRevivesTheSameRow) {
    record(weight, localTime(2024, 5, 6, 7), 80.0, {.notes = QStringLiteral("after the holiday")});
    const MeasurementRecord original = readings(temp.db()).first();
    // A second repository on the same database, because readings are deleted through
    // ProgressRepository.
    ProgressRepository progress(temp.database(), randomUuids());
    await(progress.deleteRecord(original.uuid));
    // The row is still in the table and only marked as deleted, which is what lets the next
    // reading for that day reuse it.
    ASSERT_TRUE(readings(temp.db()).first().deletedAt.has_value());

    // Passes no notes, so the earlier ones must survive both the deletion and the new value; the
    // later call that does pass notes replaces them.
    record(weight, localTime(2024, 5, 6, 19), 79.0);
    const QList<MeasurementRecord> rows = readings(temp.db());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().uuid, original.uuid);
    EXPECT_FALSE(rows.first().deletedAt.has_value());
    EXPECT_EQ(rows.first().value, 79.0);
    EXPECT_EQ(rows.first().revision, 3);  // the deletion counted too
    EXPECT_EQ(rows.first().notes, QStringLiteral("after the holiday"));

    record(weight, localTime(2024, 5, 6, 20), 78.5, {.notes = QStringLiteral("evening")});
    EXPECT_EQ(readings(temp.db()).first().notes, QStringLiteral("evening"));
}

// Extras left out of a replacement are treated differently: the second value is kept, but the
// context is cleared, because it describes where the replaced value came from. Extras that are
// given overwrite what was stored.
TEST_F(Readings, OptionalPartsOfAReplacedReading) {
    const QString pressure = definition(profile, "blood_pressure").uuid;
    const QString fat = definition(profile, "body_fat").uuid;
    const QDateTime day = localTime(2024, 2, 2, 8);

    record(pressure, day, 120, {.valueSecondary = 80.0});
    record(pressure, day, 118);  // no second value given: the diastolic one stays
    record(fat, day, 24.1, {.context = QStringLiteral("navy-estimate")});
    record(fat, day, 22.0);  // typed by the user: no longer an estimate

    MeasurementRecord bp{};
    MeasurementRecord bf{};
    // The conditional yields a reference to one of the two records, so each row is assigned to its
    // own variable. This relies on there being a single row per definition.
    for (const MeasurementRecord& r : readings(temp.db())) (r.definitionUuid == pressure ? bp : bf) = r;
    EXPECT_EQ(bp.value, 118);
    EXPECT_EQ(bp.valueSecondary, 80.0);
    EXPECT_FALSE(bp.context.has_value());
    EXPECT_EQ(bf.value, 22.0);
    EXPECT_FALSE(bf.context.has_value());
    EXPECT_FALSE(bf.valueSecondary.has_value());

    record(pressure, day, 117, {.valueSecondary = 76.0, .context = QStringLiteral("cuff")});
    for (const MeasurementRecord& r : readings(temp.db())) {
        if (r.definitionUuid != pressure) continue;
        EXPECT_EQ(r.valueSecondary, 76.0);
        EXPECT_EQ(r.context, QStringLiteral("cuff"));
        // The third write to the same row: 120, then 118, then 117.
        EXPECT_EQ(r.revision, 3);
    }
}

TEST_F(Readings, ReadingsOfOtherMeasurementsAndProfilesKeepTheirOwnRows) {
    const QString waist = definition(profile, "waist").uuid;
    const QString other = await(repo.createProfile(ana()));
    // The same built-in measurement has a separate definition, with its own uuid, in each profile,
    // so both weights can be recorded for the same day.
    const QString otherWeight = definition(other, "weight").uuid;
    const QDateTime day = localTime(2024, 6, 1, 9);
    record(weight, day, 80);
    record(waist, day, 84);
    await(repo.recordMeasurement(otherWeight, other, day, 60));
    const QList<MeasurementRecord> rows = readings(temp.db());
    ASSERT_EQ(rows.size(), 3);
    // Revision 1 throughout shows that no reading was taken for a replacement of another, even
    // though all three fall on one day.
    for (const MeasurementRecord& r : rows) EXPECT_EQ(r.revision, 1);
}

// --- guidance --------------------------------------------------------------------------------------------------

TEST(MeasurementGuidance, BuiltInKeysWithTheirTexts) {
    // Compares one entry word for word; the table further down checks the other keys just for
    // which parts are present.
    const auto waist = guidanceFor(QStringLiteral("waist"));
    ASSERT_TRUE(waist.has_value());
    EXPECT_EQ(waist->where, QStringLiteral("Around the narrowest part of the torso, usually just above the navel and "
                                           "below the ribs. If there is no obvious narrowest point, use the navel and "
                                           "use it every time."));
    EXPECT_EQ(waist->how, QStringLiteral("Stand relaxed with the feet together, arms at the sides. Breathe out "
                                         "normally and read the tape at the end of the breath \u2014 do not hold your "
                                         "breath in or push your stomach out."));
    EXPECT_EQ(waist->everyTime, QStringLiteral("This is the measurement people most often take differently twice. "
                                               "Pick the navel or the narrowest point, write down which, and never "
                                               "change it."));

    // Which built-in keys have guidance, and which of those say what to keep the same every time.
    struct Case {
        const char* key;
        bool guided;
        // Has no effect where guided is false, since the loop skips those rows before looking at
        // it.
        bool everyTime;
    };
    const Case cases[] = {
        {"weight", true, true},         {"body_fat", true, true},        {"waist", true, true},
        {"chest", true, true},          {"chest_under", true, true},     {"hips", true, false},
        {"upper_arm_left", true, true}, {"upper_arm_right", true, true}, {"thigh_left", true, false},
        {"thigh_right", true, false},   {"neck", true, true},            {"calf_left", true, false},
        {"calf_right", true, false},    {"forearm_left", true, false},   {"forearm_right", true, false},
        {"shoulders", true, false},     {"blood_pressure", false, false}, {"resting_heart_rate", false, false},
        {"heart_rate_variability", false, false}, {"blood_glucose", false, false}, {"blood_oxygen", false, false},
        {"body_temperature", false, false},       {"respiratory_rate", false, false},
    };
    int guided = 0;
    for (const Case& c : cases) {
        const auto g = guidanceFor(QString::fromLatin1(c.key));
        EXPECT_EQ(g.has_value(), c.guided) << c.key;
        // Keys without guidance end here, and so does a key whose guidance is unexpectedly absent:
        // the failure is already recorded, and reading through the empty optional must be avoided.
        if (!g) continue;
        ++guided;
        EXPECT_FALSE(g->where.isEmpty()) << c.key;
        EXPECT_FALSE(g->how.isEmpty()) << c.key;
        EXPECT_EQ(g->everyTime.has_value(), c.everyTime) << c.key;
    }
    // Of the 23 built-in keys, 16 have guidance, from weight to shoulders; the seven from
    // blood_pressure on have none.
    EXPECT_EQ(guided, 16);
}

TEST(MeasurementGuidance, SidesShareTheirTextsExceptOnTheUpperArm) {
    const char* const pairs[][2] = {
        {"thigh_left", "thigh_right"}, {"calf_left", "calf_right"}, {"forearm_left", "forearm_right"}};
    for (const auto& [left, right] : pairs) {
        // Compares the complete results, so where, how and everyTime must all agree between left
        // and right.
        EXPECT_EQ(guidanceFor(QString::fromLatin1(left)), guidanceFor(QString::fromLatin1(right))) << left;
    }
    const auto left = guidanceFor(QStringLiteral("upper_arm_left"));
    const auto right = guidanceFor(QStringLiteral("upper_arm_right"));
    // Fatal, as the lines below read through both optionals.
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->where, right->where);
    EXPECT_EQ(left->how, right->how);
    EXPECT_NE(left->everyTime, right->everyTime);
    EXPECT_EQ(right->everyTime, QStringLiteral("Most people are a little larger on their dominant side. That is "
                                               "normal and is not something to correct."));
}

// Keys must match exactly: a capital letter or a trailing space is enough to find nothing. A valid
// built-in key such as blood_pressure may also have no guidance, so an empty result does not mean
// the key is unknown.
TEST(MeasurementGuidance, OtherTextsAndNoKeyGiveNone) {
    for (const char* key : {"Waist", "waist ", "", "knee", "blood_pressure"}) {
        EXPECT_FALSE(guidanceFor(QString::fromLatin1(key)).has_value()) << key;
    }
    // A definition's built-in key is optional, and the lookup accepts its absence directly, so
    // callers need not test for it first.
    EXPECT_FALSE(guidanceFor(std::nullopt).has_value());
}

}  // namespace
}  // namespace tvl
