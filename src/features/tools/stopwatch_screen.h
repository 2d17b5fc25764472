#pragma once

// The stopwatch: elapsed time in tenths of a second with laps, each lap with its split and cumulative time, the
// fastest and slowest splits marked. Time comes from a StopwatchClock; the 50 ms tick only repaints. Nothing is
// kept after the page closes.

#include "features/tools/stopwatch_clock.h"
#include "features/tools/tool_widgets.h"

#include <QList>

#include <memory>

class QLabel;
class QListView;
class QTimer;

namespace tvl {

class TvlButton;
class LapListModel;

// How a split is marked when there are at least two laps: every split equal to the fastest, else every split
// equal to the slowest; the fastest wins when all are equal.
enum class LapMark { none, fastest, slowest };

struct LapRow {
    int number = 0;          // from 1, in press order
    Duration split{0};       // this lap minus the one before
    Duration cumulative{0};  // the clock at the press
    LapMark mark = LapMark::none;

    friend bool operator==(const LapRow&, const LapRow&) = default;
};

// The rows for laps taken at the given cumulative times, newest first.
QList<LapRow> lapRows(const QList<Duration>& laps);

class StopwatchScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit StopwatchScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~StopwatchScreen() override;

    bool running() const { return clock_.isRunning(); }
    bool ticking() const { return tick_ != nullptr; }
    const QList<Duration>& laps() const { return laps_; }

protected:
    void rebuild() override;

private:
    void toggle();
    void lap();
    void reset();
    void stopTicking();

    StopwatchClock clock_;
    std::unique_ptr<QTimer> tick_;
    QList<Duration> laps_;

    QLabel* time_ = nullptr;
    TvlButton* resetButton_ = nullptr;
    TvlButton* mainButton_ = nullptr;
    TvlButton* lapButton_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* lapList_ = nullptr;
    LapListModel* lapModel_ = nullptr;
};

}  // namespace tvl
