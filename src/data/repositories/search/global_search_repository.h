#pragma once

// One search over what the user keeps: exercises, own and library foods, recipes, knowledge articles, gyms,
// inventory items and coaching clients, each kind capped at a few hits. Reads only, one job on the database worker.

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class TvlDatabase;

enum class SearchKind { exercise, food, recipe, article, client, gym, inventory };

// "Exercise", "Food", ... as the search shows each kind.
QString searchKindLabel(SearchKind kind);

struct SearchResult {
    SearchKind kind = SearchKind::exercise;
    // The row's uuid; for a library food the identifier derived from its library number.
    QString uuid;
    QString name;
    std::optional<QString> detail;
    bool operator==(const SearchResult&) const = default;
};

class GlobalSearchRepository {
public:
    explicit GlobalSearchRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // Hits for `query` in the order exercises, own foods, library foods, recipes, articles, gyms, inventory items
    // and, with `includeClients`, clients; at most `perKind` of each (library foods apart from own foods). A query
    // of fewer than two characters after trimming answers an empty list without touching the database.
    QFuture<QList<SearchResult>> search(QString query, bool includeClients) const;
    // The same reads on a connection the caller holds (the worker's).
    static QList<SearchResult> searchOn(Connection& c, const TvlDatabase& db, const QString& query,
                                        bool includeClients);

    static constexpr int perKind = 5;
    // Full-text matches of the library taken before they are sorted by name length.
    static constexpr int libraryMatches = 20;
    static constexpr int minimumLength = 2;

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
