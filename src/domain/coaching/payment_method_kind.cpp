/*
 * Holds the fixed table of payment method kinds and answers lookups from it, by enum position and
 * by stored key.
 */
#include "domain/coaching/payment_method_kind.h"

namespace tvl {

const QList<PaymentMethodKindInfo>& paymentMethodKinds() {
    // Built on the first call and kept until exit, so references into it stay valid.
    static const QList<PaymentMethodKindInfo> kinds = {
        {PaymentMethodKind::venmo, QStringLiteral("venmo"), QStringLiteral("Venmo"), true},
        {PaymentMethodKind::cashApp, QStringLiteral("cashApp"), QStringLiteral("Cash App"), true},
        {PaymentMethodKind::payPal, QStringLiteral("payPal"), QStringLiteral("PayPal"), true},
        {PaymentMethodKind::zelle, QStringLiteral("zelle"), QStringLiteral("Zelle"), true},
        {PaymentMethodKind::bankTransfer, QStringLiteral("bankTransfer"), QStringLiteral("Bank transfer"), true},
        {PaymentMethodKind::cash, QStringLiteral("cash"), QStringLiteral("Cash"), false},
        {PaymentMethodKind::check, QStringLiteral("check"), QStringLiteral("Cheque"), false},
        {PaymentMethodKind::other, QStringLiteral("other"), QStringLiteral("Other"), true},
    };
    return kinds;
}

// The enum value is the list index, so the rows must stand in enum order: cash is value 5 and has
// to be the sixth row.
const PaymentMethodKindInfo& paymentMethodKindInfo(PaymentMethodKind kind) {
    return paymentMethodKinds()[static_cast<qsizetype>(kind)];
}

PaymentMethodKind paymentMethodKindByKey(const std::optional<QString>& key) {
    if (key)
        for (const PaymentMethodKindInfo& info : paymentMethodKinds())
            if (info.key == *key) return info.kind;
    return PaymentMethodKind::other;
}

}  // namespace tvl
