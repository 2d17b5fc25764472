#pragma once

// "What you have done": the goals the user has reached, latest first and grouped by year. Pushed over the Goals
// tab; the back arrow or Escape returns.

#include "platform/ui/consumer_widget.h"
#include "profile_tables.g.h"

#include <QHash>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tvl {

class TrophyYear;

class TrophyScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit TrophyScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showGoals(const QList<UserGoal>& goals);
    void showFrame(int state);
    void goBack();

    QVBoxLayout* body_ = nullptr;
    std::optional<QList<UserGoal>> shown_;
    // While the goals show: the count over the years, each year a heading over a row list of its goals, kept by
    // year so a new goal reached updates the rows of its year.
    QLabel* count_ = nullptr;
    QHash<QString, TrophyYear*> years_;
    int state_ = -1;  // what the body shows: loading, failure, goals
};

}  // namespace tvl
