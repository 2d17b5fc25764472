/*
 * Feeds the Knowledge screens from one repository. The text held by the search notifier drives the
 * results, which are queried anew when it changes, while the sections are read without regard to
 * it. An opened article combines two providers: a stream of its row, which signals changes, and a
 * one-time read of the full detail, which that signal repeats.
 */
#include "state/knowledge/knowledge_providers.h"

#include "state/database/database_providers.h"

namespace tvl {

const Provider<std::shared_ptr<KnowledgeRepository>> knowledgeRepositoryProvider(
    "knowledgeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<KnowledgeRepository>(ref.watch(databaseProvider)); });

const NotifierProvider<KnowledgeSearch> knowledgeSearchProvider("knowledgeSearchProvider");

const FutureProvider<QList<KnowledgeSection>> knowledgeSectionsProvider(
    "knowledgeSectionsProvider", [](Ref& ref) { return ref.watch(knowledgeRepositoryProvider)->sections(); });

const FutureProvider<QList<KnowledgeArticle>> knowledgeResultsProvider("knowledgeResultsProvider", [](Ref& ref) {
    // The text goes to the repository untouched, so the handling of blanks and of an empty search
    // is left to search().
    const QString text = ref.watch(knowledgeSearchProvider);
    return ref.watch(knowledgeRepositoryProvider)->search(text);
});

const ProviderFamily<QString, StreamProvider<std::optional<KnowledgeArticle>>> knowledgeArticleRowProvider(
    [](const QString& uuid) {
        return std::make_unique<StreamProvider<std::optional<KnowledgeArticle>>>(
            "knowledgeArticleRowProvider", [uuid](Ref& ref) {
                return Stream<std::optional<KnowledgeArticle>>::from(
                    ref.watch(knowledgeRepositoryProvider)->watchArticle(uuid));
            });
    });

const ProviderFamily<QString, FutureProvider<std::optional<KnowledgeArticleDetail>>> knowledgeArticleProvider(
    [](const QString& uuid) {
        return std::make_unique<FutureProvider<std::optional<KnowledgeArticleDetail>>>(
            "knowledgeArticleProvider", [uuid](Ref& ref) {
                // Watched only so that every change of the row (a bookmark, a deletion) loads the detail again.
                ref.watch(knowledgeArticleRowProvider(uuid));
                // The detail is a single read that would not notice later changes by itself.
                return ref.watch(knowledgeRepositoryProvider)->article(uuid);
            });
    });

}  // namespace tvl
