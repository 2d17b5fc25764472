#include "platform/ui/sliced_build.h"

#include "support/temp_database.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tvl {
namespace {

using test::waitUntil;

// Pieces that each take `costMs` of the manual clock and record their order and the turn they ran in.
struct Pieces {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QList<int> order;
    QList<int> turnOf;
    int turn = 0;

    std::function<void()> piece(int id, int costMs) {
        return [this, id, costMs] {
            order << id;
            turnOf << turn;
            clock->advance(std::chrono::milliseconds(costMs));
        };
    }
};

// Turns of the event loop are counted by a zero timer queued before each wait.
void nextTurn(Pieces& pieces) {
    ++pieces.turn;
    QCoreApplication::processEvents();
}

TEST(SlicedBuild, EachTurnRunsWhatFitsInTheBudgetAndAtLeastOnePiece) {
    struct Case {
        const char* name;
        int budgetMs;
        QList<int> costs;
        QList<int> turns;  // the turn each piece runs in
    };
    const Case cases[] = {
        {"cheap pieces share a turn", 8, {3, 3, 3, 3, 3}, {0, 0, 1, 1, 2}},
        {"a piece over the budget still runs, alone", 8, {20, 20, 1}, {0, 1, 2}},
        {"a turn ends before a piece that would not fit, taken to cost what the last did", 8, {7, 1, 5}, {0, 1, 1}},
        {"free pieces all fit", 8, {0, 0, 0}, {0, 0, 0}},
        {"no budget runs one piece a turn", 0, {0, 0, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces pieces;
        SlicedBuild build(nullptr, c.budgetMs, pieces.clock);
        QSignalSpy finished(&build, &SlicedBuild::finished);
        for (int i = 0; i < c.costs.size(); ++i) build.add(pieces.piece(i, c.costs.at(i)));
        build.start();
        for (int guard = 0; !build.isFinished() && guard < 20; ++guard) nextTurn(pieces);
        ASSERT_TRUE(build.isFinished());
        EXPECT_EQ(pieces.turnOf, c.turns);
        EXPECT_EQ(pieces.order.size(), c.costs.size());
        for (int i = 0; i < pieces.order.size(); ++i) EXPECT_EQ(pieces.order.at(i), i);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(SlicedBuild, PiecesAddedLateAndFinishNowKeepTheOrderAndAnnounceOnce) {
    Pieces pieces;
    SlicedBuild build(nullptr, 8, pieces.clock);
    QSignalSpy finished(&build, &SlicedBuild::finished);
    build.add(pieces.piece(0, 10));
    build.add(pieces.piece(1, 10));
    build.start();
    EXPECT_EQ(pieces.order, QList<int>{0});
    EXPECT_EQ(build.pending(), 1);
    build.add(pieces.piece(2, 10));
    build.finishNow();
    EXPECT_EQ(pieces.order, (QList<int>{0, 1, 2}));
    EXPECT_EQ(finished.count(), 1);
    // The turn scheduled before finishNow finds nothing to do and says nothing more.
    nextTurn(pieces);
    EXPECT_EQ(finished.count(), 1);
    // A piece added after the end runs in a later turn.
    build.add(pieces.piece(3, 0));
    EXPECT_FALSE(build.isFinished());
    ASSERT_TRUE(waitUntil([&] { return build.isFinished(); }));
    EXPECT_EQ(pieces.order.last(), 3);
    EXPECT_EQ(finished.count(), 2);
}

TEST(SlicedBuild, APieceThatClosesThePageEndsTheBuild) {
    Pieces pieces;
    auto* owner = new QObject;
    QPointer<SlicedBuild> build = new SlicedBuild(owner, 8, pieces.clock);
    bool laterRan = false;
    build->add([owner] { delete owner; });
    build->add([&] { laterRan = true; });
    build->start();
    EXPECT_TRUE(build.isNull());
    QCoreApplication::processEvents();
    EXPECT_FALSE(laterRan);

    // Nor does a page closed between turns get its remaining pieces.
    auto* second = new QObject;
    QPointer<SlicedBuild> next = new SlicedBuild(second, 8, pieces.clock);
    next->add(pieces.piece(0, 10));
    next->add([&] { laterRan = true; });
    next->start();
    delete second;
    QCoreApplication::processEvents();
    EXPECT_FALSE(laterRan);
}

// A widget that takes `costMs` of the manual clock whenever a layout asks for its size, as wrapped text does.
class CostlyToMeasure final : public QWidget {
public:
    CostlyToMeasure(ManualClock& clock, int costMs) : clock_(clock), costMs_(costMs) {}
    QSize sizeHint() const override {
        clock_.advance(std::chrono::milliseconds(costMs_));
        return {100, 20};
    }

private:
    ManualClock& clock_;
    int costMs_;
};

TEST(SlicedBuild, APageOnScreenMeasuresEachPieceInItsTurn) {
    Pieces pieces;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    page.resize(300, 400);
    page.show();
    SlicedBuild build(&page, 8, pieces.clock);
    QList<QPointer<QWidget>> added;
    for (int i = 0; i < 3; ++i) {
        build.add([&, i] {
            pieces.order << i;
            pieces.turnOf << pieces.turn;
            auto* w = new CostlyToMeasure(*pieces.clock, 10);
            added << w;
            column->addWidget(w);
        });
    }
    build.start();
    // The first piece was shown and measured in its turn: the measuring used up the budget, so it ran alone.
    EXPECT_EQ(pieces.order, QList<int>{0});
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.at(0)->isVisible());
    for (int guard = 0; !build.isFinished() && guard < 20; ++guard) nextTurn(pieces);
    EXPECT_EQ(pieces.turnOf, (QList<int>{0, 1, 2}));
}

TEST(SlicedBuild, APageNotOnScreenYetStartsWithItsFirstPieceOnly) {
    // Nothing can be measured before the page is shown, so the first turn cannot know what its pieces cost.
    Pieces pieces;
    QWidget page;
    SlicedBuild build(&page, 8, pieces.clock);
    for (int i = 0; i < 3; ++i) build.add(pieces.piece(i, 0));
    build.start();
    EXPECT_EQ(pieces.order, QList<int>{0});
    page.show();
    for (int guard = 0; !build.isFinished() && guard < 20; ++guard) nextTurn(pieces);
    EXPECT_EQ(pieces.turnOf, (QList<int>{0, 1, 1}));
}

// Counts the times a layout resizes it.
class ResizeCountingLabel final : public QLabel {
public:
    explicit ResizeCountingLabel(const QString& text) : QLabel(text) { setWordWrap(true); }
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        ++resizes;
        QLabel::resizeEvent(event);
    }
};

TEST(SlicedBuild, APartRevealedInAScrolledPageLeavesThePartsAboveAsTheyAre) {
    // A page as the settings list is: its parts at the top, a stretch under them; the scroll bar always there, so
    // the page's width stays as it is.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    const QString words = QStringLiteral("A sentence long enough to wrap onto a few lines at this width. ").repeated(3);
    QList<ResizeCountingLabel*> parts;
    for (int i = 0; i < 4; ++i) {
        auto* part = new ResizeCountingLabel(words);
        part->hide();
        column->insertWidget(column->count() - 1, part);
        for (ResizeCountingLabel* above : std::as_const(parts)) above->resizes = 0;
        revealInScrolledPage(*page, *part);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(part->isVisible());
        for (ResizeCountingLabel* above : std::as_const(parts))
            EXPECT_EQ(above->resizes, 0) << "part " << parts.indexOf(above);
        parts << part;
    }
    // The page ends as tall as its parts at its width, as the scroll area makes it.
    EXPECT_EQ(page->height(), std::max(area.viewport()->height(), page->heightForWidth(page->width())));
    EXPECT_GT(page->height(), area.viewport()->height());
}

}  // namespace
}  // namespace tvl
