#pragma once

// The exercise library: search, filters and the list of exercises. In browse mode a row opens the exercise and a
// button creates a custom exercise; in pick mode choosing a row closes the library and hands the exercise back.
//
// The query behind it is app-wide (exerciseQueryProvider): the text, the filters and a raised row limit are still
// in force when the library opens again, in either mode. The search text reaches the query 200 ms after the last
// change of the field; the list follows the query as its rows arrive, and rows of a query that was replaced never
// show.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tvl {

class ActiveFilterChips;
class AppBar;
class ExerciseListView;
class ExtendedFab;
class FilterButton;
class IconButton;
class LibraryStateView;
class LinearProgress;
class SearchDebounce;

class ExerciseLibraryScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    // In pick mode the screen is meant to be pushed on a PageStack: choosing a row pops it with the exercise's uuid
    // as the result, leaving pops it with no result.
    ExerciseLibraryScreen(ProviderScope& scope, bool pickMode, QWidget* parent = nullptr);
    ~ExerciseLibraryScreen() override;

    bool pickMode() const { return pickMode_; }

    // What browse-mode rows do with an exercise; without a handler the row offers no such thing. `from` is this
    // screen, for the handler to find its page stack or window. Opening starts out as pushing the exercise's detail
    // page on the stack that holds the screen.
    using ExerciseHandler = std::function<void(QWidget* from, const QString& uuid, const QString& name)>;
    void setOpenExercise(ExerciseHandler handler) { openExercise_ = std::move(handler); }
    void setAddToPlan(ExerciseHandler handler);

    // Opens the filter sheet over the window.
    void openFilters();
    // The search field's change: the text goes to the query once the field has been quiet for 200 ms.
    void searchChanged(const QString& text);
    // Empties the field and the query's text at once; a change still held back is dropped.
    void clearSearch();
    SearchDebounce& debounce() const { return *debounce_; }

Q_SIGNALS:
    // Pick mode: the exercise the user chose.
    void exercisePicked(const QString& uuid);

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void goBack();
    void choose(const QString& uuid);
    // Enter in the search field: opens (or picks) the first exercise listed for the text typed, once the list for
    // that text has arrived.
    void chooseFirst();
    bool openFirstListed();
    void createExercise();
    void setFavourite(const QString& uuid, bool favourite);

    bool pickMode_;
    ExerciseHandler openExercise_;
    ExerciseHandler addToPlan_;
    AppBar* appBar_ = nullptr;
    QLineEdit* search_ = nullptr;
    IconButton* clear_ = nullptr;
    FilterButton* filters_ = nullptr;
    QLabel* header_ = nullptr;
    ActiveFilterChips* chips_ = nullptr;
    QStackedWidget* body_ = nullptr;
    LinearProgress* progress_ = nullptr;
    LibraryStateView* state_ = nullptr;
    ExerciseListView* list_ = nullptr;
    ExtendedFab* fab_ = nullptr;
    SearchDebounce* debounce_ = nullptr;
    bool chooseFirstDue_ = false;  // Enter was pressed before the list for the typed text had arrived
};

// Opens the library in pick mode on the page stack that holds `host` and calls `onChosen` once with the chosen
// exercise's uuid, or with an empty list when the user leaves without choosing. Without a page stack above `host`
// it calls `onChosen` with an empty list at once.
void openExercisePicker(QWidget* host, ProviderScope& scope, std::function<void(QStringList uuids)> onChosen);

}  // namespace tvl
