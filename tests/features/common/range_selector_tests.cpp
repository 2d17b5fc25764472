/*
 * Drives the range selector as a user would, by clicks and keys on its chips and calendar, and
 * checks the result in the chips, the span label and the providers of the scope. The fixture puts
 * a selector in a shown window over a ManualClock set to noon on 14 December 2026, so the expected
 * spans are fixed dates. A test acts, usually runs the event loop through settle(), then compares.
 * The picker is found as the topmost modal layer, so it has to be open before calendar() or
 * useButton() is called. The notifier is also tested by itself, without widgets.
 */
#include "features/common/range_selector.h"

#include "platform/clock/clock.h"
#include "platform/ui/chips.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "support/screen_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The theme host is a single object for the whole process, so a theme set by one test would carry
// over into the next; SetUp sets the dark one again each time.
void applySelectorTheme(bool dark) {
    ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark, {})), false);
}

class RangeSelectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initUiResources()); }

    // A fatal failure in here makes gtest skip the test body, so the tests can use the window and
    // the selector without checking them first.
    void SetUp() override {
        applySelectorTheme(true);
        clock_->setNow(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        // The clock is replaced before the selector is built below, so the first range it shows is
        // already reckoned from 14 December and not from the real day.
        scope_.override(clockProvider.overrideWithValue(clock_));
        window_.setObjectName(QStringLiteral("page"));
        window_.setProperty("tvlRole", QStringLiteral("page"));
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(24, 24, 24, 24);
        selector_ = new RangeSelector(scope_, &window_);
        layout->addWidget(selector_);
        layout->addStretch(1);
        window_.resize(640, 620);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Gives null when no chip has this key; the tooltip test checks for that before it reads the
    // chip.
    TvlChip* chip(const char* key) const {
        return selector_->findChild<TvlChip*>(QStringLiteral("rangeChip_") + QLatin1String(key));
    }
    QString span() const { return selector_->findChild<QLabel*>(QStringLiteral("rangeSpanLabel"))->text(); }
    RangeSelection selection() { return scope_.read(rangeSelectionProvider); }
    DateRange range() { return scope_.read(dateRangeProvider); }
    // The keys of the checked chips.
    QStringList checked() const {
        QStringList out;
        for (TvlChip* c : selector_->findChildren<TvlChip*>()) {
            // The prefix "rangeChip_" is ten characters long, so mid(10) turns "rangeChip_week"
            // into "week". The number has to change together with the prefix.
            if (c->isChecked()) out << c->objectName().mid(10);
        }
        return out;
    }
    // The result is null when nothing is open and also when the top layer is something other than
    // a TvlDialog.
    TvlDialog* openDialog() {
        const QList<ModalLayer*> layers = OverlayHost::of(&window_).modalLayers();
        return layers.isEmpty() ? nullptr : qobject_cast<TvlDialog*>(layers.last());
    }
    RangeCalendar* calendar() { return openDialog()->findChild<RangeCalendar*>(); }
    QPushButton* useButton() { return openDialog()->findChild<QPushButton*>(QStringLiteral("rangePickerUse")); }
    // One pass of the event loop, for the work that a click or a change of state leaves queued.
    void settle() { QCoreApplication::processEvents(); }
    // The ASSERT leaves only this helper. When the day has no rectangle the failure is recorded
    // and no click is sent, but the calling test goes on with its next line.
    void clickDay(QDate day) {
        const QRect r = calendar()->dayRect(day);
        ASSERT_FALSE(r.isEmpty()) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(calendar(), Qt::LeftButton, {}, r.center());
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    // Members are destroyed in reverse order: window_ goes first and takes the selector, its
    // child, with it while the scope the selector was built on is still alive. Keep scope_ above
    // window_.
    ProviderScope scope_;
    QWidget window_;
    RangeSelector* selector_ = nullptr;
};

// No chip is clicked before these checks, so they see the state of a new scope. The label counts
// both ends: 16 days of September from the 15th, 31 of October, 30 of November and 14 of December
// make 91.
TEST_F(RangeSelectorTest, FreshStartShowsTheQuarterAndEveryChipWithItsTooltip) {
    EXPECT_EQ(selection(), RangeSelection::ofPreset(RangePreset::quarter));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("quarter")});
    EXPECT_EQ(span(), QString::fromUtf8("15 Sep \u2013 14 Dec \u00B7 91 days"));

    const struct {
        const char* key;
        const char* text;
        const char* tooltip;
    } chips[] = {
        {"week", "1W", "Last 7 days"},          {"month", "1M", "Last 30 days"},
        {"quarter", "3M", "Last 3 months"},     {"halfYear", "6M", "Last 6 months"},
        {"year", "1Y", "Last 12 months"},       {"all", "All", "Everything recorded"},
        {"custom", "Custom", "Pick your own start and end dates"},
    };
    // Starts below zero so that a first chip at x = 0 still passes. Strictly rising positions mean
    // that the chips stand from left to right in the order of the table.
    int previousX = -1;
    for (const auto& c : chips) {
        TvlChip* w = chip(c.key);
        ASSERT_NE(w, nullptr) << c.key;
        EXPECT_EQ(w->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.tooltip));
        EXPECT_FALSE(w->accessibleName().isEmpty()) << c.key;
        EXPECT_GT(w->x(), previousX) << c.key << " is out of order";
        previousX = w->x();
    }
    EXPECT_EQ(chip("custom")->leadingIcon(), icon(u"date_range"));
    EXPECT_TRUE(chip("week")->leadingIcon().isNull());  // presets show no check mark or icon
}

// Mouse and Space take turns through the table. The spans count back in days, not calendar months:
// half a year is 182 days and starts on 16 June, where six calendar months would start on the
// 15th. The quarter comes last so that the click after the loop lands on a chip already selected.
TEST_F(RangeSelectorTest, ChoosingAPresetSelectsItsChipAndShowsItsSpan) {
    const struct {
        const char* key;
        RangePreset preset;
        const char* label;
        bool byKeyboard;
    } cases[] = {
        {"week", RangePreset::week, "8 Dec \u2013 14 Dec \u00B7 7 days", false},
        {"month", RangePreset::month, "15 Nov \u2013 14 Dec \u00B7 30 days", true},
        {"halfYear", RangePreset::halfYear, "16 Jun \u2013 14 Dec \u00B7 182 days", false},
        {"year", RangePreset::year, "15 Dec \u2013 14 Dec \u00B7 365 days", true},
        {"all", RangePreset::all, "everything recorded", false},
        {"quarter", RangePreset::quarter, "15 Sep \u2013 14 Dec \u00B7 91 days", true},
    };
    for (const auto& c : cases) {
        if (c.byKeyboard) {
            chip(c.key)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(chip(c.key), Qt::Key_Space);
        } else {
            QTest::mouseClick(chip(c.key), Qt::LeftButton);
        }
        settle();
        EXPECT_EQ(selection(), RangeSelection::ofPreset(c.preset)) << c.key;
        EXPECT_EQ(checked(), QStringList{QString::fromUtf8(c.key)});
        EXPECT_EQ(span(), QString::fromUtf8(c.label)) << c.key;
    }
    // Clicking the chip already selected leaves it selected.
    QTest::mouseClick(chip("quarter"), Qt::LeftButton);
    settle();
    // A checkable button left to itself would switch off at a second click and no chip would be
    // checked.
    EXPECT_EQ(checked(), QStringList{QStringLiteral("quarter")});
}

// The focus moves one chip per key and does not wrap round: the second Left, pressed on the first
// chip, leaves it where it is.
TEST_F(RangeSelectorTest, ArrowKeysMoveAlongTheChips) {
    chip("week")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip("week"), Qt::Key_Right);
    EXPECT_TRUE(chip("month")->hasFocus());
    QTest::keyClick(chip("month"), Qt::Key_Left);
    QTest::keyClick(chip("week"), Qt::Key_Left);  // stays on the first
    EXPECT_TRUE(chip("week")->hasFocus());
}

TEST_F(RangeSelectorTest, APresetKeepsItsEndUntilItIsChosenAgain) {
    QTest::mouseClick(chip("week"), Qt::LeftButton);
    settle();
    ASSERT_EQ(range().to(), QDate(2026, 12, 14));

    // Noon plus twelve hours is 00:00 on 15 December, so today has changed while nobody has chosen
    // the range again. The dates stay as they were fixed at the click.
    clock_->advance(std::chrono::hours(12));  // midnight passes
    settle();
    EXPECT_EQ(range().to(), QDate(2026, 12, 14));
    EXPECT_EQ(span(), QString::fromUtf8("8 Dec \u2013 14 Dec \u00B7 7 days"));

    // The preset is the same as before, yet the click must not be passed over as no change: it
    // reckons the range anew from the new today, and seven days ending on 15 December start on the
    // 9th.
    QTest::mouseClick(chip("week"), Qt::LeftButton);
    settle();
    EXPECT_EQ(range(), DateRange(QDate(2026, 12, 9), QDate(2026, 12, 15)));
    EXPECT_EQ(span(), QString::fromUtf8("9 Dec \u2013 15 Dec \u00B7 7 days"));
}

TEST_F(RangeSelectorTest, CustomRangePickedEndFirstIsStoredEarliestFirst) {
    QTest::mouseClick(chip("custom"), Qt::LeftButton);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->accessibleName(), QStringLiteral("Choose a span"));
    EXPECT_TRUE(checked() == QStringList{QStringLiteral("quarter")}) << "Custom turns on only when confirmed";
    // The picker opens on the current span.
    EXPECT_EQ(calendar()->start(), QDate(2026, 9, 15));
    EXPECT_EQ(calendar()->end(), QDate(2026, 12, 14));
    EXPECT_EQ(calendar()->shownMonth(), QDate(2026, 12, 1));
    EXPECT_EQ(useButton()->text(), QStringLiteral("Use these dates"));

    // The picker already shows a full span, so this pick begins a new one: 12 December becomes the
    // start and the end is emptied. The next pick, 3 December, is earlier, and both the headline
    // and the stored range put the two in order.
    clickDay(QDate(2026, 12, 12));
    EXPECT_EQ(calendar()->start(), QDate(2026, 12, 12));
    EXPECT_FALSE(calendar()->end().has_value());
    clickDay(QDate(2026, 12, 3));
    EXPECT_EQ(openDialog()->findChild<QLabel*>(QStringLiteral("rangePickerHeadline"))->text(),
              QString::fromUtf8("3 Dec 2026 \u2013 12 Dec 2026"));
    QTest::mouseClick(useButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(selection(), RangeSelection::ofCustom(DateRange(QDate(2026, 12, 3), QDate(2026, 12, 12))));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("custom")});
    // Both ends count, so 3 to 12 December makes 10 days.
    EXPECT_EQ(span(), QString::fromUtf8("3 Dec \u2013 12 Dec \u00B7 10 days"));

    // A preset chip afterwards turns Custom off again.
    QTest::mouseClick(chip("month"), Qt::LeftButton);
    settle();
    EXPECT_EQ(checked(), QStringList{QStringLiteral("month")});
}

TEST_F(RangeSelectorTest, CancellingOrDismissingThePickerChangesNothing) {
    QTest::mouseClick(chip("week"), Qt::LeftButton);
    settle();
    // The second round relies on the first having closed its dialog and left the week selected.
    for (bool escape : {false, true}) {
        QTest::mouseClick(chip("custom"), Qt::LeftButton);
        ASSERT_NE(openDialog(), nullptr);
        // The pick makes the picker differ from the stored week, so a way of closing that kept it
        // would show in the checks below.
        clickDay(QDate(2026, 12, 1));
        if (escape) {
            QTest::keyClick(calendar(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(openDialog()->findChild<QPushButton*>(QStringLiteral("rangePickerCancel")), Qt::LeftButton);
        }
        settle();
        EXPECT_EQ(openDialog(), nullptr) << (escape ? "escape" : "cancel");
        EXPECT_EQ(selection(), RangeSelection::ofPreset(RangePreset::week));
        EXPECT_EQ(checked(), QStringList{QStringLiteral("week")});
    }
}

TEST_F(RangeSelectorTest, PickerWorksFromTheKeyboardWithinItsBounds) {
    // This preset has no start date, so the picker opens with nothing picked. After the quarter it
    // opens on that span instead.
    QTest::mouseClick(chip("all"), Qt::LeftButton);
    QTest::mouseClick(chip("custom"), Qt::LeftButton);
    ASSERT_NE(openDialog(), nullptr);
    RangeCalendar* cal = calendar();
    // Without a start there is nothing to show at first; the keyboard begins on today.
    EXPECT_FALSE(cal->start().has_value());
    EXPECT_FALSE(useButton()->isEnabled());
    EXPECT_TRUE(cal->hasFocus());
    EXPECT_EQ(cal->cursor(), QDate(2026, 12, 14));
    EXPECT_EQ(cal->first(), QDate(2016, 1, 1));
    EXPECT_EQ(cal->last(), QDate(2026, 12, 14));

    QTest::keyClick(cal, Qt::Key_Right);  // tomorrow cannot be chosen
    EXPECT_EQ(cal->cursor(), QDate(2026, 12, 14));
    // The cursor goes from 14 to 13 to 12 December and Space picks the 12th. A start alone is
    // enough to enable the button.
    QTest::keyClick(cal, Qt::Key_Left);
    QTest::keyClick(cal, Qt::Key_Left);
    QTest::keyClick(cal, Qt::Key_Space);
    EXPECT_EQ(cal->start(), QDate(2026, 12, 12));
    EXPECT_TRUE(useButton()->isEnabled());
    // Page Up goes back a month, from 12 December to 12 November, and Up a week, to 5 November.
    // The shown month follows the cursor.
    QTest::keyClick(cal, Qt::Key_PageUp);
    QTest::keyClick(cal, Qt::Key_Up);
    EXPECT_EQ(cal->cursor(), QDate(2026, 11, 5));
    EXPECT_EQ(cal->shownMonth(), QDate(2026, 11, 1));
    QTest::keyClick(cal, Qt::Key_Return);  // picks; it does not confirm the dialog
    // The second pick is the end even though it lies before the start; the stored range, checked
    // last, has the two in order.
    EXPECT_EQ(cal->end(), QDate(2026, 11, 5));
    ASSERT_NE(openDialog(), nullptr);
    // Home and End go to the first and last day of the cursor's month. They move the cursor only:
    // the range stored at the end still comes from the two picks.
    QTest::keyClick(cal, Qt::Key_Home);
    EXPECT_EQ(cal->cursor(), QDate(2026, 11, 1));
    QTest::keyClick(cal, Qt::Key_End);
    EXPECT_EQ(cal->cursor(), QDate(2026, 11, 30));

    // A day outside the bounds is brought to the nearest one, here from 2000 to 1 January 2016. No
    // earlier month can be chosen, so the button back is off while the one forward stays on.
    cal->setCursor(QDate(2000, 6, 1));
    EXPECT_EQ(cal->cursor(), QDate(2016, 1, 1));
    EXPECT_FALSE(cal->findChild<QWidget*>(QStringLiteral("calendarPrevious"))->isEnabled());
    EXPECT_TRUE(cal->findChild<QWidget*>(QStringLiteral("calendarNext"))->isEnabled());

    useButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(useButton(), Qt::Key_Space);
    settle();
    EXPECT_EQ(selection(), RangeSelection::ofCustom(DateRange(QDate(2026, 11, 5), QDate(2026, 12, 12))));
    // 26 days of November from the 5th and 12 of December make 38.
    EXPECT_EQ(span(), QString::fromUtf8("5 Nov \u2013 12 Dec \u00B7 38 days"));
}

// Two picks of 7 December complete a span of one day, so the pick of the 9th begins a new one.
// Confirming with that start alone stores the 9th as both ends.
TEST_F(RangeSelectorTest, OneDayPickedOnceGivesAOneDaySpan) {
    QTest::mouseClick(chip("custom"), Qt::LeftButton);
    clickDay(QDate(2026, 12, 7));
    clickDay(QDate(2026, 12, 7));
    clickDay(QDate(2026, 12, 9));  // a third pick starts again
    EXPECT_EQ(calendar()->start(), QDate(2026, 12, 9));
    QTest::mouseClick(useButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(range(), DateRange(QDate(2026, 12, 9), QDate(2026, 12, 9)));
    EXPECT_EQ(span(), QString::fromUtf8("9 Dec \u2013 9 Dec \u00B7 1 days"));
}

// The two selectors have only the scope in common, so the click in the first reaches the second
// through the providers. The local window is destroyed with its selector before the fixture's
// scope is.
TEST_F(RangeSelectorTest, EveryScreenSharesTheOneSelection) {
    QWidget other;
    auto* second = new RangeSelector(scope_, &other);
    other.show();
    QTest::mouseClick(chip("year"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(second->findChild<TvlChip*>(QStringLiteral("rangeChip_year"))->isChecked());
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("rangeSpanLabel"))->text(), span());
}

// The UTC case needs a local time zone at least half an hour ahead of UTC. In Berlin 23:30 UTC on
// 9 March is 00:30 on the 10th; in UTC itself the start would stay on the 9th.
TEST(RangeNotifier, CustomTimesBecomeLocalDatesInOrder) {
    ProviderScope scope;
    auto clock = std::make_shared<ManualClock>();
    scope.override(clockProvider.overrideWithValue(clock));
    const struct {
        const char* what;
        QDateTime start, end;
        DateRange expected;
    } cases[] = {
        {"times of day are dropped", QDateTime(QDate(2026, 3, 2), QTime(18, 5)), QDateTime(QDate(2026, 3, 9), QTime(7, 0)),
         DateRange(QDate(2026, 3, 2), QDate(2026, 3, 9))},
        {"end before start is swapped", QDateTime(QDate(2026, 3, 20), QTime(18, 0)),
         QDateTime(QDate(2026, 3, 9), QTime(8, 0)), DateRange(QDate(2026, 3, 9), QDate(2026, 3, 20))},
        // 23:30 UTC is already the next day in Berlin.
        {"a UTC time counts on its local date", QDateTime(QDate(2026, 3, 20), QTime(12, 0)),
         QDateTime(QDate(2026, 3, 9), QTime(23, 30), QTimeZone::utc()), DateRange(QDate(2026, 3, 10), QDate(2026, 3, 20))},
        {"over the spring clock change", QDateTime(QDate(2026, 3, 29), QTime(23, 0)),
         QDateTime(QDate(2026, 3, 28), QTime(1, 0)), DateRange(QDate(2026, 3, 28), QDate(2026, 3, 29))},
    };
    for (const auto& c : cases) {
        scope.notifier(rangeSelectionProvider).setCustom(c.start, c.end);
        EXPECT_EQ(scope.read(rangeSelectionProvider), RangeSelection::ofCustom(c.expected)) << c.what;
        EXPECT_EQ(scope.read(dateRangeProvider), c.expected) << c.what;
    }
    // The last case is still in force. Berlin's clocks go forward on 29 March, so only 45 hours
    // lie between its two times, yet the result is 2 because dates are counted and not hours.
    EXPECT_EQ(scope.read(dateRangeProvider).days(), 2);
    scope.notifier(rangeSelectionProvider).set(RangePreset::all);
    // This test never sets the clock, so the expected end is asked of the clock itself. The
    // missing start stands for no lower limit.
    EXPECT_EQ(scope.read(dateRangeProvider), DateRange(std::nullopt, clock->today()));
}

// Pictures of the selector and its picker in both themes, for a person to look at.
TEST_F(RangeSelectorTest, Screenshots) {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    // mkpath also succeeds when the folder is already there, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(dir));
    for (bool dark : {true, false}) {
        applySelectorTheme(dark);
        settle();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        test::saveCheckedScreenshot(window_, QDir(dir).filePath(QStringLiteral("range_selector_") + theme + QStringLiteral(".png")));
        QTest::mouseClick(chip("custom"), Qt::LeftButton);
        ASSERT_NE(openDialog(), nullptr);
        clickDay(QDate(2026, 12, 2));
        clickDay(QDate(2026, 12, 9));
        // The scrim has faded in.
        ASSERT_TRUE(test::waitUntil([&] {
            // Only direct children of the dialog are searched, so an animation deeper inside
            // cannot be taken for the fade. While none is found the answer is false and the wait
            // goes on.
            const auto* fade = openDialog()->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
            return fade && fade->state() == QAbstractAnimation::Stopped;
        }));
        test::saveCheckedScreenshot(window_, QDir(dir).filePath(QStringLiteral("range_picker_") + theme + QStringLiteral(".png")));
        QTest::mouseClick(useButton(), Qt::LeftButton);
        settle();
        test::saveCheckedScreenshot(window_, QDir(dir).filePath(QStringLiteral("range_selector_custom_") + theme + QStringLiteral(".png")));
        // Back to the quarter, so that the next theme starts from the same state as the first.
        QTest::mouseClick(chip("quarter"), Qt::LeftButton);
        settle();
    }
    // A narrow window scrolls the chips instead of cutting them off.
    window_.resize(300, 200);
    settle();
    auto* scroll = selector_->findChild<QWidget*>(QStringLiteral("rangeChipScroll"));
    EXPECT_LE(scroll->width(), 300);
    // Custom is the last chip in the row, so it is the one furthest out of view at 300 pixels.
    // Focusing it has to scroll it in, and a visible width equal to its full width means that
    // neither side is cut. The picture is in the light theme, the last one of the loop.
    chip("custom")->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(chip("custom")->visibleRegion().boundingRect().width() == chip("custom")->width());
    test::saveCheckedScreenshot(window_, QDir(dir).filePath(QStringLiteral("range_selector_narrow.png")));
}

}  // namespace
}  // namespace tvl
