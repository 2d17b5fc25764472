#pragma once

// The food diary: one calendar day of the primary profile with a bar to move between days, the day's totals
// against its targets, the running fast, and a block per meal slot with its entries, what the diet plan has for
// it and the ways to add to it. It keeps no state of its own beyond the selected day in diaryDateProvider; every
// write goes to the repository and the page shows the watched day again. The page's parts are made once and
// brought up to date in place, each entry's row kept by its entry, so the control the keyboard is on and the
// scroll position stay where they were across a change.

#include "platform/ui/consumer_widget.h"

#include <QHash>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class DiaryFastingStrip;
class DiaryTotalsCard;
class IconButton;
class SlotBlock;
class TvlButton;
struct DiaryDay;

class DiaryScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    // `pushed`: the diary was opened as a page over another and shows a Back button.
    DiaryScreen(ProviderScope& scope, bool pushed = false, QWidget* parent = nullptr);
    ~DiaryScreen() override;

    // The text of the energy beside the eaten figure and the right-hand text of the totals: tests and the
    // accessible description read these.
    static QString remainingText(double eaten, std::optional<double> target, bool* over = nullptr);

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildBar();
    void rebuildContent();
    void openMenu();
    // Makes the day's column, once.
    void makeContent();
    // Brings the column up to `day`.
    void showDay(const DiaryDay& day);

    bool pushed_;
    IconButton* back_ = nullptr;
    IconButton* previous_ = nullptr;
    IconButton* next_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    TvlButton* today_ = nullptr;
    IconButton* menu_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    DiaryTotalsCard* totals_ = nullptr;
    DiaryFastingStrip* fasting_ = nullptr;
    QHash<QString, SlotBlock*> blocks_;  // by slot name
};

// The Nutrition destination: the diary with the pages it opens pushed over it.
QWidget* createNutritionDestination(ProviderScope& scope, QWidget* parent);

}  // namespace tvl
