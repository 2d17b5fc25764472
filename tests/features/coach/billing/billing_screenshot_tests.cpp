// Pictures of the billing screens, the invoice pages, their dialogs and the payment methods at a wide and a narrow
// window in both themes, saved under the build tree (screenshots/billing/) for a person to look at. The checks make
// sure each picture shows what its name says.

#include "features/coach/billing/billing_screen.h"

#include "billing_fixture.h"
#include "support/screen_check.h"
#include "features/coach/billing/invoice_detail_screen.h"
#include "features/coach/billing/invoice_editor_screen.h"
#include "features/coach/billing/payment_methods_screen.h"
#include "features/coach/billing/record_payment_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Both tests go through the same cycle on top of the billing window fixture: put a screen in the
// window, wait until it shows what the picture's name promises, save it, and clear the layers and
// pages before the next one.
class BillingScreenshots : public test::BillingWindowTest {
protected:
    // Saves the picture, then checks what a look at it would catch (cut text, overlaps, Tab stops never reached).
    void save(const QString& name) {
        // The picture is written before the checks run, so a screen that fails them still leaves a
        // picture to look at.
        saveScreenshot(screenshotFolder(), name);
        test::expectSoundScreen(*window_, name);
    }
    // Takes off the pages pushed above the base. The base page stays, and the second test goes on
    // using its billing screen after this call.
    void popAll() {
        while (stack_->depth() > 0) stack_->pop();
        // A null receiver covers every object. Deletions queued with deleteLater run here at once
        // instead of waiting for the event loop, so no popped page lingers into the next picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// No client is added here, which is why the empty list asks for a client before it offers anything
// about invoices.
TEST_F(BillingScreenshots, TheEmptyBillingScreen) {
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& [w, h, size] : {std::tuple{1440, 900, "wide"}, std::tuple{500, 800, "narrow"}}) {
            auto* billing = new BillingScreen(*scope_);
            // Each pass builds a new screen after the theme is applied and makes it the stack's
            // base, so no state carries over from the pass before.
            stack_->setBase(billing);
            ASSERT_TRUE(showWindow(w, h, true));
            // The list reaches its state some time after the window is shown. Without the wait the
            // picture could catch it still loading.
            ASSERT_TRUE(waitUntil([&] { return billing->listState() == QStringLiteral("empty"); }));
            EXPECT_EQ(billing->emptyTitle(), QStringLiteral("Add a client first"));
            // Size and theme both go into the name, so the four passes write four files, from
            // billing_empty_wide_dark to billing_empty_narrow_light.
            save(QStringLiteral("billing_empty_") + QString::fromLatin1(size) +
                 (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
    }
}

// The records are made once, then the same tour of eleven pictures runs for each of two themes and
// two sizes, 44 in all. The steps within a tour depend on each other: a layer left open or a page
// left on the stack would end up in the next picture.
TEST_F(BillingScreenshots, EveryScreenSheetAndDialog) {
    const QString ann = addClient(QStringLiteral("Ann Lee"));
    // The long name is there to strain the cards at the narrow width, where cut or overlapping
    // text is most likely.
    const QString bo = addClient(QStringLiteral("Bartholomew Featherstonehaugh-Montgomery"));
    // The lines come to 2.5 × 12 + 12 + 5 = 47 before the 5 and the 8.25 are applied. The curly
    // quotes and dashes give the screens more than plain ASCII to draw.
    const QString big = await(business().createInvoice(
        ann, QStringLiteral("GBP"), QStringLiteral("5"), localTime(2025, 3, 20), localTime(2025, 3, 5),
        {{QStringLiteral("Personal sessions, March"), *Decimal::parse(QStringLiteral("2.5")), Decimal::fromInteger(12)},
         {QStringLiteral("Programme “Strong start” – four weeks of training with a long description"),
          Decimal::fromInteger(1), Decimal::fromInteger(12)},
         {QStringLiteral("Check-in call"), Decimal::fromInteger(1), Decimal::fromInteger(5)}},
        QStringLiteral("Thanks — see you next week."), QStringLiteral("8.25")));
    await(business().setInvoiceStatus(big, InvoiceStatus::sent));
    // A payment of 10 covers only part of the invoice, so the detail screen has both a payment and
    // a remaining balance to show.
    await(business().recordPayment(QStringLiteral("10"), ann, QStringLiteral("GBP"), big, QStringLiteral("Cash")));
    // A seven-digit amount meets the longest client name on one card, the widest content the list
    // has to fit.
    const QString late = invoiceFor(bo, "1234567.89", localTime(2025, 3, 1));
    await(business().setInvoiceStatus(late, InvoiceStatus::sent));
    invoiceFor(ann, "60");
    // The provider gives an optional that is read without a check, so a coach profile must exist
    // by this point.
    const QString coach = *scope_->read(coachUuidProvider);
    PaymentMethodDraft venmo;
    venmo.displayName = QStringLiteral("Venmo");
    venmo.kind = PaymentMethodKind::venmo;
    venmo.handle = QStringLiteral("@sam-lee");
    venmo.link = QStringLiteral("https://venmo.example.com/u/sam-lee");
    venmo.instructions = QStringLiteral("Reference your invoice number, please.");
    PaymentMethodDraft cash;
    cash.displayName = QStringLiteral("Cash at the studio");
    cash.kind = PaymentMethodKind::cash;
    const std::shared_ptr<PaymentMethodRepository> methods = scope_->read(paymentMethodRepositoryProvider);
    // The uuid is kept because the tour later opens the code from this very card. The cash method
    // has no handle or link to make a code from.
    const QString venmoUuid = await(methods->add(coach, venmo));
    await(methods->add(coach, cash));

    const struct {
        int w, h;
        const char* size;
    } sizes[] = {{1440, 900, "wide"}, {500, 800, "narrow"}};
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& s : sizes) {
            const QString tag = QString::fromLatin1(s.size) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
            auto* billing = new BillingScreen(*scope_);
            stack_->setBase(billing);
            ASSERT_TRUE(showWindow(s.w, s.h, true));
            // Three rows are the three invoices made above. A change in the number of invoices
            // must be matched here.
            ASSERT_TRUE(waitUntil([&] { return billing->invoiceList()->cards()->rowCount() == 3; }));
            save(QStringLiteral("billing_") + tag);

            click(billing->newInvoiceButton());
            ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("pickClientDialog")); }));
            save(QStringLiteral("pick_client_") + tag);
            closeModalLayers();

            // Opens the editor directly for Ann, as the client dialog was closed without a choice.
            openInvoiceEditor(billing, *scope_, ann);
            auto* editor = qobject_cast<InvoiceEditorScreen*>(stack_->top());
            ASSERT_TRUE(editor);
            typeText(editor->descriptionField(0), QStringLiteral("Personal sessions"));
            typeText(editor->quantityField(0), QStringLiteral("2"));
            typeText(editor->unitField(0), QStringLiteral("45"));
            // The second line has to exist before its fields can be typed into.
            editor->addLine();
            typeText(editor->descriptionField(1), QStringLiteral("Nutrition plan"));
            // Not a number, so the picture includes a refused field. By the preview rules tested
            // in BillingTexts it counts as zero: 2 × 45 = 90, less 10 is 80, tax 6.60, total
            // 86.60.
            typeText(editor->unitField(1), QStringLiteral("1.2.3"));
            typeText(editor->discountField(), QStringLiteral("10"));
            typeText(editor->taxField(), QStringLiteral("8.25"));
            ASSERT_TRUE(waitUntil([&] { return editor->appBar() && !editor->totalsRows().isEmpty(); }));
            save(QStringLiteral("invoice_editor_") + tag);
            popAll();

            openInvoiceDetail(billing, *scope_, big);
            auto* detail = qobject_cast<InvoiceDetailScreen*>(stack_->top());
            ASSERT_TRUE(waitUntil([&] { return detail->shownState() == QStringLiteral("content"); }));
            save(QStringLiteral("invoice_detail_") + tag);
            detail->openMenu();
            ASSERT_TRUE(waitUntil([&] { return !noLayer(); }));
            save(QStringLiteral("invoice_menu_") + tag);
            closeModalLayers();
            detail->exportPdf();
            // The test for an open layer comes first because last() must not be called on an empty
            // list.
            ASSERT_TRUE(waitUntil([&] {
                return !noLayer() && host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("invoicePrintSheet"));
            }));
            save(QStringLiteral("invoice_print_sheet_") + tag);
            closeModalLayers();
            click(detail->recordButton());
            ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("recordPaymentDialog")); }));
            // paymentAmount refuses zero, so the click is meant to bring out the dialog's refusal.
            // No payment should be stored, which keeps the invoice the same for the later rounds.
            typeText(inTopLayer<QLineEdit>(QStringLiteral("paymentAmount")), QStringLiteral("0"));
            click(inTopLayer<TvlButton>(QStringLiteral("paymentRecord")));
            save(QStringLiteral("record_payment_") + tag);
            closeModalLayers();
            popAll();

            billing->openPaymentMethods();
            auto* methodsScreen = qobject_cast<PaymentMethodsScreen*>(stack_->top());
            ASSERT_TRUE(waitUntil([&] { return methodsScreen->shownMethods().size() == 2; }));
            save(QStringLiteral("payment_methods_") + tag);
            methodsScreen->edit(await(methods->methods(coach)).front());
            ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("methodBottomSheet")); }));
            save(QStringLiteral("method_sheet_edit_") + tag);
            closeModalLayers();
            // No method given means a new one: the same sheet opens blank, where the call above
            // opened it filled in.
            methodsScreen->edit(std::nullopt);
            ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("methodBottomSheet")); }));
            save(QStringLiteral("method_sheet_new_") + tag);
            closeModalLayers();
            click(byName<TvlButton>(methodsScreen->card(venmoUuid), QStringLiteral("methodShowCode")));
            ASSERT_TRUE(waitUntil([&] { return layerOpen(QStringLiteral("paymentQrDialog")); }));
            save(QStringLiteral("payment_qr_") + tag);
            closeModalLayers();
            popAll();
            // Each round ends with a fresh window. The stack is a child of the window, so stack_
            // has to be pointed at a new one once the old window is replaced; the next round's
            // setBase relies on it.
            closeWindow();
            window_ = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window_.get());
            layout->setContentsMargins(0, 0, 0, 0);
            stack_ = new PageStack(window_.get());
            layout->addWidget(stack_);
        }
    }
}

}  // namespace
}  // namespace tvl
