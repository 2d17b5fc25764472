#pragma once

// The Knowledge Centre's providers: the repository, the search text the screen types into, the browsing sections,
// the search results, and one article (its row and its detail) by uuid.

#include "data/repositories/knowledge/knowledge_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>
#include <optional>

namespace tvl {

extern const Provider<std::shared_ptr<KnowledgeRepository>> knowledgeRepositoryProvider;

// The text the Knowledge screen searches for, exactly as typed (blanks included); the empty text at first.
class KnowledgeSearch final : public Notifier<QString> {
public:
    QString build(Ref&) override { return {}; }
    void set(const QString& text) { setState(text); }
};
extern const NotifierProvider<KnowledgeSearch> knowledgeSearchProvider;

// The categories with their articles. Read once: the library does not change after start-up.
extern const FutureProvider<QList<KnowledgeSection>> knowledgeSectionsProvider;
// The articles matching the search text; run again at every change of the text.
extern const FutureProvider<QList<KnowledgeArticle>> knowledgeResultsProvider;

// One article's row, now and after every change of it; none while no row has the uuid.
extern const ProviderFamily<QString, StreamProvider<std::optional<KnowledgeArticle>>> knowledgeArticleRowProvider;
// One live article with its category and sources, loaded again after every change of its row.
extern const ProviderFamily<QString, FutureProvider<std::optional<KnowledgeArticleDetail>>> knowledgeArticleProvider;

}  // namespace tvl
