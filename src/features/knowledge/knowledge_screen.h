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
#include "platform/ui/list_model.h"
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
class RowListView;
class SearchDebounce;
class SlicedBuild;

// Articles as rows, by their uuid: the title, the summary under it and the evidence grade at the right.
using KnowledgeRowsModel = WatchedListModel<KnowledgeArticle>;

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
    // Whether the list shown (the categories or the search results) holds its rows.
    bool isListBuilt() const;
    // The search results; a new search updates the rows of the one view.
    RowListView* resultsList() const { return resultsList_; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSections(const QList<KnowledgeSection>& sections);
    void showResults(const QList<KnowledgeArticle>& articles);
    void showMessage(const QString& text);
    // A list of articles whose rows open them.
    RowListView* articleList(KnowledgeRowsModel* model, QWidget* parent, const QString& name);

    QLineEdit* field_ = nullptr;
    IconButton* clear_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* sections_ = nullptr;
    QWidget* results_ = nullptr;
    KnowledgeRowsModel* resultsModel_ = nullptr;
    RowListView* resultsList_ = nullptr;
    SearchDebounce* debounce_ = nullptr;
    bool sectionsBuilt_ = false;
    SlicedBuild* sectionsBuild_ = nullptr;  // makes the categories, top first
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
