#pragma once

// Builds a long page a piece at a time so that opening it never holds the UI thread for long. The page lists its
// pieces in order, top first; start() builds as many as fit in the time budget at once (always at least one, so the
// top of the page is there for its first paint) and the rest in later turns of the event loop, each turn again
// within the budget. Between turns the window paints and takes input, so the first screenful shows while the rest
// is still being made.
//
// Most of what a new piece costs is measuring it (wrapped text above all), which the layouts do once the piece is
// on screen. So after each piece the turn lays out what it added before it looks at the clock, a turn ends before
// a piece that would not fit in what is left of the budget (taking it to cost what the last piece did), and a
// start() whose owner is a widget not yet on screen, where nothing can be laid out, builds the first piece only: the
// rest follows in turns that measure what they build.
//
// Thread: the UI thread. The builder belongs to its owner; steps not yet run are dropped with it.

#include "platform/clock/clock.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace tvl {

class SlicedBuild final : public QObject {
    Q_OBJECT
public:
    // A quarter of a 60 Hz frame: a turn of building and the layout and paint it causes stay within one frame. The
    // paint that follows a turn of a long page takes as long as the turn itself or longer, and a piece can take
    // twice what the one before it did, so a turn keeps to little more than one piece of a few milliseconds.
    static constexpr int defaultBudgetMs = 4;

    // `clock` measures the turns (the system clock when none is given).
    explicit SlicedBuild(QObject* owner, int budgetMs = defaultBudgetMs, std::shared_ptr<const Clock> clock = {});
    ~SlicedBuild() override;

    // Adds a piece after the ones already listed; a piece added after start() runs in its turn as well.
    void add(std::function<void()> step);
    // Runs the first turn now and schedules the rest. Calling it again does nothing.
    void start();
    // Runs every piece not yet run, now (for a caller that needs the whole page at once).
    void finishNow();

    bool isFinished() const;
    int pending() const;

Q_SIGNALS:
    // Once, after the last piece has run.
    void finished();

private:
    void runTurn();
    void runFirstPieceOnly();
    void scheduleTurn();

    struct Private;
    std::unique_ptr<Private> d_;
};

// Shows `part`, a hidden part of `page` (the widget of a scroll area) made in a turn of a build. Showing it lays the
// page out at once, and in the page's old height the parts above it would be squeezed for a moment and painted
// again in full: so the page first takes the height it needs with the part in it.
void revealInScrolledPage(QWidget& page, QWidget& part);

}  // namespace tvl
