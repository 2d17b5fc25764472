#pragma once

// The Knowledge Centre: a search field over either the library's categories with their articles or the articles
// matching the search, and the page of one article with its advice, body, sources and bookmark.
//
// The search text is app-wide (knowledgeSearchProvider) and reaches it 200 ms after the last change of the field; a
// reopened screen puts the kept text back into its field, so the field always says what the results are for. The
// screen shows the library only once the start-up's content install has ended.

#include "data/repositories/knowledge/knowledge_repository.h"
#include "platform/reactive/provider_scope.h"
#include "features/common/record_page.h"
#include "platform/ui/consumer_widget.h"
#include "profile_tables.g.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tvl {

class AppBar;
class IconButton;
class SearchDebounce;
class SlicedBuild;

class KnowledgeScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit KnowledgeScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~KnowledgeScreen() override;

    // The field's change: the text becomes the search text once the field has been quiet for 200 ms.
    void searchChanged(const QString& text);
    // Empties the field and the search text at once; a change still held back is dropped.
    void clearSearch();
    SearchDebounce& debounce() const { return *debounce_; }
    // Whether every card of the list shown (the categories or the search results) has been made; the cards are
    // made top first over a few turns of the event loop.
    bool isListBuilt() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSections(const QList<KnowledgeSection>& sections);
    void showResults(const QList<KnowledgeArticle>& articles);
    void showMessage(const QString& text);
    // Adds a piece to `build` for each article's card, put into `layout` of `parent`.
    void addArticleTiles(SlicedBuild& build, const QList<KnowledgeArticle>& articles, QWidget* parent,
                         QVBoxLayout* layout);

    QLineEdit* field_ = nullptr;
    IconButton* clear_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* sections_ = nullptr;
    QScrollArea* results_ = nullptr;
    SearchDebounce* debounce_ = nullptr;
    QPointer<SlicedBuild> listBuild_;  // the builder of the list shown last
    bool sectionsBuilt_ = false;
    std::optional<QList<KnowledgeArticle>> shownResults_;
};

class KnowledgeArticleScreen final : public RecordPage {
    Q_OBJECT
public:
    KnowledgeArticleScreen(ProviderScope& scope, QString articleUuid, QWidget* parent = nullptr);
    ~KnowledgeArticleScreen() override;

    const QString& articleUuid() const { return uuid_; }
    // Bookmarks the article shown, or takes its bookmark away.
    void toggleBookmark();

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDetail(const std::optional<KnowledgeArticleDetail>& detail);
    void setBookmark(std::optional<bool> favourite);

    QString uuid_;
    IconButton* bookmark_ = nullptr;
    // The article the page was laid out for, with its bookmark left out: a bookmark alone keeps the page as it is.
    std::optional<KnowledgeArticleDetail> laidOut_;
    std::optional<bool> favourite_;
};

// Pushes the page of the article over the page stack `from` is on.
void openKnowledgeArticle(QWidget* from, ProviderScope& scope, const QString& articleUuid);

}  // namespace tvl
