// The coach's client summaries and billing totals over a coach with 500 clients and 5,000 invoices (with their
// sessions, notes and payments, and another coach's records beside them), each against the bare statements that
// read the same rows in the same run: the repository's work on top of reading is mapping rows, counting and exact
// decimal arithmetic.
//
// Aim: each at most 3x its bare statements, and under 50 ms.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/coach_repository.h"
#include "platform/sql/connection.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

// The checks after the timed loops are worked out from these two, so the data and the expected
// counts change together.
constexpr int kClients = 500;
constexpr int kInvoicesPerClient = 10;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Holds the database open for the whole run, together with the uuid of the coach being measured.
struct CoachData {
    std::shared_ptr<TvlDatabase> db;
    QString coach;
};

// One coach's business as it stands after some years: every client has ten invoices in two currencies and
// various states, a few sessions and notes, and payments, some of them this month.
void fillCoach(Connection& c, const TvlDatabase& db, const QString& coach, int clients, qint64 now) {
    const qint64 day = 24LL * 3600 * 1000;
    const QString currencies[] = {QStringLiteral("USD"), QStringLiteral("EUR")};
    const InvoiceStatus statuses[] = {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::partiallyPaid,
                                      InvoiceStatus::paid, InvoiceStatus::voided};
    // Starts afresh on each call, so two coaches in one database both have an invoice 0001.
    int number = 0;
    for (int i = 0; i < clients; ++i) {
        const QString client = newUuid();
        ClientsCompanion row = ClientsCompanion::insert(client, now, now, coach, QStringLiteral("Client %1").arg(i));
        // Every seventh client is paused: 72 of 500, from i = 0 to i = 497.
        row.status = i % 7 == 0 ? ClientStatus::paused : ClientStatus::active;
        c.insert(db.clients(), row);
        // Sessions start 14 and 7 days ago, now, and in 7 days; the first two are completed. The
        // one at s = 2 starts exactly at `now`, so a query run later with starts_at >= its own
        // time counts only s = 3 as upcoming.
        for (int s = 0; s < 4; ++s) {
            ScheduledSessionsCompanion session =
                ScheduledSessionsCompanion::insert(newUuid(), now, now, coach, client, now + (s - 2) * 7 * day);
            session.status = s < 2 ? SessionStatus::completed : SessionStatus::scheduled;
            c.insert(db.scheduledSessions(), session);
        }
        for (int n = 0; n < 2; ++n) {
            CoachNotesCompanion note = CoachNotesCompanion::insert(newUuid(), now, now, coach, QStringLiteral("Note"));
            // Set separately because a note may have no client, and the note count skips those
            // that have none.
            note.clientUuid = client;
            c.insert(db.coachNotes(), note);
        }
        for (int k = 0; k < kInvoicesPerClient; ++k) {
            const QString invoice = newUuid();
            const QString numberText = QString::number(++number).rightJustified(4, QLatin1Char('0'));
            InvoicesCompanion inv =
                InvoicesCompanion::insert(invoice, now, now, coach, client, numberText, now - k * 30 * day);
            // Status repeats every five invoices and currency every two, so k and k + 5 share a
            // status but differ in currency. Client 0 has a sent invoice in EUR at k = 1 and one
            // in USD at k = 6; each client thus has every status in both currencies.
            inv.status = statuses[(i + k) % 5];
            inv.currencyCode = currencies[k % 2];
            inv.subtotal = QStringLiteral("%1.985").arg(100 + k);
            inv.total = QStringLiteral("%1.985").arg(100 + k);
            // A paid invoice is covered to the rounded cent: at k = 3 the total is 103.985 and
            // 103.99 is paid. The others, drafts and voided ones included, carry 12.5.
            inv.amountPaid = inv.status.value() == InvoiceStatus::paid ? QStringLiteral("%1.99").arg(100 + k)
                                                                       : QStringLiteral("12.5");
            // From 30 days ahead at k = 0 to 60 days past at k = 9, so open invoices are found on
            // both sides of their due date.
            inv.dueDate = now - (k - 3) * 10 * day;
            c.insert(db.invoices(), inv);
            PaymentRecordsCompanion pay = PaymentRecordsCompanion::insert(newUuid(), now, now, client,
                                                                          QStringLiteral("12.5"), now - k * 9 * day);
            pay.invoiceUuid = invoice;
            // The same index as the invoice, so a payment is in the currency of what it pays.
            pay.currencyCode = currencies[k % 2];
            c.insert(db.paymentRecords(), pay);
        }
    }
}

// Made once, on the first call, and shared by the four benchmarks. Each calls it before its timed
// loop, which keeps the filling out of the figures.
const CoachData& data() {
    static const CoachData made = [] {
        CoachData out;
        out.coach = newUuid();
        // The callback runs inside the transaction that also inserts the coach's profile. The
        // second fill adds 100 clients and 1,000 invoices, so a statement without its coach filter
        // would go through 6,000 invoices instead of 5,000.
        out.db = bench::coachDatabase(QStringLiteral("coach"), out.coach,
                                      [coach = out.coach](Connection& c, const TvlDatabase& db, qint64 now) {
                                          fillCoach(c, db, coach, kClients, now);
                                          fillCoach(c, db, newUuid(), 100, now);  // another coach's business beside it
                                      });
        return out;
    }();
    return made;
}

// The bare statements: the rows the summaries read, read and stepped through with nothing made of them.
qsizetype bareSummaryRows(Connection& c, const QString& coach, qint64 now) {
    // Adds up the row counts of four statements. The three grouped ones give at most one row per
    // client and none for a client without a match; with this data each can reach 500, for 2,000
    // rows in all.
    qsizetype rows = c.customSelect(QStringLiteral("SELECT * FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL "
                                                   "ORDER BY display_name COLLATE NOCASE"),
                                    {SqlValue(coach)})
                         .size();
    rows += c.customSelect(QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? "
                                          "AND deleted_at IS NULL AND starts_at >= ? AND status != 'cancelled' GROUP BY "
                                          "client_uuid"),
                           {SqlValue(coach), SqlValue(now)})
                .size();
    rows += c.customSelect(QStringLiteral("SELECT client_uuid, MAX(starts_at) AS n FROM scheduled_sessions WHERE "
                                          "coach_uuid = ? AND deleted_at IS NULL AND status = 'completed' GROUP BY "
                                          "client_uuid"),
                           {SqlValue(coach)})
                .size();
    rows += c.customSelect(QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM coach_notes WHERE coach_uuid = ? AND "
                                          "client_uuid IS NOT NULL AND deleted_at IS NULL GROUP BY client_uuid"),
                           {SqlValue(coach)})
                .size();
    return rows;
}

// The rows the billing totals read: the coach's live invoices and the month's payments of the coach's clients.
qsizetype bareBillingRows(Connection& c, const QString& coach, qint64 monthStart) {
    // Payments are tied to the coach through their client, hence the subquery. The month limit
    // applies to payments alone; invoices of any age are read.
    return c.customSelect(QStringLiteral("SELECT status, currency_code, total, amount_paid, due_date FROM invoices "
                                         "WHERE coach_uuid = ? AND deleted_at IS NULL"),
                          {SqlValue(coach)})
               .size() +
           c.customSelect(QStringLiteral("SELECT currency_code, amount FROM payment_records WHERE client_uuid IN "
                                         "(SELECT uuid FROM clients WHERE coach_uuid = ?) AND deleted_at IS NULL AND "
                                         "received_at >= ?"),
                          {SqlValue(coach), SqlValue(monthStart)})
               .size();
}

// Local midnight on the first: on 17 May it gives 1 May, 00:00. A payment received at that very
// moment still counts, as the statement compares with >=.
qint64 monthStartMs() {
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch();
}

void BM_ClientSummaries(benchmark::State& state) {
    const CoachData& d = data();
    const CoachRepository repo(d.db, [] { return newUuid(); });
    qsizetype clients = 0;
    for (auto _ : state) {
        // The check below wants all 500 clients, the 72 paused ones among them, so the result must
        // not be narrowed to active clients.
        QFuture<QList<ClientSummary>> f = repo.clientSummaries(d.coach, true);
        f.waitForFinished();
        clients = f.result().size();
    }
    if (clients != kClients) state.SkipWithError("the summaries do not cover every client");
}

void BM_ClientSummariesBareSql(benchmark::State& state) {
    const CoachData& d = data();
    qsizetype rows = 0;
    for (auto _ : state) {
        // Read anew for each iteration and copied into the job, so upcoming sessions are judged by
        // the time of that run.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QFuture<qsizetype> f = d.db->run([&d, now](Connection& c) { return bareSummaryRows(c, d.coach, now); });
        f.waitForFinished();
        rows = f.result();
    }
    // A lower bound only: the client rows alone make 500, and the grouped rows come on top.
    if (rows < kClients) state.SkipWithError("the bare statements do not read every client");
}

void BM_BillingTotals(benchmark::State& state) {
    const CoachData& d = data();
    const CoachBusinessRepository repo(d.db, [] { return newUuid(); });
    // Kept outside the loop so that the last result can be checked once timing is over.
    BillingTotals totals;
    for (auto _ : state) {
        QFuture<BillingTotals> f = repo.billingTotals(d.coach);
        f.waitForFinished();
        totals = f.result();
    }
    // fillCoach alternates USD and EUR, so exactly two currencies are expected, and its partly
    // paid invoices must leave something outstanding. Amounts are not compared.
    if (totals.byCurrency.size() != 2 || totals.outstanding.isZero())
        state.SkipWithError("the totals do not hold both currencies");
}

void BM_BillingTotalsBareSql(benchmark::State& state) {
    const CoachData& d = data();
    qsizetype rows = 0;
    for (auto _ : state) {
        // Worked out inside the loop, so its small cost is part of the measured time.
        const qint64 monthStart = monthStartMs();
        QFuture<qsizetype> f =
            d.db->run([&d, monthStart](Connection& c) { return bareBillingRows(c, d.coach, monthStart); });
        f.waitForFinished();
        rows = f.result();
    }
    // The 5,000 invoice rows alone meet this; how many payments are added depends on the day of
    // the month.
    if (rows < kClients * kInvoicesPerClient) state.SkipWithError("the bare statements do not read every invoice");
}

// Wall time is reported since the thread being timed mostly waits on futures, and CPU time would
// hide the database's share.
BENCHMARK(BM_ClientSummaries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientSummariesBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BillingTotals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BillingTotalsBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
