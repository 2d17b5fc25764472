#include "platform/ui/sliced_build.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>

namespace tvl {

namespace {

// How deep a page's layouts nest, at most, for what a piece adds to be measured in its turn.
constexpr int kLayoutLevels = 8;

// A widget added to a layout on screen is shown by Qt in a later turn (a call queued to the widget), and measured
// only then: makes those calls now for what a piece added under `page`.
void showAdded(QWidget& page) {
    const QList<QWidget*> children = page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A queued call may delete another child.
    const QList<QPointer<QWidget>> kept(children.begin(), children.end());
    for (const QPointer<QWidget>& child : kept) {
        if (!child || child->isWindow()) continue;
        if (!child->isVisible()) QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
        if (child && child->isVisible()) showAdded(*child);
    }
}

}  // namespace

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
    const auto* page = qobject_cast<const QWidget*>(parent());
    if (page && !page->isVisible()) {
        runFirstPieceOnly();
    } else {
        runTurn();
    }
}

void SlicedBuild::runFirstPieceOnly() {
    if (d_->steps.empty()) {
        runTurn();  // announces the end
        return;
    }
    QPointer<SlicedBuild> self(this);
    std::function<void()> step = std::move(d_->steps.front());
    d_->steps.pop_front();
    step();
    if (!self) return;
    if (d_->steps.empty()) {
        runTurn();
    } else {
        scheduleTurn();
    }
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
    qint64 lastCost = 0;
    while (!d_->steps.empty()) {
        // The next piece is taken to cost what the last one did: a turn ends before a piece that would not fit.
        if (ranOne && d_->clock->monotonicMs() - begun + lastCost >= d_->budgetMs) {
            scheduleTurn();
            return;
        }
        std::function<void()> step = std::move(d_->steps.front());
        d_->steps.pop_front();
        const qint64 stepBegun = d_->clock->monotonicMs();
        step();
        // A piece may close the page that owns this builder.
        if (!self) return;
        // The layouts measure what the piece added now, inside the turn, rather than after it. A layout that
        // changes size asks the one around it again, a level at a time.
        if (auto* page = qobject_cast<QWidget*>(parent()); page && page->isVisible()) showAdded(*page);
        for (int level = 0; level < kLayoutLevels && self; ++level) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        if (!self) return;
        ranOne = true;
        lastCost = d_->clock->monotonicMs() - stepBegun;
    }
    if (!d_->announced) {
        d_->announced = true;
        Q_EMIT finished();
    }
}

void revealInScrolledPage(QWidget& page, QWidget& part) {
    QWidget* viewport = page.parentWidget();
    auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    if (!area || area->widget() != &page || !page.isVisible()) {
        part.show();
        return;
    }
    // Counted by the layouts while still hidden, the part gives the page's height for its width as it will be.
    QSizePolicy policy = part.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    part.setSizePolicy(policy);
    if (page.hasHeightForWidth()) {
        const int height = page.heightForWidth(page.width());
        if (height > page.height()) page.resize(page.width(), height);
    }
    policy.setRetainSizeWhenHidden(false);
    part.setSizePolicy(policy);
    part.show();
}

}  // namespace tvl
