#pragma once

// The frame of a page that lists rows: an app bar, then optionally a search field and a row of filter chips, then
// a RowListView over the page's list model (a WatchedListModel fed by a provider or a watched query), filling the
// rest of the page and scrolling itself, and an optional floating button in the corner. The view says in its middle
// why it has no rows: still loading, the load's message, or the page's empty text ("No recipe matches"). While the
// search is empty, the first filter chosen and the loaded list has no rows at all, the page shows its empty state
// (an icon over a title and a text) in place of the list. A click on a row, or Enter or Space on the current one,
// calls the page's open callback with the row.
//
//     auto* page = new ListPage(scope, QStringLiteral("recipes"), QStringLiteral("Recipes"));
//     auto* model = makeRecipeModel(page);
//     model->follow(scope, recipesProvider);
//     page->setModel(model);
//     page->setSearch(QStringLiteral("Search recipes"), [&scope](const QString& text) { ... });
//     page->setOpen([model](int row) { open(model->at(row)); });
//
// The widgets are named after the page: "<name>AppBar", "<name>Search", "<name>Filter<i>", "<name>List",
// "<name>Empty". The search text reaches its callback once the user has paused typing (SearchDebounce); Escape
// in a search field with text clears it, else goes back from a pushed page as the back arrow does.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/icons.h"

#include <QStringList>

#include <functional>

class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ChipGroup;
class EmptyState;
class ExtendedFab;
class ListModelBase;
class RowListView;
class SearchDebounce;

class ListPage : public ConsumerWidget {
    Q_OBJECT
public:
    ListPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent = nullptr);
    ~ListPage() override;

    AppBar* appBar() const { return appBar_; }
    RowListView* list() const { return list_; }
    // The search field and the chips, or null while the page has none.
    QLineEdit* searchField() const { return search_; }
    ChipGroup* filters() const { return filters_; }
    ExtendedFab* fab() const { return fab_; }
    // "list" or "empty": what the page shows under its search and filters.
    QString shownState() const;

    // The rows; the page does not take the model (parent it to the page).
    void setModel(ListModelBase* model);
    // What the list says while it is loaded and has no rows for the search or filter.
    void setEmptyText(const QString& text);
    // What the page shows while there is nothing at all to list.
    void setEmptyState(const QString& glyphName, const QString& title, const QString& text);
    EmptyState* emptyState() const { return empty_; }
    // A search field under the bar; `onSearch` gets the trimmed text once typing pauses.
    void setSearch(const QString& placeholder, std::function<void(const QString&)> onSearch);
    // A row of choice chips under the search, the first chosen; `onChoose` gets the index of the chip chosen.
    void setFilters(const QStringList& labels, std::function<void(int)> onChoose);
    // A widget between the filters and the list (a summary, a notice); the page owns it.
    void addHeader(QWidget* header);
    // The floating button; the list keeps room under its last row for it.
    ExtendedFab* addFab(TvlIcon glyph, const QString& label, const QString& name);
    // Called with the row a click, Enter or Space chose.
    void setOpen(std::function<void(int row)> open);

protected:
    // The page itself watches nothing; a page that does brings its header up to date here.
    void rebuild() override {}
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the empty state or the list, as the rows, the search and the filter have it now.
    void showState();
    bool leave();

    QString name_;
    AppBar* appBar_ = nullptr;
    QVBoxLayout* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    SearchDebounce* debounce_ = nullptr;
    ChipGroup* filters_ = nullptr;
    QStackedLayout* states_ = nullptr;
    RowListView* list_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    EmptyState* empty_ = nullptr;
    ExtendedFab* fab_ = nullptr;
    ListModelBase* model_ = nullptr;
    QList<QMetaObject::Connection> modelConnections_;
    std::function<void(int)> open_;
};

}  // namespace tvl
