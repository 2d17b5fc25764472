/*
 * Checks measurement tracks, live queries and soft deletion against a temporary database, using
 * the calendar of Europe/Berlin. Readings go in through the profile repository, which also creates
 * the profiles and their definitions, and come back through the progress repository; both work on
 * the same database. Setup has to create a profile and map its built-in keys to definition uuids
 * before a test can record anything. Expected dates are local midnights, because a reading is
 * stored under its day and not under the time it was taken. Some tests read the raw rows, where
 * deleted readings are still present, to see what a deletion wrote.
 */
#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "support/temp_database.h"
#include "profile_tables.g.h"
#include "support/local_time.h"


#include <gtest/gtest.h>

#include <ctime>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

using test::localTime;

QList<double> values(const MeasurementSeries& s) {
    QList<double> out;
    for (const SeriesPoint& p : s.points()) out << p.value;
    return out;
}

// A track without a built-in key becomes an empty string, so the result keeps one entry per track
// and comparisons check the order too.
QStringList keys(const QList<MeasurementTrack>& tracks) {
    QStringList out;
    for (const MeasurementTrack& t : tracks) out << t.definition.builtinKey.value_or(QString());
    return out;
}

// The pointer aims into the list passed in, so that list has to outlive it and stay unchanged.
// Null means that no track has the key.
const MeasurementTrack* trackOf(const QList<MeasurementTrack>& tracks, const char* key) {
    for (const MeasurementTrack& t : tracks) {
        if (t.definition.builtinKey == QString::fromLatin1(key)) return &t;
    }
    return nullptr;
}

class Tracks : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. 27 October 2024 lasts 25 hours in
    // Berlin, 90000 seconds instead of 86400, so a fallback to UTC is noticed before it can skew
    // the day checks.
    void SetUp() override {
        ASSERT_EQ(localTime(2024, 10, 27).secsTo(localTime(2024, 10, 28)), 25 * 3600)
            << "the Europe/Berlin zone is not installed";
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Kim");
        profile = await(profiles.createProfile(request));
        for (const MeasurementDefinition& d : await(profiles.readMeasurementDefinitions(profile))) {
            // The key is dereferenced without a check, so the definitions of a fresh profile must
            // all carry one.
            definitionByKey.insert(*d.builtinKey, d.uuid);
        }
    }
    // An unknown key gives an empty uuid and no failure, so a misspelt key goes unnoticed here.
    QString def(const char* key) const { return definitionByKey.value(QString::fromLatin1(key)); }
    void record(const char* key, const QDateTime& at, double value) {
        await(profiles.recordMeasurement(def(key), profile, at, value));
    }
    // Compares day keys, so a reading recorded at 7:00 is found by asking for its midnight.
    // Deleted rows are found as well, which lets a test inspect a row after its deletion.
    std::optional<MeasurementRecord> readingOn(const char* key, const QDateTime& day) {
        for (const MeasurementRecord& r : allReadings()) {
            if (r.definitionUuid == def(key) && r.recordedAt == ProfileRepository::readingDayKey(day)) return r;
        }
        return std::nullopt;
    }
    QList<MeasurementRecord> allReadings() {
        // The select has no filter on profile or deletion. The job captures a plain pointer to the
        // database, not the fixture.
        TvlDatabase* d = &temp.db();
        return await(d->run([d](Connection& c) { return c.select(d->measurementRecords()).get(); }));
    }
    QList<MeasurementTrack> tracks(const DateRange& range, bool enabledOnly = true) {
        return await(progress.tracks(profile, range, enabledOnly));
    }

    // First, so the zone is set before the database starts and restored after it has closed.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    // Both repositories are built from the temporary database, so it has to be declared above
    // them.
    ProfileRepository profiles{temp.database(), randomUuids()};
    ProgressRepository progress{temp.database(), randomUuids()};
    QString profile;
    QHash<QString, QString> definitionByKey;
};

TEST_F(Tracks, OneTrackPerDefinitionWithTheRangesReadingsAndTheNewestOfAll) {
    record("weight", localTime(2024, 3, 1, 7), 82);
    record("weight", localTime(2024, 3, 5, 7), 81);
    record("weight", localTime(2024, 3, 10, 22), 80);  // on the range's last day, late in the evening
    record("weight", localTime(2024, 3, 12, 7), 79);   // after the range
    record("waist", localTime(2024, 2, 1, 7), 90);     // only before the range

    // A track is made for each switched-on definition, not for each one with readings: hips and
    // neck are listed although nothing was recorded for them.
    const QList<MeasurementTrack> list = tracks(DateRange(QDate(2024, 3, 5), QDate(2024, 3, 10)));
    EXPECT_EQ(keys(list), (QStringList{QStringLiteral("weight"), QStringLiteral("waist"), QStringLiteral("chest"),
                                       QStringLiteral("hips"), QStringLiteral("neck")}));

    const MeasurementTrack* weight = trackOf(list, "weight");
    ASSERT_TRUE(weight);
    EXPECT_EQ(values(weight->series), (QList<double>{81, 80}));
    EXPECT_EQ(weight->series.points().first().date, localTime(2024, 3, 5));  // the day's local midnight
    EXPECT_EQ(weight->series.points().last().date, localTime(2024, 3, 10));
    ASSERT_TRUE(weight->latest.has_value());
    EXPECT_EQ(weight->latest->value, 79);  // newest of all dates, outside the range
    EXPECT_TRUE(weight->hasHistory());

    const MeasurementTrack* waist = trackOf(list, "waist");
    ASSERT_TRUE(waist);
    // The February reading gives waist a latest value but no history, so the two have to be
    // checked separately.
    EXPECT_FALSE(waist->hasHistory());
    ASSERT_TRUE(waist->latest.has_value());
    EXPECT_EQ(waist->latest->value, 90);

    const MeasurementTrack* chest = trackOf(list, "chest");
    ASSERT_TRUE(chest);
    EXPECT_FALSE(chest->hasHistory());
    EXPECT_FALSE(chest->latest.has_value());

    // With switched-off definitions included, the same range gives 23 tracks instead of 5.
    EXPECT_EQ(tracks(DateRange(QDate(2024, 3, 5), QDate(2024, 3, 10)), false).size(), 23);
}

TEST_F(Tracks, RangesClipTheSeriesInclusively) {
    record("weight", localTime(2024, 3, 30, 8), 1);
    record("weight", localTime(2024, 3, 31, 8), 2);  // the 23-hour day
    record("weight", localTime(2024, 4, 1, 8), 3);
    // On this day 23:30 is 24.5 hours after midnight. A day counted as 24 hours would end at 23:00
    // and lose this reading to the next day.
    record("weight", localTime(2024, 10, 27, 23, 30), 4);  // late on the 25-hour day
    record("weight", localTime(2024, 10, 28, 0, 30), 5);
    struct Case {
        std::optional<QDate> from;
        QDate to;
        QList<double> expected;
    };
    const Case cases[] = {
        {std::nullopt, QDate(2024, 12, 31), {1, 2, 3, 4, 5}},  // no start: all of history
        {std::nullopt, QDate(2024, 3, 31), {1, 2}},
        {QDate(2024, 3, 31), QDate(2024, 3, 31), {2}},
        {QDate(2024, 3, 31), QDate(2024, 4, 1), {2, 3}},
        {QDate(2024, 4, 2), QDate(2024, 10, 26), {}},
        {QDate(2024, 10, 27), QDate(2024, 10, 27), {4}},
        {QDate(2024, 10, 28), QDate(2024, 10, 28), {5}},
    };
    for (const Case& c : cases) {
        const DateRange range(c.from, c.to);
        const QList<MeasurementTrack> list = tracks(range);
        const MeasurementTrack* weight = trackOf(list, "weight");
        ASSERT_TRUE(weight);
        EXPECT_EQ(values(weight->series), c.expected) << range.toString().toStdString();
        // The newest reading does not depend on the range: it is 5 even for ranges that end in
        // March.
        EXPECT_EQ(weight->latest->value, 5);
    }
}

TEST_F(Tracks, DeletedReadingsAndOtherProfilesStayOut) {
    record("weight", localTime(2024, 5, 1, 7), 70);
    record("weight", localTime(2024, 5, 2, 7), 71);
    CreateProfileRequest request;
    request.displayName = QStringLiteral("Lee");
    const QString other = await(profiles.createProfile(request));
    QString otherWeight;
    // The second profile has definitions of its own. def() would return the first profile's uuid,
    // so the right one is looked up here.
    for (const MeasurementDefinition& d : await(profiles.readMeasurementDefinitions(other))) {
        if (d.builtinKey == QStringLiteral("weight")) otherWeight = d.uuid;
    }
    await(profiles.recordMeasurement(otherWeight, other, localTime(2024, 5, 3, 7), 55));
    await(progress.deleteRecord(readingOn("weight", localTime(2024, 5, 2))->uuid));

    const QList<MeasurementTrack> list = tracks(DateRange(std::nullopt, QDate(2024, 5, 31)));
    const MeasurementTrack* weight = trackOf(list, "weight");
    ASSERT_TRUE(weight);
    EXPECT_EQ(values(weight->series), QList<double>{70});
    // The deleted 71 and the other profile's 55 are both newer than 70, so the latest value has to
    // pass over them and fall back to 1 May.
    EXPECT_EQ(weight->latest->value, 70);
}

TEST_F(Tracks, WatchTracksEmitsAfterEveryChangeToDefinitionsOrReadings) {
    // Declared before the subscription so that it is destroyed after it, since the callback holds
    // a reference to this list.
    QList<QList<MeasurementTrack>> seen;
    QObject context;
    WatchSubscription sub =
        progress.watchTracks(profile, DateRange(std::nullopt, QDate(2024, 12, 31)))
            .listen(&context, [&](const QList<MeasurementTrack>& t) { seen.append(t); });
    // The first list arrives without any write. The single writes that follow each wait for their
    // own list before the next one starts, which is what makes exact counts possible.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.last().size(), 5);

    // Switching a measurement off drops its track from a stream of switched-on ones.
    await(profiles.setMeasurementEnabled(def("waist"), false));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(keys(seen.last()), (QStringList{QStringLiteral("weight"), QStringLiteral("chest"),
                                              QStringLiteral("hips"), QStringLiteral("neck")}));

    record("weight", localTime(2024, 6, 1, 7), 77);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(values(trackOf(seen.last(), "weight")->series), QList<double>{77});

    // The same day again: the token is compared with nothing, so a rewrite of a row emits as well.
    record("weight", localTime(2024, 6, 1, 20), 76.5);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(values(trackOf(seen.last(), "weight")->series), QList<double>{76.5});

    // Writes in quick succession may share a re-read, but the lists arrive in the order of the writes.
    for (int i = 0; i < 5; ++i) record("weight", localTime(2024, 6, 2 + i, 7), 70.0 + i);
    // Six points are the one of 1 June plus five for 2 to 6 June. The wait is on the length of the
    // series because the number of lists is not fixed when writes share a re-read.
    ASSERT_TRUE(waitUntil([&] { return trackOf(seen.last(), "weight")->series.size() == 6; }));
    // Index 3 is the list that holds just 76.5. From there each list must be longer than the one
    // before, so a repeated or out-of-order list fails the test.
    for (qsizetype i = 4; i < seen.size(); ++i) {
        EXPECT_GT(trackOf(seen.at(i), "weight")->series.size(), trackOf(seen.at(i - 1), "weight")->series.size());
    }
}

TEST_F(Tracks, WatchRecordsListsLiveReadingsOldestFirst) {
    QList<QList<MeasurementRecord>> seen;
    QObject context;
    WatchSubscription sub = progress.watchRecords(def("neck"), profile)
                                .listen(&context, [&](const QList<MeasurementRecord>& r) { seen.append(r); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.last().isEmpty());

    record("neck", localTime(2024, 7, 9), 38);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    // Written second but dated a week earlier, so it has to be listed first: the order follows the
    // reading's day, not the insertion.
    record("neck", localTime(2024, 7, 2), 39);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    ASSERT_EQ(seen.last().size(), 2);
    EXPECT_EQ(seen.last().at(0).value, 39);
    EXPECT_EQ(seen.last().at(1).value, 38);

    // Removes the 39 of 2 July, which leaves the later reading as the whole list.
    await(progress.deleteRecord(seen.last().at(0).uuid));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    ASSERT_EQ(seen.last().size(), 1);
    EXPECT_EQ(seen.last().first().value, 38);
}

TEST_F(Tracks, LatestOnOrBeforeFindsTheReadingInForceOnADay) {
    record("weight", localTime(2024, 10, 20, 7), 80);
    record("weight", localTime(2024, 10, 27, 7), 79);  // the 25-hour day
    record("weight", localTime(2024, 10, 28, 7), 78);
    record("weight", localTime(2024, 10, 30, 7), 77);
    struct Case {
        QDateTime at;
        std::optional<double> expected;
    };
    // Since readings count from midnight, 20 October at 0:00 already finds the 80 recorded at
    // 7:00, while one minute earlier there is nothing. After the last reading its value stays in
    // force, so January still gives 77.
    const Case cases[] = {
        {localTime(2024, 10, 19, 23, 59), std::nullopt},
        {localTime(2024, 10, 20, 0, 0), 80},
        {localTime(2024, 10, 26, 12, 0), 80},
        {localTime(2024, 10, 27, 8, 0), 79},  // the day's own reading, stored at its midnight
        {localTime(2024, 10, 27, 23, 59), 79},
        {localTime(2024, 10, 28, 8, 0), 78},  // ignores the next reading two days later
        {localTime(2024, 10, 29, 8, 0), 78},
        {localTime(2025, 1, 1, 8, 0), 77},
    };
    for (const Case& c : cases) {
        const auto found = await(progress.latestOnOrBefore(c.at, def("weight"), profile));
        // Both sides are optionals, so finding nothing is compared like a value and an empty
        // result is never dereferenced.
        EXPECT_EQ(found ? std::optional<double>(found->value) : std::nullopt, c.expected)
            << c.at.toString(Qt::ISODate).toStdString();
    }
    // Without 28 October, a question about the 29th has to go back two days to the 79 of the 27th.
    await(progress.deleteRecord(readingOn("weight", localTime(2024, 10, 28))->uuid));
    EXPECT_EQ(await(progress.latestOnOrBefore(localTime(2024, 10, 29, 8), def("weight"), profile))->value, 79);
    EXPECT_FALSE(await(progress.latestOnOrBefore(localTime(2024, 12, 1), def("waist"), profile)).has_value());
}

TEST_F(Tracks, DeletingTwiceRaisesTheRevisionTwiceAndMovesTheTime) {
    record("hips", localTime(2024, 8, 1, 9), 99);
    const MeasurementRecord stored = *readingOn("hips", localTime(2024, 8, 1));

    await(progress.deleteRecord(stored.uuid));
    const MeasurementRecord once = *readingOn("hips", localTime(2024, 8, 1));
    // The second deletion needs a later time than the first, or the strict comparison of the two
    // deletion times below would fail.
    clock->advance(std::chrono::milliseconds(2));
    await(progress.deleteRecord(stored.uuid));
    const MeasurementRecord twice = *readingOn("hips", localTime(2024, 8, 1));

    // The second deletion raises the revision again, so a row that is already deleted is rewritten
    // and not skipped.
    EXPECT_EQ(once.revision, 2);
    EXPECT_EQ(twice.revision, 3);
    ASSERT_TRUE(once.deletedAt && twice.deletedAt);
    EXPECT_GT(*twice.deletedAt, *once.deletedAt);
    EXPECT_EQ(twice.updatedAt, *twice.deletedAt);
    // Nothing but the deletion columns changed.
    MeasurementRecord expected = stored;
    expected.deletedAt = twice.deletedAt;
    expected.updatedAt = twice.updatedAt;
    expected.revision = 3;
    EXPECT_EQ(twice, expected);

    const QList<MeasurementRecord> before = allReadings();
    // A uuid that matches no row is accepted and leaves the table as it was.
    await(progress.deleteRecord(QStringLiteral("00000000-0000-4000-8000-00000000f00d")));
    EXPECT_EQ(allReadings(), before);
}

}  // namespace
}  // namespace tvl
