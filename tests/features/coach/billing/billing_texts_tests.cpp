/*
 * Checks the text and number rules behind the billing screens and the printed invoice by calling
 * the functions directly, with no window or database. Typed text goes in and comes out as an
 * amount, a refusal or a preview figure; an invoice goes in and comes out as the lines of its
 * card. Most tests are tables of input and expected output, so a new case is usually one more row.
 * Times are passed in as arguments, which keeps the results independent of the day the tests run.
 */
#include "features/coach/billing/billing_texts.h"

#include "features/coach/billing/invoice_pdf.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

// The parse result is used unchecked, so the text must be a valid decimal.
Decimal billingDec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

TEST(BillingTexts, ThePaymentAmountIsADecimalAboveZeroInItsShortestForm) {
    const struct {
        const char* typed;
        // An empty optional marks input that must be refused. Blanks around the number are dropped
        // and leading zeros accepted, but a thousands comma or a minus sign is not.
        std::optional<const char*> recorded;
    } cases[] = {{"12.50", "12.5"}, {"007", "7"},     {".5", "0.5"},      {" 40 ", "40"},       {"125.00", "125"},
                 {"0", {}},         {"0.00", {}},     {"1.2.3", {}},      {".", {}},            {"", {}},
                 {"abc", {}},       {"1,000", {}},    {"-5", {}}};
    for (const auto& c : cases) {
        const std::optional<QString> got = paymentAmount(QString::fromLatin1(c.typed));
        if (c.recorded) {
            EXPECT_EQ(got, QString::fromLatin1(*c.recorded)) << c.typed;
        } else {
            EXPECT_FALSE(got) << c.typed;
        }
    }
}

// The field is filled with two decimals although the recorded amount is shortened: 12.5 is offered
// as 12.50, and paymentAmount turns that back into 12.5. Zero and no suggestion both leave the
// field empty.
TEST(BillingTexts, TheSuggestedAmountStartsTheFieldWithTwoDecimalsUnlessItIsZero) {
    EXPECT_EQ(paymentPrefill(std::nullopt), QString());
    EXPECT_EQ(paymentPrefill(Decimal()), QString());
    EXPECT_EQ(paymentPrefill(billingDec("12.5")), QStringLiteral("12.50"));
    EXPECT_EQ(paymentPrefill(billingDec("125")), QStringLiteral("125.00"));
}

TEST(BillingTexts, AnAmountFieldIsBlankAnAmountOrRefused) {
    // Blank is an answer of its own, not an error, so an untouched field is not marked as wrong.
    EXPECT_FALSE(amountEntry(QStringLiteral("  ")).refused());
    EXPECT_FALSE(amountEntry(QStringLiteral("2.50")).refused());
    EXPECT_FALSE(amountEntry(QStringLiteral("1e3")).refused());
    // An exponent is read as part of the number, but only after digits: 1e3 is 1000, while e5
    // below is refused.
    EXPECT_EQ(amountEntry(QStringLiteral("1e3")).value, billingDec("1000"));
    EXPECT_TRUE(amountEntry(QStringLiteral("1.2.3")).refused());
    EXPECT_TRUE(amountEntry(QStringLiteral("-")).refused());
    EXPECT_TRUE(amountEntry(QStringLiteral("e5")).refused());
}

TEST(BillingTexts, TheEditorPreviewCountsEveryLineAndRoundsOnlyTheTax) {
    // The lines are 2 × 12.50 = 25, 10 and 0.5, together 35.5.
    const QList<LineDraftText> lines{{QStringLiteral("Sessions"), QStringLiteral("2"), QStringLiteral("12.50")},
                                     {QStringLiteral("Plan"), QStringLiteral("1"), QStringLiteral("10")},
                                     {QString(), QStringLiteral("1"), QStringLiteral("0.5")}};
    const EditorFigures f = editorFigures(lines, QStringLiteral("5"), QStringLiteral("8.25"));
    EXPECT_EQ(f.subtotal, billingDec("35.5"));  // the undescribed line counts in the preview
    EXPECT_EQ(f.discount, billingDec("5"));
    EXPECT_EQ(f.tax, billingDec("2.52"));  // 30.5 × 8.25 ÷ 100 = 2.51625
    // 35.5 less 5 is 30.5, plus the rounded tax of 2.52.
    EXPECT_EQ(f.total, billingDec("33.02"));
    // A refused or blank field counts as zero; a zero rate gives no tax.
    const EditorFigures g = editorFigures({{QStringLiteral("x"), QStringLiteral("1.2.3"), QStringLiteral("9")},
                                           {QStringLiteral("y"), QStringLiteral("1.5"), QStringLiteral("9.99")}},
                                          QString(), QStringLiteral("0"));
    // The first line counts as zero because its quantity is refused. The second is 1.5 × 9.99 =
    // 14.985, and the third decimal must survive since sums are not rounded.
    EXPECT_EQ(g.subtotal, billingDec("14.985"));
    EXPECT_TRUE(g.tax.isZero());
    EXPECT_EQ(g.total, billingDec("14.985"));
}

// Sets only what these card tests need. The total and the paid amount are stored as text, so a
// case can also pass something that is no number.
Invoice cardInvoice(InvoiceStatus status, const char* total, const char* paid, std::optional<qint64> due) {
    Invoice inv;
    inv.uuid = QStringLiteral("00000000-0000-4000-8000-00000000000a");
    inv.invoiceNumber = QStringLiteral("0007");
    inv.status = status;
    inv.currencyCode = QStringLiteral("USD");
    inv.total = QString::fromLatin1(total);
    inv.amountPaid = QString::fromLatin1(paid);
    inv.dueDate = due;
    return inv;
}

TEST(BillingTexts, ACardLooksOverdueOnlyWhenDueBeforeNowWithABalanceAndNeitherDraftNorVoid) {
    const qint64 now = localTime(2025, 3, 6, 12, 0).toMSecsSinceEpoch();
    const qint64 yesterday = localTime(2025, 3, 5, 12, 0).toMSecsSinceEpoch();
    const qint64 laterToday = localTime(2025, 3, 6, 18, 0).toMSecsSinceEpoch();
    // One cent left is enough to be overdue, as 99.99 of 100 shows. The flag follows the due time,
    // not the stored status: the last row is stored as overdue but due at 18:00, six hours after
    // now, so it does not count. Only a card flagged overdue says "was due".
    const struct {
        InvoiceStatus status;
        const char* paid;
        qint64 due;
        bool overdue;
        const char* statusLine;
    } cases[] = {
        {InvoiceStatus::sent, "99.99", yesterday, true, "Sent · was due 5 Mar 2025"},
        {InvoiceStatus::paid, "100", yesterday, false, "Paid · due 5 Mar 2025"},
        {InvoiceStatus::voided, "0", yesterday, false, "Void · due 5 Mar 2025"},
        {InvoiceStatus::draft, "0", yesterday, false, "Draft · due 5 Mar 2025"},
        {InvoiceStatus::sent, "0", laterToday, false, "Sent · due 6 Mar 2025"},
        {InvoiceStatus::overdue, "0", laterToday, false, "Overdue · due 6 Mar 2025"},
    };
    for (const auto& c : cases) {
        const InvoiceCardTexts t = invoiceCardTexts(cardInvoice(c.status, "100", c.paid, c.due), QStringLiteral("Ann"), now);
        EXPECT_EQ(t.overdue, c.overdue) << c.statusLine;
        EXPECT_EQ(t.status, QString::fromUtf8(c.statusLine));
        EXPECT_EQ(t.title, QStringLiteral("#0007 · Ann"));
    }
    // Without a due date the line is the status word alone.
    EXPECT_EQ(invoiceCardTexts(cardInvoice(InvoiceStatus::sent, "100", "0", std::nullopt), QString(), now).status,
              QStringLiteral("Sent"));
}

TEST(BillingTexts, ACardShowsWhatIsLeftOnlyOnceSomethingIsPaid) {
    // The total is 100 throughout. Paying too much reads as settled rather than as a negative
    // balance, and a paid amount that cannot be parsed shows nothing.
    const struct {
        const char* paid;
        const char* balance;
    } cases[] = {{"0", ""}, {"40", "$60.00 left"}, {"100", "settled"}, {"120", "settled"}, {"abc", ""}};
    for (const auto& c : cases) {
        const InvoiceCardTexts t =
            invoiceCardTexts(cardInvoice(InvoiceStatus::sent, "100", c.paid, std::nullopt), QStringLiteral("Ann"), 0);
        EXPECT_EQ(t.total, QStringLiteral("$100.00"));
        EXPECT_EQ(t.balance, QString::fromLatin1(c.balance)) << c.paid;
    }
}

TEST(BillingTexts, InvoiceTextsAreMadeLatin1AsThePrintedPageNeeds) {
    // More than a Latin-1 filter: £ and ¥ exist in Latin-1 and are still written as currency
    // codes, while é, ë and ß stay. The emoji takes two UTF-16 units but must give one question
    // mark.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"£12.00", "GBP 12.00"},
        {"€1,234.50", "EUR 1,234.50"},
        {"¥5 and ₹7", "JPY 5 and INR 7"},
        {"$1 CA$2 A$3 NZ$4 R5", "$1 CA$2 A$3 NZ$4 R5"},
        {"‘one’ “two” — – ·", "'one' \"two\" - - -"},
        {"Smile 😀 ok", "Smile ? ok"},
        {"Café Zoë ß", "Café Zoë ß"},
        {"日本", "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(latin1Safe(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(BillingTexts, QuantitiesPrintInTheirShortestForm) {
    EXPECT_EQ(printedQuantity(QStringLiteral("2.50")), QStringLiteral("2.5"));
    EXPECT_EQ(printedQuantity(QStringLiteral("3.0")), QStringLiteral("3"));
    // Text that is no number comes back unchanged rather than blank.
    EXPECT_EQ(printedQuantity(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
}

}  // namespace
}  // namespace tvl
