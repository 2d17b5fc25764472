#pragma once

// How every amount a coach sees is written: on screen, in the invoice PDF, in exports. Plain functions; the same
// input always gives the same text.

#include "platform/text/decimal.h"

#include <QString>

#include <optional>

namespace tvl {

// The amount with its currency: the symbol before the number for the codes that have one ("$1,234.50",
// "-CA$12.35", "¥5.00"), otherwise the number, a space and the code as given ("12.00 CHF"). Always two decimals,
// rounded halves away from zero, with "," between groups of three digits. The sign is taken before rounding, so
// -0.001 is "-$0.00".
QString formatMoney(const Decimal& amount, const QString& currencyCode);
// A stored amount's text: "—" when there is none, it is blank, or it is not a decimal number (grouping commas
// included); otherwise formatMoney in `currencyCode`.
QString formatMoneyString(const std::optional<QString>& storedText, const QString& currencyCode = QStringLiteral("USD"));
// The name of a service plan's billing frequency ("biweekly" is "Fortnightly"); an unknown key is returned as it is.
QString billingFrequencyLabel(const QString& key);

}  // namespace tvl
