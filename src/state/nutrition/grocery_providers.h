#pragma once

// What the shopping-list screens read, and the one action object through which they change lists. Every write ends
// in the grocery repository and then raises a revision counter that each list's detail watches, so an open list and
// every list card load again after any write.

#include "data/repositories/nutrition/grocery_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

// Raised once after every completed write of GroceryActions; its value means nothing else.
class GroceryRevision final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

// Whether put-away lists are listed; off until the user asks for them, and kept while the program runs.
class ShowArchivedLists final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool show) { setState(show); }
};

extern const Provider<std::shared_ptr<GroceryRepository>> groceryRepositoryProvider;
extern const NotifierProvider<GroceryRevision> groceryRevisionProvider;
extern const NotifierProvider<ShowArchivedLists> showArchivedListsProvider;
// The primary profile's live lists, newest first (put-away ones only while the switch is on); empty without one.
extern const StreamProvider<QList<GroceryList>> groceryListsProvider;
// The same lists with how many items each holds and how many are left (what the lists page shows).
extern const StreamProvider<QList<GroceryListSummary>> groceryListSummariesProvider;
// One list with its live items, loaded again after every write and every change of the lists; none once it is gone.
extern const ProviderFamily<QString, FutureProvider<std::optional<GroceryListDetail>>> groceryListProvider;

// The writes of the shopping-list screens. Holds only the scope and reads what it needs when an operation runs.
// Nothing is caught: a refused write fails the returned future and leaves the revision as it was.
class GroceryActions {
public:
    explicit GroceryActions(ProviderScope& scope) : scope_(&scope) {}

    // None without a primary profile (nothing is written).
    QFuture<std::optional<QString>> buildFromPlan(std::optional<int> days, std::optional<QString> name,
                                                  QString planUuid) const;
    QFuture<std::optional<QString>> createList(QString name) const;
    QFuture<void> setChecked(QString itemUuid, bool checked) const;
    QFuture<void> removeItem(QString itemUuid) const;
    QFuture<void> addItem(QString label, QString listUuid) const;
    QFuture<void> deleteList(QString listUuid) const;
    QFuture<void> setArchived(QString listUuid) const;
    QFuture<void> resetChecks(QString listUuid) const;
    // A read: the revision stays.
    QFuture<QString> asText(QString listUuid) const;

    bool operator==(const GroceryActions& other) const { return scope_ == other.scope_; }

private:
    std::shared_ptr<GroceryRepository> repo() const;
    std::optional<QString> profile() const;
    template <class T>
    QFuture<T> bumped(QFuture<T> write) const;
    ProviderScope* scope_;
};

extern const Provider<GroceryActions> groceryActionsProvider;

}  // namespace tvl
