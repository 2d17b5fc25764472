/*
 * Exercises HealthRepository, which keeps health entries for profiles and for clients, plus a
 * schedule for a medication entry. Tests add and change entries through the repository, then check
 * either the first list a watch delivers or the raw row, which stays readable after a removal.
 * Time comes from a manual clock, so a test moves it forward itself when a changed timestamp has
 * to show.
 */
#include "data/repositories/health/health_repository.h"

#include "platform/clock/clock.h"
#include "platform/errors.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::TempDatabase;
using test::waitUntil;

// The same id serves as profile and as client owner, so a query that mixed up the two kinds would
// show the wrong entries at once.
const QString kHealthOwner = QStringLiteral("00000000-0000-4000-8000-0000000000aa");

class HealthRepositoryTest : public ::testing::Test {
protected:
    // Takes the first list delivered and ends the subscription on return. On a timeout it records
    // a failure and returns an empty list, so a test expecting an empty list still fails.
    QList<HealthEntry> listOf(const Watched<QList<HealthEntry>>& watched) {
        std::optional<QList<HealthEntry>> latest;
        QObject context;
        const WatchSubscription sub = watched.listen(&context, [&](const QList<HealthEntry>& l) { latest = l; });
        EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
        return latest.value_or(QList<HealthEntry>{});
    }
    QStringList names(const QList<HealthEntry>& entries) {
        QStringList out;
        for (const HealthEntry& e : entries) out.append(e.name);
        return out;
    }
    // Selects by uuid alone, so a removed entry is still found. It expects exactly one row.
    HealthCondition stored(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return await(db->run([db, uuid](Connection& c) {
            const HealthConditionsTable& t = db->healthConditions();
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        }));
    }
    QString add(const char* name, HealthEntryKind kind = HealthEntryKind::condition) {
        return await(repo.addForProfile(kHealthOwner, NewHealthEntry{.name = QString::fromUtf8(name), .kind = kind}));
    }

    // The order of these three members matters: each is passed to the next one's constructor.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    HealthRepository repo{temp.database(), randomUuids()};
};

// A is made inactive, so it comes last although its name would sort near the front. The active
// entries ignore case, which puts b before Banana and not after it.
TEST_F(HealthRepositoryTest, CurrentEntriesFirstThenByNameWithoutCase) {
    const QString a = add("A");
    add("b");
    add("cherry");
    add("apple");
    add("Banana");
    await(repo.updateForProfile(a, HealthEntryChanges{.active = false}));
    EXPECT_EQ(names(listOf(repo.watchForProfile(kHealthOwner))), (QStringList{"apple", "b", "Banana", "cherry", "A"}));
}

TEST_F(HealthRepositoryTest, AnEntryReadsBackAsItWasAdded) {
    const QDateTime march3 = localTime(2021, 3, 3);
    const QString uuid = await(repo.addForProfile(
        kHealthOwner, NewHealthEntry{.name = QStringLiteral("Pollen Allergy"),
                               .kind = HealthEntryKind::allergy,
                               .catalogueKey = QStringLiteral("pollen"),
                               .diagnosedAt = march3,
                               .notes = QStringLiteral("Spring")}));
    const HealthCondition row = stored(uuid);
    EXPECT_EQ(row.kind, QStringLiteral("allergy"));
    EXPECT_EQ(row.searchText, QStringLiteral("pollen allergy"));
    EXPECT_EQ(row.provenance, Provenance::user);
    EXPECT_TRUE(row.active);
    EXPECT_EQ(row.revision, 1);
    // The conversion works on a row alone, without the database. It turns the stored date back
    // into the local time given on adding, and the kind text into its enum value.
    const HealthEntry e = HealthRepository::entryFromRow(row);
    EXPECT_EQ(e.since, march3);
    EXPECT_EQ(e.catalogueKey, QStringLiteral("pollen"));
    EXPECT_EQ(e.notes, QStringLiteral("Spring"));

    const QString plain = add("Knee");
    EXPECT_FALSE(HealthRepository::entryFromRow(stored(plain)).since);
    EXPECT_FALSE(stored(plain).notes);
}

// Fields left out of the changes keep their stored values. The first update is compared as a whole
// row, so a change to anything but active and updatedAt would fail.
TEST_F(HealthRepositoryTest, UpdatesWriteOnlyWhatIsGiven) {
    const QString uuid = await(repo.addForProfile(kHealthOwner, NewHealthEntry{.name = QStringLiteral("Asthma"),
                                                                               .diagnosedAt = localTime(2020, 1, 1),
                                                                               .notes = QStringLiteral("n")}));
    const HealthCondition before = stored(uuid);
    // Without this step updatedAt would be the same before and after, and the check for + 5 would
    // prove nothing.
    clock->advance(std::chrono::milliseconds(5));

    await(repo.updateForProfile(uuid, HealthEntryChanges{.active = false}));
    HealthCondition expected = before;
    expected.active = false;
    expected.updatedAt = before.updatedAt + 5;
    EXPECT_EQ(stored(uuid), expected);

    // A rename rewrites the search text; a date with the clear flag leaves no date.
    await(repo.updateForProfile(uuid, HealthEntryChanges{.name = QStringLiteral("Mild Asthma"),
                                                         .kind = HealthEntryKind::injury,
                                                         .diagnosedAt = localTime(2022, 2, 2),
                                                         .clearDiagnosedAt = true,
                                                         .notes = QString()}));
    const HealthCondition renamed = stored(uuid);
    EXPECT_EQ(renamed.searchText, QStringLiteral("mild asthma"));
    EXPECT_EQ(renamed.kind, QStringLiteral("injury"));
    EXPECT_FALSE(renamed.diagnosedAt);
    // Notes given as an empty string are stored as empty text, which differs from the absent notes
    // of an entry added without any.
    EXPECT_EQ(renamed.notes, QString());
    // Two updates have been made by now and the revision is still 1: these edits do not raise it.
    EXPECT_EQ(renamed.revision, 1);

    // A name the table refuses fails and writes nothing.
    EXPECT_THROW(await(repo.updateForProfile(uuid, HealthEntryChanges{.name = QString(161, QLatin1Char('x'))})),
                 InvalidDataException);
    EXPECT_THROW(await(repo.addForProfile(kHealthOwner, NewHealthEntry{.name = QString()})), InvalidDataException);
    // Both refused names, 161 characters and empty, leave the existing row exactly as it was.
    EXPECT_EQ(stored(uuid), renamed);
}

TEST_F(HealthRepositoryTest, ARemovedEntryLeavesTheListAndAnUnknownKindReadsAsACondition) {
    const QString uuid = add("Gluten", HealthEntryKind::intolerance);
    await(repo.removeForProfile(uuid));
    EXPECT_TRUE(listOf(repo.watchForProfile(kHealthOwner)).isEmpty());
    // An update still reaches a removed entry. It changes the name but does not bring the entry
    // back, as deletedAt stays set.
    await(repo.updateForProfile(uuid, HealthEntryChanges{.name = QStringLiteral("Coeliac")}));
    EXPECT_EQ(stored(uuid).name, QStringLiteral("Coeliac"));
    EXPECT_TRUE(stored(uuid).deletedAt);

    HealthCondition odd = stored(uuid);
    // Kind texts are matched with case, so this capitalised form is not recognised and falls back
    // to condition.
    odd.kind = QStringLiteral("Allergy");
    EXPECT_EQ(HealthRepository::entryFromRow(odd).kind, HealthEntryKind::condition);
}

TEST_F(HealthRepositoryTest, ProfileAndClientEntriesAreKeptApart) {
    add("Profile entry");
    const QString client =
        await(repo.addForClient(kHealthOwner, NewHealthEntry{.name = QStringLiteral("Client entry")}));
    EXPECT_EQ(names(listOf(repo.watchForProfile(kHealthOwner))), QStringList{"Profile entry"});
    EXPECT_EQ(names(listOf(repo.watchForClient(kHealthOwner))), QStringList{"Client entry"});
    await(repo.updateForClient(client, HealthEntryChanges{.active = false}));
    EXPECT_FALSE(listOf(repo.watchForClient(kHealthOwner)).first().active);
    await(repo.removeForClient(client));
    EXPECT_TRUE(listOf(repo.watchForClient(kHealthOwner)).isEmpty());
    // Removing the client entry must not touch the profile entry held under the same owner id.
    EXPECT_EQ(names(listOf(repo.watchForProfile(kHealthOwner))), QStringList{"Profile entry"});
}

// Setting, clearing and setting again reuses one row. A cleared schedule reads as absent, and the
// second set replaces the old values, including the dose, which is now gone.
TEST_F(HealthRepositoryTest, OneScheduleRowPerEntryForGood) {
    const QString entry = add("Vitamin D", HealthEntryKind::medication);
    EXPECT_FALSE(await(repo.scheduleFor(entry)));
    await(repo.clearSchedule(entry));  // nothing to clear

    MedicationSchedule schedule;
    schedule.dose = QStringLiteral("1 tablet");
    schedule.timesOfDay = {425, 1200};
    schedule.daysMask = 31;
    schedule.onDashboard = true;
    await(repo.setSchedule(entry, schedule));
    EXPECT_EQ(await(repo.scheduleFor(entry)), schedule);

    await(repo.clearSchedule(entry));
    EXPECT_FALSE(await(repo.scheduleFor(entry)));

    // The copy keeps the times and dashboard flag, drops the dose and changes the day mask, so a
    // value left over from the first schedule would show up.
    MedicationSchedule again = schedule.copyWith({.clearDose = true, .daysMask = 127});
    await(repo.setSchedule(entry, again));
    EXPECT_EQ(await(repo.scheduleFor(entry)), again);
    // Counts with plain SQL and no filter, so a cleared row left beside a new one would make this
    // 2.
    const qint64 rows = await(temp.db().run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM medication_schedules")).toInteger();
    }));
    EXPECT_EQ(rows, 1);
}

}  // namespace
}  // namespace tvl
