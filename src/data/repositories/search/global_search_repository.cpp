#include "data/repositories/search/global_search_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"

#include <QSet>

namespace tvl {

namespace {

struct KindQuery {
    SearchKind kind;
    const char* sql;
};

// Each statement answers uuid, name and detail for the full-text query and a row cap. Exercises, own foods and
// recipes come shortest name first, names of one length in the order they were stored; the other kinds in the
// order they were stored.
//
// Each starts from the full-text matches and looks up each match's row by its row id (CROSS JOIN keeps the
// full-text table outside), so a statement reads only the rows that match, and one with a cap and no order stops
// at the cap. Written as "rowid IN (matches)", the planner walked every live row of a kind through its index of
// live rows and tested each against the list of matches, or looked each match up twice, in that index and then
// in the table.
const KindQuery kBeforeLibrary[] = {
    {SearchKind::exercise,
     "SELECT t.uuid AS uuid, t.name AS name, t.kind AS detail FROM exercises_fts CROSS JOIN exercises t ON "
     "t.rowid = exercises_fts.rowid WHERE exercises_fts MATCH ? AND t.deleted_at IS NULL ORDER BY length(t.name) "
     "LIMIT ?"},
    {SearchKind::food,
     "SELECT t.uuid AS uuid, t.name AS name, t.category AS detail FROM foods_fts CROSS JOIN foods t ON "
     "t.rowid = foods_fts.rowid WHERE foods_fts MATCH ? AND t.deleted_at IS NULL AND t.archived = 0 ORDER BY "
     "length(t.name) LIMIT ?"},
};

const KindQuery kAfterLibrary[] = {
    {SearchKind::recipe,
     "SELECT t.uuid AS uuid, t.name AS name, t.dietary_pattern AS detail FROM recipes_fts CROSS JOIN recipes t ON "
     "t.rowid = recipes_fts.rowid WHERE recipes_fts MATCH ? AND t.deleted_at IS NULL ORDER BY length(t.name) "
     "LIMIT ?"},
    {SearchKind::article,
     "SELECT t.uuid AS uuid, t.title AS name, t.summary AS detail FROM knowledge_articles_fts CROSS JOIN "
     "knowledge_articles t ON t.rowid = knowledge_articles_fts.rowid WHERE knowledge_articles_fts MATCH ? AND "
     "t.deleted_at IS NULL LIMIT ?"},
    {SearchKind::gym,
     "SELECT t.uuid AS uuid, t.name AS name, t.address AS detail FROM gyms_fts CROSS JOIN gyms t ON "
     "t.rowid = gyms_fts.rowid WHERE gyms_fts MATCH ? AND t.deleted_at IS NULL LIMIT ?"},
    {SearchKind::inventory,
     "SELECT t.uuid AS uuid, t.name AS name, t.category AS detail FROM inventory_items_fts CROSS JOIN "
     "inventory_items t ON t.rowid = inventory_items_fts.rowid WHERE inventory_items_fts MATCH ? AND "
     "t.deleted_at IS NULL LIMIT ?"},
};

const KindQuery kClients = {
    SearchKind::client,
    "SELECT t.uuid AS uuid, t.display_name AS name, t.email AS detail FROM clients_fts CROSS JOIN clients t ON "
    "t.rowid = clients_fts.rowid WHERE clients_fts MATCH ? AND t.deleted_at IS NULL LIMIT ?"};

// The first matches of the library, then their rows, shortest name first.
const char* const kSearchLibrary =
    "SELECT t.fdc_id AS fdc_id, t.name AS name, t.category AS category FROM (SELECT rowid AS id FROM "
    "library.foods_fts WHERE foods_fts MATCH ? LIMIT ?) m CROSS JOIN library.foods t ON t.fdc_id = m.id ORDER BY "
    "length(t.name) LIMIT ?";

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
    QSet<QString> seen;
    for (const SearchResult& hit : out) seen.insert(hit.uuid);
    const QList<ResultRow> rows = c.customSelect(
        QLatin1String(kSearchLibrary), {SqlValue(match), SqlValue(qint64(GlobalSearchRepository::libraryMatches)),
                                        SqlValue(qint64(GlobalSearchRepository::perKind))});
    for (const ResultRow& row : rows) {
        const QString uuid = LibraryFoodId::uuidOf(row.readInt(QStringLiteral("fdc_id")));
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
    if (trimmed.toUcs4().size() < minimumLength) return {};
    const QString match = fullTextQuery(trimmed);
    // One read transaction for the eight reads: each statement outside one would take and release the
    // database's read lock (and look at the write-ahead log) again.
    return c.transaction([&] {
        QList<SearchResult> out;
        for (const KindQuery& q : kBeforeLibrary) appendHits(c, q, match, out);
        // Read after the first statement, which is what opens the file and attaches the library.
        if (db.libraryAttached()) appendLibraryHits(c, match, out);
        for (const KindQuery& q : kAfterLibrary) appendHits(c, q, match, out);
        if (includeClients) appendHits(c, kClients, match, out);
        return out;
    });
}

QFuture<QList<SearchResult>> GlobalSearchRepository::search(QString query, bool includeClients) const {
    if (query.trimmed().toUcs4().size() < minimumLength) return QtFuture::makeReadyFuture(QList<SearchResult>{});
    const TvlDatabase* db = db_.get();
    return db_->run([db, query = std::move(query), includeClients](Connection& c) {
        return searchOn(c, *db, query, includeClients);
    });
}

}  // namespace tvl
