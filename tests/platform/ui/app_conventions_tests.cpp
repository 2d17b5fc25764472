/*
 * Checks application-wide settings: locale, tooltip delay, check box drawing, the data folder and
 * the window icon. The state involved belongs to the whole process, so tests set it to a
 * contrasting or empty value first, call the code and then read the result back through Qt. The
 * icon is produced on a pool thread and delivered through the event loop, so its tests wait for it
 * or drain both in turn.
 */
#include "platform/ui/app_conventions.h"

#include "platform/ui/brand_mark.h"
#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QLocale>
#include <QStyle>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(AppConventions, UsEnglishAndHalfSecondTooltipsWhateverTheMachineSays) {
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests are not affected.
    const QLocale before;
    // German differs from the expected result on each point read below: its week starts on Monday
    // and its December is "Dezember". A call that changed nothing would therefore fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    applyAppConventions();

    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar.locale().toString(QDate(2026, 12, 15), QStringLiteral("MMMM")), QStringLiteral("December"));

    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), kToolTipDelayMs);
    QLocale::setDefault(before);
}

using KitStyleTest = test::WidgetTest;

// The colour inside the box clear of the tick, and on the middle of the tick's long stroke, for a check box drawn
// into a clear image.
struct CheckBoxPixels {
    QColor fill;
    QColor onTick;
};

// The image is exactly as large as the box, so image coordinates are box coordinates. The two
// sampled points are fixed, and must be moved if the side length or the shape of the tick changes.
CheckBoxPixels paintedCheckBox(QStyle::State state) {
    QImage image(kCheckBoxSide, kCheckBoxSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintCheckBox(painter, image.rect(), state);
    // Painting has to end before the image is read.
    painter.end();
    return {image.pixelColor(4, 4), image.pixelColor(10, 9)};
}

TEST_F(KitStyleTest, CheckBoxesAreTheKitsBoxWithATick) {
    const TvlPalette& p = tvlPalette();
    const CheckBoxPixels off = paintedCheckBox(QStyle::State_Enabled | QStyle::State_Off);
    const CheckBoxPixels on = paintedCheckBox(QStyle::State_Enabled | QStyle::State_On);
    // Leaving out State_Enabled is what makes this box disabled; it is still checked, so its faded
    // fill can be told from an empty box.
    const CheckBoxPixels disabled = paintedCheckBox(QStyle::State_On);
    EXPECT_EQ(off.fill.alpha(), 0) << "an empty box is only outlined";
    EXPECT_EQ(on.fill, p.accent) << "a checked box is filled";
    EXPECT_EQ(on.onTick, p.onAccent) << "and carries a tick";
    EXPECT_LT(disabled.fill.alpha(), 255) << "a disabled one is faded";

    // A standard check box in the program draws the same.
    applyAppConventions();
    QCheckBox box(QStringLiteral("Body fat"));
    box.setChecked(true);
    box.resize(box.sizeHint());
    const QImage shown = box.grab().toImage();
    bool tickShown = false;
    for (int y = 0; y < shown.height() && !tickShown; ++y) {
        // Only the left strip, the box's side plus 4 pixels, is searched, which keeps the label's
        // text out of it.
        for (int x = 0; x < kCheckBoxSide + 4 && x < shown.width(); ++x) {
            // The match is exact, so a pixel fully covered by the tick is needed; those blended at
            // its edge do not count.
            if (shown.pixelColor(x, y) == p.onAccent) tickShown = true;
        }
    }
    EXPECT_TRUE(tickShown);
}

TEST(AppIdentity, OneDataFolderNamedAfterTheProgramAndTheMarkAtEverySize) {
    const QString org = QCoreApplication::organizationName(), name = QCoreApplication::applicationName();
    // Qt puts the organization's folder above the application's in this location. With a name set
    // here beforehand, a call that left it in place would give the same folder name twice, which
    // the parent check below would catch.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvolin"));
    applyAppIdentity();
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_EQ(data.dirName(), QStringLiteral("Tarvolin"));
    EXPECT_NE(QFileInfo(data.path()).dir().dirName(), QStringLiteral("Tarvolin")) << data.path().toStdString();

    // The application gets the icon a moment later, made off the UI thread.
    ASSERT_TRUE(test::waitUntil([] { return !QApplication::windowIcon().isNull(); }));
    const QIcon icon = QApplication::windowIcon();
    for (const int side : kBrandIconSizes) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        // QIcon may return a smaller pixmap than asked for but does not enlarge one, so the size
        // check shows that a picture of at least this size exists.
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage();
        EXPECT_EQ(drawn.size(), QSize(side, side));
    }
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(name);
}

// The icon waits while a window's first frame is on its way and follows it; a window that goes before it is ever
// shown holds nothing back.
TEST(AppIdentity, TheIconFollowsTheFirstFrameOfTheWindowItWaitsFor) {
    // Waits for the pool first and then delivers what it posted. After this the icon would have
    // arrived if nothing held it back; in the other order, a missing icon might only mean that the
    // work was not finished.
    const auto madeMeanwhile = [] {
        applyBrandIconWhenMade();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    };
    // An earlier test may have left an icon on the application, which would spoil the check for a
    // null one.
    QApplication::setWindowIcon(QIcon());
    QWidget window;
    window.resize(200, 100);
    holdBrandIconUntilShown(&window);
    madeMeanwhile();
    EXPECT_TRUE(QApplication::windowIcon().isNull()) << "made before the window was shown";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([] { return !QApplication::windowIcon().isNull(); }));
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(256, 256)));

    // Cleared again, so that the last check cannot pass on the icon from the first window.
    QApplication::setWindowIcon(QIcon());
    auto* gone = new QWidget;
    holdBrandIconUntilShown(gone);
    // Destroyed without ever being shown, so the hold can end only through the window's
    // destruction.
    delete gone;
    madeMeanwhile();
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "held for a window that is no more";
}

}  // namespace
}  // namespace tvl
