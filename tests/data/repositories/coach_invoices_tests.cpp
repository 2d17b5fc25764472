/*
 * Runs the coach's invoice, payment and billing code against a real database and compares what
 * comes back with figures worked out by hand. Tests make invoices through the fixture's helpers,
 * move them on with payments, status calls or raw SQL, and then read the rows again, so a wrong
 * write shows up as well as a wrong result. Stored money is compared as text, so "12.5" and
 * "12.50" are different answers. Rows take their times from the manual clock, which has to be set
 * or advanced before the call whose time matters.
 */
#include "data/repositories/coaching/coach_business_repository.h"

#include "platform/clock/clock.h"
#include "data/repositories/coach_fixture.h"
#include "platform/errors.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::failureOf;
using test::localTime;
using test::waitUntil;

// The parse result is dereferenced unchecked, so pass only text that is known to parse.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }


// The invoices, payments and billing totals of one coach with one client, on a clock the test moves.
class CoachInvoicesTest : public test::CoachDataTest {
protected:
    // The clock is set before the base SetUp so that the coach's profile, too, is made at the
    // test's time. The client comes last because it needs the coach's uuid.
    void SetUp() override {
        clock->setNow(localTime(2026, 3, 11, 15, 30));
        CoachDataTest::SetUp();
        client = await(coaches.addClient(coach, QStringLiteral("Ann"), std::nullopt, std::nullopt));
    }

    // The issue date is fixed at local midnight of 11 March 2026. An empty forClient stands for
    // the fixture's client, since a default argument cannot name a non-static member.
    QString invoiceFor(const QList<InvoiceLine>& lines, std::optional<QString> discount = std::nullopt,
                       std::optional<QString> taxRate = std::nullopt, const QString& currency = QStringLiteral("USD"),
                       std::optional<QDateTime> due = std::nullopt, const QString& forClient = QString()) {
        return await(repo.createInvoice(forClient.isEmpty() ? client : forClient, coach, currency, discount, due,
                                        localTime(2026, 3, 11), lines, std::nullopt, taxRate));
    }
    // One line of quantity 1 with no discount or tax, so the invoice total is exactly the figure
    // passed in.
    QString invoiceOf(const char* total, const QString& currency = QStringLiteral("USD"),
                      std::optional<QDateTime> due = std::nullopt) {
        return invoiceFor({{QStringLiteral("Coaching"), dec("1"), dec(total)}}, std::nullopt, std::nullopt, currency,
                          due);
    }
    // Reads the row afresh on each call and dereferences the result unchecked, so the uuid must
    // exist. A deleted invoice is still found this way.
    Invoice stored(const QString& uuid) { return await(repo.invoice(uuid))->invoice; }
    // Goes round the repository to set up states that its methods would not produce, such as
    // chosen invoice numbers or payment dates.
    void exec(const QString& sql, const QList<SqlValue>& args = {}) {
        await(temp.db().run([sql, args](Connection& c) { c.customStatement(sql, args); }));
    }

    // Works on the same database as the base fixture's coach repository. Members of this class are
    // destroyed before those of the base, so it goes before the database does.
    CoachBusinessRepository repo{temp.database(), randomUuids()};
    QString client;
};

TEST_F(CoachInvoicesTest, AnInvoiceStoresItsExactFiguresAndLines) {
    // The line totals are 2 × 12.50 = 25, 1 × 10 = 10 and 1.5 × 9.99 = 14.985, which add up to
    // 49.985. The currency and due date differ from the helper's defaults so that a dropped
    // argument would show.
    const QString uuid = invoiceFor({{QStringLiteral("Coaching"), dec("2"), dec("12.50")},
                                     {QStringLiteral("Check-in"), dec("1"), dec("10")},
                                     {QStringLiteral("Extra"), dec("1.5"), dec("9.99")}},
                                    QStringLiteral("5.50"), QStringLiteral("8.25"), QStringLiteral("EUR"),
                                    localTime(2026, 4, 1));
    const InvoiceDetail d = *await(repo.invoice(uuid));
    // 49.985 − 5.5 = 44.485; × 8.25 ÷ 100 = 3.6700125, rounded to 3.67.
    EXPECT_EQ(d.invoice.subtotal, QStringLiteral("49.985"));
    // Amounts are stored in their shortest form: "5.50" comes back as "5.5".
    EXPECT_EQ(d.invoice.discountAmount, QStringLiteral("5.5"));
    EXPECT_EQ(d.invoice.taxRate, QStringLiteral("8.25"));
    EXPECT_EQ(d.invoice.taxAmount, QStringLiteral("3.67"));
    // 44.485 + 3.67 = 48.155. Only the tax is rounded to cents; the subtotal and total keep their
    // third decimal.
    EXPECT_EQ(d.invoice.total, QStringLiteral("48.155"));
    EXPECT_EQ(d.invoice.amountPaid, QStringLiteral("0"));
    EXPECT_EQ(d.invoice.status, InvoiceStatus::draft);
    EXPECT_EQ(d.invoice.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(d.invoice.invoiceNumber, QStringLiteral("0001"));
    // With no other text to search by, the search text of this invoice is its number.
    EXPECT_EQ(d.invoice.searchText, QStringLiteral("0001"));
    EXPECT_EQ(d.invoice.dueDate, localTime(2026, 4, 1).toMSecsSinceEpoch());
    EXPECT_EQ(d.invoice.issueDate, localTime(2026, 3, 11).toMSecsSinceEpoch());
    EXPECT_FALSE(d.invoice.terms);
    EXPECT_EQ(d.clientName, QStringLiteral("Ann"));
    ASSERT_EQ(d.items.size(), 3);
    QStringList lines;
    for (const InvoiceItem& item : d.items)
        lines << item.description + QLatin1Char(' ') + item.quantity + QLatin1Char('x') + item.unitPrice +
                     QLatin1Char('=') + item.lineTotal + QLatin1Char('@') + QString::number(item.sortOrder);
    // Each entry reads description, quantity x unit price = line total @ position. Positions
    // follow the order of the list passed in and start at 0.
    EXPECT_EQ(lines, (QStringList{"Coaching 2x12.5=25@0", "Check-in 1x10=10@1", "Extra 1.5x9.99=14.985@2"}));

    // A zero rate, a blank discount and a zero tax store no text.
    const Invoice plain = stored(invoiceFor({{QString(), dec("3"), dec("20")}}, QString(), QStringLiteral("0")));
    EXPECT_FALSE(plain.discountAmount);
    EXPECT_FALSE(plain.taxRate);
    EXPECT_FALSE(plain.taxAmount);
    EXPECT_EQ(plain.total, QStringLiteral("60"));
    EXPECT_EQ(plain.invoiceNumber, QStringLiteral("0002"));

    // An empty line list is refused before a row is left behind: the count below still finds just
    // the two invoices made above.
    EXPECT_EQ(failureOf(repo.createInvoice(client, coach, QStringLiteral("USD"), std::nullopt, std::nullopt,
                                           localTime(2026, 3, 11), {}, std::nullopt, std::nullopt)),
              QStringLiteral("An invoice needs at least one line"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 2);
}

TEST_F(CoachInvoicesTest, NumbersCountDeletedInvoicesAndOnlyThisCoachsOwn) {
    EXPECT_EQ(await(repo.nextInvoiceNumber(coach)), QStringLiteral("0001"));
    // Two rows with chosen numbers: this coach's 'INV-0098' and another coach's '5000'. The first
    // shows that the digits count even behind a prefix, the second that a higher number elsewhere
    // has no effect.
    exec(QStringLiteral("INSERT INTO invoices (uuid, created_at, updated_at, coach_uuid, client_uuid, invoice_number, "
                        "issue_date) VALUES ('00000000-0000-4000-8000-000000000a01', 1, 1, ?, ?, 'INV-0098', 1), "
                        "('00000000-0000-4000-8000-000000000a02', 1, 1, 'another coach', ?, '5000', 1)"),
         {SqlValue(coach), SqlValue(client), SqlValue(client)});
    const QString last = invoiceOf("10");
    EXPECT_EQ(stored(last).invoiceNumber, QStringLiteral("0099"));
    await(repo.deleteInvoice(last));
    // The deleted 0099 still counts, so the next number is 0100. Without that, two invoices could
    // carry the same number.
    EXPECT_EQ(await(repo.nextInvoiceNumber(coach)), QStringLiteral("0100"));
    // The lines go with the invoice; the invoice leaves every list but its row stays.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoice_items WHERE deleted_at IS NULL")), 0);
    EXPECT_TRUE(stored(last).deletedAt);
    // The invoice left in the list is the 'INV-0098' row inserted by hand.
    EXPECT_EQ(latest(repo.watchInvoices(coach, std::nullopt)).size(), 1);
}

TEST_F(CoachInvoicesTest, PaymentsMoveTheStatusAndRemovingOneSettlesTheInvoiceAgain) {
    const QString uuid = invoiceOf("25");
    // Pays the invoice under test in its own currency, always with the same reference, and returns
    // the payment's uuid for later removal.
    const auto pay = [&](const char* amount) {
        return await(repo.recordPayment(QString::fromLatin1(amount), client, QStringLiteral("USD"), uuid,
                                        QStringLiteral("bank")));
    };
    const QString first = pay("12.5");
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("12.5"));
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::partiallyPaid);
    // Gives the second payment a later time. With equal times the latest-first order checked below
    // would have nothing to go by.
    clock->advance(std::chrono::seconds(1));
    // The spaces and the trailing zero are dropped before the sum: 12.5 + 12.5 = 25, which is the
    // whole total.
    const QString second = pay(" 12.50 ");
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("25"));
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::paid);
    const InvoiceDetail d = *await(repo.invoice(uuid));
    ASSERT_EQ(d.payments.size(), 2);
    EXPECT_EQ(d.payments[0].uuid, second);  // latest first
    EXPECT_EQ(d.payments[0].amount, QStringLiteral("12.5"));
    EXPECT_EQ(d.payments[0].reference, QStringLiteral("bank"));
    EXPECT_EQ(d.balance(), Decimal());

    // Removing a payment works the status out again from what is left: 25 − 12.5 = 12.5, more than
    // nothing but less than the total.
    await(repo.deletePayment(first));
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::partiallyPaid);
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("12.5"));
    await(repo.deletePayment(second));
    // With no payment left the status falls back to sent, not to the draft the invoice started as.
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::sent);
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("0"));
    // An unknown payment is no error.
    await(repo.deletePayment(QStringLiteral("00000000-0000-4000-8000-00000000dead")));

    // A voided invoice stays voided whatever is paid or removed.
    EXPECT_EQ(await(repo.setInvoiceStatus(uuid, InvoiceStatus::voided)), 1);
    // The payment is still recorded and amountPaid follows it up to 25 and back to 0; only the
    // status is held.
    const QString late = pay("25");
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::voided);
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("25"));
    await(repo.deletePayment(late));
    EXPECT_EQ(stored(uuid).status, InvoiceStatus::voided);
    EXPECT_EQ(stored(uuid).amountPaid, QStringLiteral("0"));
}

TEST_F(CoachInvoicesTest, APaymentMustBeAnAmountAboveZero) {
    const QString uuid = invoiceOf("25");
    // Covers zero, negative, blank and non-numeric text, a thousands comma and an exponent that is
    // too large. One message serves them all, so the failing text is printed beside it.
    for (const char* bad : {"0", "", "abc", "1,000", "-5", "  ", "1e401"})
        EXPECT_EQ(failureOf(repo.recordPayment(QString::fromLatin1(bad), client, QStringLiteral("USD"), uuid,
                                               std::nullopt)),
                  QStringLiteral("A payment has to be an amount greater than zero"))
            << bad;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payment_records")), 0);
    // A payment against an unknown invoice, or none, is stored all the same.
    const QString loose = await(repo.recordPayment(QStringLiteral("1e1"), client, QStringLiteral("GBP"),
                                                   QStringLiteral("00000000-0000-4000-8000-00000000dead"),
                                                   std::nullopt));
    const QList<PaymentRecord> payments = latest(repo.watchPayments(client));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].uuid, loose);
    // Exponent notation is accepted on input but stored as plain digits: "1e1" becomes "10".
    EXPECT_EQ(payments[0].amount, QStringLiteral("10"));
    EXPECT_EQ(payments[0].receivedAt, clock->nowMs());
    EXPECT_FALSE(payments[0].paymentMethodUuid);
}

TEST_F(CoachInvoicesTest, PayingTheRoundedFigureOfAnUnroundedTotalSettlesIt) {
    // 1.5 × 9.99 = 14.985, shown as 14.99 and paid as 14.98 or 14.99.
    const QString underpaid = invoiceFor({{QString(), dec("1.5"), dec("9.99")}});
    // 14.985 − 14.98 leaves exactly 0.005. Half a cent is still owed; only less than that counts
    // as settled.
    await(repo.recordPayment(QStringLiteral("14.98"), client, QStringLiteral("USD"), underpaid, std::nullopt));
    EXPECT_EQ(stored(underpaid).status, InvoiceStatus::partiallyPaid);
    const QString paid = invoiceFor({{QString(), dec("1.5"), dec("9.99")}});
    // 14.985 − 14.99 is −0.005, so the client has paid slightly over and the invoice is settled.
    await(repo.recordPayment(QStringLiteral("14.99"), client, QStringLiteral("USD"), paid, std::nullopt));
    EXPECT_EQ(stored(paid).status, InvoiceStatus::paid);
    // 2 × 3.3333 = 6.6666, shown as 6.67; paying 6.666 leaves less than half a cent.
    const QString near = invoiceFor({{QString(), dec("2"), dec("3.3333")}});
    await(repo.recordPayment(QStringLiteral("6.666"), client, QStringLiteral("USD"), near, std::nullopt));
    EXPECT_EQ(stored(near).status, InvoiceStatus::paid);
    // The 6.6666 − 6.666 = 0.0006 that remains is reported as a zero balance, in line with the
    // paid status.
    EXPECT_EQ(await(repo.invoice(near))->balance(), Decimal());
}

TEST_F(CoachInvoicesTest, BillingTotalsKeepCurrenciesApartAndCountADueMidnightAsOverdue) {
    EXPECT_EQ(await(repo.billingTotals(coach)), BillingTotals{});
    const QDateTime todayMidnight = localTime(2026, 3, 11);
    // The due dates fall on either side of the clock's later position: the dollars at today's
    // midnight, the euros a day after.
    const QString dollars = invoiceOf("100", QStringLiteral("USD"), todayMidnight);
    const QString euros = invoiceOf("50", QStringLiteral("EUR"), localTime(2026, 3, 12));
    invoiceOf("999", QStringLiteral("USD"), localTime(2026, 3, 1));  // a draft counts nowhere
    for (const QString& uuid : {dollars, euros}) await(repo.setInvoiceStatus(uuid, InvoiceStatus::sent));
    // A part payment leaves 100 − 40 = 60 dollars outstanding.
    await(repo.recordPayment(QStringLiteral("40"), client, QStringLiteral("USD"), dollars, std::nullopt));
    // This payment names no invoice, so it adds to the month's euros but leaves the 50 outstanding
    // as it is.
    await(repo.recordPayment(QStringLiteral("5"), client, QStringLiteral("EUR"), std::nullopt, std::nullopt));

    // Payments that do not count: last month's, a deleted one, and one of another coach's client. One of a
    // deleted client of this coach does.
    const QString gone = await(coaches.addClient(coach, QStringLiteral("Gone"), std::nullopt, std::nullopt));
    await(repo.recordPayment(QStringLiteral("7"), gone, QStringLiteral("USD"), std::nullopt, std::nullopt));
    exec(QStringLiteral("UPDATE clients SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(gone)});
    const QString removed = await(repo.recordPayment(QStringLiteral("1000"), client, QStringLiteral("USD"),
                                                     std::nullopt, std::nullopt));
    await(repo.deletePayment(removed));
    await(repo.recordPayment(QStringLiteral("300"), QStringLiteral("someone else's client"), QStringLiteral("USD"),
                             std::nullopt, std::nullopt));
    // Moves the 7 and the 40 to the first instant of March, which still belongs to the month. Rows
    // are picked by amount, so each amount in this test has to stay unique.
    exec(QStringLiteral("UPDATE payment_records SET received_at = ? WHERE amount = '7' OR amount = '40'"),
         {SqlValue(localTime(2026, 3, 1).toMSecsSinceEpoch())});
    await(repo.recordPayment(QStringLiteral("20"), client, QStringLiteral("USD"), std::nullopt, std::nullopt));
    // One minute before March begins, so the 20 must be missing from the month's total.
    exec(QStringLiteral("UPDATE payment_records SET received_at = ? WHERE amount = '20'"),
         {SqlValue(localTime(2026, 2, 28, 23, 59).toMSecsSinceEpoch())});

    // At the due midnight itself the dollars are not yet overdue; from its first millisecond on they are.
    clock->setNow(todayMidnight);
    BillingTotals t = await(repo.billingTotals(coach));
    EXPECT_EQ(t.currencyCode, QStringLiteral("EUR"));  // the last issued invoice read
    // The single figures are those of the currency named above, not a sum across currencies.
    EXPECT_EQ(t.outstanding, dec("50"));
    EXPECT_EQ(t.paidThisMonth, dec("5"));
    // Each entry holds currency, outstanding, overdue and paid this month. The dollars paid are 40
    // + 7 = 47; the 20, the 300 and the 1000 are left out.
    EXPECT_EQ(t.byCurrency, (QList<CurrencyTotals>{{"EUR", dec("50"), {}, dec("5")},
                                                   {"USD", dec("60"), {}, dec("47")}}));
    // One millisecond past the due time moves the whole unpaid 60 into overdue, while the euros,
    // due on the 12th, stay as they were.
    clock->setNowMs(todayMidnight.toMSecsSinceEpoch() + 1);
    t = await(repo.billingTotals(coach));
    EXPECT_EQ(t.byCurrency, (QList<CurrencyTotals>{{"EUR", dec("50"), {}, dec("5")},
                                                   {"USD", dec("60"), dec("60"), dec("47")}}));
}

TEST_F(CoachInvoicesTest, ListsAndTheDetailOfAnInvoiceWithoutItsClient) {
    const QString other = await(coaches.addClient(coach, QStringLiteral("Bo"), std::nullopt, std::nullopt));
    const QString older = invoiceOf("10");
    // Issued on 20 March, later than the other invoice's 11 March, though both are made at the
    // same clock time. The order below therefore comes from the issue date.
    await(repo.createInvoice(other, coach, QStringLiteral("USD"), std::nullopt, std::nullopt, localTime(2026, 3, 20),
                             {{QString(), dec("1"), dec("5")}}, QStringLiteral("Thanks"), std::nullopt));
    const QList<Invoice> all = latest(repo.watchInvoices(coach, std::nullopt));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].clientUuid, other);  // latest issue date first
    EXPECT_EQ(all[0].notes, QStringLiteral("Thanks"));
    const QList<Invoice> ann = latest(repo.watchInvoices(coach, client));
    ASSERT_EQ(ann.size(), 1);
    EXPECT_EQ(ann[0].uuid, older);

    // Removes the client's row outright instead of marking it deleted, so the invoice has no name
    // left to look up.
    exec(QStringLiteral("DELETE FROM clients WHERE uuid = ?"), {SqlValue(client)});
    EXPECT_EQ(await(repo.invoice(older))->clientName, QStringLiteral("Unknown client"));
    EXPECT_FALSE(await(repo.invoice(QStringLiteral("00000000-0000-4000-8000-00000000dead"))));
    // The result is the number of rows changed: 0 here for an unknown uuid, 1 for an invoice that
    // exists.
    EXPECT_EQ(await(repo.setInvoiceStatus(QStringLiteral("00000000-0000-4000-8000-00000000dead"), InvoiceStatus::sent)),
              0);
}

}  // namespace
}  // namespace tvl
