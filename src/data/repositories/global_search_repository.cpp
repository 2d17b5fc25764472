/*
 * Runs one text query against several full-text indexes in turn and gathers the hits in a single
 * list, grouped by kind rather than ranked across kinds. The asynchronous entry turns away short
 * input and otherwise queues the search as one database job. Inside the job the order of
 * statements matters: own foods are searched before the library, both because the first statement
 * makes the library available and because library hits are checked against those already
 * collected.
 */
#include "data/repositories/global_search_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"

#include <QSet>

namespace tvl {

namespace {

// appendHits reads the columns by the names uuid, name and detail and binds the match text first
// and the row cap second. A new statement must alias its columns to those names and keep its two
// placeholders in that order.
struct KindQuery {
    SearchKind kind;
    const char* sql;
};

// Each statement answers uuid, name and detail for the full-text query and a row cap. Exercises, own foods and
// recipes come shortest name first; the other kinds in the order the database finds them.
const KindQuery kBeforeLibrary[] = {
    {SearchKind::exercise,
     "SELECT uuid, name, kind AS detail FROM exercises WHERE deleted_at IS NULL AND rowid IN ("
     "SELECT rowid FROM exercises_fts WHERE exercises_fts MATCH ?) ORDER BY length(name) LIMIT ?"},
    {SearchKind::food,
     "SELECT uuid, name, category AS detail FROM foods WHERE deleted_at IS NULL AND archived = 0 AND rowid IN ("
     "SELECT rowid FROM foods_fts WHERE foods_fts MATCH ?) ORDER BY length(name) LIMIT ?"},
};

// Kept apart from the first group so that library foods land directly behind the user's own foods
// in the result list.
const KindQuery kAfterLibrary[] = {
    {SearchKind::recipe,
     "SELECT uuid, name, dietary_pattern AS detail FROM recipes WHERE deleted_at IS NULL AND rowid IN ("
     "SELECT rowid FROM recipes_fts WHERE recipes_fts MATCH ?) ORDER BY length(name) LIMIT ?"},
    {SearchKind::article,
     "SELECT uuid, title AS name, summary AS detail FROM knowledge_articles WHERE deleted_at IS NULL AND rowid IN ("
     "SELECT rowid FROM knowledge_articles_fts WHERE knowledge_articles_fts MATCH ?) LIMIT ?"},
    {SearchKind::gym,
     "SELECT uuid, name, address AS detail FROM gyms WHERE deleted_at IS NULL AND rowid IN ("
     "SELECT rowid FROM gyms_fts WHERE gyms_fts MATCH ?) LIMIT ?"},
    {SearchKind::inventory,
     "SELECT uuid, name, category AS detail FROM inventory_items WHERE deleted_at IS NULL AND rowid IN ("
     "SELECT rowid FROM inventory_items_fts WHERE inventory_items_fts MATCH ?) LIMIT ?"},
};

// Stands outside the groups because it runs only when the caller asks for clients.
const KindQuery kClients = {
    SearchKind::client,
    "SELECT uuid, display_name AS name, email AS detail FROM clients WHERE deleted_at IS NULL AND rowid IN ("
    "SELECT rowid FROM clients_fts WHERE clients_fts MATCH ?) LIMIT ?"};

// The inner limit caps how many index matches are considered, the outer one how many rows are
// returned. The shortest names are thus picked from the first batch of matches, not from all of
// them, which bounds the sorting work for a common word.
const char* const kSearchLibrary =
    "SELECT fdc_id, name, category FROM library.foods WHERE fdc_id IN ("
    "SELECT rowid FROM library.foods_fts WHERE foods_fts MATCH ? LIMIT ?) ORDER BY length(name) LIMIT ?";

// The cap applies to each statement separately, so one kind with many matches cannot crowd out the
// others.
void appendHits(Connection& c, const KindQuery& q, const QString& match, QList<SearchResult>& out) {
    const QList<ResultRow> rows =
        c.customSelect(QLatin1String(q.sql), {SqlValue(match), SqlValue(qint64(GlobalSearchRepository::perKind))});
    for (const ResultRow& row : rows) {
        out.append({q.kind, row.readText(QStringLiteral("uuid")), row.readText(QStringLiteral("name")),
                    row.readOptionalText(QStringLiteral("detail"))});
    }
}

// Library foods the user has not copied: a copy carries the library food's identifier as its uuid, so it is
// already among the hits when it matches.
void appendLibraryHits(Connection& c, const QString& match, QList<SearchResult>& out) {
    // Has to be collected before any library row is appended, from a list that already holds the
    // own foods.
    QSet<QString> seen;
    for (const SearchResult& hit : out) seen.insert(hit.uuid);
    const QList<ResultRow> rows = c.customSelect(
        QLatin1String(kSearchLibrary), {SqlValue(match), SqlValue(qint64(GlobalSearchRepository::libraryMatches)),
                                        SqlValue(qint64(GlobalSearchRepository::perKind))});
    for (const ResultRow& row : rows) {
        // The library's numeric id is converted to uuid form, which makes it comparable with the
        // hits so far and lets the result carry the same kind of identifier as an own food.
        const QString uuid = LibraryFoodId::uuidOf(row.readInt(QStringLiteral("fdc_id")));
        // The row cap was already applied in the statement, so a skipped row is not replaced: if
        // two of the returned rows are already listed, two fewer are added.
        if (seen.contains(uuid)) continue;
        out.append({SearchKind::food, uuid, row.readText(QStringLiteral("name")),
                    row.readOptionalText(QStringLiteral("category"))});
    }
}

}  // namespace

QString searchKindLabel(SearchKind kind) {
    switch (kind) {
        case SearchKind::exercise: return QStringLiteral("Exercise");
        case SearchKind::food: return QStringLiteral("Food");
        case SearchKind::recipe: return QStringLiteral("Recipe");
        case SearchKind::article: return QStringLiteral("Article");
        case SearchKind::client: return QStringLiteral("Client");
        case SearchKind::gym: return QStringLiteral("Gym");
        case SearchKind::inventory: return QStringLiteral("Inventory");
    }
    return {};
}

QList<SearchResult> GlobalSearchRepository::searchOn(Connection& c, const TvlDatabase& db, const QString& query,
                                                     bool includeClients) {
    const QString trimmed = query.trimmed();
    // Counts code points rather than UTF-16 units, so a character stored as a surrogate pair
    // counts as one. Surrounding spaces do not count.
    if (trimmed.toUcs4().size() < minimumLength) return {};
    const QString match = fullTextQuery(trimmed);
    QList<SearchResult> out;
    for (const KindQuery& q : kBeforeLibrary) appendHits(c, q, match, out);
    // Read after the first statement, which is what opens the file and attaches the library.
    if (db.libraryAttached()) appendLibraryHits(c, match, out);
    for (const KindQuery& q : kAfterLibrary) appendHits(c, q, match, out);
    // Clients come last, so including them leaves the order of all other hits unchanged.
    if (includeClients) appendHits(c, kClients, match, out);
    return out;
}

QFuture<QList<SearchResult>> GlobalSearchRepository::search(QString query, bool includeClients) const {
    // Makes the same length test as searchOn before queuing anything, so short input gets a
    // finished, empty answer without a database job.
    if (query.trimmed().toUcs4().size() < minimumLength) return QtFuture::makeReadyFuture(QList<SearchResult>{});
    const TvlDatabase* db = db_.get();
    return db_->run([db, query = std::move(query), includeClients](Connection& c) {
        return searchOn(c, *db, query, includeClients);
    });
}

}  // namespace tvl
