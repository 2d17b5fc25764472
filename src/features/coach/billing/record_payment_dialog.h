#pragma once

// The one way a payment is recorded: a dialog that asks for the amount received and a reference, then records it
// through the coach's business actions. The client page records a payment for a client alone; an invoice records
// one against itself with its balance suggested. Nothing here takes a payment: it records money received elsewhere.

#include "platform/reactive/provider_scope.h"
#include "platform/text/decimal.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

class TvlDialog;

struct RecordPaymentRequest {
    QString clientUuid;
    QString currencyCode = QStringLiteral("USD");
    std::optional<QString> invoiceUuid;
    std::optional<Decimal> suggested;
};

// Opens "Record a payment" over `context`'s window. "Record" checks the amount in the dialog ("Enter an amount
// greater than zero" beside the field, the dialog stays) and records the payment; a refused or failed write is
// shown in the window's snack bar. `recorded` runs after a payment was stored.
TvlDialog* showRecordPaymentDialog(QWidget* context, ProviderScope& scope, const RecordPaymentRequest& request,
                                   std::function<void()> recorded = {});

}  // namespace tvl
