#pragma once

// The fasting page: start a fast of a chosen kind and goal, watch its countdown, end it or discard one started by
// mistake, and see the finished fasts. At most one fast runs at a time.

#include "data/repositories/nutrition/fasting_repository.h"
#include "domain/nutrition/fasting.h"
#include "features/nutrition/nutrition_page.h"
#include "platform/ui/list_model.h"

#include <chrono>

class QLabel;
class QVBoxLayout;

namespace tvl {

class ChipGroup;
class IconButton;
class LinearProgress;
class RowListView;
class TvlButton;
class TvlCard;

// The card that starts a fast: the kind, the goal in whole hours (4 to 72) and "Start".
class FastStartCard final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit FastStartCard(ProviderScope& scope, QWidget* parent = nullptr);
    FastKind kind() const { return kind_; }
    std::chrono::seconds goal() const { return goal_; }

protected:
    void rebuild() override {}

private:
    void choose(FastKind kind);
    void step(int hours);
    void refresh();
    void start();

    FastKind kind_ = FastKind::sixteenEight;
    std::chrono::seconds goal_;
    ChipGroup* kinds_ = nullptr;
    QLabel* window_ = nullptr;
    QLabel* goalText_ = nullptr;
    IconButton* less_ = nullptr;
    IconButton* more_ = nullptr;
    TvlButton* start_ = nullptr;
};

// The card of the running fast: the countdown (a count up once the goal is reached), its progress and the end.
class FastRunningCard final : public ConsumerWidget {
    Q_OBJECT
public:
    FastRunningCard(ProviderScope& scope, FastingSession fast, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void end();
    void discard();

    FastingSession fast_;
    QWidget* body_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* times_ = nullptr;
    LinearProgress* progress_ = nullptr;
};

class FastingScreen final : public NutritionPage {
    Q_OBJECT
public:
    explicit FastingScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~FastingScreen() override;

    // "Fasted 16 h. Goal reached, and kept in your achievements." and the like.
    static QString endedMessage(const FastingSession& fast);
    // The second line of a finished fast's row: "16:8 · 3 Mar 2026 · ended early".
    static QString historyDetail(const FastingSession& fast);

    RowListView* historyList() const { return historyList_; }

protected:
    void rebuild() override;

private:
    QVBoxLayout* cardSlot_ = nullptr;
    QWidget* card_ = nullptr;
    std::optional<QString> cardFor_;  // the running fast's uuid the card shows; empty text for the start card
    // The finished fasts, latest first: a row list over a model the history stream updates.
    WatchedListModel<FastingSession>* history_ = nullptr;
    RowListView* historyList_ = nullptr;
    QLabel* noFasts_ = nullptr;
};

// Pushes the fasting page on the page stack of `host`.
void pushFastingScreen(QWidget* host, ProviderScope& scope);

}  // namespace tvl
