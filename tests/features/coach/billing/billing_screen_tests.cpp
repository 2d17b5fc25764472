/*
 * Drives the coach billing screens by typing, clicking and pressing keys. The main path runs from
 * the billing list through the client picker to the invoice editor, then to the detail page with
 * its menu and payment dialog. Results can arrive after the click that asks for them, so the tests
 * poll the stored invoice or the page before checking further. Helpers look only at the page on
 * top of the stack and the topmost dialog, so a step has to wait until its own page or dialog is
 * open.
 */
#include "features/coach/billing/billing_screen.h"

#include "billing_fixture.h"
#include "features/coach/billing/invoice_detail_screen.h"
#include "features/coach/billing/invoice_editor_screen.h"
#include "features/coach/billing/record_payment_dialog.h"
#include "features/common/page_navigation.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "support/pdf_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

// Adds the steps that several tests share. Helpers that return a value use EXPECT, because ASSERT
// needs a void function; after a failed wait they still return, possibly with null or an empty
// string.
class BillingScreenTest : public test::BillingWindowTest {
protected:
    BillingScreen* showBilling(int w = 900, int h = 900) {
        auto* billing = new BillingScreen(*scope_);
        EXPECT_TRUE(showBase(billing, w, h));
        return billing;
    }
    // Gives null when the top page is of another type, so the same call both fetches a page and
    // tells whether it has arrived.
    template <class W>
    W* topPage() {
        return qobject_cast<W*>(stack_->top());
    }
    // Being on top is not enough: the page must also have reached its content state, or its texts,
    // buttons and menu could be read before the invoice is loaded.
    InvoiceDetailScreen* detailShown() {
        EXPECT_TRUE(waitUntil([&] {
            auto* d = topPage<InvoiceDetailScreen>();
            return d && d->shownState() == QStringLiteral("content");
        }));
        return topPage<InvoiceDetailScreen>();
    }
    // typeText replaces what a field holds. A new line starts with quantity 1, and typing 2 there
    // gives 2, not 12.
    void fillLine(InvoiceEditorScreen* editor, int i, const QString& description, const QString& qty,
                  const QString& unit) {
        typeText(editor->descriptionField(i), description);
        typeText(editor->quantityField(i), qty);
        typeText(editor->unitField(i), unit);
    }
    // Returns right after the click, without waiting for the payment to be stored; the caller has
    // to wait for that. A failed ASSERT leaves only this helper, not the test that called it.
    void recordThroughDialog(InvoiceDetailScreen* detail, const QString& amount) {
        click(detail->recordButton());
        ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("recordPaymentDialog")); }));
        typeText(inTopLayer<QLineEdit>(QStringLiteral("paymentAmount")), amount);
        click(inTopLayer<TvlButton>(QStringLiteral("paymentRecord")));
    }
    // Takes the last invoice in the client's list, so it is clear which one that is only while the
    // client has a single invoice, as in the tests that call it.
    QString invoiceOf(const QString& client) {
        QString uuid;
        // The callback is empty because the value is polled through read in the wait below; the
        // listener only has to exist before the first read.
        listened_.append(scope_->listen(invoicesProvider(client), [] {}));
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = scope_->read(invoicesProvider(client));
            if (v.hasData() && !v.value().isEmpty()) uuid = v.value().back().uuid;
            return !uuid.isEmpty();
        }));
        return uuid;
    }
    // The handles that listen returns, kept by invoiceOf and by the payment dialog test.
    QList<int> listened_;
    // The entry is the object name, such as menuVoid, not the text the user sees, which is Void.
    void chooseFromMenu(InvoiceDetailScreen* detail, const QString& entry) {
        click(detail->menuButton());
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        click(inTopLayer<QWidget>(entry));
    }
};

TEST_F(BillingScreenTest, WithoutClientsNoInvoiceCanBeStartedAndWithOneTheListSaysThereAreNone) {
    BillingScreen* billing = showBilling();
    ASSERT_TRUE(waitUntil([&] { return billing->listState() == QStringLiteral("empty"); }));
    // The list state is "empty" both without clients and without invoices, so the title is what
    // tells the two apart.
    EXPECT_EQ(billing->emptyTitle(), QStringLiteral("Add a client first"));
    EXPECT_FALSE(billing->newInvoiceButton()->isEnabled());
    // Each total is one string of label and amount joined by a bar, in a fixed order that later
    // tests index into.
    EXPECT_EQ(billing->totalsTexts(), (QStringList{QStringLiteral("Outstanding|$0.00"), QStringLiteral("Overdue|$0.00"),
                                                   QStringLiteral("Paid this month|$0.00")}));
    // The client is added while the screen is open, so the button and the title must follow the
    // data without the screen being made again.
    addClient(QStringLiteral("Ann Lee"));
    ASSERT_TRUE(waitUntil([&] { return billing->newInvoiceButton()->isEnabled(); }));
    EXPECT_TRUE(waitUntil([&] { return billing->emptyTitle() == QStringLiteral("No invoices yet"); }));
}

TEST_F(BillingScreenTest, AnInvoiceOfThreeLinesIsWrittenPaidInTwoPartsAndAnotherIsVoided) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    addClient(QStringLiteral("Bo Chen"));
    BillingScreen* billing = showBilling();
    ASSERT_TRUE(waitUntil([&] { return billing->newInvoiceButton()->isEnabled(); }));

    // Pick the client, then write the invoice.
    click(billing->newInvoiceButton());
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("pickClientDialog")); }));
    auto* clients = inTopLayer<QAbstractItemView>(QStringLiteral("pickClientList"));
    EXPECT_EQ(clients->model()->rowCount(), 2);
    EXPECT_EQ(clients->model()->index(0, 0).data().toString(), QStringLiteral("Ann Lee"));
    // Return takes the first row, Ann Lee, with no arrow key pressed before it.
    pressKey(clients, Qt::Key_Return);
    // Both conditions matter: until the picker is gone, the topmost layer would still be the
    // picker and not the editor's own dialogs.
    ASSERT_TRUE(waitUntil([&] { return topPage<InvoiceEditorScreen>() != nullptr && noLayer(); }));
    InvoiceEditorScreen* editor = topPage<InvoiceEditorScreen>();
    ASSERT_TRUE(waitUntil([&] { return editor->appBar()->title() == QStringLiteral("Invoice for Ann Lee"); }));
    EXPECT_EQ(editor->lineCount(), 1);
    EXPECT_EQ(editor->quantityField(0)->text(), QStringLiteral("1"));
    // An invoice keeps at least one line, so the only line cannot be removed; adding a second one
    // enables the button.
    EXPECT_FALSE(editor->removeButton(0)->isEnabled());
    EXPECT_EQ(editor->issueDate().date(), QDate(2025, 3, 6));
    // The due date starts 14 days after the issue date: 6 March gives 20 March.
    EXPECT_EQ(editor->dueDate()->date(), QDate(2025, 3, 20));
    // Discount and tax get no row until they are entered.
    EXPECT_EQ(editor->totalsRows(), (QStringList{QStringLiteral("Subtotal|$0.00"), QStringLiteral("Total|$0.00")}));

    fillLine(editor, 0, QStringLiteral("Personal sessions"), QStringLiteral("2"), QStringLiteral("12.50"));
    EXPECT_EQ(editor->lineAmountText(0), QStringLiteral("$25.00"));
    click(byName<QWidget>(editor, QStringLiteral("invoiceAddLine")));
    EXPECT_TRUE(editor->removeButton(0)->isEnabled());
    fillLine(editor, 1, QStringLiteral("Programme"), QStringLiteral("1"), QStringLiteral("10"));
    click(byName<QWidget>(editor, QStringLiteral("invoiceAddLine")));
    // Text the decimal rule does not read is refused beside its field, and no invoice is saved with it.
    fillLine(editor, 2, QStringLiteral("Check-in calls"), QStringLiteral("1.5"), QStringLiteral("1.2.3"));
    // Index 2 is the third line, as the error labels are found in line order and each line has
    // one, hidden while its text is valid.
    EXPECT_TRUE(editor->findChildren<QLabel*>(QStringLiteral("lineError"))[2]->isVisible());
    EXPECT_EQ(editor->findChildren<QLabel*>(QStringLiteral("lineError"))[2]->text(), QStringLiteral("Not an amount"));
    typeText(editor->discountField(), QStringLiteral("5"));
    typeText(editor->taxField(), QStringLiteral("8.25"));
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Some amounts are not numbers; correct the marked fields."));
    // Reading the next number does not use it up, so 0001 still being next shows that the refused
    // save stored nothing. The invoice saved below then gets that number.
    EXPECT_TRUE(await(repo().nextInvoiceNumber(*scope_->read(coachUuidProvider))) == QStringLiteral("0001"));
    typeText(editor->unitField(2), QStringLiteral("4"));
    // Correcting the text clears the error at once, without another save, and the amount follows:
    // 1.5 × 4 = 6.
    EXPECT_FALSE(editor->findChildren<QLabel*>(QStringLiteral("lineError"))[2]->isVisible());
    EXPECT_EQ(editor->lineAmountText(2), QStringLiteral("$6.00"));
    // 41 − 5 = 36; tax 36 × 8.25 % = 2.97.
    EXPECT_EQ(editor->totalsRows(),
              (QStringList{QStringLiteral("Subtotal|$41.00"), QStringLiteral("Discount|-$5.00"),
                           QStringLiteral("Tax|$2.97"), QStringLiteral("Total|$38.97")}));
    editor->notesField()->setPlainText(QStringLiteral("Thanks for March."));
    click(editor->saveButton());

    // The new invoice replaces the editor.
    InvoiceDetailScreen* detail = detailShown();
    // A depth of 1 means the detail page took the editor's place, so going back does not lead to
    // the saved form.
    EXPECT_EQ(stack_->depth(), 1);
    QStringList texts = detail->bodyTexts();
    for (const QString& t : {QStringLiteral("#0001"), QStringLiteral("Ann Lee"), QStringLiteral("Personal sessions"),
                             QStringLiteral("2 x $12.50"), QStringLiteral("1.5 x $4.00"), QStringLiteral("$38.97"),
                             QStringLiteral("Thanks for March.")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
    // The whole menu of a new draft; "Mark as sent" leaves it once the invoice is sent.
    EXPECT_EQ(detail->menuEntries(), (QStringList{QStringLiteral("Print…"), QStringLiteral("Save as PDF…"),
                                                  QStringLiteral("Mark as sent"), QStringLiteral("Void"),
                                                  QStringLiteral("Delete")}));
    const QString first = invoiceOf(ann);
    std::optional<InvoiceDetail> saved = stored(first);
    ASSERT_TRUE(saved);
    // Amounts are stored as decimal text without trailing zeros or a currency sign, so they are
    // compared as strings.
    EXPECT_EQ(saved->invoice.total, QStringLiteral("38.97"));
    EXPECT_EQ(saved->invoice.discountAmount, QStringLiteral("5"));
    EXPECT_EQ(saved->invoice.taxRate, QStringLiteral("8.25"));
    // The due date keeps the time of day of the clock, 10:00, and is stored as milliseconds since
    // the epoch.
    EXPECT_EQ(saved->invoice.dueDate, localTime(2025, 3, 20, 10, 0).toMSecsSinceEpoch());
    EXPECT_EQ(saved->items.size(), 3);

    chooseFromMenu(detail, QStringLiteral("menuMarkSent"));
    ASSERT_TRUE(waitUntil([&] { return stored(first)->invoice.status == InvoiceStatus::sent; }));
    // The page learns of the change separately from the database, so it needs its own wait after
    // the stored status.
    ASSERT_TRUE(waitUntil([&] { return !detail->menuEntries().contains(QStringLiteral("Mark as sent")); }));

    // A part payment, suggested at the whole balance, then the rest.
    click(detail->recordButton());
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("recordPaymentDialog")); }));
    EXPECT_EQ(inTopLayer<QLineEdit>(QStringLiteral("paymentAmount"))->text(), QStringLiteral("38.97"));
    // The dialog was opened only to read the suggested amount; it has to go before the helper
    // clicks the button to open a new one.
    closeModalLayers();
    recordThroughDialog(detail, QStringLiteral("20.00"));
    // 20 of 38.97 is paid, so the status is partly paid and 18.97 is left, which the next dialog
    // suggests.
    ASSERT_TRUE(waitUntil([&] { return stored(first)->invoice.status == InvoiceStatus::partiallyPaid; }));
    EXPECT_EQ(stored(first)->invoice.amountPaid, QStringLiteral("20"));
    ASSERT_TRUE(waitUntil([&] { return detail->bodyTexts().contains(QStringLiteral("$18.97")); }));
    click(detail->recordButton());
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("recordPaymentDialog")); }));
    EXPECT_EQ(inTopLayer<QLineEdit>(QStringLiteral("paymentAmount"))->text(), QStringLiteral("18.97"));
    // The spaces around the reference are trimmed before it is stored.
    typeText(inTopLayer<QLineEdit>(QStringLiteral("paymentReference")), QStringLiteral("  Bank transfer  "));
    click(inTopLayer<TvlButton>(QStringLiteral("paymentRecord")));
    ASSERT_TRUE(waitUntil([&] { return stored(first)->invoice.status == InvoiceStatus::paid; }));
    // Each payment on the page has its own remove button, so two buttons mean both payments are
    // shown.
    ASSERT_TRUE(waitUntil([&] { return detail->findChildren<IconButton*>(QStringLiteral("removePayment")).size() == 2; }));
    QList<std::optional<QString>> references;
    // Named so that it outlives the loop: ranging over the payments of a temporary would leave the
    // loop reading a destroyed object before C++23.
    const std::optional<InvoiceDetail> paid = stored(first);
    for (const PaymentRecord& p : paid->payments) references.append(p.reference);
    EXPECT_TRUE(references.contains(QStringLiteral("Bank transfer")));
    // The first payment was recorded with the reference left blank, which is stored as no value
    // and not as an empty string.
    EXPECT_TRUE(references.contains(std::nullopt));

    // Another invoice is voided; payments can still be recorded against it.
    const QString second = invoiceFor(ann, "60");
    openInvoiceDetail(billing, *scope_, second);
    detail = detailShown();
    chooseFromMenu(detail, QStringLiteral("menuVoid"));
    ASSERT_TRUE(waitUntil([&] { return stored(second)->invoice.status == InvoiceStatus::voided; }));
    ASSERT_TRUE(waitUntil([&] {
        // Voiding takes away both "Mark as sent" and "Void", but the invoice can still be printed,
        // saved and deleted.
        return detail->menuEntries() ==
               QStringList({QStringLiteral("Print…"), QStringLiteral("Save as PDF…"), QStringLiteral("Delete")});
    }));
    EXPECT_TRUE(detail->recordButton()->isVisible());

    // Back on the list: both invoices, newest issue date first, and the totals of what is owed.
    popPage(detail);
    ASSERT_TRUE(waitUntil([&] { return billing->invoiceList()->cards()->rowCount() == 2; }));
    // The voided 60 counts as neither outstanding nor overdue. The two payments, 20 and 18.97,
    // fall in the clock's month and add up to 38.97.
    ASSERT_TRUE(waitUntil([&] {
        return billing->totalsTexts() == QStringList({QStringLiteral("Outstanding|$0.00"),
                                                      QStringLiteral("Overdue|$0.00"),
                                                      QStringLiteral("Paid this month|$38.97")});
    }));
    const QAbstractItemModel* cards = billing->invoiceList()->model();
    // Row 0 is the invoice issued on 6 March from the editor; the voided one, issued by the
    // fixture on 1 March, comes after it and has no due date to show.
    EXPECT_EQ(cards->index(0, 0).data(InvoiceCardList::statusRole).toString(), QStringLiteral("Paid · due 20 Mar 2025"));
    EXPECT_EQ(cards->index(0, 0).data(InvoiceCardList::balanceRole).toString(), QStringLiteral("settled"));
    EXPECT_EQ(cards->index(1, 0).data(InvoiceCardList::statusRole).toString(), QStringLiteral("Void"));
}

TEST_F(BillingScreenTest, ThePaymentDialogRefusesAnythingButAnAmountAboveZeroAndStaysOpen) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    BillingScreen* billing = showBilling();
    // No invoice and a zero balance: the dialog has nothing to suggest, so the amount starts
    // empty, and the payment belongs to the client alone.
    showRecordPaymentDialog(billing, *scope_, {ann, QStringLiteral("EUR"), std::nullopt, Decimal()});
    ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("recordPaymentDialog")); }));
    auto* amount = inTopLayer<QLineEdit>(QStringLiteral("paymentAmount"));
    EXPECT_EQ(amount->text(), QString());
    EXPECT_TRUE(amount->hasFocus());
    typeText(amount, QStringLiteral("-a5"));
    EXPECT_EQ(amount->text(), QStringLiteral("5"));  // letters and signs cannot be typed
    // The field lets digits and points through in any order, so the check on recording must catch
    // both zero and text that is no number. They share one message.
    for (const QString& refused : {QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("1.2.3"), QStringLiteral(".")}) {
        typeText(amount, refused);
        click(inTopLayer<TvlButton>(QStringLiteral("paymentRecord")));
        // layerOpen is false for a dialog that is already closing, so this also catches one that
        // is on its way out.
        EXPECT_TRUE(layerOpen(QStringLiteral("recordPaymentDialog"))) << refused.toStdString();
        EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("paymentAmountError"))->text(),
                  QStringLiteral("Enter an amount greater than zero"));
    }
    typeText(amount, QStringLiteral("012.50"));
    // A reference of spaces only becomes no reference.
    typeText(inTopLayer<QLineEdit>(QStringLiteral("paymentReference")), QStringLiteral("   "));
    click(inTopLayer<TvlButton>(QStringLiteral("paymentRecord")));
    ASSERT_TRUE(waitUntil([&] { return noLayer(); }));
    QList<PaymentRecord> payments;
    listened_.append(scope_->listen(clientPaymentsProvider(ann), [] {}));
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = scope_->read(clientPaymentsProvider(ann));
        if (v.hasData()) payments = v.value();
        return payments.size() == 1;
    }));
    // The amount is stored in its shortest form: 012.50 loses the leading and the trailing zero.
    EXPECT_EQ(payments[0].amount, QStringLiteral("12.5"));
    EXPECT_EQ(payments[0].currencyCode, QStringLiteral("EUR"));
    EXPECT_FALSE(payments[0].reference);
    EXPECT_FALSE(payments[0].invoiceUuid);
}

TEST_F(BillingScreenTest, AnOverdueInvoiceIsMarkedAndItsClientNamedOrUnknown) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    // Due 5 March at 9:00 while the clock stands at 6 March, 10:00, so the invoice is a day late.
    const QString late = invoiceFor(ann, "100", localTime(2025, 3, 5, 9, 0));
    await(business().setInvoiceStatus(late, InvoiceStatus::sent));
    // 40 of 100 is paid, which leaves 60; the overdue total counts only that rest, not the full
    // invoice.
    await(business().recordPayment(QStringLiteral("40"), ann, QStringLiteral("USD"), late, std::nullopt));
    BillingScreen* billing = showBilling();
    ASSERT_TRUE(waitUntil([&] { return billing->invoiceList()->cards()->rowCount() == 1; }));
    const QModelIndex card = billing->invoiceList()->model()->index(0, 0);
    EXPECT_EQ(card.data(InvoiceCardList::titleRole).toString(), QStringLiteral("#0001 · Ann Lee"));
    EXPECT_EQ(card.data(InvoiceCardList::statusRole).toString(), QStringLiteral("Part paid · was due 5 Mar 2025"));
    EXPECT_TRUE(card.data(InvoiceCardList::overdueRole).toBool());
    EXPECT_EQ(card.data(InvoiceCardList::balanceRole).toString(), QStringLiteral("$60.00 left"));
    ASSERT_TRUE(waitUntil([&] { return billing->overdueAlert(); }));
    // Index 1 is the overdue row.
    EXPECT_EQ(billing->totalsTexts()[1], QStringLiteral("Overdue|$60.00"));

    // A copy, so changing its client leaves the stored invoice as it was. The row builder is
    // called directly, without a screen, and with no clients to look up the name falls back to a
    // fixed text.
    Invoice orphan = stored(late)->invoice;
    orphan.clientUuid = QStringLiteral("00000000-0000-4000-8000-0000000000ff");
    EXPECT_EQ(invoiceCardRows({orphan}, {}, 0).front().clientName, QStringLiteral("Unknown client"));

    // Enter on the card opens it.
    billing->invoiceList()->setFocus();
    // Return opens the current row, so the card has to be made current first.
    billing->invoiceList()->setCurrentIndex(card);
    pressKey(billing->invoiceList(), Qt::Key_Return);
    EXPECT_TRUE(detailShown() != nullptr);
}

TEST_F(BillingScreenTest, TheInvoiceIsSavedAsAPdfAndRemovingItsLastPaymentSendsItBack) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    // Paid in full by the payment recorded next, so that there is one payment to remove later on.
    const QString invoice = invoiceFor(ann, "25", std::nullopt, QStringLiteral("GBP"));
    const QString payment =
        await(business().recordPayment(QStringLiteral("25"), ann, QStringLiteral("GBP"), invoice, std::nullopt));
    (void)payment;
    BillingScreen* billing = showBilling();
    openInvoiceDetail(billing, *scope_, invoice);
    InvoiceDetailScreen* detail = detailShown();
    // Both menu entries open the one print sheet.
    const QString path = temp_.directory() + QStringLiteral("/saved.pdf");
    // The answer has to be in place before the click on savePdf, as no person is there to choose a
    // file.
    services_->answerSaveFile(path);
    chooseFromMenu(detail, QStringLiteral("menuSavePdf"));
    ASSERT_TRUE(waitUntil([&] { return !noLayer() && host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("invoicePrintSheet")); }));
    click(inTopLayer<QWidget>(QStringLiteral("savePdf")));
    // Waiting for the sheet to close as well keeps the next menu step from finding this layer
    // still open.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path) && noLayer(); }));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    // The suggested name is built from the invoice number and the issue date, which the fixture
    // sets to 1 March.
    EXPECT_TRUE(services_->saveFileRequests()[0].startPath.endsWith(QStringLiteral("invoice-0001-2025-03-01.pdf")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Text taken from a PDF may be broken up by line ends and extra spaces; simplified turns each
    // run of them into one space so that whole phrases can be matched.
    const QString text = test::pdfPageTexts(file.readAll()).join(QLatin1Char(' ')).simplified();
    // The document writes the currency code before the amount, while the detail page uses the
    // sign, as in £25.00.
    EXPECT_TRUE(text.contains(QStringLiteral("Total GBP 25.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Balance due GBP 0.00"))) << text.toStdString();

    // Printing paints the same document for the printer; printing to a file writes the finished bytes.
    const QString printed = temp_.directory() + QStringLiteral("/printed.pdf");
    services_->answerPrintToFile(printed);
    chooseFromMenu(detail, QStringLiteral("menuPrint"));
    ASSERT_TRUE(waitUntil([&] { return !noLayer() && host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("printPlans")); }));
    click(inTopLayer<QWidget>(QStringLiteral("printPlans")));
    ASSERT_TRUE(waitUntil([&] { return services_->printRequests().size() == 1 && noLayer(); }));
    // The print job carries the same name that was suggested for the saved file.
    EXPECT_EQ(services_->printRequests(), QList<QString>{QStringLiteral("invoice-0001-2025-03-01.pdf")});
    QFile printedFile(printed);
    ASSERT_TRUE(printedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(test::pdfPageTexts(printedFile.readAll()).join(QLatin1Char(' ')).contains(QStringLiteral("#0001")));

    ASSERT_TRUE(waitUntil([&] { return !detail->findChildren<IconButton*>(QStringLiteral("removePayment")).isEmpty(); }));
    click(detail->findChildren<IconButton*>(QStringLiteral("removePayment")).front());
    // Without payments the invoice falls back to sent, not to draft, even though this test did not
    // mark it as sent.
    ASSERT_TRUE(waitUntil([&] { return stored(invoice)->invoice.status == InvoiceStatus::sent; }));
    ASSERT_TRUE(waitUntil([&] { return detail->findChildren<IconButton*>(QStringLiteral("removePayment")).isEmpty(); }));
    const QStringList texts = detail->bodyTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("£0.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("£25.00")));

    chooseFromMenu(detail, QStringLiteral("menuDelete"));
    // Deleting closes the detail page by itself, leaving no page above the billing screen.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    // A deleted invoice keeps its row and only gets a deletion time, so it can still be read by
    // its id.
    EXPECT_TRUE(stored(invoice)->invoice.deletedAt.has_value());
}

TEST_F(BillingScreenTest, AnEditorWithOnlyUndescribedLinesSavesNothing) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    BillingScreen* billing = showBilling();
    // Opened straight for the client, which skips the picker.
    openInvoiceEditor(billing, *scope_, ann);
    auto* editor = topPage<InvoiceEditorScreen>();
    ASSERT_TRUE(editor);
    // Tab runs from the currency into the lines, then on to "Add a line".
    editor->currencyBox()->setFocus(Qt::TabFocusReason);
    pressKey(editor->currencyBox(), Qt::Key_Tab);
    EXPECT_TRUE(editor->descriptionField(0)->hasFocus());
    pressKey(editor->descriptionField(0), Qt::Key_Tab);
    pressKey(editor->quantityField(0), Qt::Key_Tab);
    EXPECT_TRUE(editor->unitField(0)->hasFocus());
    // A disabled widget takes no focus, so with a single line Tab passes over its remove button.
    pressKey(editor->unitField(0), Qt::Key_Tab);
    EXPECT_TRUE(byName<QWidget>(editor, QStringLiteral("invoiceAddLine"))->hasFocus());
    // The total counts a line with an amount but no description, 1 × 30 = 30, yet such a line does
    // not make an invoice that can be saved.
    typeText(editor->unitField(0), QStringLiteral("30"));
    EXPECT_EQ(editor->totalsRows().back(), QStringLiteral("Total|$30.00"));
    // Clearing takes away the suggested due date; the last check sees that the saved invoice has
    // none.
    click(byName<QWidget>(editor, QStringLiteral("invoiceClearDue")));
    EXPECT_EQ(byName<TvlButton>(editor, QStringLiteral("invoiceDue"))->text(), QStringLiteral("None"));
    click(editor->saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("An invoice needs at least one described line"));
    // After the refusal the same editor is still on top with its entries, so adding a description
    // is enough to save.
    EXPECT_EQ(topPage<InvoiceEditorScreen>(), editor);
    typeText(editor->descriptionField(0), QStringLiteral("Plan"));
    click(editor->saveButton());
    detailShown();
    EXPECT_FALSE(stored(invoiceOf(ann))->invoice.dueDate);
}

}  // namespace
}  // namespace tvl
