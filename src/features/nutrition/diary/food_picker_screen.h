#pragma once

// Finding a food among the user's own and the library's, and stating a portion of it. Opened from a slot of the
// diary, the portion is logged into that slot of the diary day; in pick mode the food and grams go back to the
// opener (as a FoodPick in the page's result) and nothing is stored.

#include "data/repositories/nutrition/nutrition_repository.h"
#include "features/nutrition/food_pick.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/list_model.h"

#include <QMetaType>
#include <QTimer>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tvl {

class EmptyState;
class IconButton;
class RowListView;

// The foods a picker lists, by their uuid.
using FoodRowsModel = WatchedListModel<FoodSummary>;

class FoodPickerScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int debounceMs = 220;

    FoodPickerScreen(ProviderScope& scope, MealSlot slot, bool pickOnly, QWidget* parent = nullptr);
    ~FoodPickerScreen() override;

    // The query the list shows now (the trimmed text once the field was left alone for a while).
    QString query() const { return query_; }
    // Whether an edit waits for the field to be left alone before it becomes the query.
    bool isSearchPending() const { return debounce_.isActive(); }
    // Puts `text` in the field and makes it the query at once, as the end of the pause after typing does.
    void showQuery(const QString& text);
    // The foods listed now (the latest answer).
    const QList<FoodSummary>& shownFoods() const { return model_->rows(); }
    // The rows: a new answer updates the model, the view keeps its place and its current row where it can.
    RowListView* list() const { return list_; }
    // Opens the portion sheet for `food`, as a tap on its row does.
    void openQuantity(const FoodSummary& food);

    // "1,234": the digits with a comma before every group of three.
    static QString thousands(qint64 value);
    // The subtitle of a food's row.
    static QString rowSubtitle(const FoodSummary& food);

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Down leaves the field for the first row; Up on the first row goes back to the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void applyQuery();
    void clearSearch();
    void close(const QVariant& result);
    // Shows the list, the empty state or the message page.
    void showState(QWidget* page);
    // Gives the list the focus on row `index`, scrolled into view; false when there is no such row.
    bool focusRow(int index);

    MealSlot slot_;
    bool pickOnly_;
    QString query_;
    QTimer debounce_;
    QLineEdit* field_ = nullptr;
    IconButton* clear_ = nullptr;
    QLabel* heading_ = nullptr;
    QStackedWidget* states_ = nullptr;
    FoodRowsModel* model_ = nullptr;
    RowListView* list_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QLabel* message_ = nullptr;
    EmptyState* empty_ = nullptr;
    // Which list the rows are the answer to ("q:" and the query, "r:" for the recent foods); empty while none is.
    QString shownKey_;
};

}  // namespace tvl

