#pragma once

// Shopping lists of a profile: made by hand, or built from a diet plan for a number of days with every planned
// food summed into one line (recipes broken down into their ingredients); items are checked off, removed and
// reset, lists archived or deleted, and a list can be read as plain text. Every operation is one job on the
// database's worker.

#include "data/repositories/profile/profile_repository.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"

#include <QFuture>

#include <memory>
#include <optional>
#include <utility>

namespace tvl {

class TvlDatabase;

struct GroceryListDetail {
    GroceryList list;
    QList<GroceryListItem> items;  // live items by position, then label

    int remaining() const;
    bool isComplete() const;
    // The items grouped by category in code-unit order, those without one last under "Other".
    QList<std::pair<QString, QList<GroceryListItem>>> byCategory() const;

    bool operator==(const GroceryListDetail&) const = default;
};

// A list as the lists page shows it: the list and how many of its live items there are and are not ticked yet.
struct GroceryListSummary {
    GroceryList list;
    int items = 0;
    int remaining = 0;

    bool operator==(const GroceryListSummary&) const = default;
};

class GroceryRepository {
public:
    static constexpr int maxPasses = 52;
    static constexpr int maxRecipeDepth = 8;
    static inline const QString otherCategory = QStringLiteral("Other");
    static inline const QString noPlanMessage = QStringLiteral("No such diet plan");
    static inline const QString noDaysMessage = QStringLiteral("That plan has no days to shop for");
    static inline const QString listNameMessage = QStringLiteral("A list needs a name");
    static inline const QString itemNameMessage = QStringLiteral("An item needs a name");

    explicit GroceryRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // A list of everything the plan needs for `days` days (the plan's own length when none), walking the plan
    // again as often as needed, at most 52 times. The list and its lines are written in one transaction.
    QFuture<QString> buildFromPlan(QString planUuid, QString profileUuid, std::optional<int> days = std::nullopt,
                                   std::optional<QString> name = std::nullopt) const;
    QFuture<QString> createList(QString name, QString profileUuid) const;
    // A line typed by hand, one past the list's highest live position.
    QFuture<QString> addItem(QString label, QString listUuid) const;
    QFuture<void> setChecked(QString itemUuid, bool checked) const;
    QFuture<void> removeItem(QString itemUuid) const;
    // The list and all its items, at one instant, in one transaction.
    QFuture<void> deleteList(QString listUuid) const;
    QFuture<void> setArchived(QString listUuid) const;
    QFuture<void> resetChecks(QString listUuid) const;
    // The profile's live lists, newest first.
    Watched<QList<GroceryList>> watchLists(QString profileUuid, bool includeArchived = false) const;
    // The same lists in the same order with their item counts: two statements however many lists there are.
    Watched<QList<GroceryListSummary>> watchListSummaries(QString profileUuid, bool includeArchived = false) const;
    // None for a missing or deleted list.
    QFuture<std::optional<GroceryListDetail>> list(QString listUuid) const;
    // The list as the clipboard takes it; "" for a missing or deleted list.
    QFuture<QString> asText(QString listUuid) const;

    // "250 g", "1000 g" for 999.6, "1.05 kg", "12.3 kg".
    static QString formatGrams(double grams);
    static QString textOf(const GroceryListDetail& detail);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
