#pragma once

// Puts the invoice editor, the invoice page and the record-payment dialog into the coach openers, for the coach
// pages that open them (the client page's billing block).

namespace tvl {

void installBillingOpeners();

}  // namespace tvl
