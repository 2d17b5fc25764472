#pragma once

// The ways a coach takes money, as offered in the kind list. A method is only text the coach typed: nothing here
// moves money.

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

enum class PaymentMethodKind { venmo, cashApp, payPal, zelle, bankTransfer, cash, check, other };

struct PaymentMethodKindInfo {
    PaymentMethodKind kind;
    QString key;    // stored in payment_methods.kind
    QString label;  // shown
    bool hasQrPayload;
};

// Every kind in the order the kind list offers them.
const QList<PaymentMethodKindInfo>& paymentMethodKinds();
const PaymentMethodKindInfo& paymentMethodKindInfo(PaymentMethodKind kind);
// The kind whose key is exactly `key` (case-sensitive); any other text, and none, give `other`.
PaymentMethodKind paymentMethodKindByKey(const std::optional<QString>& key);

}  // namespace tvl
