/*
 * Turns the primary profile and the archive switch into live list streams, and sends the writes
 * through one wrapper that raises a revision counter once they succeed. The list streams follow
 * the repository's own watches, while the detail of a single list is a one-time read that runs
 * again when the list stream or the counter moves. The actions read the repository and the profile
 * at the moment of a call, so they need no rebuilding when either changes.
 */
#include "state/nutrition/grocery_providers.h"

#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"

namespace tvl {

const Provider<std::shared_ptr<GroceryRepository>> groceryRepositoryProvider(
    "groceryRepositoryProvider",
    [](Ref& ref) { return std::make_shared<GroceryRepository>(ref.watch(databaseProvider)); });

const NotifierProvider<GroceryRevision> groceryRevisionProvider("groceryRevisionProvider");
const NotifierProvider<ShowArchivedLists> showArchivedListsProvider("showArchivedListsProvider");

// Without a profile the stream gives one empty list, and neither the switch nor the repository is
// consulted. The watch on the profile runs this again once one exists.
const StreamProvider<QList<GroceryList>> groceryListsProvider("groceryListsProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    if (!profile) return Stream<QList<GroceryList>>::just({});
    const bool archived = ref.watch(showArchivedListsProvider);
    return Stream<QList<GroceryList>>::from(ref.watch(groceryRepositoryProvider)->watchLists(*profile, archived));
});

const StreamProvider<QList<GroceryListSummary>> groceryListSummariesProvider(
    "groceryListSummariesProvider", [](Ref& ref) {
        const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
        if (!profile) return Stream<QList<GroceryListSummary>>::just({});
        const bool archived = ref.watch(showArchivedListsProvider);
        return Stream<QList<GroceryListSummary>>::from(
            ref.watch(groceryRepositoryProvider)->watchListSummaries(*profile, archived));
    });

// Each list uuid gets its own provider. The inner function captures the uuid by copy because it
// runs after the reference passed in here may have ended.
const ProviderFamily<QString, FutureProvider<std::optional<GroceryListDetail>>> groceryListProvider(
    [](const QString& listUuid) {
        return std::make_unique<FutureProvider<std::optional<GroceryListDetail>>>(
            "groceryListProvider", [listUuid](Ref& ref) {
                // Watched only to load again after a change of the lists or any write.
                ref.watch(groceryListsProvider);
                ref.watch(groceryRevisionProvider);
                return ref.watch(groceryRepositoryProvider)->list(listUuid);
            });
    });

std::shared_ptr<GroceryRepository> GroceryActions::repo() const { return scope_->read(groceryRepositoryProvider); }

std::optional<QString> GroceryActions::profile() const { return scope_->read(primaryProfileUuidProvider); }

// Returns a future with the same result as the write, completed after the revision has moved. The
// parameter pack covers both shapes: setChecked hands in a future of void, so the pack is empty,
// while createList hands in an optional uuid, so it holds one value to pass on.
template <class T>
QFuture<T> GroceryActions::bumped(QFuture<T> write) const {
    // The continuation captures the scope and not this, since the action object may be gone before
    // the write finishes. The scope itself has to outlive the write.
    ProviderScope* scope = scope_;
    // A failure passes by: the revision moves only after a write that took effect.
    return thenOn(std::move(write), scope->context(), [scope](auto&&... value) {
        scope->notifier(groceryRevisionProvider).bump();
        if constexpr (sizeof...(value) == 1) {
            return T(std::forward<decltype(value)>(value)...);
        } else {
            return;
        }
    });
}

QFuture<std::optional<QString>> GroceryActions::buildFromPlan(std::optional<int> days, std::optional<QString> name,
                                                              QString planUuid) const {
    const std::optional<QString> owner = profile();
    // This returns without going through bumped, so the revision stays put when nothing was
    // written.
    if (!owner) return QtFuture::makeReadyFuture(std::optional<QString>());
    // The uuid is wrapped in an optional before bumped sees it, so that the result has the same
    // type as the empty one above.
    return bumped(repo()->buildFromPlan(std::move(planUuid), *owner, days, std::move(name))
                      .then([](const QString& uuid) { return std::optional<QString>(uuid); }));
}

QFuture<std::optional<QString>> GroceryActions::createList(QString name) const {
    const std::optional<QString> owner = profile();
    if (!owner) return QtFuture::makeReadyFuture(std::optional<QString>());
    return bumped(repo()->createList(std::move(name), *owner).then([](const QString& uuid) {
        return std::optional<QString>(uuid);
    }));
}

QFuture<void> GroceryActions::setChecked(QString itemUuid, bool checked) const {
    return bumped(repo()->setChecked(std::move(itemUuid), checked));
}

QFuture<void> GroceryActions::removeItem(QString itemUuid) const {
    return bumped(repo()->removeItem(std::move(itemUuid)));
}

QFuture<void> GroceryActions::addItem(QString label, QString listUuid) const {
    // Drops the repository's string result, which leaves bumped with a future of void.
    return bumped(repo()->addItem(std::move(label), std::move(listUuid)).then([](const QString&) {}));
}

QFuture<void> GroceryActions::deleteList(QString listUuid) const {
    return bumped(repo()->deleteList(std::move(listUuid)));
}

QFuture<void> GroceryActions::setArchived(QString listUuid) const {
    return bumped(repo()->setArchived(std::move(listUuid)));
}

QFuture<void> GroceryActions::resetChecks(QString listUuid) const {
    return bumped(repo()->resetChecks(std::move(listUuid)));
}

QFuture<QString> GroceryActions::asText(QString listUuid) const { return repo()->asText(std::move(listUuid)); }

// Watches nothing: a changed profile or database is picked up by the next call, not by a new
// action object.
const Provider<GroceryActions> groceryActionsProvider("groceryActionsProvider",
                                                      [](Ref& ref) { return GroceryActions(ref.scope()); });

}  // namespace tvl
