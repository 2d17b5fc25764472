/*
 * Fills three slots of the shared coach openers with lambdas that forward to the invoice editor,
 * the invoice page and the payment dialog.
 */
#include "features/coach/billing/billing_openers.h"

#include "features/coach/billing/invoice_detail_screen.h"
#include "features/coach/billing/invoice_editor_screen.h"
#include "features/coach/billing/record_payment_dialog.h"
#include "features/coach/coach_openers.h"

namespace tvl {

void installBillingOpeners() {
    // Bound by reference, since filling a copy would leave the shared openers unchanged; a second
    // call just assigns the same three again.
    CoachOpeners& openers = coachOpeners();
    openers.newInvoice = [](QWidget* from, ProviderScope& scope, const QString& clientUuid) {
        openInvoiceEditor(from, scope, clientUuid);
    };
    openers.openInvoice = [](QWidget* from, ProviderScope& scope, const QString& invoiceUuid) {
        openInvoiceDetail(from, scope, invoiceUuid);
    };
    openers.recordPayment = [](QWidget* from, ProviderScope& scope, const QString& clientUuid) {
        RecordPaymentRequest request;
        request.clientUuid = clientUuid;
        showRecordPaymentDialog(from, scope, request);
    };
}

}  // namespace tvl
