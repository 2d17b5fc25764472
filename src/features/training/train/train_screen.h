#pragma once

// The Train destination: one scrolling page with the open workout (or a way to start one), the plans, the exercise
// library and the recent finished workouts. It writes nothing itself; starting goes through the start flow and
// every list comes from a provider. Pages it opens (the live session, a summary, the library, the plans) are
// pushed over it on the destination's own page stack.

#include "features/training/train/workout_history.h"
#include "platform/ui/consumer_widget.h"

class QLabel;

namespace tvl {

class PageStack;
class TvlButton;
class TvlCard;
class TvlLoadFailure;

class TrainScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit TrainScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~TrainScreen() override;

    // What the cards do; each pushes its page over the Train page.
    void start();
    void resume();
    void openPlans();
    void openLibrary();
    void openSummary(const QString& sessionUuid);

protected:
    void rebuild() override;

private:
    void push(QWidget* page);

    QString openSessionUuid_;

    TvlLoadFailure* failure_ = nullptr;
    QWidget* resumeCard_ = nullptr;
    QLabel* resumeAgo_ = nullptr;
    TvlButton* resume_ = nullptr;
    TvlCard* startCard_ = nullptr;
    QLabel* startText_ = nullptr;
    TvlButton* start_ = nullptr;
    TvlCard* plansCard_ = nullptr;
    QLabel* plansSubtitle_ = nullptr;
    TvlCard* libraryCard_ = nullptr;
    QLabel* librarySubtitle_ = nullptr;
    QLabel* emptyHistory_ = nullptr;
    WorkoutHistoryList* history_ = nullptr;
    WorkoutHistoryModel* historyModel_ = nullptr;
};

// The destination's body: a page stack whose base is the Train page.
class TrainDestination final : public QWidget {
    Q_OBJECT
public:
    explicit TrainDestination(ProviderScope& scope, QWidget* parent = nullptr);
    PageStack* pages() const { return pages_; }
    TrainScreen* home() const { return home_; }

private:
    PageStack* pages_ = nullptr;
    TrainScreen* home_ = nullptr;
};

}  // namespace tvl
