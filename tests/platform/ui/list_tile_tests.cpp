/*
 * Checks a list tile's layout, its reaction to mouse and keyboard, its trailing widget and its use
 * as one of several choices. Each test adds tiles to a window's column, shows the window at a
 * chosen width and then reads geometry, signals or grabbed pixels. Tiles have to be added before
 * showAt, which closes the column with a stretch. The column has no margins or spacing, so a tile
 * is as wide as the window and the expected positions follow from the tile's own padding.
 */
#include "platform/ui/list_tile.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/icon_button.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

class ListTileTest : public test::WindowTest {
protected:
    // The base class goes first because the column is built on its window_.
    void SetUp() override {
        test::WindowTest::SetUp();
        column_ = new QVBoxLayout(window_.get());
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }

    // The layout makes the tile a child of the window, which then deletes it; tests only keep the
    // plain pointer.
    ListTile* add(ListTile* tile) {
        column_->addWidget(tile);
        return tile;
    }

    // The stretch takes the spare height so that tiles keep their own. Pending events are
    // processed so that geometry is settled before a test reads it.
    void showAt(int width) {
        column_->addStretch();
        ASSERT_TRUE(showWindow(width, 600));
        QCoreApplication::processEvents();
    }

    // Finds the label by object name and returns null if there is none, so the name is part of
    // what these tests rely on.
    static QLabel* titleOf(ListTile* t) { return t->findChild<QLabel*>(QStringLiteral("tileTitle")); }
    static QLabel* subtitleOf(ListTile* t) { return t->findChild<QLabel*>(QStringLiteral("tileSubtitle")); }

    QVBoxLayout* column_ = nullptr;
};

TEST_F(ListTileTest, LaysOutIconTitleAndSubtitleInThePadding) {
    ListTile* oneLine = add(new ListTile(icon(u"settings"), QStringLiteral("Settings")));
    ListTile* twoLine = add(new ListTile(icon(u"person"), QStringLiteral("Profile"), QStringLiteral("Name and goals")));
    showAt(360);

    QLabel* title = titleOf(oneLine);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Settings"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The subtitle label exists even when there is no subtitle; it is only hidden, which is why it
    // can be asked directly.
    EXPECT_FALSE(subtitleOf(oneLine)->isVisible()) << "no subtitle, no second line";
    EXPECT_EQ(oneLine->height(), 56);
    // Left padding 16, icon 24 and gap 16 put the text at 56.
    EXPECT_EQ(title->x(), 16 + 24 + 16);
    EXPECT_EQ(title->font().pixelSize(), 16);

    QLabel* subtitle = subtitleOf(twoLine);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->isVisible());
    EXPECT_EQ(subtitle->textFormat(), Qt::PlainText);
    EXPECT_EQ(subtitle->font().pixelSize(), 13);
    EXPECT_EQ(subtitle->palette().color(QPalette::WindowText).rgb(), tvlPalette().textMuted.rgb());
    EXPECT_GE(titleOf(twoLine)->y(), 12);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge; 12
    // pixels must stay free below it.
    EXPECT_LE(subtitle->geometry().bottom() + 1, twoLine->height() - 12);
    EXPECT_GT(subtitle->y(), titleOf(twoLine)->geometry().bottom());
    EXPECT_EQ(twoLine->accessibleName(), QStringLiteral("Profile"));
}

TEST_F(ListTileTest, LongSubtitleWrapsAndTheTileGrowsToHoldIt) {
    ListTile* tile = add(new ListTile(icon(u"monitor_weight"), QStringLiteral("Body weight"),
                                      QStringLiteral("Logged every morning before breakfast, so that the trend line "
                                                     "smooths out the day-to-day noise of water and salt.")));
    showAt(300);
    QLabel* subtitle = subtitleOf(tile);
    EXPECT_TRUE(subtitle->wordWrap());
    // Greater than 2 x line height - 1 means at least two full lines, so the text really wrapped.
    EXPECT_GT(subtitle->height(), 2 * subtitle->fontMetrics().height() - 1);
    EXPECT_LE(subtitle->geometry().bottom() + 1, tile->height() - 12);
    EXPECT_LE(subtitle->geometry().right() + 1, tile->width() - 16);
}

TEST_F(ListTileTest, ClickEnterAndSpaceEmitClicked) {
    ListTile* tile = add(new ListTile(icon(u"settings"), QStringLiteral("Settings"), QStringLiteral("All of them")));
    showAt(360);
    QSignalSpy clicked(tile, &ListTile::clicked);
    // Clicks on the tile and on both of its labels have to count alike, so the labels must not
    // keep the mouse to themselves. With the three keys that makes six signals.
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(titleOf(tile), Qt::LeftButton);
    QTest::mouseClick(subtitleOf(tile), Qt::LeftButton);
    QTest::keyClick(tile, Qt::Key_Return);
    QTest::keyClick(tile, Qt::Key_Enter);
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 6);
    QTest::keyClick(tile, Qt::Key_A);
    EXPECT_EQ(clicked.size(), 6);
    EXPECT_TRUE(tile->focusPolicy() & Qt::TabFocus);
}

TEST_F(ListTileTest, TrailingWidgetSitsAtTheRightAndIsOwned) {
    ListTile* tile = add(new ListTile(icon(u"notifications"), QStringLiteral("Reminders")));
    // The QPointer turns null when the button is deleted, which lets the test see below that the
    // tile disposed of it.
    QPointer<IconButton> first = new IconButton(icon(u"chevron_right"), QStringLiteral("Open"));
    tile->setTrailing(first);
    showAt(360);
    EXPECT_EQ(tile->trailing(), first.data());
    EXPECT_EQ(first->geometry().right() + 1, 360 - 16);
    EXPECT_LE(titleOf(tile)->geometry().right(), first->x());
    QSignalSpy clicked(tile, &ListTile::clicked);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 0) << "the trailing button handles its own click";

    tile->setTrailing(new QLabel(QStringLiteral("On")));
    // The replaced widget is deleted through a deferred delete event, which is delivered here by
    // hand because no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    tile->setTrailing(nullptr);
    EXPECT_EQ(tile->trailing(), nullptr);
}

TEST_F(ListTileTest, TextChangesReachTheLabels) {
    // Starts with no icon or text, so everything checked below comes from the setters called after
    // the tile is already on screen.
    ListTile* tile = add(new ListTile);
    showAt(360);
    tile->setTitle(QStringLiteral("Units"));
    tile->setSubtitle(QStringLiteral("Metric"));
    EXPECT_EQ(tile->title(), QStringLiteral("Units"));
    EXPECT_EQ(subtitleOf(tile)->text(), QStringLiteral("Metric"));
    EXPECT_TRUE(subtitleOf(tile)->isVisible());
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Units"));
    EXPECT_EQ(titleOf(tile)->x(), 16) << "no icon, the text starts at the padding";
    tile->setSubtitle({});
    EXPECT_FALSE(subtitleOf(tile)->isVisible());
}

// Choice tiles: the focus ring is drawn apart from the selected frame and in another colour, and the arrow keys move
// the choice (and the focus) from tile to tile instead of scrolling what is around them.
TEST_F(ListTileTest, ChoiceTilesShowFocusApartFromTheChoiceAndArrowsMoveIt) {
    QList<ListTile*> tiles;
    int chosen = 0;
    for (int i = 0; i < 3; ++i) {
        ListTile* tile = add(new ListTile(icon(u"radio_button_unchecked"), QStringLiteral("Template %1").arg(i)));
        tile->setChoice(true);
        // The handler does the selecting: it marks the clicked tile and clears the others. As
        // chosen changes only here, an arrow key has to emit clicked to move the choice.
        QObject::connect(tile, &ListTile::clicked, tile, [&tiles, &chosen, tile] {
            chosen = static_cast<int>(tiles.indexOf(tile));
            for (ListTile* t : tiles) t->setSelected(t == tile);
        });
        tiles.append(tile);
    }
    tiles.at(0)->setSelected(true);
    showAt(400);
    window_->activateWindow();
    // Keyboard focus needs an active window, and the key steps below go to the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Focus goes to tile 1 while tile 0 stays selected, so each look can be grabbed without the
    // other.
    tiles.at(1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const TvlPalette& p = tvlPalette();
    const QImage focused = tiles.at(1)->grab().toImage();
    const QImage selected = tiles.at(0)->grab().toImage();
    // Sampling at half height keeps clear of the corners; the ring is read 1 pixel in from the
    // left edge and the selected frame 5 pixels in.
    const int mid = focused.height() / 2;
    EXPECT_EQ(focused.pixelColor(1, mid), p.text) << "the focus ring, in the text colour";
    const QColor frame = selected.pixelColor(5, mid);
    EXPECT_NE(focused.pixelColor(1, mid), frame) << "unlike the selected frame";
    EXPECT_GT(frame.red(), 2 * frame.green()) << "the selected frame, in the accent, sits inside the ring's room";

    // Starting with the focus on tile 1, Down reaches tile 2 and a second Down stays there, since
    // the choice does not wrap around. Up and Left then walk back to 0, and Right goes to 1.
    const struct {
        Qt::Key key;
        int chosen;
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(chosen, step.chosen);
        EXPECT_EQ(QApplication::focusWidget(), tiles.at(step.chosen));
    }
}

}  // namespace
}  // namespace tvl
