#pragma once

// "What you have done": the goals the user has reached, latest first and grouped by year. Pushed over the Goals
// tab; the back arrow or Escape returns.

#include "platform/ui/consumer_widget.h"
#include "profile_tables.g.h"

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tvl {

class TrophyScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit TrophyScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showGoals(const QList<UserGoal>& goals);
    void goBack();

    QVBoxLayout* body_ = nullptr;
    std::optional<QList<UserGoal>> shown_;
    int state_ = -1;  // what the body shows: loading, failure, goals
};

}  // namespace tvl
