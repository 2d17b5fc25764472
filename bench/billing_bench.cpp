// The billing screen's data for a coach with 5,000 invoices: the watched invoice list as it reaches the UI thread,
// the billing totals, and the list model the cards are drawn from with the texts of the first screenful, against
// the bare statements that read the same rows in the same run. And one invoice document, against plain Qt writing
// the same texts to a PDF.
//
// Aims: the screen's data at most 3x its bare statements and under 50 ms; one invoice PDF under 100 ms.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "features/coach/billing/billing_screen.h"
#include "features/coach/billing/billing_texts.h"
#include "features/coach/billing/invoice_pdf.h"
#include "platform/sql/connection.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

constexpr int kBillingClients = 500;
constexpr int kBillingInvoicesPerClient = 10;
// Must stay within the row count, since the timed loop reads model.at(i) up to it without a check.
constexpr int kScreenfulOfCards = 12;

QString billingUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

struct BillingData {
    std::shared_ptr<TvlDatabase> db;
    QString coach;
};

// Built on the first call and shared by both billing benchmarks. They call it ahead of their timed
// loops, so filling the database is not measured. scratch() is reached inside the initializer, so
// its folder is complete before this static is; at exit the database pointer is therefore released
// first and the folder removed after it.
const BillingData& billingData() {
    static const BillingData made = [] {
        TvlDatabase::Options options;
        options.directory = bench::scratch().path();
        BillingData out;
        out.db = std::make_shared<TvlDatabase>(std::move(options));
        out.coach = billingUuid();
        TvlDatabase* raw = out.db.get();
        const QString coach = out.coach;
        raw->run([raw, coach](Connection& c) {
               const qint64 now = raw->clock().nowMs();
               // Milliseconds in a day. The LL keeps the arithmetic in 64 bits: nine times thirty
               // days is 23,328,000,000 ms, far beyond an int.
               const qint64 day = 24LL * 3600 * 1000;
               const InvoiceStatus statuses[] = {InvoiceStatus::draft, InvoiceStatus::sent,
                                                 InvoiceStatus::partiallyPaid, InvoiceStatus::paid,
                                                 InvoiceStatus::voided};
               // One transaction around 10,501 rows (the coach, 500 clients, 5,000 invoices and
               // 5,000 payments), so they are committed once together instead of row by row.
               c.transaction([&] {
                   c.insert(raw->coachProfiles(), CoachProfilesCompanion::insert(coach, now, now, QStringLiteral("Coach")));
                   // Counts on across clients, so the coach's invoice numbers run from 0001 to
                   // 5000 without a repeat.
                   int number = 0;
                   for (int i = 0; i < kBillingClients; ++i) {
                       const QString client = billingUuid();
                       c.insert(raw->clients(),
                                ClientsCompanion::insert(client, now, now, coach, QStringLiteral("Client %1").arg(i)));
                       for (int k = 0; k < kBillingInvoicesPerClient; ++k) {
                           const QString invoice = billingUuid();
                           // Issue dates step back 30 days at a time: k = 0 is issued now, k = 9
                           // was issued 270 days ago.
                           InvoicesCompanion inv = InvoicesCompanion::insert(
                               invoice, now, now, coach, client,
                               QString::number(++number).rightJustified(4, QLatin1Char('0')), now - k * 30 * day);
                           // Over ten invoices each client gets every status twice, starting at a
                           // different one: client 0 begins with draft, client 1 with sent. That
                           // makes 1,000 invoices of each status.
                           inv.status = statuses[(i + k) % 5];
                           // k = 0, 3, 6 and 9 are in EUR and the other six in USD.
                           inv.currencyCode = k % 3 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
                           // Amounts are stored as decimal text. k = 3 gives 103.985, half a cent
                           // past 103.98, which binary floating point cannot hold exactly.
                           inv.subtotal = QStringLiteral("%1.985").arg(100 + k);
                           inv.total = QStringLiteral("%1.985").arg(100 + k);
                           inv.amountPaid = QStringLiteral("12.5");
                           // Due dates straddle today: k = 0 falls due in 30 days, k = 3 now, and
                           // k = 9 was due 60 days ago.
                           inv.dueDate = now - (k - 3) * 10 * day;
                           c.insert(raw->invoices(), inv);
                           // Payments lie nine days apart, so only the newest fall in the current
                           // month: on the 20th those are k = 0, 1 and 2, received 0, 9 and 18
                           // days ago.
                           PaymentRecordsCompanion pay = PaymentRecordsCompanion::insert(
                               billingUuid(), now, now, client, QStringLiteral("12.5"), now - k * 9 * day);
                           pay.invoiceUuid = invoice;
                           c.insert(raw->paymentRecords(), pay);
                       }
                   }
               });
           })
            .waitForFinished();
        return out;
    }();
    return made;
}

// The screen's data: the watched list delivered to this thread, the totals, the card rows in a fresh model (as
// when the screen opens) and the texts of the first screenful of cards.
void BM_BillingScreenData(benchmark::State& state) {
    const BillingData& d = billingData();
    const CoachBusinessRepository repo(d.db, [] { return billingUuid(); });
    QObject context;
    qsizetype cards = 0;
    for (auto _ : state) {
        // Empty means not delivered yet, which a coach without invoices could not be told from if
        // this were a plain list. The listener writes here by reference, so the subscription has
        // to be cancelled before this goes out of scope.
        std::optional<QList<Invoice>> invoices;
        WatchSubscription sub = repo.watchInvoices(d.coach, std::nullopt)
                                    .listen(&context, [&invoices](const QList<Invoice>& rows) { invoices = rows; });
        // Asked for while the watch is already under way. Waiting blocks this thread without
        // running its events, so the list can only arrive in the loop that follows.
        QFuture<BillingTotals> totals = repo.billingTotals(d.coach);
        totals.waitForFinished();
        // The list reaches this thread as a posted event once its job has run.
        while (!invoices) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Ends the watch within its own iteration; otherwise listeners would pile up on the
        // context, holding references to a variable that is gone.
        sub.cancel();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The first function gives a row its identity, the second its text. A new model each time
        // means setRows has no earlier rows to compare with.
        InvoiceCardModel model([](const InvoiceCardRow& r) { return r.invoice.uuid; },
                               [](const InvoiceCardRow& r, int) -> QVariant {
                                   return invoiceCardTexts(r.invoice, r.clientName, r.nowMs).title;
                               });
        model.setRows(invoiceCardRows(*invoices, {}, now));
        for (int i = 0; i < kScreenfulOfCards; ++i) {
            const InvoiceCardTexts t = invoiceCardTexts(model.at(i).invoice, model.at(i).clientName, now);
            // Keeps the compiler from dropping texts nobody reads.
            benchmark::DoNotOptimize(t);
        }
        benchmark::DoNotOptimize(totals.result());
        cards = model.rowCount();
    }
    // Checks the last iteration after timing has ended. 500 x 10 = 5,000 cards are expected, so
    // the 1,000 voided invoices have to be in the list too.
    if (cards != kBillingClients * kBillingInvoicesPerClient) state.SkipWithError("the list does not hold every invoice");
}

// The bare statements: the invoice rows the list shows and the rows the totals read, stepped through.
void BM_BillingScreenBareSql(benchmark::State& state) {
    const BillingData& d = billingData();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QDate today = QDate::currentDate();
        // Midnight on the first of this month in local time, as UTC milliseconds. startOfDay gives
        // the first moment that exists if a clock change skips midnight.
        const qint64 monthStart = QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch();
        // d refers to the static data and outlives the job; monthStart is a local of this
        // iteration and is copied.
        QFuture<qsizetype> f = d.db->run([&d, monthStart](Connection& c) {
            return c.customSelect(QStringLiteral("SELECT * FROM invoices WHERE coach_uuid = ? AND deleted_at IS NULL "
                                                 "ORDER BY issue_date DESC"),
                                  {SqlValue(d.coach)})
                       .size() +
                   c.customSelect(QStringLiteral("SELECT status, currency_code, total, amount_paid, due_date FROM "
                                                 "invoices WHERE coach_uuid = ? AND deleted_at IS NULL"),
                                  {SqlValue(d.coach)})
                       .size() +
                   c.customSelect(QStringLiteral("SELECT currency_code, amount FROM payment_records WHERE client_uuid "
                                                 "IN (SELECT uuid FROM clients WHERE coach_uuid = ?) AND deleted_at IS "
                                                 "NULL AND received_at >= ?"),
                                  {SqlValue(d.coach), SqlValue(monthStart)})
                       .size();
        });
        f.waitForFinished();
        rows = f.result();
    }
    // The first two statements return 5,000 rows each, so 10,000 is the floor. The month's
    // payments come on top and vary with the date, hence no exact comparison.
    if (rows < 2 * kBillingClients * kBillingInvoicesPerClient)
        state.SkipWithError("the bare statements do not read every invoice");
}

InvoicePdfData benchInvoice() {
    InvoicePdfData data;
    Invoice& inv = data.detail.invoice;
    inv.invoiceNumber = QStringLiteral("0007");
    inv.issueDate = QDateTime(QDate(2025, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
    inv.dueDate = QDateTime(QDate(2025, 3, 19), QTime(9, 0)).toMSecsSinceEpoch();
    inv.currencyCode = QStringLiteral("GBP");
    inv.subtotal = QStringLiteral("47");
    inv.discountAmount = QStringLiteral("5");
    inv.taxRate = QStringLiteral("8.25");
    inv.taxAmount = QStringLiteral("3.47");
    inv.total = QStringLiteral("45.47");
    inv.amountPaid = QStringLiteral("10");
    inv.notes = QStringLiteral("Thanks, see you next week.");
    // std::tuple is spelled out so that the entries share one type the loop can deduce; bare
    // nested braces would not compile.
    for (const auto& [description, quantity, unit, total] :
         {std::tuple{"Personal sessions", "2.5", "12", "30"}, std::tuple{"Programme", "1", "12", "12"},
          std::tuple{"Check-in call", "1", "5", "5"}}) {
        InvoiceItem item;
        item.description = QString::fromLatin1(description);
        item.quantity = QString::fromLatin1(quantity);
        item.unitPrice = QString::fromLatin1(unit);
        item.lineTotal = QString::fromLatin1(total);
        data.detail.items.append(item);
    }
    data.detail.clientName = QStringLiteral("Ann Lee");
    data.businessName = QStringLiteral("Strong Start Coaching");
    return data;
}

void BM_InvoicePdf(benchmark::State& state) {
    const InvoicePdfData data = benchInvoice();
    qsizetype bytes = 0;
    // Just the size of the last document is kept, enough to tell below that something was written.
    for (auto _ : state) bytes = buildInvoicePdf(data).size();
    if (bytes == 0) state.SkipWithError("no document");
}

// Plain Qt: the same texts painted at fixed places on one A4 page of a PDF writer.
void BM_InvoicePdfPlainQt(benchmark::State& state) {
    const InvoicePdfData data = benchInvoice();
    // These are finished strings, so this side spends no time on formatting dates or money. They
    // have to be kept in step with benchInvoice() by hand.
    const QStringList texts{QStringLiteral("Strong Start Coaching"), QStringLiteral("INVOICE"), QStringLiteral("#0007"),
                            QStringLiteral("Issued 5 Mar 2025"),     QStringLiteral("Due 19 Mar 2025"),
                            QStringLiteral("Billed to"),             QStringLiteral("Ann Lee"),
                            QStringLiteral("Description Qty Unit Amount"),
                            QStringLiteral("Personal sessions 2.5 GBP 12.00 GBP 30.00"),
                            QStringLiteral("Programme 1 GBP 12.00 GBP 12.00"),
                            QStringLiteral("Check-in call 1 GBP 5.00 GBP 5.00"), QStringLiteral("Subtotal GBP 47.00"),
                            QStringLiteral("Discount -GBP 5.00"),    QStringLiteral("Tax (8.25%) GBP 3.47"),
                            QStringLiteral("Total GBP 45.47"),       QStringLiteral("Paid GBP 10.00"),
                            QStringLiteral("Balance due GBP 35.47"), QStringLiteral("Notes"),
                            QStringLiteral("Thanks, see you next week."),
                            QStringLiteral("Amounts in GBP. Payment is made by arrangement with Strong Start Coaching; "
                                           "this document does not collect payment.")};
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        {
            // The inner block matters: at its end the painter, the writer and the buffer are
            // destroyed in that order, which completes the PDF in `out`. Its size is read only
            // after that.
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one painter unit is one point, so the positions below are in
            // points.
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            QFont font;
            font.setPointSizeF(10);
            painter.setFont(font);
            // Lines are 16 points apart. The twentieth sits at 40 + 16 x 19 = 344, well inside the
            // 842 points of an A4 page.
            for (int i = 0; i < texts.size(); ++i) painter.drawText(QPointF(36, 40 + 16 * i), texts[i]);
        }
        bytes = out.size();
    }
    if (bytes == 0) state.SkipWithError("no document");
}

// Real time, because this thread spends much of the run waiting for database jobs, and its own CPU
// time would leave their work out.
BENCHMARK(BM_BillingScreenData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BillingScreenBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvoicePdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvoicePdfPlainQt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. Offscreen lets fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
