#include "platform/ui/sliced_build.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace tvl {

struct SlicedBuild::Private {
    int budgetMs;
    std::shared_ptr<const Clock> clock;
    std::deque<std::function<void()>> steps;
    bool started = false;
    bool scheduled = false;
    bool announced = false;
};

SlicedBuild::SlicedBuild(QObject* owner, int budgetMs, std::shared_ptr<const Clock> clock)
    : QObject(owner), d_(std::make_unique<Private>()) {
    d_->budgetMs = std::max(0, budgetMs);
    d_->clock = clock ? std::move(clock) : systemClock();
}

SlicedBuild::~SlicedBuild() = default;

void SlicedBuild::add(std::function<void()> step) {
    d_->steps.push_back(std::move(step));
    d_->announced = false;
    if (d_->started) scheduleTurn();
}

void SlicedBuild::start() {
    if (d_->started) return;
    d_->started = true;
    runTurn();
}

void SlicedBuild::finishNow() {
    d_->started = true;
    QPointer<SlicedBuild> self(this);
    while (self && !d_->steps.empty()) {
        std::function<void()> step = std::move(d_->steps.front());
        d_->steps.pop_front();
        step();
    }
    if (self && !d_->announced) {
        d_->announced = true;
        Q_EMIT finished();
    }
}

bool SlicedBuild::isFinished() const { return d_->started && d_->steps.empty(); }

int SlicedBuild::pending() const { return int(d_->steps.size()); }

void SlicedBuild::scheduleTurn() {
    if (d_->scheduled) return;
    d_->scheduled = true;
    // A zero timer fires after the events already queued, the window's layout and paint among them.
    QTimer::singleShot(0, this, [this] {
        d_->scheduled = false;
        runTurn();
    });
}

void SlicedBuild::runTurn() {
    const qint64 begun = d_->clock->monotonicMs();
    QPointer<SlicedBuild> self(this);
    bool ranOne = false;
    while (!d_->steps.empty()) {
        if (ranOne && d_->clock->monotonicMs() - begun >= d_->budgetMs) {
            scheduleTurn();
            return;
        }
        std::function<void()> step = std::move(d_->steps.front());
        d_->steps.pop_front();
        step();
        // A piece may close the page that owns this builder.
        if (!self) return;
        ranOne = true;
    }
    if (!d_->announced) {
        d_->announced = true;
        Q_EMIT finished();
    }
}

}  // namespace tvl
