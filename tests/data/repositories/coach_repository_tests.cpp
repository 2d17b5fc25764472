/*
 * Exercises the coach repository on a temporary database whose clock the tests set by hand. A test
 * writes its starting state through repository calls, or straight into the tables where the
 * repository offers no way to make it, then awaits a future or takes the latest value of a watched
 * query and compares it. Times are built in the test's local time zone, since day and week figures
 * depend on local midnights and clock changes. Two tests about counting days use no database at
 * all. Set or advance the clock before the call that should see the new time.
 */
#include "data/repositories/coaching/coach_repository.h"

#include "coach_fixture.h"
#include "platform/errors.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::TempDatabase;
using test::waitUntil;

using test::kOtherCoach;

// Shorthand on top of the shared fixture, which supplies the database, the clock and the coach.
// The helpers wait for their writes, so what they made can be read as soon as they return.
class CoachRepositoryTest : public test::CoachDataTest {
protected:
    // An empty owner stands for the fixture's coach. The name is decoded as UTF-8, and no email or
    // phone is given.
    QString addClient(const char* name, const QString& owner = QString()) {
        return await(repo.addClient(owner.isEmpty() ? coach : owner, QString::fromUtf8(name), std::nullopt,
                                    std::nullopt));
    }
    // Reads the row afresh at each call, so two calls around an update show the state before and
    // after it. A missing client makes value() fail the test instead of yielding an empty client.
    Client stored(const QString& uuid) { return await(repo.client(uuid)).value(); }
    // A session written as it stands, for states booking does not make.
    QString session(const QString& client, const QDateTime& start, SessionStatus status = SessionStatus::scheduled,
                    qint64 minutes = 60, const QString& owner = QString(), bool deleted = false) {
        // The lambda below captures by copy, so it is handed a pointer to the database and not the
        // database object.
        TvlDatabase* db = &temp.db();
        const QString uuid = randomUuids()();
        const QString coachUuid = owner.isEmpty() ? coach : owner;
        await(db->run([=](Connection& c) {
            auto row = ScheduledSessionsCompanion::insert(uuid, 1, 1, coachUuid, client, start.toMSecsSinceEpoch());
            row.status = status;
            row.durationMinutes = minutes;
            // A row counts as deleted through having a value here at all; these tests use 1, 2 and
            // 5 to the same effect.
            if (deleted) row.deletedAt = qint64(2);
            c.insert(db->scheduledSessions(), row);
        }));
        return uuid;
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // members.
    QStringList names(const QList<Client>& clients) {
        QStringList out;
        for (const Client& c : clients) out.append(c.displayName);
        return out;
    }

    // Another name for the fixture's own repository, not a second one.
    CoachRepository& repo = coaches;
};

// --- the coach profile ---------------------------------------------------------------------------------------------

TEST(CoachProfile, IsMadeOnceWithItsDefaultsAndADeletedOneIsPassedOver) {
    // This test builds its own database and repository because its first check needs one with no
    // profile in it.
    auto clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    CoachRepository repo{temp.database(), randomUuids()};
    EXPECT_FALSE(await(repo.profile()));

    // Two first calls at once still make one profile.
    QFuture<QString> first = repo.ensureProfile(QStringLiteral(" Sam "));
    // Started before the first call is awaited. Both must give the same uuid, and the profile must
    // carry the first call's name, so looking for a profile and inserting one has to act as a
    // single step; otherwise both calls could find none and insert two.
    QFuture<QString> second = repo.ensureProfile(QStringLiteral("Other"));
    const QString uuid = await(first);
    EXPECT_EQ(await(second), uuid);
    const CoachProfile p = await(repo.profile()).value();
    EXPECT_EQ(p.uuid, uuid);
    EXPECT_EQ(p.coachName, QStringLiteral(" Sam "));  // taken unchanged
    // The clock has not been moved since the calls, so its present reading is also the time of
    // creation.
    EXPECT_EQ(p.createdAt, clock->nowMs());
    EXPECT_EQ(p.updatedAt, clock->nowMs());
    EXPECT_EQ(p.currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(p.invoicePrefix, QStringLiteral("INV-"));
    EXPECT_EQ(p.nextInvoiceNumber, 1);
    EXPECT_EQ(p.quietAfterDays, 14);
    EXPECT_TRUE(p.quietRequiresNothingBooked);
    EXPECT_TRUE(p.quietIncludesNeverSeen);
    EXPECT_FALSE(p.businessName);
    // With a live profile in place the call hands back its uuid and makes no new one.
    EXPECT_EQ(await(repo.ensureProfile(QStringLiteral("Coach"))), uuid);

    await(temp.db().run([](Connection& c) {
        // The row stays in the table and is merely marked. profile() must then answer empty, and
        // ensureProfile() must make a new row with a new uuid and not revive this one.
        c.customStatement(QStringLiteral("UPDATE coach_profiles SET deleted_at = 1"), {}, {QStringLiteral("coach_profiles")});
    }));
    EXPECT_FALSE(await(repo.profile()));
    const QString fresh = await(repo.ensureProfile(QStringLiteral("Coach")));
    EXPECT_NE(fresh, uuid);
    EXPECT_EQ(await(repo.profile())->uuid, fresh);
}

// --- clients -------------------------------------------------------------------------------------------------------

TEST_F(CoachRepositoryTest, AClientIsStoredAsGivenAndStartsActiveNow) {
    // The name has an accent, two spaces in the middle and one at the end, to tell the stored name
    // from the text made for searching.
    const QString uuid = await(repo.addClient(coach, QStringLiteral("Zoë  Smith "), QStringLiteral("z@x.org"),
                                              std::nullopt));
    const Client c = stored(uuid);
    EXPECT_EQ(c.displayName, QStringLiteral("Zoë  Smith "));
    // Search text is derived from the name: lower case, accents removed, runs of spaces made one
    // and the ends trimmed. The display name keeps all of these as typed.
    EXPECT_EQ(c.searchText, QStringLiteral("zoe smith"));
    EXPECT_EQ(c.email, QStringLiteral("z@x.org"));
    EXPECT_FALSE(c.phone);
    EXPECT_EQ(c.status, ClientStatus::active);
    EXPECT_EQ(c.startDate, clock->nowMs());
    EXPECT_EQ(c.provenance, Provenance::user);
    EXPECT_TRUE(c.tags.isEmpty());

    // An empty name and one of 161 characters are both refused with an exception. EXPECT_THROW
    // wraps the call and the wait together, so it may surface from either.
    EXPECT_THROW(await(repo.addClient(coach, QString(), std::nullopt, std::nullopt)), InvalidDataException);
    EXPECT_THROW(await(repo.addClient(coach, QString(161, QLatin1Char('x')), std::nullopt, std::nullopt)),
                 InvalidDataException);
    // An unknown uuid is an empty result, not an error.
    EXPECT_FALSE(await(repo.client(QStringLiteral("00000000-0000-4000-8000-00000000dead"))));
}

TEST_F(CoachRepositoryTest, ListsTheCoachsLiveClientsByNameWithoutCase) {
    // The mixed case matters: sorting by code units would put "Bea" before "amy", while the
    // expected order is amy, Bea, cal.
    const QString b = addClient("Bea");
    addClient("cal");
    addClient("amy");
    addClient("Other coach's", kOtherCoach);
    const QString gone = addClient("Aaron");
    await(temp.db().run([gone](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE clients SET deleted_at = 5 WHERE uuid = ?"), {SqlValue(gone)},
                          {QStringLiteral("clients")});
    }));
    QStringList everyStatus;
    for (ClientStatus status : {ClientStatus::lead, ClientStatus::onboarding, ClientStatus::paused,
                                ClientStatus::former, ClientStatus::archived}) {
        // Each client is named after its status, so the lists below show which statuses got
        // through. Indexing by the enum's value needs the names to be in declaration order from
        // zero. The temporary UTF-8 buffer lives until the end of the full expression, so the
        // pointer holds good during the call.
        const QString uuid = addClient(EnumNames<ClientStatus>::names().at(int(status)).toUtf8().constData());
        await(repo.setClientStatus(uuid, status));
    }
    // With false the five other statuses drop out and the active clients remain; with true they
    // are sorted in among the rest. The deleted client and the other coach's client appear in
    // neither list.
    EXPECT_EQ(names(await(repo.clients(coach, false))), (QStringList{"amy", "Bea", "cal"}));
    EXPECT_EQ(names(latest(repo.watchClients(coach, true))),
              (QStringList{"amy", "archived", "Bea", "cal", "former", "lead", "onboarding", "paused"}));
    // A deleted client is still found by uuid.
    EXPECT_TRUE(await(repo.client(gone)).has_value());
    EXPECT_TRUE(await(repo.client(b)).has_value());
}

TEST_F(CoachRepositoryTest, AStatusOtherThanActiveEndsTheClientAndActiveClearsTheEnd) {
    const QString uuid = addClient("Pat");
    // Kept to show later that making the client active again clears the end date without moving
    // the start date.
    const qint64 started = stored(uuid).startDate.value();
    // Without this step the end date would equal the start date, and the check could not tell
    // which of the two times was stored.
    clock->advance(std::chrono::hours(5));
    EXPECT_EQ(await(repo.setClientStatus(uuid, ClientStatus::paused)), 1);
    EXPECT_EQ(stored(uuid).endDate, clock->nowMs());
    EXPECT_EQ(stored(uuid).status, ClientStatus::paused);
    EXPECT_EQ(await(repo.setClientStatus(uuid, ClientStatus::active)), 1);
    EXPECT_FALSE(stored(uuid).endDate);
    EXPECT_EQ(stored(uuid).startDate, started);
    // The result is the number of rows changed, so an unknown uuid gives 0 and no exception.
    EXPECT_EQ(await(repo.setClientStatus(QStringLiteral("00000000-0000-4000-8000-00000000dead"),
                                         ClientStatus::former)),
              0);
}

TEST_F(CoachRepositoryTest, TagsAreTrimmedKeptOnceAndListedInUseByCodeUnits) {
    const QString a = addClient("A");
    // Four tags go in and two come out: the first is trimmed to "Strength", the empty one is
    // dropped, "strength" differs by case and stays, and the last repeats the first. The order of
    // first appearance is kept.
    EXPECT_EQ(await(repo.setClientTags(a, {QStringLiteral("  Strength "), QString(), QStringLiteral("strength"),
                                           QStringLiteral("Strength")})),
              1);
    EXPECT_EQ(stored(a).tags, (QStringList{"Strength", "strength"}));

    const QString paused = addClient("P");
    // Shares "Strength" with the first client, which must be listed once, and adds "mobility",
    // which must still count as in use after the client is paused.
    await(repo.setClientTags(paused, {QStringLiteral("mobility"), QStringLiteral("Strength")}));
    await(repo.setClientStatus(paused, ClientStatus::paused));
    const QString gone = addClient("G");
    await(repo.setClientTags(gone, {QStringLiteral("Deleted only")}));
    await(temp.db().run([gone](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE clients SET deleted_at = 5 WHERE uuid = ?"), {SqlValue(gone)});
    }));
    const QString elsewhere = addClient("E", kOtherCoach);
    await(repo.setClientTags(elsewhere, {QStringLiteral("Another coach")}));
    // Code unit order puts capital S (83) before m (109) and m before small s (115). Tags held by
    // just a deleted client or by another coach's client are left out.
    EXPECT_EQ(await(repo.tagsInUse(coach)), (QStringList{"Strength", "mobility", "strength"}));
}

// --- summaries and dashboard figures -------------------------------------------------------------------------------

TEST_F(CoachRepositoryTest, SummariesCountUpcomingSessionsTheLastCompletedOneAndLiveNotes) {
    // This is the moment that divides past from upcoming, so it must be set before the summaries
    // are read.
    clock->setNow(localTime(2026, 3, 14, 9, 30));
    const QString ann = addClient("Ann");
    const QString bob = addClient("Bob");
    const QString cy = addClient("Cy");
    session(ann, localTime(2026, 3, 1, 10), SessionStatus::completed);
    session(ann, localTime(2026, 3, 10, 10), SessionStatus::completed);
    session(ann, localTime(2026, 3, 20, 10), SessionStatus::cancelled);
    session(ann, localTime(2026, 3, 12, 10), SessionStatus::scheduled);  // in the past
    session(bob, localTime(2026, 3, 15, 10), SessionStatus::noShow);     // ahead: counts
    session(bob, localTime(2026, 3, 16, 10), SessionStatus::completed);  // ahead, and the last completed one
    session(bob, localTime(2026, 3, 14, 9, 30), SessionStatus::scheduled);  // starts this moment
    session(bob, localTime(2026, 3, 17, 10), SessionStatus::scheduled, 60, QString(), true);  // deleted
    session(bob, localTime(2026, 3, 18, 10), SessionStatus::scheduled, 60, kOtherCoach);
    await(repo.addNote(QStringLiteral("one"), ann, coach, NoteVisibility::private_));
    const QString gone = await(repo.addNote(QStringLiteral("two"), ann, coach, NoteVisibility::shareable));
    await(repo.addNote(QStringLiteral("three"), ann, coach, NoteVisibility::shareable));
    await(repo.addNote(QStringLiteral("other coach"), ann, kOtherCoach, NoteVisibility::shareable));
    await(repo.deleteNote(gone));

    // Summaries come back in name order, which the indexes below rely on: Ann, Bob, Cy.
    const QList<ClientSummary> all = await(repo.clientSummaries(coach, false));
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].client.uuid, ann);
    // Ann's one session after now is cancelled, and her scheduled one on 12 March is past, so
    // nothing is upcoming. The latter does not become her last session either, because that needs
    // the completed status; 10 March remains.
    EXPECT_EQ(all[0].upcomingCount, 0);
    EXPECT_EQ(all[0].lastSessionAt, localTime(2026, 3, 10, 10));
    // Four notes were written about Ann. One is deleted and one belongs to the other coach, which
    // leaves two.
    EXPECT_EQ(all[0].noteCount, 2);
    EXPECT_EQ(all[0].daysSinceLastSession(QDate(2026, 3, 14)), 4);
    EXPECT_EQ(all[1].client.uuid, bob);
    // The no-show on the 15th, the completed one on the 16th and the one starting at exactly 09:30
    // today make three. Upcoming therefore goes by start time, that very moment included, and not
    // by the scheduled status.
    EXPECT_EQ(all[1].upcomingCount, 3);
    EXPECT_EQ(all[1].lastSessionAt, localTime(2026, 3, 16, 10));
    // Bob's last completed session lies two days ahead of the given date, so the difference is not
    // positive.
    EXPECT_LE(all[1].daysSinceLastSession(QDate(2026, 3, 14)).value(), 0);
    EXPECT_EQ(all[1].noteCount, 0);
    EXPECT_EQ(all[2].client.uuid, cy);
    EXPECT_FALSE(all[2].lastSessionAt);
    // With no completed session the answer is empty, which callers must keep apart from 0, meaning
    // today.
    EXPECT_FALSE(all[2].daysSinceLastSession(QDate(2026, 3, 14)));
}

TEST(ClientSummaryDays, CountLocalCalendarDaysWhateverTheClocksDo) {
    struct Case {
        const char* what;
        QDateTime last;
        QDate today;
        qint64 days;
    };
    // The test time zone moves its clocks forward on 30 March 2025 and back on 26 October 2025.
    const Case cases[] = {
        {"yesterday late in the evening", localTime(2025, 6, 10, 23, 30), QDate(2025, 6, 11), 1},
        {"the same day", localTime(2025, 6, 11, 0, 0), QDate(2025, 6, 11), 0},
        {"a month over the spring change", localTime(2025, 3, 15, 10), QDate(2025, 4, 14), 30},
        {"the night of the spring change", localTime(2025, 3, 29, 23, 30), QDate(2025, 3, 30), 1},
        {"a month over the autumn change", localTime(2025, 10, 10, 0, 15), QDate(2025, 11, 9), 30},
        {"a session ahead", localTime(2025, 6, 13, 9), QDate(2025, 6, 11), -2},
    };
    // The result is the difference between two local dates, not elapsed hours. From 23:30 on 10
    // June to 11 June is 1, midnight on the 11th to the same date is 0, and the 13th seen from the
    // 11th is -2. Dividing milliseconds by 24 hours would go wrong where a clock change falls in
    // between.
    for (const Case& c : cases) {
        ClientSummary s;
        s.lastSessionAt = c.last;
        EXPECT_EQ(s.daysSinceLastSession(c.today), c.days) << c.what;
        s.lastSessionAt = c.last.toUTC();  // the local date counts, however the time is held
        EXPECT_EQ(s.daysSinceLastSession(c.today), c.days) << c.what;
    }
}

// The first two cases sit on either side of the limit: 20 March to 3 April is 14 dates apart and
// is listed, 21 March is 13 apart and is not. The third repeats the first with one upcoming
// session, which alone takes the client off the list.
TEST(ClientSummaryDays, TheDefaultRulesListAClientFourteenLocalDaysOnAcrossASummerTimeChange) {
    struct Case {
        const char* what;
        qint64 upcoming;
        std::optional<QDateTime> last;
        bool listed;
    };
    // 3 April 2025 lies after the clocks went forward on 30 March.
    const Case cases[] = {
        {"fourteen days by the calendar, an hour short of 14 x 24 hours", 0, localTime(2025, 3, 20, 18), true},
        {"thirteen days by the calendar", 0, localTime(2025, 3, 21, 0, 30), false},
        {"fourteen days but booked", 1, localTime(2025, 3, 20, 18), false},
        {"never seen", 0, std::nullopt, true},
    };
    for (const Case& c : cases) {
        ClientSummary s;
        s.upcomingCount = c.upcoming;
        s.lastSessionAt = c.last;
        // Default rules are what is being tested: fourteen days is already enough, a booking keeps
        // a client off, and a client without any last session is listed.
        EXPECT_EQ(notSeenRecently(s, AttentionRules(), QDate(2025, 4, 3)), c.listed) << c.what;
    }
}

TEST_F(CoachRepositoryTest, DashboardCountsHalfOpenLocalDaysAndWeeksFromMonday) {
    // Sunday 30 March 2025: the clocks go forward, so this day has 23 hours; its week began on Monday 24 March.
    clock->setNow(localTime(2025, 3, 30, 12));
    const QString ann = addClient("Ann");
    const QString paused = addClient("Paused");
    // Paused clients must not enter the client figure, nor must those of the other coach, so one
    // client is left to count.
    await(repo.setClientStatus(paused, ClientStatus::paused));
    addClient("Other coach's", kOtherCoach);
    session(ann, localTime(2025, 3, 24, 0, 0));                          // week: the Monday's first moment
    session(ann, localTime(2025, 3, 27, 10), SessionStatus::completed);  // week
    session(ann, localTime(2025, 3, 28, 10), SessionStatus::cancelled);  // never counts
    session(ann, localTime(2025, 3, 30, 0, 0), SessionStatus::noShow);   // today and week
    session(ann, localTime(2025, 3, 30, 23, 59));                        // today and week
    session(ann, localTime(2025, 3, 31, 0, 0));  // the next local midnight: neither today nor this week
    session(ann, localTime(2025, 3, 31, 0, 30));  // 24 hours after today's midnight has not yet passed: not today
    session(ann, localTime(2025, 3, 23, 23, 59));  // the week before
    session(ann, localTime(2025, 3, 30, 10), SessionStatus::scheduled, 60, kOtherCoach);
    // One active client, four sessions this week and two today. The week runs from Monday 24 March
    // 00:00 up to but not including Monday 31 March 00:00: the sessions on the 24th and 27th and
    // the two on the 30th. Today's end must be the next local midnight; adding 24 hours to the
    // 30th's midnight would reach 01:00 on the 31st and take in two more.
    EXPECT_EQ(await(repo.dashboardCounts(coach)), (DashboardCounts{1, 4, 2}));
}

// --- notes ---------------------------------------------------------------------------------------------------------

TEST_F(CoachRepositoryTest, NotesAreListedNewestFirstAndDeletedSoftlyByUuidAlone) {
    const QString ann = addClient("Ann");
    const QString bob = addClient("Bob");
    const QString first = await(repo.addNote(QStringLiteral("Knee feels better"), ann, coach, NoteVisibility::private_));
    // Gives the two notes different times, so that newest first has one right answer.
    clock->advance(std::chrono::minutes(1));
    // An empty body is accepted, unlike an empty client name.
    const QString second = await(repo.addNote(QString(), ann, coach, NoteVisibility::shareable));
    await(repo.addNote(QStringLiteral("about Bob"), bob, coach, NoteVisibility::private_));
    const QString foreign = await(repo.addNote(QStringLiteral("theirs"), ann, kOtherCoach, NoteVisibility::private_));

    QList<CoachNote> notes = latest(repo.watchNotes(ann, coach));
    // The note about Bob and the other coach's note about Ann are both left out: the list is
    // narrowed by client and by coach.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].uuid, second);
    EXPECT_EQ(notes[0].body, QString());
    EXPECT_EQ(notes[0].visibility, NoteVisibility::shareable);
    EXPECT_EQ(notes[1].uuid, first);
    EXPECT_EQ(notes[1].searchText, QStringLiteral("knee feels better"));
    EXPECT_EQ(notes[1].context, QStringLiteral("general"));
    EXPECT_FALSE(notes[1].pinned);
    EXPECT_FALSE(notes[1].refUuid);

    // Sets the time of deletion apart from the times of writing. If deleteNote left updated_at
    // alone, it would now differ from deleted_at and the count below would fall short.
    clock->advance(std::chrono::minutes(1));
    await(repo.deleteNote(first));
    await(repo.deleteNote(foreign));  // the uuid alone picks the row
    notes = latest(repo.watchNotes(ann, coach));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].uuid, second);
    // The two are the first note and the other coach's. Testing for a body that is not empty shows
    // that deletion keeps the text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_notes WHERE deleted_at IS NOT NULL AND deleted_at = "
                                   "updated_at AND body <> ''")),
              2);
    EXPECT_EQ(await(repo.clientSummaries(coach, false))[0].noteCount, 1);
}

// --- sessions ------------------------------------------------------------------------------------------------------

TEST_F(CoachRepositoryTest, BookingRefusesOnlyOverlappingLiveSessionsOfTheCoach) {
    const QString ann = addClient("Ann");
    const QString bob = addClient("Bob");
    // Describes a session already in the diary at ten, then the start of a new booking and whether
    // it should be saved. An empty owner means the fixture's coach.
    struct Case {
        const char* what;
        SessionStatus status;
        qint64 minutes;
        QString owner;
        bool deleted;
        QDateTime booking;
        bool saved;
    };
    const QDateTime ten = localTime(2026, 5, 4, 10);
    const Case cases[] = {
        {"right after", SessionStatus::scheduled, 60, QString(), false, localTime(2026, 5, 4, 11), true},
        {"ending as it starts", SessionStatus::scheduled, 60, QString(), false, localTime(2026, 5, 4, 9), true},
        {"half an hour in", SessionStatus::scheduled, 60, QString(), false, localTime(2026, 5, 4, 10, 30), false},
        {"half an hour before", SessionStatus::scheduled, 60, QString(), false, localTime(2026, 5, 4, 9, 30), false},
        {"the next hour of a 90-minute session", SessionStatus::scheduled, 90, QString(), false,
         localTime(2026, 5, 4, 11), false},
        {"after a 90-minute session", SessionStatus::scheduled, 90, QString(), false, localTime(2026, 5, 4, 11, 30),
         true},
        {"the same time as a cancelled one", SessionStatus::cancelled, 60, QString(), false, ten, true},
        {"the same time as a completed one", SessionStatus::completed, 60, QString(), false, ten, false},
        {"the same time as a no-show", SessionStatus::noShow, 60, QString(), false, ten, false},
        {"the same time as a deleted one", SessionStatus::scheduled, 60, QString(), true, ten, true},
        {"another coach's session", SessionStatus::scheduled, 60, kOtherCoach, false, ten, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight to the table, since booking makes just scheduled hours. It is Bob's
        // while the new booking is for Ann, so a clash is judged on the coach's time and not on
        // the client's.
        session(bob, ten, c.status, c.minutes, c.owner, c.deleted);
        // A refused booking is an empty result. Two sessions clash when each starts before the
        // other ends, so touching ends are allowed: a 90-minute session from 10:00 ends at 11:30
        // and blocks 11:00 but not 11:30.
        const std::optional<QString> booked = await(repo.bookSession(ann, coach, c.booking));
        EXPECT_EQ(booked.has_value(), c.saved);
        // Clear the day for the next case.
        await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM scheduled_sessions")); }));
    }
}

TEST_F(CoachRepositoryTest, ABookingIsAnHourWithNothingElseFilledIn) {
    const QString ann = addClient("Ann");
    const QDateTime start = localTime(2026, 5, 4, 10);
    const QString uuid = await(repo.bookSession(ann, coach, start)).value();
    const QList<ScheduledSession> sessions = latest(repo.watchClientSchedule(ann, coach));
    ASSERT_EQ(sessions.size(), 1);
    const ScheduledSession& s = sessions[0];
    EXPECT_EQ(s.uuid, uuid);
    EXPECT_EQ(s.startsAt, start.toMSecsSinceEpoch());
    EXPECT_EQ(s.durationMinutes, 60);
    EXPECT_EQ(s.status, SessionStatus::scheduled);
    EXPECT_FALSE(s.paid);
    EXPECT_FALSE(s.location);
    EXPECT_FALSE(s.sessionType);
    EXPECT_FALSE(s.clientServicePlanUuid);
    EXPECT_EQ(s.createdAt, clock->nowMs());

    // Moves time on so that the updatedAt check below cannot pass on the time of booking.
    clock->advance(std::chrono::minutes(3));
    EXPECT_EQ(await(repo.setSessionStatus(uuid, SessionStatus::cancelled)), 1);
    EXPECT_EQ(await(repo.setSessionStatus(uuid, SessionStatus::completed)), 1);  // any status over any other
    EXPECT_EQ(await(repo.setSessionStatus(QStringLiteral("00000000-0000-4000-8000-00000000dead"),
                                          SessionStatus::completed)),
              0);
    // Cancelled sessions may be set to completed, and the session keeps its place in the client's
    // schedule throughout.
    const ScheduledSession after = latest(repo.watchClientSchedule(ann, coach)).at(0);
    EXPECT_EQ(after.status, SessionStatus::completed);
    EXPECT_EQ(after.updatedAt, clock->nowMs());
    // Two status changes have gone by and the revision is still 1: setting a status stamps
    // updatedAt but does not count the revision up.
    EXPECT_EQ(after.revision, 1);
}

TEST_F(CoachRepositoryTest, SchedulesListTheirSpanInclusivelyAndTheClientsLatestFirst) {
    const QString ann = addClient("Ann");
    const QString bob = addClient("Bob");
    const QDateTime first = localTime(2026, 5, 4);
    const QDateTime last = localTime(2026, 5, 18);
    // Sits exactly on the start of the span and is cancelled, so it shows both that the bound is
    // included and that the schedule does not filter by status.
    const QString atStart = session(ann, first, SessionStatus::cancelled);
    const QString atEnd = session(bob, last);
    const QString middle = session(ann, localTime(2026, 5, 10, 9), SessionStatus::completed);
    // This one and the next fall just outside the span, a minute after its end and a millisecond
    // before its start.
    session(ann, last.addSecs(60));
    session(ann, first.addMSecs(-1));
    session(ann, localTime(2026, 5, 11, 9), SessionStatus::scheduled, 60, QString(), true);
    session(ann, localTime(2026, 5, 12, 9), SessionStatus::scheduled, 60, kOtherCoach);
    QStringList order;
    for (const ScheduledSession& s : latest(repo.watchSchedule(coach, first, last))) order.append(s.uuid);
    // The coach's schedule runs from earliest to latest and mixes clients.
    EXPECT_EQ(order, (QStringList{atStart, middle, atEnd}));
    const QList<ScheduledSession> anns = latest(repo.watchClientSchedule(ann, coach));
    // The client's schedule has no span, so the two sessions just outside it come back as well.
    // With those on 4 and 10 May that makes four, while the deleted one and the other coach's stay
    // out. The latest, a minute past midnight on 18 May, comes first.
    ASSERT_EQ(anns.size(), 4);
    EXPECT_GT(anns[0].startsAt, anns[1].startsAt);
    EXPECT_GT(anns[2].startsAt, anns[3].startsAt);
}

}  // namespace
}  // namespace tvl
