// The coach dashboard's values for a coach with 500 clients and 10,000 sessions (with tasks, forms, check-ins and
// notes, and another coach's records beside them): every provider the dashboard watches, read afresh in a new
// provider scope until each has its data, against the bare statements that read the same rows, in the same run.
// What the providers add on top of reading is mapping rows, the summaries' counting, the overdue list's names and
// the delivery of each value to the UI thread.
//
// Aim: at most 3x the bare statements.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/coach_repository.h"
#include "platform/sql/connection.h"
#include "platform/futures.h"
#include "state/coaching/coach_providers.h"
#include "state/database/database_providers.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QFuture>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

// Also the least number of rows a round must read in the two query benchmarks below, so changing
// it moves that check as well as the size of the data.
constexpr int kClients = 500;
// Must stay above 16: fillDashboardCoach puts sessions 0 to 15 in the past and only those from 16
// on ahead. The second coach's 100 clients add 2,000 sessions to the table beyond the 10,000.
constexpr int kSessionsPerClient = 20;  // 10,000 in all

QString dashboardUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The database and the one coach in it whose values are measured. The pointer is shared because
// the provider override and both repositories are each given it.
struct DashboardData {
    std::shared_ptr<TvlDatabase> db;
    QString coach;
};

// A coach's book after some months: every client with sixteen weekly sessions behind them (one missed, one
// cancelled), four ahead five days apart, two notes and a weekly check-in, one in four of them unanswered and past
// due; a to-do list of forty tasks.
void fillDashboardCoach(Connection& c, const TvlDatabase& db, const QString& coach, int clients, qint64 now) {
    // Milliseconds in a day, held in 64 bits because the offsets built from it outgrow 32: sixteen
    // weeks is 112 * 86,400,000 = 9,676,800,000.
    const qint64 day = 24LL * 3600 * 1000;
    const QString form = dashboardUuid();
    // The template goes in before the clients, since every check-in in the loop refers to it by
    // this uuid.
    c.insert(db.checkInTemplates(),
             CheckInTemplatesCompanion::insert(form, now, now, coach, QStringLiteral("Weekly"), QStringLiteral("[]")));
    for (int i = 0; i < clients; ++i) {
        const QString client = dashboardUuid();
        // The number is padded to three digits so that names sort as text in numeric order: client
        // 7 is "Client 007" and comes before "Client 010".
        ClientsCompanion row =
            ClientsCompanion::insert(client, now, now, coach, QStringLiteral("Client %1").arg(i, 3, 10, QLatin1Char('0')));
        // Clients 0, 9, 18 and so on to 495 are paused: 56 of 500, which leaves 444 for the
        // statements that ask for active ones.
        row.status = i % 9 == 0 ? ClientStatus::paused : ClientStatus::active;
        c.insert(db.clients(), row);
        for (int s = 0; s < kSessionsPerClient; ++s) {
            // Session 0 starts 112 days before `now`, session 15 seven days before, session 16
            // five days after and session 19 twenty days after. The client's number shifts each
            // start by that many minutes, towards `now`, so clients do not share start times. The
            // largest shift, 499 minutes, is under nine hours and carries no session across `now`.
            // If `now` is on the day of the run, sessions 16 and 17 fall in the 14-day window: two
            // per client, 1,000 in all.
            const qint64 start = s < 16 ? now - (16 - s) * 7 * day + i * 60000LL : now + (s - 15) * 5 * day - i * 60000LL;
            ScheduledSessionsCompanion session =
                ScheduledSessionsCompanion::insert(dashboardUuid(), now, now, coach, client, start);
            // The missed session lies 13 weeks back and the cancelled one 9, which leaves 14
            // completed. The latest completed session is therefore number 15, a week ago, and no
            // session ahead is cancelled.
            session.status = s >= 16  ? SessionStatus::scheduled
                             : s == 3 ? SessionStatus::noShow
                             : s == 7 ? SessionStatus::cancelled
                                      : SessionStatus::completed;
            c.insert(db.scheduledSessions(), session);
        }
        for (int n = 0; n < 2; ++n) {
            CoachNotesCompanion note = CoachNotesCompanion::insert(dashboardUuid(), now, now, coach, QStringLiteral("Note"));
            // The per-client note count groups by this column and passes over notes where it is
            // null.
            note.clientUuid = client;
            c.insert(db.coachNotes(), note);
        }
        // Clients 0, 4, 8 and so on to 496 have a check-in due three days ago, 125 of 500; the
        // others have four days left. Paused clients are among the 125, and the bare overdue
        // statement counts them too, as it does not look at the client's status.
        ClientCheckInsCompanion checkIn =
            ClientCheckInsCompanion::insert(dashboardUuid(), now, now, client, now + (i % 4 == 0 ? -3 : 4) * day);
        checkIn.templateUuid = form;
        c.insert(db.clientCheckIns(), checkIn);
    }
    for (int t = 0; t < 40; ++t) {
        CoachTasksCompanion task =
            CoachTasksCompanion::insert(dashboardUuid(), now, now, coach, QStringLiteral("Task %1").arg(t));
        // Odd tasks get no due date here. Even ones run from ten days ago (task 0) through `now`
        // itself (task 10) to 28 days ahead (task 38), so the ordering by due date has past,
        // future and unset values to sort.
        if (t % 2 == 0) task.dueAt = now + (t - 10) * day;
        // Tasks 0, 5, 10 and so on to 35 are done, which leaves 32 of the 40 open.
        task.completed = t % 5 == 0;
        c.insert(db.coachTasks(), task);
    }
}

const DashboardData& dashboardData() {
    // Filled on the first call and shared from then on. The library may call a benchmark function
    // several times while it settles the iteration count, and each of the three asks for the data
    // before its timed loop, so the filling is not in any figure.
    static const DashboardData made = [] {
        DashboardData out;
        // The uuid has to exist before the database is made, because the filling function takes
        // its own copy of it.
        out.coach = dashboardUuid();
        out.db = bench::coachDatabase(QStringLiteral("dashboard"), out.coach,
                                      [coach = out.coach](Connection& c, const TvlDatabase& db, qint64 now) {
                                          fillDashboardCoach(c, db, coach, kClients, now);
                                          // Another coach's rows beside it, which no query of this coach may read.
                                          fillDashboardCoach(c, db, dashboardUuid(), 100, now);
                                      });
        return out;
    }();
    return made;
}

// Turns the event loop until `done` holds, sleeping while no event is due (every answer arrives as one), so the
// waiting thread takes no core from the database's worker.
template <class F>
void dashboardSpin(F done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Each round builds a scope, subscribes, turns the event loop until the values are in, and drops
// the scope again, all of it timed. The database stays open between rounds, so opening it is not
// part of the figure.
void BM_DashboardProviders(benchmark::State& state) {
    const DashboardData& d = dashboardData();
    qsizetype sessions = 0;
    qsizetype summaries = 0;
    qsizetype overdue = 0;
    for (auto _ : state) {
        ProviderScope scope;
        // Set before the first listen, so that the providers start on the prepared database.
        scope.override(databaseProvider.overrideWithValue(d.db));
        // As the dashboard's sections and banner watch them, all at once.
        [[maybe_unused]] const std::vector<int> listening{
            scope.listen(coachCountsProvider, [] {}), scope.listen(upcomingSessionsProvider, [] {}),
            scope.listen(clientSummariesProvider(false), [] {}), scope.listen(clientsProvider(true), [] {}),
            scope.listen(coachTasksProvider(false), [] {}), scope.listen(overdueCheckInsProvider, [] {}),
            scope.listen(attentionRulesProvider, [] {})};
        // The coach's uuid is tested first, so values that arrive before the coach is known do not
        // end the wait. The attention rules are listened to but not waited for.
        dashboardSpin([&] {
            return scope.read(coachUuidProvider) && scope.read(coachCountsProvider).hasData() &&
                   scope.read(upcomingSessionsProvider).hasData() &&
                   scope.read(clientSummariesProvider(false)).hasData() && scope.read(clientsProvider(true)).hasData() &&
                   scope.read(coachTasksProvider(false)).hasData() && scope.read(overdueCheckInsProvider).hasData();
        });
        // Reading the values is sound here because the wait above ended only once each had data.
        // The sizes outlive the loop, so the check and the counters below describe the last round.
        sessions = scope.read(upcomingSessionsProvider).value().size();
        summaries = scope.read(clientSummariesProvider(false)).value().size();
        overdue = scope.read(overdueCheckInsProvider).value().size();
    }
    if (sessions == 0 || summaries == 0 || overdue == 0) state.SkipWithError("a dashboard value came back empty");
    state.counters["fortnight"] = static_cast<double>(sessions);
    state.counters["summaries"] = static_cast<double>(summaries);
    state.counters["overdue"] = static_cast<double>(overdue);
}

// The same queries once each, through the repositories: what each value costs, without the provider graph's
// second and third readings as the values it watches come in one after another.
void BM_DashboardQueries(benchmark::State& state) {
    const DashboardData& d = dashboardData();
    const auto coaches = std::make_shared<CoachRepository>(d.db, [] { return dashboardUuid(); });
    const auto business = std::make_shared<CoachBusinessRepository>(d.db, [] { return dashboardUuid(); });
    QObject context;
    qsizetype rows = 0;
    for (auto _ : state) {
        const QDate today = QDate::currentDate();
        // Answers still to come: four from the watches, with three more added below for the
        // futures. Every answer takes one off.
        int pending = 4;
        // Keeps the subscriptions until the round ends; otherwise each returned object would be
        // destroyed at the end of its own statement.
        std::vector<WatchSubscription> watching;
        const auto arrived = [&pending, &rows](qsizetype n) {
            rows += n;
            --pending;
        };
        // Cleared every round, so the check after the loop sees one round's total over all seven
        // answers and not a sum that grows with the iterations.
        rows = 0;
        watching.push_back(coaches->watchProfile().listen(&context, [&](const std::optional<CoachProfile>&) { arrived(1); }));
        watching.push_back(coaches->watchClients(d.coach, true).listen(&context, [&](const QList<Client>& l) { arrived(l.size()); }));
        watching.push_back(coaches->watchSchedule(d.coach, today.startOfDay(), today.addDays(14).startOfDay())
                               .listen(&context, [&](const QList<ScheduledSession>& l) { arrived(l.size()); }));
        watching.push_back(business->watchTasks(d.coach, false).listen(&context, [&](const QList<CoachTask>& l) { arrived(l.size()); }));
        pending += 3;
        // A failure takes one off the count like an answer does, so the wait below ends instead of
        // waiting for a value that will not come.
        const auto failed = [&state, &pending](std::exception_ptr) {
            state.SkipWithError("a dashboard query failed");
            --pending;
        };
        whenDone(coaches->dashboardCounts(d.coach), &context, [&](const DashboardCounts&) { arrived(1); }, failed);
        whenDone(coaches->clientSummaries(d.coach, false), &context,
                 [&](const QList<ClientSummary>& l) { arrived(l.size()); }, failed);
        whenDone(business->overdueCheckIns(d.coach), &context, [&](const QList<OverdueCheckIn>& l) { arrived(l.size()); },
                 failed);
        // An answer delivered more than once would take the count past zero within a single turn
        // of the loop, hence the test for zero or less.
        dashboardSpin([&] { return pending <= 0; });
    }
    if (rows < kClients) state.SkipWithError("the queries do not read every client");
}

// The statements behind the same values, each run as a job of its own and stepped through with nothing made of
// the rows.
void BM_DashboardBareSql(benchmark::State& state) {
    const DashboardData& d = dashboardData();
    const QString coach = d.coach;
    qsizetype rows = 0;
    for (auto _ : state) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QDate today = QDate::currentDate();
        // The day bounds come from the calendar, not from adding 24 hours, so they stay at local
        // midnight across a clock change, when a day has 23 or 25 hours.
        const qint64 todayMs = today.startOfDay().toMSecsSinceEpoch();
        // The schedule statement includes this upper bound (`<=`), whereas the counts for the day
        // and the week leave theirs out (`<`).
        const qint64 fortnightMs = today.addDays(14).startOfDay().toMSecsSinceEpoch();
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday gives 1 - 3 = -2 days, a
        // Sunday -6 and a Monday 0.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const qint64 mondayMs = monday.startOfDay().toMSecsSinceEpoch();
        const qint64 nextMondayMs = monday.addDays(7).startOfDay().toMSecsSinceEpoch();
        const qint64 tomorrowMs = today.addDays(1).startOfDay().toMSecsSinceEpoch();
        // The text and arguments are moved into the job because it may run after this call has
        // returned. Only the row count comes back, so no rows are handed between threads.
        const auto select = [&d](QString sql, QList<SqlValue> args) {
            return d.db->run([sql = std::move(sql), args = std::move(args)](Connection& c) {
                return c.customSelect(sql, args).size();
            });
        };
        // All fifteen jobs are handed over before the first is waited for. The list of active
        // clients stands here twice and is run twice; removing one would lower the baseline the
        // providers are compared with. Each COUNT(*) without a GROUP BY adds one row to the total,
        // whatever it counted.
        const QList<QFuture<qsizetype>> jobs{
            select(QStringLiteral("SELECT * FROM coach_profiles WHERE deleted_at IS NULL LIMIT 1"), {}),
            select(QStringLiteral("SELECT * FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL ORDER BY "
                                  "display_name COLLATE NOCASE"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT * FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL AND status = "
                                  "'active' ORDER BY display_name COLLATE NOCASE"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT * FROM scheduled_sessions WHERE coach_uuid = ? AND deleted_at IS NULL AND "
                                  "starts_at >= ? AND starts_at <= ? ORDER BY starts_at"),
                   {SqlValue(coach), SqlValue(todayMs), SqlValue(fortnightMs)}),
            select(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL AND "
                                  "status = 'active'"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND deleted_at IS "
                                  "NULL AND status != 'cancelled' AND starts_at >= ? AND starts_at < ?"),
                   {SqlValue(coach), SqlValue(todayMs), SqlValue(tomorrowMs)}),
            select(QStringLiteral("SELECT COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND deleted_at IS "
                                  "NULL AND status != 'cancelled' AND starts_at >= ? AND starts_at < ?"),
                   {SqlValue(coach), SqlValue(mondayMs), SqlValue(nextMondayMs)}),
            select(QStringLiteral("SELECT * FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL AND status = "
                                  "'active' ORDER BY display_name COLLATE NOCASE"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND "
                                  "deleted_at IS NULL AND starts_at >= ? AND status != 'cancelled' GROUP BY client_uuid"),
                   {SqlValue(coach), SqlValue(now)}),
            select(QStringLiteral("SELECT client_uuid, MAX(starts_at) AS n FROM scheduled_sessions WHERE coach_uuid = ? "
                                  "AND deleted_at IS NULL AND status = 'completed' GROUP BY client_uuid"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM coach_notes WHERE coach_uuid = ? AND "
                                  "client_uuid IS NOT NULL AND deleted_at IS NULL GROUP BY client_uuid"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT * FROM coach_tasks WHERE coach_uuid = ? AND deleted_at IS NULL AND completed "
                                  "= 0 ORDER BY due_at, priority DESC"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT * FROM check_in_templates WHERE coach_uuid = ? AND deleted_at IS NULL AND "
                                  "purpose = 'checkIn' AND active = 1 ORDER BY name"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT uuid, display_name FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL"),
                   {SqlValue(coach)}),
            select(QStringLiteral("SELECT * FROM client_check_ins WHERE client_uuid IN (SELECT uuid FROM clients WHERE "
                                  "coach_uuid = ? AND deleted_at IS NULL) AND deleted_at IS NULL AND submitted_at IS "
                                  "NULL AND due_at < ? ORDER BY due_at"),
                   {SqlValue(coach), SqlValue(now)}),
        };
        rows = 0;
        for (QFuture<qsizetype> f : jobs) {
            // Blocks without turning the event loop, so this figure holds no delivery of values as
            // events. The order of waiting does not matter, as the round lasts until the slowest
            // job is done.
            f.waitForFinished();
            rows += f.result();
        }
    }
    if (rows < kClients) state.SkipWithError("the bare statements do not read every client");
}

// Measured by the wall clock, as in the two below: the statements run on the database's worker,
// and the processor time of the waiting thread would leave that work out.
BENCHMARK(BM_DashboardProviders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DashboardQueries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DashboardBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    // Has to exist before the benchmarks run, since two of them turn its event loop to receive
    // their answers. No widgets are made, so the core application is enough.
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
