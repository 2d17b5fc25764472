/*
 * Checks an app bar's title label and its action buttons through real widgets that are shown,
 * resized and clicked. Geometry is read only after a pending layout pass has been delivered, so a
 * test that measures first shows the bar at a fixed width and then compares exact pixels. The
 * title lives in two forms: the bar keeps the full string, while a child label found by object
 * name holds what is drawn. Text scale is set on the shared ThemeHost, so a test that overrides it
 * clears the override again before it ends.
 */
#include "platform/ui/app_bar.h"

#include "platform/errors.h"
#include "support/log_capture.h"
#include "support/widget_fixture.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tvl {
namespace {

class AppBarTest : public test::WidgetTest {
protected:
    // Gives the bar the asked width and its own hinted height, then waits for the window and
    // delivers pending layout requests so that positions read afterwards are settled. The
    // assertion inside returns only from this helper: a window that never appears is recorded as a
    // fatal failure, but the calling test still runs on.
    static void showAt(AppBar& bar, int width) {
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

TEST_F(AppBarTest, TitleIsALeftAlignedTitleLargeLabel) {
    AppBar bar(QStringLiteral("Training log"));
    showAt(bar, 600);
    auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarTitle"));
    // Asserted rather than expected, because the label is dereferenced from here on.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(bar.title(), QStringLiteral("Training log"));
    EXPECT_EQ(label->text(), QStringLiteral("Training log"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->x(), 16);
    // The title has a font of its own, not the application's.
    EXPECT_EQ(label->font().pixelSize(), 20);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_EQ(bar.height(), 64);

    bar.setTitle(QStringLiteral("Nutrition"));
    EXPECT_EQ(bar.title(), QStringLiteral("Nutrition"));
    EXPECT_EQ(label->text(), QStringLiteral("Nutrition"));
}

TEST_F(AppBarTest, ALongTitleIsElidedButKeptWhole) {
    AppBar bar;
    // The action takes up width beside the title, and its empty callback is enough since the
    // button is never clicked here.
    bar.addAction(icon(u"search"), QStringLiteral("Search"), {});
    const QString longTitle = QStringLiteral("A very long page title that cannot possibly fit into the bar");
    bar.setTitle(longTitle);
    showAt(bar, 220);
    auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarTitle"));
    EXPECT_EQ(bar.title(), longTitle);
    EXPECT_NE(label->text(), longTitle);
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    // QRect::right() is x + width - 1, so one is added to get the true edge. The button must end
    // at 216 in a bar of 220, which leaves a margin of 4 however long the title is.
    EXPECT_EQ(bar.actionButtons().at(0)->geometry().right() + 1, 220 - 4) << "the actions stay in view";
}

// The title keeps the measure of its whole text; it must still ask for the width and cut the text exactly where the
// font's own measure and cut would, around the width the text needs and for a title too short to cut.
TEST_F(AppBarTest, TheTitleIsMeasuredAndCutAsTheFontMeasuresAndCutsIt) {
    for (const QString& title : {QStringLiteral("Today"), QStringLiteral("Gyms & Equipment"), QStringLiteral("W")}) {
        SCOPED_TRACE(title.toStdString());
        AppBar bar(title);
        showAt(bar, 600);
        auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarTitle"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics(label->font());
        EXPECT_EQ(label->sizeHint().width(), metrics.horizontalAdvance(title));
        // The width of the bar that is not the title's. It stays the same while the bar is
        // resized, so a bar of room + besideTitle gives the label exactly room pixels.
        const int besideTitle = bar.width() - label->width();
        // Fractional advance rounded up: a text of 44.3 pixels needs 45 whole ones to be shown
        // uncut.
        const int needed = static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(title)));
        // With 45 needed, the rooms tried are 43, 44, 45 and 46: two that are too narrow, the
        // exact fit and one with a pixel to spare.
        for (int room = needed - 2; room <= needed + 1; ++room) {
            SCOPED_TRACE(room);
            bar.resize(room + besideTitle, bar.height());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Stops the test if the label did not get this room, since the comparison of the cut
            // text below would then be made for the wrong width.
            ASSERT_EQ(label->width(), room);
            EXPECT_EQ(label->text(), metrics.elidedText(title, Qt::ElideRight, room));
        }
        // As tall as a label of the text in its font; another text size is measured afresh.
        const auto plainHeight = [label] {
            // Builds a fresh label on each call, so the height follows the text and font that the
            // title has at that moment, both before and after the scale changes.
            QLabel plain(label->text());
            plain.setFont(label->font());
            return plain.sizeHint().height();
        };
        EXPECT_EQ(label->sizeHint().height(), plainHeight());
        ThemeHost::instance().setTextScaleOverride(1.5);
        EXPECT_EQ(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(title));
        EXPECT_EQ(label->sizeHint().height(), plainHeight());
        // The override sits on a shared object, so it is cleared before the next title is measured
        // at the normal size.
        ThemeHost::instance().setTextScaleOverride(std::nullopt);
    }
}

TEST_F(AppBarTest, ActionsLineUpAtTheRightInCallOrderAndRun) {
    AppBar bar(QStringLiteral("Log"));
    QStringList ran;
    // The mark is captured by value because the callback runs long after this helper has returned;
    // the list is captured by reference and outlives the clicks.
    auto add = [&](const char* name, const QString& tip, const QString& mark) {
        return bar.addAction(icon(QString::fromLatin1(name)), tip, [&ran, mark] { ran << mark; });
    };
    QToolButton* search = add("search", QStringLiteral("Search"), QStringLiteral("s"));
    QToolButton* filter = add("filter_list", QStringLiteral("Filter"), QStringLiteral("f"));
    QToolButton* more = add("more_vert", QStringLiteral("More"), QStringLiteral("m"));
    showAt(bar, 500);

    EXPECT_LT(search->x(), filter->x());
    EXPECT_LT(filter->x(), more->x());
    EXPECT_EQ(more->geometry().right() + 1, 500 - 4);
    // Neighbouring buttons touch: one starts at the pixel where the other ends.
    EXPECT_EQ(filter->geometry().right() + 1, more->x());
    for (QToolButton* b : {search, filter, more}) {
        EXPECT_GE(b->width(), 48);
        EXPECT_EQ(b->accessibleName(), b->toolTip());
        // Together with the next check this allows a centre from 29 to 35, around the middle 32 of
        // a bar 64 high.
        EXPECT_GT(b->y() + b->height() / 2, 28) << "vertically centred";
        EXPECT_LT(b->y() + b->height() / 2, 36);
    }
    EXPECT_EQ(search->toolTip(), QStringLiteral("Search"));

    // Clicked in another order than they were added, so the result f, m, s shows that each button
    // runs its own callback.
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("f"), QStringLiteral("m"), QStringLiteral("s")}));
}

// The failure is logged by its class alone: an exception's text, like a tooltip, may carry a user's data.
TEST_F(AppBarTest, AThrowingActionDoesNotEscapeTheClickAndLogsNoUserData) {
    AppBar bar;
    int after = 0;
    QToolButton* bad = bar.addAction(icon(u"delete"), QStringLiteral("Delete Ana's knee note"), [] {
        throw StateError(QStringLiteral("The note \"knee pain since March\" is gone"));
    });
    QToolButton* good = bar.addAction(icon(u"add"), QStringLiteral("Add"), [&] { ++after; });
    showAt(bar, 400);
    // Capturing starts once the bar is on screen, because the whole list of messages is compared
    // below.
    test::LogCapture log;
    QTest::mouseClick(bad, Qt::LeftButton);
    // A second click after the throw shows that the bar still delivers actions.
    QTest::mouseClick(good, Qt::LeftButton);
    EXPECT_EQ(after, 1);
    // Comparing the complete list proves two things: one message was written for the failure, and
    // neither the tooltip nor the exception's text was added to it.
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("App bar action failed (tvl::StateError)")});
}

TEST_F(AppBarTest, ClearActionsRemovesTheButtons) {
    AppBar bar(QStringLiteral("Log"));
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<QToolButton> a = bar.addAction(icon(u"search"), QStringLiteral("Search"), {});
    bar.addAction(icon(u"add"), QStringLiteral("Add"), {});
    bar.clearActions();
    EXPECT_TRUE(bar.actionButtons().isEmpty());
    // Deletions put off with deleteLater are not carried out by an ordinary processing of events,
    // so they are requested by type. The checks below then hold whether the buttons die at once or
    // later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(bar.findChildren<QToolButton*>().isEmpty());
    QToolButton* again = bar.addAction(icon(u"add"), QStringLiteral("Add"), {});
    showAt(bar, 300);
    // A button added after clearing takes the rightmost place again, ending at 296 of 300, so the
    // old ones leave no gap.
    EXPECT_EQ(again->geometry().right() + 1, 300 - 4);
}

TEST_F(AppBarTest, TitleFollowsTheTextScale) {
    AppBar bar(QStringLiteral("Log"));
    showAt(bar, 400);
    ThemeHost::instance().setTextScaleOverride(1.5);
    auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarTitle"));
    // The normal 20 pixels times 1.5 is 30, applied to a bar that is already on screen.
    EXPECT_EQ(label->font().pixelSize(), 30);
    // At 1.5 the bar may stay at 64 or grow; only at 2.0, with a title of 40 pixels, is it
    // required to be taller.
    EXPECT_GE(bar.height(), 64);
    ThemeHost::instance().setTextScaleOverride(2.0);
    EXPECT_GT(bar.height(), 64) << "a title of twice the size needs a taller bar";
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    EXPECT_EQ(label->font().pixelSize(), 20);
    EXPECT_EQ(bar.height(), 64);
}

}  // namespace
}  // namespace tvl
