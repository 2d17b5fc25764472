/*
 * Checks the arithmetic and status rules of invoices: line totals, discount and tax, the next
 * invoice number, the status after a payment, lateness, totals per currency and the balance in the
 * detail. Small builders turn literals into the value types, and each test walks a table of cases
 * through one function. Amounts go in as text and are compared as Decimal values or as their
 * printed form. One threshold recurs: a balance below half a cent counts as settled, and status,
 * lateness, totals and detail must agree on it. The current time is an argument, so the results do
 * not depend on when the tests run.
 */
#include "data/repositories/coaching/invoice_figures.h"

#include <QDate>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Dereferences the parse result unchecked, so the literal must be a valid decimal. Cases about
// unreadable amounts pass their text on directly instead.
Decimal figure(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Comparing text also pins the printed form: 2 × 12.50 must read "25", not "25.00".
QStringList figureTexts(const QList<Decimal>& values) {
    QStringList out;
    for (const Decimal& v : values) out << v.toString();
    return out;
}

// The amounts stay raw text, so a case can pass "ten" or "abc" and test how it is read. Without
// the last argument the due date is absent, which is not the same as zero. Members not set here
// keep their value-initialised state.
Invoice figuresInvoiceOf(InvoiceStatus status, const char* currency, const char* total, const char* paid,
                  std::optional<qint64> due = std::nullopt) {
    Invoice i{};
    i.uuid = QStringLiteral("00000000-0000-4000-8000-000000000000");
    i.coachUuid = QStringLiteral("coach");
    i.status = status;
    i.currencyCode = QString::fromLatin1(currency);
    i.total = QString::fromLatin1(total);
    i.amountPaid = QString::fromLatin1(paid);
    i.dueDate = due;
    return i;
}

ReceivedAmount paymentOf(const char* currency, const char* amount) {
    return ReceivedAmount{QString::fromLatin1(currency), QString::fromLatin1(amount)};
}

// Keeps the order of the input, which matters because billingTotalsOf takes its main currency from
// the last issued invoice it reads.
QList<BilledInvoice> billed(const QList<Invoice>& invoices) {
    QList<BilledInvoice> out;
    for (const Invoice& i : invoices) out << BilledInvoice::of(i);
    return out;
}

// The discount is an amount taken off before tax, and only the tax is rounded, to two decimals.
// Line totals, subtotal and total keep their digits. In the last case 0.1 + 0.2 + 3 × 0.3333 =
// 1.2999, the tax of 0.12999 becomes 0.13, and the total is 1.4299.
TEST(InvoiceFigures, LinesSubtotalDiscountTaxAndTotalAreExact) {
    const struct {
        const char* name;
        QList<InvoiceLine> lines;
        // An amount, not a percentage. Absent, blank and non-numeric text must each give a
        // discount of zero instead of an error.
        std::optional<QString> discount;
        // A percentage, so "8.25" taxes by 8.25 ÷ 100. A leading space makes the text unreadable
        // and " 8" counts as zero, while "1e1" reads as 10 and puts a tax of 1 on 10.
        std::optional<QString> taxRate;
        QStringList lineTotals;
        const char* subtotal;
        // Not capped at the subtotal: 20 off 10 stays 20, which gives a net of −10 and carries a
        // negative tax and total.
        const char* discountValue;
        const char* tax;
        const char* total;
    } cases[] = {
        // 30 × 8.25 ÷ 100 = 2.475, rounded away from zero.
        {"discount and tax",
         {{QStringLiteral("Coaching"), figure("2"), figure("12.50")}, {QStringLiteral("Check-in"), figure("1"), figure("10")}},
         QStringLiteral("5"), QStringLiteral("8.25"), {"25", "10"}, "35", "5", "2.48", "32.48"},
        {"an unrounded line total", {{QString(), figure("1.5"), figure("9.99")}}, std::nullopt, std::nullopt, {"14.985"},
         "14.985", "0", "0", "14.985"},
        {"a zero rate and a blank discount", {{QString(), figure("3"), figure("20")}}, QString(), QStringLiteral("0"), {"60"},
         "60", "0", "0", "60"},
        {"a discount written with a trailing zero", {{QString(), figure("1"), figure("20")}}, QStringLiteral("5.50"),
         std::nullopt, {"20"}, "20", "5.5", "0", "14.5"},
        // Net −10 × 8.25 ÷ 100 = −0.825, rounded away from zero.
        {"a discount above the subtotal", {{QString(), figure("1"), figure("10")}}, QStringLiteral("20"),
         QStringLiteral("8.25"), {"10"}, "10", "20", "-0.83", "-10.83"},
        {"texts that are not numbers count as zero", {{QString(), figure("1"), figure("10")}}, QStringLiteral("abc"),
         QStringLiteral(" 8"), {"10"}, "10", "0", "0", "10"},
        {"a rate written with an exponent", {{QString(), figure("4"), figure("2.5")}}, std::nullopt, QStringLiteral("1e1"),
         {"10"}, "10", "0", "1", "11"},
        {"a tax of less than half a cent", {{QString(), figure("0.01"), figure("0.1")}}, std::nullopt, QStringLiteral("4"),
         {"0.001"}, "0.001", "0", "0", "0.001"},
        {"exact sums of many decimals",
         {{QString(), figure("1"), figure("0.1")}, {QString(), figure("1"), figure("0.2")}, {QString(), figure("3"), figure("0.3333")}},
         std::nullopt, QStringLiteral("10"), {"0.1", "0.2", "0.9999"}, "1.2999", "0", "0.13", "1.4299"},
    };
    for (const auto& c : cases) {
        const InvoiceFigures f = invoiceFigures(c.lines, c.discount, c.taxRate);
        EXPECT_EQ(figureTexts(f.lineTotals), c.lineTotals) << c.name;
        EXPECT_EQ(f.subtotal.toString(), QString::fromLatin1(c.subtotal)) << c.name;
        EXPECT_EQ(f.discount.toString(), QString::fromLatin1(c.discountValue)) << c.name;
        EXPECT_EQ(f.tax.toString(), QString::fromLatin1(c.tax)) << c.name;
        EXPECT_EQ(f.total.toString(), QString::fromLatin1(c.total)) << c.name;
    }
}

// From each text the first run of ASCII digits is read as a number, the largest is raised by one,
// and the rest of the text is ignored: "A12B34" counts as 12 and gives "0013". A run beyond the
// signed 64-bit range is skipped, so 9223372036854775808 on its own leads back to "0001". The
// largest value that fits, 9223372036854775807, must still be raised without wrapping round.
TEST(InvoiceFigures, NumbersFollowTheLargestFirstRunOfDigits) {
    const struct {
        // Compared by value, not by text or position: "10000" ahead of "9999" still gives "10001".
        QStringList numbers;
        // Padded with zeros to at least four digits; longer numbers keep their length, so 9999 is
        // followed by "10000".
        const char* next;
    } cases[] = {
        {{}, "0001"},
        {{"0007", "INV-0042"}, "0043"},
        {{"INV-", "draft"}, "0001"},
        {{"0099", "0012"}, "0100"},
        {{"9999"}, "10000"},
        {{"10000", "9999"}, "10001"},
        {{"A12B34"}, "0013"},
        {{"000000000000000000000005"}, "0006"},
        {{"99999999999999999999", "0003"}, "0004"},
        {{"9223372036854775807"}, "9223372036854775808"},
        {{"9223372036854775808"}, "0001"},
        {{"\u0661\u0662"}, "0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextInvoiceNumberAfter(c.numbers), QString::fromLatin1(c.next)) << c.numbers.join(u',').toStdString();
}

// The paid sum, the total and the half-cent rule decide the status, and voided is the one state
// that no payment changes.
TEST(InvoiceFigures, PaymentsWalkTheStatusAndAVoidedInvoiceStaysVoided) {
    using S = InvoiceStatus;
    const auto recorded = PaymentChange::recorded;
    const auto removed = PaymentChange::removed;
    const struct {
        S current;
        // The sum paid after the change, not the size of the payment: taking one away from a paid
        // invoice can leave 12.5 of 25.
        const char* paid;
        const char* total;
        // Matters in these cases when nothing is paid: at 0 of 25 a draft becomes sent after a
        // removal but stays a draft after a recording.
        PaymentChange change;
        S after;
    } cases[] = {
        {S::sent, "12.5", "25", recorded, S::partiallyPaid},
        {S::partiallyPaid, "25", "25", recorded, S::paid},
        {S::sent, "30", "25", recorded, S::paid},
        {S::paid, "12.5", "25", removed, S::partiallyPaid},
        {S::partiallyPaid, "0", "25", removed, S::sent},
        {S::draft, "0", "25", removed, S::sent},
        {S::draft, "0", "25", recorded, S::draft},
        {S::draft, "10", "25", recorded, S::partiallyPaid},
        {S::overdue, "25", "25", recorded, S::paid},
        // A total of zero or below is never paid by payments.
        {S::sent, "5", "0", recorded, S::partiallyPaid},
        {S::sent, "5", "-10", recorded, S::partiallyPaid},
        {S::voided, "25", "25", recorded, S::voided},
        {S::voided, "5", "25", recorded, S::voided},
        {S::voided, "0", "25", removed, S::voided},
        // Half a cent or more is still owed; less counts as settled.
        {S::sent, "14.98", "14.985", recorded, S::partiallyPaid},
        {S::sent, "14.981", "14.985", recorded, S::paid},
        {S::sent, "14.99", "14.985", recorded, S::paid},
    };
    // With a total of 14.985, a paid sum of 14.98 leaves 0.005 and the invoice stays part paid,
    // while 14.981 leaves 0.004 and settles it.
    for (const auto& c : cases)
        EXPECT_EQ(statusAfterPayments(c.current, figure(c.paid), figure(c.total), c.change), c.after)
            << enumName(c.current).toStdString() << " paid " << c.paid << " of " << c.total;
}

// Lateness is worked out from the due date, the balance and the status together. An invoice stored
// as overdue goes through the same test as a sent one. A balance of 10.004 − 10 = 0.004 is
// settled, and a total of "ten" counts as zero, so neither can be late.
TEST(InvoiceFigures, OverdueNeedsADueDateBeforeNowAnOpenBalanceAndAnIssuedStatus) {
    // Start of the day in local time, in milliseconds since the epoch. The cases use this value
    // and the one just after it, so the machine's time zone does not change the outcome.
    const qint64 midnight = QDate(2026, 3, 14).startOfDay().toMSecsSinceEpoch();
    const struct {
        const char* name;
        Invoice invoice;
        qint64 now;
        bool overdue;
    } cases[] = {
        {"due at today's midnight, at that instant", figuresInvoiceOf(InvoiceStatus::sent, "USD", "10", "0", midnight),
         midnight, false},
        {"due at today's midnight, a millisecond on", figuresInvoiceOf(InvoiceStatus::sent, "USD", "10", "0", midnight),
         midnight + 1, true},
        {"no due date", figuresInvoiceOf(InvoiceStatus::sent, "USD", "10", "0"), midnight + 1, false},
        {"draft", figuresInvoiceOf(InvoiceStatus::draft, "USD", "10", "0", midnight), midnight + 1, false},
        {"voided", figuresInvoiceOf(InvoiceStatus::voided, "USD", "10", "0", midnight), midnight + 1, false},
        {"stored as overdue", figuresInvoiceOf(InvoiceStatus::overdue, "USD", "10", "0", midnight), midnight + 1, true},
        {"part paid", figuresInvoiceOf(InvoiceStatus::partiallyPaid, "USD", "10", "4", midnight), midnight + 1, true},
        {"paid to within half a cent", figuresInvoiceOf(InvoiceStatus::sent, "USD", "10.004", "10", midnight), midnight + 1,
         false},
        {"a total that is not a number", figuresInvoiceOf(InvoiceStatus::sent, "USD", "ten", "0", midnight), midnight + 1,
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(isOverdue(c.invoice, c.now), c.overdue) << c.name;
}

// An invoice adds its balance to the line of its own currency; amounts in different currencies are
// never added together.
TEST(InvoiceFigures, BillingTotalsAreKeptPerCurrency) {
    const qint64 midnight = QDate(2026, 3, 14).startOfDay().toMSecsSinceEpoch();
    const qint64 tomorrow = QDate(2026, 3, 15).startOfDay().toMSecsSinceEpoch();
    // Outstanding dollars are 100 − 40 = 60: the 0.004 left of 20 is settled, "abc" counts as
    // zero, and the draft is left out. Outstanding euros are 50 + 30 = 80. The voided invoice must
    // not give GBP a line.
    const QList<Invoice> invoices = {
        figuresInvoiceOf(InvoiceStatus::sent, "USD", "100", "40", midnight),
        figuresInvoiceOf(InvoiceStatus::sent, "EUR", "50", "0", tomorrow),
        figuresInvoiceOf(InvoiceStatus::overdue, "EUR", "30", "0", midnight - 1),
        figuresInvoiceOf(InvoiceStatus::draft, "USD", "999", "0", midnight - 1),
        figuresInvoiceOf(InvoiceStatus::voided, "GBP", "500", "0", midnight - 1),
        figuresInvoiceOf(InvoiceStatus::partiallyPaid, "USD", "20", "19.996", midnight - 1),
        figuresInvoiceOf(InvoiceStatus::sent, "USD", "abc", "0", midnight - 1),
        figuresInvoiceOf(InvoiceStatus::paid, "USD", "10", "10"),
    };
    // The month's receipts come from this list, not from the paid amounts on the invoices: dollars
    // give 40 + 0 for "x", although the invoices record more. No date is passed along, so choosing
    // the payments of the month is up to the caller.
    const QList<ReceivedAmount> payments = {paymentOf("USD", "40"), paymentOf("EUR", "10.50"), paymentOf("USD", "x"),
                                           paymentOf("JPY", "500")};
    const struct {
        const char* name;
        // Moves the late part only. At midnight the dollar invoice due at that instant is not late
        // yet; a millisecond on, its 60 is. The euro figure rises from 30 to 80 once tomorrow's
        // midnight has passed.
        qint64 now;
        QList<CurrencyTotals> byCurrency;
    } cases[] = {
        {"at today's midnight", midnight,
         {{"USD", figure("60"), figure("0"), figure("40")},
          {"EUR", figure("80"), figure("30"), figure("10.5")},
          {"JPY", figure("0"), figure("0"), figure("500")}}},
        {"a millisecond after it", midnight + 1,
         {{"USD", figure("60"), figure("60"), figure("40")},
          {"EUR", figure("80"), figure("30"), figure("10.5")},
          {"JPY", figure("0"), figure("0"), figure("500")}}},
        {"after tomorrow's midnight", tomorrow + 1,
         {{"USD", figure("60"), figure("60"), figure("40")},
          {"EUR", figure("80"), figure("80"), figure("10.5")},
          {"JPY", figure("0"), figure("0"), figure("500")}}},
    };
    for (const auto& c : cases) {
        const BillingTotals t = billingTotalsOf(billed(invoices), payments, c.now);
        // The last non-draft, non-voided invoice read is in dollars, though its balance is not counted.
        EXPECT_EQ(t.currencyCode, QStringLiteral("USD")) << c.name;
        // The top-level figures must repeat the main currency's line, which comes first in the
        // list.
        EXPECT_EQ(t.outstanding, c.byCurrency[0].outstanding) << c.name;
        EXPECT_EQ(t.overdue, c.byCurrency[0].overdue) << c.name;
        EXPECT_EQ(t.paidThisMonth, c.byCurrency[0].paidThisMonth) << c.name;
        EXPECT_EQ(t.byCurrency, c.byCurrency) << c.name;
    }

    // The main currency follows the last issued invoice read, and its figures are its own.
    const BillingTotals euros =
        billingTotalsOf(billed({figuresInvoiceOf(InvoiceStatus::sent, "USD", "100", "0"),
                                figuresInvoiceOf(InvoiceStatus::sent, "EUR", "7", "0")}),
                        {}, midnight);
    EXPECT_EQ(euros.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(euros.outstanding, figure("7"));
    // EUR leads although the dollar invoice was read first, because it is the main currency.
    // Neither invoice has a due date and no payments are given, so the other two figures stay at
    // their defaults.
    EXPECT_EQ(euros.byCurrency, (QList<CurrencyTotals>{{"EUR", figure("7"), {}, {}}, {"USD", figure("100"), {}, {}}}));

    // Nothing issued: zeros in dollars, and only payments give a currency a line.
    const BillingTotals none = billingTotalsOf(billed({figuresInvoiceOf(InvoiceStatus::draft, "EUR", "5", "0"),
                                                       figuresInvoiceOf(InvoiceStatus::voided, "EUR", "5", "0")}),
                                               {}, midnight);
    // Comparing the whole value also catches a leftover EUR line with zeros.
    EXPECT_EQ(none, BillingTotals{});
    EXPECT_EQ(none.currencyCode, QStringLiteral("USD"));
}

// The balance is total less paid and never drops below zero: 25 − 30 gives 0, not −5. Unreadable
// text counts as zero on either side, so a paid text of "?" leaves all 25 owed.
TEST(InvoiceFigures, DetailReadsStoredTextsAndSettlesBelowHalfACent) {
    const struct {
        const char* total;
        const char* paid;
        const char* balance;
    } cases[] = {{"25", "12.5", "12.5"}, {"25", "30", "0"}, {"14.985", "14.98", "0.005"},
                 {"14.985", "14.981", "0"}, {"abc", "0", "0"}, {"25", "?", "25"}};
    for (const auto& c : cases) {
        InvoiceDetail d;
        d.invoice = figuresInvoiceOf(InvoiceStatus::sent, "USD", c.total, c.paid);
        EXPECT_EQ(d.balance().toString(), QString::fromLatin1(c.balance)) << c.total << " - " << c.paid;
        // The half-cent rule touches the balance alone: a paid text of 14.981 is still reported as
        // 14.981 when the balance reads 0.
        EXPECT_EQ(d.total(), Decimal::parseOrZero(QString::fromLatin1(c.total)));
        EXPECT_EQ(d.paid(), Decimal::parseOrZero(QString::fromLatin1(c.paid)));
    }
    QStringList labels;
    // One ordered list of labels catches a swapped pair as well as a changed word.
    for (InvoiceStatus s : {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::partiallyPaid,
                            InvoiceStatus::paid, InvoiceStatus::overdue, InvoiceStatus::voided})
        labels << invoiceStatusLabel(s);
    EXPECT_EQ(labels, (QStringList{"Draft", "Sent", "Part paid", "Paid", "Overdue", "Void"}));
}

}  // namespace
}  // namespace tvl
