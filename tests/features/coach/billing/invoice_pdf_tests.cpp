// The invoice document read back through the poppler tools: its text, its metadata and its pages as pictures
// (written under the build tree, screenshots/billing/, for a person to look at).

#include "features/coach/billing/invoice_pdf.h"

#include "support/local_time.h"
#include "support/pdf_text.h"
#include "support/test_folders.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

// The line total is taken as given and not worked out, so callers keep it in step with quantity ×
// unit price themselves.
InvoiceItem pdfItem(const char* description, const char* quantity, const char* unit, const char* total) {
    InvoiceItem item;
    item.description = QString::fromUtf8(description);
    item.quantity = QString::fromLatin1(quantity);
    item.unitPrice = QString::fromLatin1(unit);
    item.lineTotal = QString::fromLatin1(total);
    return item;
}

// A GBP invoice numbered 0007, issued on 5 March 2025: three lines, a discount, tax at 8.25 % and part paid.
InvoicePdfData gbpInvoice() {
    InvoicePdfData data;
    Invoice& inv = data.detail.invoice;
    inv.uuid = QStringLiteral("00000000-0000-4000-8000-000000000007");
    inv.invoiceNumber = QStringLiteral("0007");
    inv.issueDate = localTime(2025, 3, 5, 9, 30).toMSecsSinceEpoch();
    inv.dueDate = localTime(2025, 3, 19, 9, 30).toMSecsSinceEpoch();
    inv.status = InvoiceStatus::partiallyPaid;
    inv.currencyCode = QStringLiteral("GBP");
    // The figures belong together: the lines give 30 + 12 + 5 = 47, less 5 is 42, tax at 8.25 % is
    // 3.465 and rounds to 3.47, and the total is 45.47. With 10 paid, 35.47 is due. That balance
    // is not stored here, so the document has to work it out.
    inv.subtotal = QStringLiteral("47");
    inv.discountAmount = QStringLiteral("5");
    inv.taxRate = QStringLiteral("8.25");
    inv.taxAmount = QStringLiteral("3.47");
    inv.total = QStringLiteral("45.47");
    inv.amountPaid = QStringLiteral("10");
    inv.notes = QStringLiteral("Thanks — see you “next week”.");
    // The quantity is stored as 2.50 so the test can tell the shortened form from the stored one.
    // The curly quotes, the dash and the emoji have to be replaced before they are printed.
    data.detail.items = {pdfItem("Personal sessions", "2.50", "12", "30"),
                         pdfItem("Programme “Strong start” – 4 weeks", "1", "12", "12"),
                         pdfItem("Check-in call 😀", "1", "5", "5")};
    data.detail.clientName = QStringLiteral("Zoë O’Neil");
    data.coachName = QStringLiteral("Sam Coach");
    data.businessName = QStringLiteral("Strong Start Coaching");
    data.email = QStringLiteral("sam@example.com");
    data.phone = QStringLiteral("+44 20 7946 0000");
    data.clientEmail = QStringLiteral("zoe@example.com");
    return data;
}

// The text of every page with each run of blanks and line breaks as one blank, so a wrapped sentence reads whole.
QString pdfWholeText(const QByteArray& pdf) { return test::pdfPageTexts(pdf).join(QLatin1Char(' ')).simplified(); }

TEST(InvoicePdf, AGbpInvoiceReadsInLatin1TextWithItsTotalsAndNoPaymentMethod) {
    const QByteArray pdf = buildInvoicePdf(gbpInvoice());
    const QString text = pdfWholeText(pdf);
    // Blanks are already collapsed, so the cells of a table row read as one phrase. "Personal
    // sessions 2.5 GBP 12.00 GBP 30.00" therefore checks the order of the columns as well as their
    // values.
    for (const char* expected :
         {"Strong Start Coaching", "Sam Coach", "sam@example.com", "INVOICE", "#0007", "Issued 5 Mar 2025",
          "Due 19 Mar 2025", "Billed to", "Zoë O'Neil", "zoe@example.com", "Description", "Qty", "Unit", "Amount",
          "Personal sessions 2.5 GBP 12.00 GBP 30.00", "Programme \"Strong start\" - 4 weeks", "Check-in call ?",
          "Subtotal GBP 47.00", "Discount -GBP 5.00", "Tax (8.25%) GBP 3.47", "Total GBP 45.47", "Paid GBP 10.00",
          "Balance due GBP 35.47", "Notes", "Thanks - see you \"next week\".",
          "Amounts in GBP. Payment is made by arrangement with Strong Start Coaching; this document does not "
          "collect payment."}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("£")));
    // The stored quantity must not show through. No amount on this invoice contains the same
    // digits, so a match could only come from the quantity column.
    EXPECT_FALSE(text.contains(QStringLiteral("2.50")));
    // The invoice sets no terms, so their heading must be missing too.
    EXPECT_FALSE(text.contains(QStringLiteral("Terms")));
    // pdfinfo pads its labels with blanks, which simplified() reduces to one so the fields can be
    // matched.
    const QString info = test::pdfInfo(pdf).simplified();
    for (const char* field : {"Title: Invoice 0007", "Pages: 1", "(A4)"})
        EXPECT_TRUE(info.contains(QString::fromLatin1(field))) << field << " in " << info.toStdString();

    // The author is kept in the document's metadata.
    QProcess meta;
    // The lone dash makes pdfinfo read the document from standard input, so no file has to be
    // written.
    meta.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), QStringLiteral("-")});
    meta.write(pdf);
    // Signals the end of the input. Without it pdfinfo would go on waiting for more and the test
    // would run into the 30-second limit.
    meta.closeWriteChannel();
    ASSERT_TRUE(meta.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(meta.readAllStandardOutput()).contains(QStringLiteral("Strong Start Coaching")));

    const QString folder = test::screenshotDir(QStringLiteral("coach/billing"));
    // The folder may not exist yet on a new build tree.
    QDir().mkpath(folder);
    EXPECT_EQ(test::renderPdfPages(pdf, folder, QStringLiteral("invoice_gbp"), 80).size(), 1);
}

TEST(InvoicePdf, WithoutPaymentsOrAdjustmentsTheirRowsAreLeftOutAndTheCoachIssuesIt) {
    // Starts from the full invoice and takes parts away, so whatever disappears from the page does
    // so because of the changes below.
    InvoicePdfData data = gbpInvoice();
    Invoice& inv = data.detail.invoice;
    inv.currencyCode = QStringLiteral("USD");
    inv.discountAmount = std::nullopt;
    // Covers both ways of having nothing: the discount is absent, while the tax is present but
    // zero. Either must drop its row. The total stays at 45.47 although 47 is no longer reduced,
    // which shows that the document prints the stored total and does not add up again.
    inv.taxAmount = QStringLiteral("0");
    inv.taxRate = std::nullopt;
    inv.amountPaid = QStringLiteral("0");
    inv.dueDate = std::nullopt;
    // Blanks alone count as no notes, so the heading goes as well.
    inv.notes = QStringLiteral("   ");
    inv.terms = QStringLiteral("Due within 14 days.");
    data.coachName = QStringLiteral("Coach");
    // With no business name the coach's name takes its place, in the closing sentence too.
    data.businessName = std::nullopt;
    data.email = std::nullopt;
    data.phone = std::nullopt;
    data.clientEmail = std::nullopt;
    const QString text = pdfWholeText(buildInvoicePdf(data));
    for (const char* expected : {"Coach", "Subtotal $47.00", "Total $45.47", "Terms", "Due within 14 days.",
                                 "Amounts in USD. Payment is made by arrangement with Coach;"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // "Due 19" is searched for instead of "Due" because the terms begin with that word.
    for (const char* absent : {"Discount", "Tax", "Paid", "Balance due", "Notes", "Due 19", "sam@example.com"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent << "\n" << text.toStdString();
}

TEST(InvoicePdf, ALongInvoiceRunsOntoMorePagesAndEveryLineIsThere) {
    InvoicePdfData data = gbpInvoice();
    data.detail.items.clear();
    for (int i = 1; i <= 60; ++i) {
        // The temporary bytes last until the end of this statement, and pdfItem has copied them
        // into its own string by then.
        data.detail.items.append(pdfItem(QStringLiteral("Session %1").arg(i).toUtf8().constData(), "1", "10", "10"));
    }
    const QByteArray pdf = buildInvoicePdf(data);
    const QStringList pages = test::pdfPageTexts(pdf);
    // Stops the test here if everything fits on one page, as the checks below would then say
    // nothing about page breaks.
    ASSERT_GE(pages.size(), 2);
    const QString text = pages.join(QLatin1Char('\n'));
    // The blank after the number keeps Session 1 from being found inside Session 10.
    for (int i = 1; i <= 60; ++i) EXPECT_TRUE(text.contains(QStringLiteral("Session %1 ").arg(i))) << i;
    // The balance is still 35.47 although the lines now add up to 600, since the totals come from
    // the invoice and not from its lines.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Balance due GBP 35.47")));
    // The closing sentence has to come after the last line, on the final page.
    EXPECT_TRUE(pages.back().contains(QStringLiteral("this document does not collect payment")));
    EXPECT_EQ(test::renderPdfPages(pdf, test::screenshotDir(QStringLiteral("coach/billing")),
                                   QStringLiteral("invoice_long"), 60)
                  .size(),
              pages.size());
}

TEST(InvoicePdf, TheFileIsNamedAfterTheNumberAndTheLocalIssueDate) {
    Invoice inv;
    inv.invoiceNumber = QStringLiteral("0007");
    // Half past eleven at night shows whether the local date is used: in a zone behind UTC this
    // moment already falls on the 6th in UTC.
    inv.issueDate = localTime(2025, 3, 5, 23, 30).toMSecsSinceEpoch();
    EXPECT_EQ(invoicePdfFilename(inv), QStringLiteral("invoice-0007-2025-03-05.pdf"));
    inv.invoiceNumber = QStringLiteral("INV/42: A");
    // Letters become lower case, and each run of other characters becomes one hyphen, so the colon
    // and the blank give a single one.
    EXPECT_EQ(invoicePdfFilename(inv), QStringLiteral("invoice-inv-42-a-2025-03-05.pdf"));
}

}  // namespace
}  // namespace tvl
