#pragma once

// The personal stock list: its repository, the live items and the value on hand. The stock screens call the
// repository from its provider; the value is worked out again whenever the items change.

#include "data/repositories/nutrition/inventory_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<InventoryRepository>> inventoryRepositoryProvider;
// The live, personal, not archived items by name without regard to case.
extern const StreamProvider<QList<InventoryItem>> inventoryItemsProvider;
extern const FutureProvider<StockValue> stockValueProvider;

}  // namespace tvl
