/*
 * Runs the Knowledge Centre's queries as jobs on the database; each job captures the database
 * pointer and its own copy of the arguments, not the repository. The one-off reads return futures
 * of plain values and leave out articles with a deletion stamp. watchArticle instead stays
 * subscribed to the articles table, the same table setFavourite writes, so a bookmark change
 * reaches an open article without a second request.
 */
#include "data/repositories/knowledge/knowledge_repository.h"

#include "data/database/tables/common.h"

#include <QHash>

namespace tvl {

QFuture<QList<KnowledgeSection>> KnowledgeRepository::sections() const {
    TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        const KnowledgeCategoriesTable& k = db->knowledgeCategories();
        const KnowledgeArticlesTable& a = db->knowledgeArticles();
        // All live articles are read once and grouped here, instead of one query per category.
        // Rows are appended in query order, so each list is already sorted for display.
        QHash<QString, QList<KnowledgeArticle>> byCategory;
        for (const KnowledgeArticle& row :
             c.select(a).where(a.deletedAt.isNull()).orderBy({a.sortOrder.asc(), a.title.asc()}).get())
            byCategory[row.categoryKey].append(row);
        QList<KnowledgeSection> out;
        for (const KnowledgeCategory& category :
             c.select(k).where(k.deletedAt.isNull()).orderBy({k.sortOrder.asc(), k.name.asc()}).get()) {
            const auto it = byCategory.constFind(category.key);
            // A category without live articles has no key in the map and is left out. An article
            // whose category is deleted or absent stays in the map and never reaches the result.
            if (it != byCategory.constEnd()) out.append(KnowledgeSection{category, *it});
        }
        return out;
    });
}

QFuture<QList<KnowledgeArticle>> KnowledgeRepository::search(QString text) const {
    TvlDatabase* db = db_.get();
    // Trimming comes before the blank test, so a text of spaces lists all live articles and is not
    // sent to the full-text index.
    return db_->run([db, text = text.trimmed()](Connection& c) {
        const KnowledgeArticlesTable& a = db->knowledgeArticles();
        if (text.isEmpty()) return c.select(a).where(a.deletedAt.isNull()).orderBy({a.sortOrder.asc()}).get();
        QList<KnowledgeArticle> out;
        // The index supplies only rowids. The outer select loads the full rows, drops deleted
        // articles and sorts by sort order, not by relevance.
        for (const ResultRow& row : c.customSelect(
                 QStringLiteral("SELECT a.* FROM knowledge_articles a WHERE a.deleted_at IS NULL AND a.rowid IN ("
                                "  SELECT rowid FROM knowledge_articles_fts   WHERE knowledge_articles_fts MATCH ?) "
                                "ORDER BY a.sort_order"),
                 {SqlValue(fullTextQuery(text))}))
            out.append(a.map(row));
        return out;
    });
}

QFuture<std::optional<KnowledgeArticleDetail>> KnowledgeRepository::article(QString articleUuid) const {
    TvlDatabase* db = db_.get();
    // The return type is spelled out because nullopt and a detail are different types, from which
    // a lambda cannot deduce one.
    return db_->run([db, articleUuid = std::move(articleUuid)](Connection& c) -> std::optional<KnowledgeArticleDetail> {
        const KnowledgeArticlesTable& a = db->knowledgeArticles();
        const std::optional<KnowledgeArticle> row =
            c.select(a).where(a.uuid.equals(articleUuid) && a.deletedAt.isNull()).getSingleOrNull();
        if (!row) return std::nullopt;
        const KnowledgeCategoriesTable& k = db->knowledgeCategories();
        // A missing category leaves its field empty; the article is still returned.
        KnowledgeArticleDetail detail{*row, c.select(k).where(k.key.equals(row->categoryKey)).getSingleOrNull(), {}};
        const CitationsTable& ci = db->citations();
        const EvidenceSourcesTable& s = db->evidenceSources();
        // Citations are matched by kind and uuid together. The inner join drops a citation whose
        // source key has no row.
        for (const JoinedRow& joined : c.select(ci)
                                           .join(JoinKind::inner, s, s.key.equalsColumn(ci.sourceKey))
                                           .where(ci.subjectKind.equals(QStringLiteral("article")) &&
                                                  ci.subjectUuid.equals(articleUuid) && ci.deletedAt.isNull())
                                           .orderBy({ci.sortOrder.asc()})
                                           .getJoined())
            detail.sources.append(joined.readTable(s));
        return detail;
    });
}

Watched<std::optional<KnowledgeArticle>> KnowledgeRepository::watchArticle(QString articleUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<std::optional<KnowledgeArticle>>(
        {QString::fromLatin1(KnowledgeArticlesTable::kName)}, [db, articleUuid](Connection& c) {
            const KnowledgeArticlesTable& a = db->knowledgeArticles();
            // There is no filter on the deletion stamp, so a soft-deleted article is still
            // delivered here, unlike in article().
            return c.select(a).where(a.uuid.equals(articleUuid)).getSingleOrNull();
        });
}

QFuture<void> KnowledgeRepository::setFavourite(QString articleUuid, bool favourite) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, articleUuid = std::move(articleUuid), favourite](Connection& c) {
        const KnowledgeArticlesTable& a = db->knowledgeArticles();
        KnowledgeArticlesCompanion write;
        write.isFavourite = favourite;
        write.updatedAt = db->clock().nowMs();
        c.update(a, a.uuid.equals(articleUuid), write);
    });
}

}  // namespace tvl
