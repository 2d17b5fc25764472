#pragma once

// The food diary: one calendar day of the primary profile with a bar to move between days, the day's totals
// against its targets, the running fast, and a block per meal slot with its entries, what the diet plan has for
// it and the ways to add to it. It keeps no state of its own beyond the selected day in diaryDateProvider; every
// write goes to the repository and the page rebuilds from the watched day.

#include "platform/ui/consumer_widget.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace tvl {

class IconButton;
class TvlButton;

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
    QWidget* buildDay(QWidget* parent);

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
};

// The Nutrition destination: the diary with the pages it opens pushed over it.
QWidget* createNutritionDestination(ProviderScope& scope, QWidget* parent);

}  // namespace tvl
