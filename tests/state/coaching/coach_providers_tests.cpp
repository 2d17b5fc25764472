/*
 * Exercises the coach's providers against a database of their own: clients, tags, sessions,
 * check-ins, tasks, leads and the attention rules. A test writes through the actions, or with raw
 * SQL where it wants to go round them, and then waits in becomes() until the provider shows the
 * change. The coach profile is made by the first write that needs one, so several tests count the
 * profile rows to show that reading makes none and that a second is not added. Dates are reckoned
 * from the fixture's clock, which some expectations depend on to the minute.
 */
#include "state/coaching/coach_providers.h"

#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "support/app_fixture.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::AppScope;
using test::await;
using test::localTime;
using test::waitUntil;

class CoachProviders : public ::testing::Test {
protected:
    // A Wednesday afternoon: the week still has a Friday to book, and today's midnight already
    // lies in the past. The counts and the booking window below rely on both.
    void SetUp() override { app.clock().setNow(localTime(2026, 3, 11, 15, 30)); }

    // Keeps the provider listened to (so a family member is not disposed) and waits until its data satisfy `ok`.
    template <class P, class F>
    bool becomes(const P& provider, F ok) {
        listened.append(scope.listen(provider, [] {}));
        // Polls for a fitting value, since after a write the provider may still show the one from
        // before it.
        return waitUntil([&] {
            const auto& v = scope.read(provider);
            return v.hasData() && ok(v.value());
        });
    }
    // Goes straight to the table, so a profile made by mistake is seen even if no provider has
    // delivered it.
    qint64 profiles() {
        return await(app.db().run([](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")).toInteger();
        }));
    }
    CoachActions& actions() { return *scope.read(coachActionsProvider); }
    CoachBusinessActions& business() { return *scope.read(coachBusinessActionsProvider); }
    // Waits until the profile stream has delivered. If it does not in time, the failure is
    // recorded and an empty string returned, so the test runs on and later failures may only
    // follow from this one.
    QString coachUuid() {
        EXPECT_TRUE(waitUntil([&] { return scope.read(coachUuidProvider).has_value(); }));
        return scope.read(coachUuidProvider).value_or(QString());
    }

    AppScope app;
    // A reference into `app`, which must therefore stay declared above it.
    ProviderScope& scope = app.scope();
    QList<int> listened;
};

TEST_F(CoachProviders, ANewDatabaseShowsNothingAndMakesNoProfile) {
    const auto empty = [](const auto& list) { return list.isEmpty(); };
    // becomes() asks for data first, so this tells "loaded, and there is no profile" from "still
    // loading".
    EXPECT_TRUE(becomes(coachProfileProvider, [](const std::optional<CoachProfile>& p) { return !p; }));
    EXPECT_FALSE(scope.read(coachUuidProvider));
    EXPECT_TRUE(becomes(clientsProvider(false), empty));
    EXPECT_TRUE(becomes(clientsProvider(true), empty));
    EXPECT_TRUE(becomes(clientSummariesProvider(true), empty));
    EXPECT_TRUE(becomes(coachTagsProvider, empty));
    EXPECT_TRUE(becomes(coachTasksProvider(false), empty));
    EXPECT_TRUE(becomes(clientNotesProvider(QStringLiteral("00000000-0000-4000-8000-0000000000a1")), empty));
    EXPECT_TRUE(becomes(upcomingSessionsProvider, empty));
    EXPECT_TRUE(becomes(checkInTemplatesProvider, empty));
    EXPECT_TRUE(becomes(overdueCheckInsProvider, empty));
    EXPECT_TRUE(becomes(leadsProvider(true), empty));
    EXPECT_TRUE(becomes(coachCountsProvider, [](const DashboardCounts& c) { return c == DashboardCounts{}; }));
    EXPECT_EQ(scope.read(attentionRulesProvider), AttentionRules());
    EXPECT_EQ(profiles(), 0);
}

TEST_F(CoachProviders, TheFirstClientMakesTheProfileNamedAfterThePrimaryProfile) {
    CreateProfileRequest request;
    request.displayName = QStringLiteral("Robin");
    await(scope.read(profileRepositoryProvider)->createProfile(request));
    // The coach's name is taken from this profile, so the test waits until the scope has it before
    // adding the client that makes the coach.
    EXPECT_TRUE(becomes(primaryProfileProvider, [](const std::optional<UserProfile>& p) { return p.has_value(); }));

    const std::optional<QString> uuid = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt));
    ASSERT_TRUE(uuid);
    EXPECT_TRUE(becomes(clientsProvider(false), [&](const QList<Client>& l) {
        return l.size() == 1 && l[0].uuid == *uuid;
    }));
    EXPECT_EQ(scope.read(coachProfileProvider).value()->coachName, QStringLiteral("Robin"));
    EXPECT_EQ(profiles(), 1);
}

TEST_F(CoachProviders, WithoutAPrimaryProfileTheCoachIsCoachAndAStoredProfileIsNotMadeTwice) {
    // The note is here only because writing it makes the coach profile; no client with this uuid
    // was added.
    await(actions().addNote(QStringLiteral("first"), QStringLiteral("00000000-0000-4000-8000-0000000000a1"),
                            NoteVisibility::private_));
    const QString coach = coachUuid();
    EXPECT_EQ(scope.read(coachProfileProvider).value()->coachName, QStringLiteral("Coach"));

    // A second scope over the same file, whose profile stream has not delivered yet.
    ProviderScope fresh;
    // Sharing the database value gives both scopes the same rows, while the provider state of the
    // new scope starts from nothing.
    fresh.override(databaseProvider.overrideWithValue(scope.read(databaseProvider)));
    EXPECT_FALSE(fresh.read(coachUuidProvider));
    // The same uuid must come back although this scope's provider had none: the stored row is
    // looked for before a new one is made.
    EXPECT_EQ(await(fresh.read(coachActionsProvider)->ensureProfile()), coach);
    EXPECT_EQ(profiles(), 1);
}

TEST_F(CoachProviders, TagsReachTheClientAndTheTagListAfterSetTags) {
    const QString ann = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    // The padded tag should come back as "Strength", trimmed but with its capital kept, both on
    // the client and in the coach's tag list.
    await(actions().setTags(ann, {QStringLiteral(" Strength "), QStringLiteral("mobility")}));
    EXPECT_TRUE(becomes(clientProvider(ann), [](const std::optional<Client>& c) {
        return c && c->tags == QStringList{QStringLiteral("Strength"), QStringLiteral("mobility")};
    }));
    EXPECT_TRUE(becomes(coachTagsProvider, [](const QStringList& tags) {
        return tags == QStringList{QStringLiteral("Strength"), QStringLiteral("mobility")};
    }));
}

TEST_F(CoachProviders, AClientIsReadByUuidAfterItWasDeletedAndLeavesTheLists) {
    const QString ann = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    EXPECT_TRUE(becomes(clientsProvider(true), [](const QList<Client>& l) { return l.size() == 1; }));
    // Sets the deletion mark directly. The last argument names the table the raw statement
    // changes, so that the lists reading from it are computed again.
    await(app.db().run([ann](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE clients SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(ann)},
                          {QStringLiteral("clients")});
    }));
    EXPECT_TRUE(becomes(clientsProvider(true), [](const QList<Client>& l) { return l.isEmpty(); }));
    // A lookup by uuid does not filter on the deletion mark, so whoever still holds the uuid gets
    // the row, with deletedAt set.
    EXPECT_TRUE(becomes(clientProvider(ann), [&](const std::optional<Client>& c) {
        return c && c->uuid == ann && c->deletedAt.has_value();
    }));
}

TEST_F(CoachProviders, TheCountsFollowClientsStatusesBookingsAndCancellations) {
    // Builds a predicate for becomes(). The three numbers are captured by copy because the
    // predicate is called after this function has returned and its parameters are gone.
    const auto counts = [](qint64 active, qint64 week, qint64 today) {
        return [=](const DashboardCounts& c) {
            return c.activeClients == active && c.sessionsThisWeek == week && c.sessionsToday == today;
        };
    };
    const QString ann = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    const QString bo = await(actions().addClient(QStringLiteral("Bo"), std::nullopt, std::nullopt)).value();
    EXPECT_TRUE(becomes(coachCountsProvider, counts(2, 0, 0)));
    // Wednesday 11 March 2026: one session later today, one on Friday, one next Monday.
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 11, 18, 0))));
    EXPECT_TRUE(await(actions().book(bo, localTime(2026, 3, 13, 9, 0))));
    EXPECT_TRUE(await(actions().book(bo, localTime(2026, 3, 16, 9, 0))));
    // Monday the 16th belongs to the next week, so the week holds two of the three bookings and
    // today one.
    EXPECT_TRUE(becomes(coachCountsProvider, counts(2, 2, 1)));
    await(actions().setStatus(bo, ClientStatus::paused));
    // Pausing Bo lowers the active clients from 2 to 1, but his Friday session still counts for
    // the week.
    EXPECT_TRUE(becomes(coachCountsProvider, counts(1, 2, 1)));
    EXPECT_TRUE(becomes(upcomingSessionsProvider, [](const QList<ScheduledSession>& l) { return l.size() == 3; }));
    // The list runs by start time, so its first entry is today's session at 18:00.
    const QString today = scope.read(upcomingSessionsProvider).value().first().uuid;
    await(actions().setSessionStatus(today, SessionStatus::cancelled));
    // The cancelled session leaves both figures: the week goes from 2 to 1 and today from 1 to 0.
    EXPECT_TRUE(becomes(coachCountsProvider, counts(1, 1, 0)));
}

TEST_F(CoachProviders, SavedAttentionRulesReachTheProviderAndNeedAProfile) {
    // Without a profile nothing is stored and none is made.
    EXPECT_FALSE(await(actions().saveAttentionRules(AttentionRules(30, false, false))));
    EXPECT_EQ(profiles(), 0);
    EXPECT_EQ(scope.read(attentionRulesProvider), AttentionRules());

    await(actions().ensureProfile());
    // Called for its wait, not its result: the rules are saved only once the scope knows the new
    // profile.
    coachUuid();
    EXPECT_TRUE(await(actions().saveAttentionRules(AttentionRules(30, false, false))));
    EXPECT_TRUE(waitUntil([&] { return scope.read(attentionRulesProvider) == AttentionRules(30, false, false); }));
    // Saving the rules must leave the rest of the profile row as it was, here the fallback name
    // and the default currency.
    const CoachProfile stored = scope.read(coachProfileProvider).value().value();
    EXPECT_EQ(stored.coachName, QStringLiteral("Coach"));
    EXPECT_EQ(stored.currencyCode, QStringLiteral("USD"));
}

TEST_F(CoachProviders, BookingMakesTheProfileAndTheUpcomingWindowRunsFourteenDaysFromTodaysMidnight) {
    const QString ann = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    // This start is more than fifteen hours before the clock's 15:30, yet it is listed below,
    // because the window opens at midnight and not at the present moment. No length is given to
    // book(). Since 00:30 clashes with a session at 00:00 and 01:01 does not, a booking blocks
    // more than 30 and at most 61 minutes.
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 11, 0, 0))));
    EXPECT_FALSE(await(actions().book(ann, localTime(2026, 3, 11, 0, 30))));  // overlaps
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 25, 0, 0))));    // the closing midnight
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 25, 1, 1))));    // past it
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 10, 22, 0))));   // yesterday
    // Both ends of the window count: 11 March plus fourteen days is 25 March, and a start at
    // exactly 00:00 that day is in. The one at 01:01 and yesterday's are out.
    EXPECT_TRUE(becomes(upcomingSessionsProvider, [](const QList<ScheduledSession>& l) {
        return l.size() == 2 && l[0].startsAt == localTime(2026, 3, 11).toMSecsSinceEpoch() &&
               l[1].startsAt == localTime(2026, 3, 25).toMSecsSinceEpoch();
    }));
    // The client's own schedule has no such window. Of the five attempts four were stored, and the
    // overlapping one left nothing behind.
    EXPECT_TRUE(becomes(clientScheduleProvider(ann), [](const QList<ScheduledSession>& l) { return l.size() == 4; }));
    EXPECT_TRUE(becomes(clientSummariesProvider(false),
                        [](const QList<ClientSummary>& l) { return l.size() == 1 && l[0].upcomingCount == 2; }));
}

TEST_F(CoachProviders, TheOverdueListMovesOnlyWithASubmissionNotWithAReply) {
    CheckInField question;
    question.id = QStringLiteral("q1");
    question.label = QStringLiteral("How was it?");
    const QString form = await(business().saveCheckInTemplate(CheckInCadence::daily, std::nullopt,
                                                              CheckInForm{{question}}, QStringLiteral("Daily"),
                                                              FormPurpose::checkIn, std::nullopt));
    const QString ann = await(actions().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    const QString checkIn = await(business().scheduleCheckIn(ann, form)).value();
    // Moves from the afternoon of the 11th to the midnight that opens the 13th, far enough for a
    // daily check-in to be past due. The clock writes nothing to the database, so this alone does
    // not refresh the list.
    app.clock().setNow(localTime(2026, 3, 13));
    // A change of the form list computes the list again, now that the check-in is past due.
    await(business().saveCheckInTemplate(CheckInCadence::daily, std::nullopt, CheckInForm{{question}},
                                         QStringLiteral("Daily, renamed"), FormPurpose::checkIn, form));
    EXPECT_TRUE(becomes(overdueCheckInsProvider, [&](const QList<OverdueCheckIn>& l) {
        return l.size() == 1 && l[0].checkIn.uuid == checkIn && l[0].clientName == QStringLiteral("Ann");
    }));
    await(business().respondToCheckIn(QStringLiteral("Thanks"), checkIn));
    // The reply's write may set the list computing again; once it has a value, the check-in is still in it.
    EXPECT_TRUE(becomes(overdueCheckInsProvider, [](const QList<OverdueCheckIn>& l) { return l.size() == 1; }));
    // Even an empty set of answers counts as a submission and takes the check-in off the list.
    await(business().submitCheckIn(CheckInAnswers(), checkIn));
    EXPECT_TRUE(becomes(overdueCheckInsProvider, [](const QList<OverdueCheckIn>& l) { return l.isEmpty(); }));
}

TEST_F(CoachProviders, TasksLeadsAndRulesFollowTheirWrites) {
    const QString task = await(business().addTask(std::nullopt, QStringLiteral("Plan week")));
    // Adding a task is another first write that makes the profile.
    EXPECT_EQ(profiles(), 1);
    EXPECT_TRUE(becomes(coachTasksProvider(false), [&](const QList<CoachTask>& l) {
        return l.size() == 1 && l[0].uuid == task;
    }));
    await(business().setTaskComplete(task, true));
    // With false the list leaves out finished tasks; the task itself was completed, not deleted.
    EXPECT_TRUE(becomes(coachTasksProvider(false), [](const QList<CoachTask>& l) { return l.isEmpty(); }));

    const QString lead = await(business().saveLead(LeadDraft{.name = QStringLiteral("Dee")}, std::nullopt));
    EXPECT_TRUE(becomes(leadsProvider(false), [](const QList<Lead>& l) { return l.size() == 1; }));
    // Converting gives back the uuid of the new client, not that of the lead. The lead drops out
    // of the open list, and the client starts in the onboarding status.
    const QString client = await(business().convertLead(lead));
    EXPECT_TRUE(becomes(leadsProvider(false), [](const QList<Lead>& l) { return l.isEmpty(); }));
    EXPECT_TRUE(becomes(clientsProvider(true), [&](const QList<Client>& l) {
        return l.size() == 1 && l[0].uuid == client && l[0].status == ClientStatus::onboarding;
    }));

    const QString coach = coachUuid();
    // Writes past the actions to show that the provider follows the stored row. Only two of the
    // rule columns are set, so the middle value keeps its default of true, and the result is
    // AttentionRules(30, true, false).
    await(app.db().run([coach](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE coach_profiles SET quiet_after_days = 30, "
                                         "quiet_includes_never_seen = 0 WHERE uuid = ?"),
                          {SqlValue(coach)}, {QStringLiteral("coach_profiles")});
    }));
    EXPECT_TRUE(waitUntil([&] { return scope.read(attentionRulesProvider) == AttentionRules(30, true, false); }));
}

}  // namespace
}  // namespace tvl
