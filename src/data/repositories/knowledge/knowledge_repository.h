#pragma once

// The queries of the Knowledge Centre over what the knowledge library installer wrote: the browsing sections, the
// full-text search, one article with its category and cited sources, and the bookmark, its only write.

#include "data/database/tvl_database.h"
#include "profile_tables.g.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

namespace tvl {

// One category with its live articles in display order; never empty.
struct KnowledgeSection {
    KnowledgeCategory category;
    QList<KnowledgeArticle> articles;
    bool operator==(const KnowledgeSection&) const = default;
};

struct KnowledgeArticleDetail {
    KnowledgeArticle article;
    std::optional<KnowledgeCategory> category;
    QList<EvidenceSource> sources;  // in citation order
    bool operator==(const KnowledgeArticleDetail&) const = default;
};

class KnowledgeRepository {
public:
    explicit KnowledgeRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // The live categories (by sort order, then name) that hold at least one live article, each with its articles
    // (by sort order, then title).
    QFuture<QList<KnowledgeSection>> sections() const;
    // Every live article by sort order for a blank text; otherwise the articles whose title, summary or tags
    // match every term, the last one as a prefix.
    QFuture<QList<KnowledgeArticle>> search(QString text) const;
    // The live article with its category (none when that category is gone) and sources; none without the article.
    QFuture<std::optional<KnowledgeArticleDetail>> article(QString articleUuid) const;
    // The article row, now and after every change of the articles; none while no row has the uuid.
    Watched<std::optional<KnowledgeArticle>> watchArticle(QString articleUuid) const;
    // Bookmarks or un-bookmarks the article; only `is_favourite` and `updated_at` change.
    QFuture<void> setFavourite(QString articleUuid, bool favourite) const;

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
