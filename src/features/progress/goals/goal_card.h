#pragma once

// One goal in the Goals tab: its title and due label, where it stands against its target with a thin bar, and
// hints for goals the user moves along by hand. A click, Enter or Space opens it; dragging it from the end towards
// the start past a third of its width, or the Delete key, asks for it to be deleted at once (no confirmation: the
// list loses the card).

#include "domain/units/units.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;

namespace tvl {

class GoalProgressBar;

class GoalCard final : public QWidget {
    Q_OBJECT
public:
    GoalCard(UserGoal goal, UnitSystem system, QDate today, QWidget* parent = nullptr);

    const UserGoal& goal() const { return goal_; }
    // How far the card is dragged towards the start, in pixels (0 at rest).
    int swipeOffset() const { return offset_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void opened();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeFace();

    UserGoal goal_;
    QWidget* face_ = nullptr;
    QLabel* title_ = nullptr;
    int offset_ = 0;
    std::optional<int> pressX_;
    bool dragging_ = false;
};

// The card's 4-pixel bar, filled to a fraction in the success colour (achieved) or the accent colour.
class GoalProgressBar final : public QWidget {
    Q_OBJECT
public:
    GoalProgressBar(double fraction, bool achieved, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    bool achieved_;
};

}  // namespace tvl
