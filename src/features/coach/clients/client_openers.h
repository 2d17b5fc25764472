#pragma once

namespace tvl {

// Sets the coach openers for a client's page and for assigning a programme to several clients.
void installClientOpeners();

}  // namespace tvl
