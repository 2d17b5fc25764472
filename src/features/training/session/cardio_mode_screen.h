#pragma once

// One cardio exercise of the live session as a timed effort: a large stopwatch the user starts, pauses and resets,
// an optional distance typed while going with a live pace, and one button that saves the effort as a single set.
// Nothing is measured by the device. The page cannot be left with an unsaved time on the clock.

#include "platform/ui/consumer_widget.h"
#include "training_tables.g.h"

#include <QTimer>

#include <chrono>

class QLabel;

namespace tvl {

class AppBar;
class NumberField;
class TvlButton;

class CardioModeScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    CardioModeScreen(ProviderScope& scope, QString exerciseSessionUuid, Exercise exercise, QWidget* parent = nullptr);

    std::chrono::seconds elapsed() const { return elapsed_; }
    bool running() const { return running_; }
    // One second more on the clock; the one-second timer calls it while the clock runs. Tests call it directly.
    void tick();
    // Leaves the page when it may be left, otherwise says why in a snack bar; answers whether it left.
    bool tryLeave();
    AppBar* appBar() const { return bar_; }

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggle();
    void reset();
    void save();
    std::optional<double> distanceKm() const;

    QString exerciseSessionUuid_;
    Exercise exercise_;
    std::chrono::seconds elapsed_{0};
    bool running_ = false;
    bool saved_ = false;
    QTimer ticker_;

    AppBar* bar_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* distanceLabel_ = nullptr;
    NumberField* distance_ = nullptr;
    QLabel* pace_ = nullptr;
    TvlButton* reset_ = nullptr;
    TvlButton* toggle_ = nullptr;
    TvlButton* save_ = nullptr;
};

}  // namespace tvl
