#include "state/nutrition/inventory_providers.h"

#include "state/database/database_providers.h"

namespace tvl {

const Provider<std::shared_ptr<InventoryRepository>> inventoryRepositoryProvider(
    "inventoryRepositoryProvider",
    [](Ref& ref) { return std::make_shared<InventoryRepository>(ref.watch(databaseProvider)); });

const StreamProvider<QList<InventoryItem>> inventoryItemsProvider("inventoryItemsProvider", [](Ref& ref) {
    return Stream<QList<InventoryItem>>::from(ref.watch(inventoryRepositoryProvider)->watchItems());
});

const FutureProvider<StockValue> stockValueProvider("stockValueProvider", [](Ref& ref) {
    // Watched only to work the value out again after every change of the items.
    ref.watch(inventoryItemsProvider);
    return ref.watch(inventoryRepositoryProvider)->stockValue();
});

}  // namespace tvl
