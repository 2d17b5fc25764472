#pragma once

// Finding a food among the user's own and the library's, and stating a portion of it. Opened from a slot of the
// diary, the portion is logged into that slot of the diary day; in pick mode the food and grams go back to the
// opener (as a FoodPick in the page's result) and nothing is stored.

#include "data/repositories/nutrition/nutrition_repository.h"
#include "features/nutrition/food_pick.h"
#include "platform/ui/consumer_widget.h"

#include <QMetaType>
#include <QPointer>
#include <QTimer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class IconButton;
class RowListView;
class SlicedBuild;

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
    // The foods listed now (the rows built for the latest answer).
    const QList<FoodSummary>& shownFoods() const { return shown_; }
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
    // Down and Up move between the field and the rows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void applyQuery();
    void clearSearch();
    void close(const QVariant& result);
    void addRow(int index);
    // The row's position in the list, or -1 when `object` is not a row.
    int rowIndexOf(QObject* object) const;
    // Gives the row the focus and scrolls it into view; false when there is no such row.
    bool focusRow(int index);

    MealSlot slot_;
    bool pickOnly_;
    QString query_;
    QTimer debounce_;
    QLineEdit* field_ = nullptr;
    IconButton* clear_ = nullptr;
    QLabel* heading_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listArea_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QList<FoodSummary> shown_;
    QString shownKey_;
    QPointer<SlicedBuild> rows_;
};

}  // namespace tvl

