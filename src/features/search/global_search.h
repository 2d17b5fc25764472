#pragma once

// One search box over everything the user keeps, opened from the shell's search button or Ctrl+K (Meta+K)
// anywhere in the home shell. Typing searches after a short pause; the hits are listed by kind, and choosing one
// opens its screen where one is installed for its kind, or says where to find it.

#include "data/repositories/search/global_search_repository.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tvl {

class CircularProgress;
class ListTile;
class TopPanel;
class ProviderScope;

// Opens the record `uuid` of one kind over the window `anchor`; installed by the program for the kinds that have a
// screen of their own. False when it could not open it there (the search then says where the record is found).
using SearchHitOpener = std::function<bool(QWidget* anchor, const QString& uuid)>;
void setSearchHitOpener(SearchKind kind, SearchHitOpener opener);

// The snack-bar text for a hit whose kind opens no screen: the name, " — open it from ", the place and ".".
QString searchHitPlaceText(const SearchResult& hit);

// The search panel's content: the field, the line under it and the hits.
class GlobalSearchView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMs = 180;

    GlobalSearchView(ProviderScope& scope, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    bool isSearching() const { return searching_; }
    const QList<SearchResult>& results() const { return results_; }
    // The message shown instead of hits ("Type at least two letters.", "Nothing found.", ...); empty with hits.
    QString message() const;
    QList<ListTile*> hitRows() const { return rows_; }
    // Runs the pending search at once instead of after the pause.
    void searchNow();
    // As tall as the field, the line and every hit or the message (the panel around it caps the height).
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    // A hit was chosen; the panel closes and the hit is opened.
    void chosen(const SearchResult& hit);
    // The hits or the message changed, and with them the height the view asks for.
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const QString& text);
    void showResults();
    void moveAmongRows(int from, int delta);

    ProviderScope& scope_;
    QWidget* fieldRow_;
    QLineEdit* field_;
    CircularProgress* spinner_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QWidget* messageBox_;
    QLabel* message_;
    QTimer* debounce_;
    QString pending_;
    QList<SearchResult> results_;
    QList<ListTile*> rows_;
    std::optional<QString> error_;
    bool searching_ = false;
    quint64 generation_ = 0;
};

// Opens the search over the window of `anchor`; choosing a hit closes it first, then opens the hit.
TopPanel* showGlobalSearch(QWidget* anchor, ProviderScope& scope);

// Binds Ctrl+K and Meta+K inside `shell` (and everything in it) to the search.
void installGlobalSearchShortcut(QWidget* shell, ProviderScope& scope);

}  // namespace tvl
