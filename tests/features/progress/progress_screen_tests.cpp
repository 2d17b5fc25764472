/*
 * Drives the progress screens as a user would, through clicks, typed text, key presses and drags,
 * and checks both what they show and what reaches the database. Tests create a profile and store
 * readings through the scope's providers, then open the progress destination in a window and work
 * on the page stack it returns. Stored changes come back to the cards, lists and charts
 * asynchronously, so checks after an action poll with waitUntil instead of reading once. The
 * window holds views that listen to the scope, so it has to be gone before the scope is. Later
 * tests check the text and colour helpers without a window, and the last one writes screenshots.
 */
#include "features/progress/body_metrics_explainer.h"
#include "features/progress/log_measurement_sheet.h"
#include "features/progress/measurement_chart.h"
#include "features/progress/measurement_detail_screen.h"
#include "features/progress/measurements_tab.h"
#include "features/progress/progress_screen.h"

#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/tab_bar.h"
#include "state/progress/progress_providers.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "support/local_time.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl::test {
namespace {

// The Progress destination in a window over a real database with a primary profile.
class ProgressScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        app_ = std::make_unique<AppScope>();
    }
    // The window goes first because its views listen to the scope. It is also needed as an
    // explicit step: app_ is a member of this class and window_ is inherited, so plain member
    // destruction would take the scope down while the window still stood.
    void TearDown() override {
        closeWindow();
        app_.reset();
        WindowTest::TearDown();
    }
    ProviderScope& scope() { return app_->scope(); }
    ProgressActions actions() { return scope().read(progressActionsProvider); }

    // Stores a profile and returns its uuid, which is also kept in profile_ for definition(). Sex
    // and height matter to tests on derived figures, such as the circumference body-fat estimate
    // and the bra size card.
    QString createProfile(UnitSystemValue units = UnitSystemValue::metric, SexValue sex = SexValue::male) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam");
        request.unitSystem = units;
        request.sex = sex;
        request.heightCm = 180.0;
        profile_ = await(scope().read(profileRepositoryProvider)->createProfile(request));
        // The stored profile reaches the providers later than the repository call returns. Without
        // this wait a screen opened next could still find no primary profile.
        EXPECT_TRUE(waitUntil([&] { return scope().read(primaryProfileUuidProvider) == profile_; }));
        return profile_;
    }
    // Looks the definition up in the database on each call, so a test can call it again after an
    // action to see the stored state. Switched-off measurements have to be found too: the tracks
    // test reads `enabled` as false through here. An unknown key throws instead of returning an
    // empty definition.
    MeasurementDefinition definition(const QString& key) {
        for (const MeasurementDefinition& d :
             await(scope().read(profileRepositoryProvider)->readMeasurementDefinitions(profile_, false)))
            if (d.builtinKey == key) return d;
        throw WidgetProblem(QStringLiteral("no definition ") + key);
    }
    // Reads a measurement's history through its provider, oldest reading first, so last() is the
    // newest.
    QList<MeasurementRecord> records(const QString& key) {
        const QString uuid = definition(key).uuid;
        // The callback is empty because the subscription itself is the point: it gives the
        // provider a listener while its data loads.
        const int id = scope().listen(measurementRecordsProvider(uuid), [] {});
        waitUntil([&] { return scope().read(measurementRecordsProvider(uuid)).hasData(); });
        // The list is copied out before the listener is removed, so the result does not depend on
        // the provider keeping its data afterwards.
        QList<MeasurementRecord> out = scope().read(measurementRecordsProvider(uuid)).value();
        scope().unlisten(measurementRecordsProvider(uuid), id);
        return out;
    }

    // Builds a new window around the progress destination and returns the screen at the base of
    // its stack. Assigning window_ deletes the previous window, so screens, cards and stack
    // pointers from an earlier open() are dead after a second call.
    ProgressScreen* open(int width = 1000, int height = 900, ProgressTabs tabs = {}) {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        // No margins, so the page gets the full width asked for; the width decides whether cards
        // show their inline field.
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = static_cast<PageStack*>(createProgressDestination(scope(), std::move(tabs), window_.get()));
        layout->addWidget(stack_);
        if (!showWindow(width, height, true)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return static_cast<ProgressScreen*>(stack_->base());
    }
    MeasurementsTab* tab(ProgressScreen* screen) { return static_cast<MeasurementsTab*>(screen->page(0)); }
    // Cards appear once the tab has loaded its tracks, so this polls for the one with the given
    // built-in key and throws if it does not turn up in time.
    TrackCard* card(MeasurementsTab* tab, const QString& key) {
        TrackCard* found = nullptr;
        waitUntil([&] {
            for (TrackCard* c : tab->cards())
                if (c->track().definition.builtinKey == key) found = c;
            return found != nullptr;
        });
        if (!found) throw WidgetProblem(QStringLiteral("no card for ") + key);
        return found;
    }
    // Waits for a log sheet anywhere under the window. findChild also returns hidden widgets, so
    // once a test has already opened one sheet, this may hand back the old one.
    LogMeasurementSheet* openSheet() {
        LogMeasurementSheet* sheet = nullptr;
        waitUntil([&] { return (sheet = window_->findChild<LogMeasurementSheet*>()) != nullptr; });
        if (!sheet) throw WidgetProblem(QStringLiteral("no log sheet"));
        return sheet;
    }

    std::unique_ptr<AppScope> app_;
    QString profile_;
    // Owned by window_ through its layout and replaced by each open().
    PageStack* stack_ = nullptr;
};

// Follows one measurement through its whole life: 81 kg on 10 March, 80.4 kg on the test's today
// (14 March), then both deleted. After each step the card, the detail page or the stored records
// must agree.
TEST_F(ProgressScreenTest, LoggingAMeasurementShowsOnTheCardTheChartAndTheHistory) {
    createProfile();
    const MeasurementDefinition weight = definition(QStringLiteral("weight"));
    await(actions().record(weight.uuid, localTime(2026, 3, 10, 8), 81.0));
    ProgressScreen* screen = open();
    TrackCard* weightCard = card(tab(screen), QStringLiteral("weight"));
    ASSERT_TRUE(waitUntil([&] { return weightCard->valueText() == QStringLiteral("81"); }));

    click(weightCard->recordButton());
    LogMeasurementSheet* sheet = openSheet();
    EXPECT_EQ(sheet->valueField()->text(), QStringLiteral("81"));  // prefilled with the latest reading
    EXPECT_EQ(sheet->dateText(), QStringLiteral("Today"));
    // The field already holds 81, so this relies on typeText replacing the text; appending would
    // give 8180.4, which the range check refuses.
    typeText(sheet->valueField(), QStringLiteral("80.4"));
    // The blanks around the note are there to be trimmed; the stored note is compared without them
    // below.
    typeText(sheet->notesField(), QStringLiteral("  after a run "));
    click(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return weightCard->valueText() == QStringLiteral("80.4"); }));
    // 80.4 − 81 = −0.6, written with a real minus sign (U+2212) and not a hyphen, so the expected
    // strings must use the same character.
    EXPECT_EQ(weightCard->changeLabel()->text(), QStringLiteral("−0.6 kg"));
    const QList<MeasurementRecord> stored = records(QStringLiteral("weight"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.last().notes, QStringLiteral("after a run"));

    click(weightCard->card());
    // depth() counts the pages pushed above the base, so one open detail page gives 1.
    ASSERT_EQ(stack_->depth(), 1);
    auto* detail = static_cast<MeasurementDetailScreen*>(stack_->top());
    ReadingList* readings = detail->readings();
    // The history runs newest first, the reverse of records(): row 0 is 80.4 and row 1 is 81. The
    // oldest row has nothing to be compared with, so its trailing text is empty.
    ASSERT_TRUE(waitUntil([&] { return readings->count() == 2; }));
    EXPECT_EQ(readings->title(0), QStringLiteral("80.4 kg"));
    EXPECT_EQ(readings->subtitle(0), QStringLiteral("14 Mar 2026 · after a run"));
    EXPECT_EQ(readings->trailing(0), QStringLiteral("−0.6 kg"));
    EXPECT_EQ(readings->trailing(1), QString());
    LineChart* chart = detail->chart()->chart();
    // The chart's spots run oldest first, so index 1 here is the same reading as row 0 of the
    // history.
    ASSERT_EQ(chart->data().spots.size(), 2);
    EXPECT_EQ(chart->readOut(1), QStringLiteral("80.4 kg\n14 Mar 2026"));
    const QStringList summary = detail->summaryTexts();
    EXPECT_TRUE(summary.contains(QStringLiteral("Last recorded today")));
    EXPECT_TRUE(summary.contains(QStringLiteral("CHANGE IN RANGE")));
    EXPECT_TRUE(summary.contains(QStringLiteral("RANGE")));
    EXPECT_FALSE(summary.contains(QStringLiteral("TREND")));  // two readings make no trend
    EXPECT_TRUE(summary.contains(QStringLiteral("80.4–81 kg")));

    // Enter on a reading opens it in the log sheet, dated on its day.
    readings->setFocus(Qt::TabFocusReason);
    readings->setCurrentIndex(readings->readings()->index(1));
    pressKey(readings, Qt::Key_Return);
    // The sheet used for saving may still exist as a hidden child, so this looks for a visible one
    // instead of calling openSheet().
    LogMeasurementSheet* edit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (LogMeasurementSheet* shown : window_->findChildren<LogMeasurementSheet*>())
            if (shown->isVisible()) edit = shown;
        return edit != nullptr;
    }));
    EXPECT_EQ(edit->valueField()->text(), QStringLiteral("81"));
    EXPECT_EQ(edit->dateText(), QStringLiteral("10 Mar 2026"));
    // Closes the sheet without saving, so both readings are still there for the deletions that
    // follow.
    closeModalLayers();

    // Deleting the newest reading makes the older one the latest again.
    readings->setFocus(Qt::TabFocusReason);
    readings->setCurrentIndex(readings->readings()->index(0));
    pressKey(readings, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return readings->count() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return weightCard->valueText() == QStringLiteral("81"); }));

    // Dragging the last one to the left deletes it too; the page then says there is nothing.
    QWidget* view = readings->viewport();
    // visualRect() is in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list itself.
    const QRect row = readings->visualRect(readings->readings()->index(0));
    const QPoint from(row.right() - 10, row.center().y());
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // A first short move gets the drag under way before the long one. The pointer travels the
    // row's width less about 20 pixels: on a 600-pixel row that is some 580 to the left, well past
    // the 300 that the check on dragOffset() asks for.
    QTest::mouseMove(view, QPoint(from.x() - 30, from.y()));
    QTest::mouseMove(view, QPoint(row.left() + 10, from.y()));
    EXPECT_LT(readings->dragOffset(), -row.width() / 2);
    // The deletion happens on release; until then the row is only displaced.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(row.left() + 10, from.y()));
    ASSERT_TRUE(waitUntil([&] { return detail->historyMessage() == QStringLiteral("Nothing recorded yet."); }));
    EXPECT_TRUE(records(QStringLiteral("weight")).isEmpty());
}

// A page added to a stacked layout that has no widget yet is shown at once as a window of its own (the window
// system makes and maps one, and drops it again when the page moves into its widget): the tab and each card's chart
// must never do that.
TEST_F(ProgressScreenTest, OpeningTheTabShowsNoPageAsAWindowOfItsOwn) {
    createProfile();
    await(actions().record(definition(QStringLiteral("weight")).uuid, localTime(2026, 3, 10, 8), 81.0));
    // An application-wide event filter that notes the class of each widget shown as a top-level
    // window. It sees events for every kind of QObject, hence the isWidgetType() test before the
    // cast, and it returns false so that the events still reach their targets.
    struct WindowShows final : QObject {
        QStringList shown;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                shown << QString::fromLatin1(watched->metaObject()->className());
            return false;
        }
    } shows;
    // Installed before open(), because a stray window would flash up while the pages are being
    // built.
    qApp->installEventFilter(&shows);
    ProgressScreen* screen = open();
    // Waiting for the card keeps the filter in place until the tab has loaded and the card with
    // its chart exists.
    card(tab(screen), QStringLiteral("weight"));
    qApp->removeEventFilter(&shows);
    // The test's own window is the one window shown.
    EXPECT_EQ(shows.shown, QStringList{QStringLiteral("QWidget")});
}

// A body-fat figure the program worked out from the tape measurements says so in the history; one the user typed
// does not.
TEST_F(ProgressScreenTest, AnEstimatedReadingIsMarkedAsAnEstimate) {
    createProfile();
    const QDateTime day = localTime(2026, 3, 12, 8);
    await(actions().record(definition(QStringLiteral("neck")).uuid, day, 38.0));
    await(actions().record(definition(QStringLiteral("waist")).uuid, day, 90.0));
    // Nobody recorded body fat: storing neck and waist for a male profile with a known height
    // produced this one reading.
    const QList<MeasurementRecord> estimated = records(QStringLiteral("body_fat"));
    ASSERT_EQ(estimated.size(), 1);
    // The row is put together by hand, so the subtitle is checked as a function of the record
    // alone, without opening a page.
    ReadingRow row{estimated.first(), std::nullopt, MeasurementDisplay(QStringLiteral("percent"), QStringLiteral("%"),
                                                                       UnitSystem::metric)};
    EXPECT_EQ(readingSubtitle(row), QStringLiteral("12 Mar 2026 · estimated by the Navy circumference method"));
    // The record's context is what marks it as an estimate. With it cleared, the same figure reads
    // like a typed one and its note follows the date.
    row.record.context = std::nullopt;  // as typed by the user
    row.record.notes = QStringLiteral("calipers");
    EXPECT_EQ(readingSubtitle(row), QStringLiteral("12 Mar 2026 · calipers"));
}

TEST_F(ProgressScreenTest, TheLogSheetChecksWhatWasTyped) {
    createProfile();
    ProgressScreen* screen = open();
    // Each row is typed into a fresh sheet and must be refused with exactly this message. "." is
    // not a number at all, while "0" is one and fails the next check. 812 is what 81.2 becomes
    // when the point is missed, and lies above the 300 cm limit. Equal pressures are refused as
    // well as reversed ones. `second` is used just for measurements with two values.
    const struct Case {
        const char* key;
        const char* value;
        const char* second;
        const char* error;
    } cases[] = {
        {"weight", "", "", "Enter a number."},
        {"weight", ".", "", "Enter a number."},
        {"weight", "0", "", "A measurement has to be greater than zero."},
        {"weight", "0.0", "", "A measurement has to be greater than zero."},
        // A figure outside the plausible range of its kind is a slip of the keyboard.
        {"weight", "9999", "", "Body weight is expected between 10 kg and 650 kg. Check the number."},
        {"waist", "812", "", "Waist is expected between 5 cm and 300 cm. Check the number."},
        {"blood_pressure", "120", "", "Enter both numbers."},
        {"blood_pressure", "80", "120", "Systolic is the higher of the two. Check the numbers."},
        {"blood_pressure", "120", "120", "Systolic is the higher of the two. Check the numbers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value + "/" + c.second);
        BottomSheet* layer =
            LogMeasurementSheet::open(scope(), screen, definition(QString::fromUtf8(c.key)));
        // The sheet may be the layer's content itself or sit somewhere inside it; both
        // arrangements are accepted.
        auto* sheet = static_cast<LogMeasurementSheet*>(layer->content()->findChild<LogMeasurementSheet*>()
                                                             ? layer->content()->findChild<LogMeasurementSheet*>()
                                                             : layer->content());
        typeText(sheet->valueField(), QString::fromUtf8(c.value));
        // Measurements with a single value have no second field, and the accessor then returns
        // null.
        if (sheet->secondaryField()) typeText(sheet->secondaryField(), QString::fromUtf8(c.second));
        click(sheet->saveButton());
        EXPECT_EQ(sheet->errorText(), QString::fromUtf8(c.error));
        // A refused save leaves the sheet open, so it is closed here. The wait keeps the old layer
        // from overlapping the sheet of the next case.
        layer->close();
        waitUntil([&] { return OverlayHost::of(screen).modalLayers().isEmpty(); });
    }
    EXPECT_TRUE(records(QStringLiteral("weight")).isEmpty());

    // A comma never gets in; digits and one point do.
    QLineEdit* field = readingField(screen);
    field->show();
    typeText(field, QStringLiteral("72,5"));
    // The comma is dropped as it is typed and the other keys go through, so "72,5" ends up as
    // "725".
    EXPECT_EQ(field->text(), QStringLiteral("725"));
    // parseReading() judges the text as a whole: a missing digit on one side of the point and
    // blanks around the number are fine, while a lone point or a second point gives no value.
    EXPECT_EQ(parseReading(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(parseReading(QStringLiteral("5.")), 5.0);
    EXPECT_EQ(parseReading(QStringLiteral(" 7 ")), 7.0);
    EXPECT_EQ(parseReading(QStringLiteral(".")), std::nullopt);
    EXPECT_EQ(parseReading(QStringLiteral("1.2.3")), std::nullopt);
}

// A US customary profile types pounds and inches, yet the records must hold kilograms and
// centimetres: 165 lb × 0.45359237 is about 74.84 kg, and 32 in × 2.54 is 81.28 cm.
TEST_F(ProgressScreenTest, ReadingsAreStoredInCanonicalUnits) {
    createProfile(UnitSystemValue::usCustomary);
    // The sheet takes its units from the scope, so the unit provider must have caught up with the
    // new profile before anything is typed. Otherwise 165 could be taken as kilograms.
    ASSERT_TRUE(waitUntil([&] { return scope().read(unitSystemProvider) == UnitSystem::usCustomary; }));
    ProgressScreen* screen = open();
    const struct Case {
        const char* key;
        const char* value;
        const char* second;
        double stored;
        std::optional<double> storedSecond;
    } cases[] = {
        {"weight", "165", "", 165 * 0.45359237, std::nullopt},
        {"waist", "32", "", 81.28, std::nullopt},
        {"blood_pressure", "120", "80", 120, 80.0},  // no conversion for pressure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        BottomSheet* layer = LogMeasurementSheet::open(scope(), screen, definition(QString::fromUtf8(c.key)));
        auto* sheet = layer->content()->findChild<LogMeasurementSheet*>();
        if (!sheet) sheet = static_cast<LogMeasurementSheet*>(layer->content());
        typeText(sheet->valueField(), QString::fromUtf8(c.value));
        if (sheet->secondaryField()) typeText(sheet->secondaryField(), QString::fromUtf8(c.second));
        click(sheet->saveButton());
        // Saving is asynchronous, so the record is polled for; ASSERT stops the test before
        // first() is called on an empty list.
        ASSERT_TRUE(waitUntil([&] { return !records(QString::fromUtf8(c.key)).isEmpty(); }));
        const MeasurementRecord r = records(QString::fromUtf8(c.key)).first();
        EXPECT_NEAR(r.value, c.stored, 1e-9);
        EXPECT_EQ(r.valueSecondary.has_value(), c.storedSecond.has_value());
        if (c.storedSecond) {
            EXPECT_NEAR(*r.valueSecondary, *c.storedSecond, 1e-9);
        }
        // Here the sheet closes by itself after a successful save; the next case waits until its
        // layer is gone.
        waitUntil([&] { return OverlayHost::of(screen).modalLayers().isEmpty(); });
    }
}

TEST_F(ProgressScreenTest, TheInlineFieldRecordsTodayOnEnterAndOnlyOnWideCards) {
    createProfile();
    ProgressScreen* screen = open(1000);
    TrackCard* weightCard = card(tab(screen), QStringLiteral("weight"));
    ASSERT_TRUE(waitUntil([&] { return weightCard->inlineRecord()->isVisible(); }));
    QLineEdit* field = weightCard->inlineRecord()->field();
    pressKey(field, Qt::Key_Return);  // empty: nothing happens
    typeText(field, QStringLiteral("80.4"));
    pressKey(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !records(QStringLiteral("weight")).isEmpty(); }));
    // An exact comparison is fine because a metric value is stored as typed, with no conversion to
    // round it.
    EXPECT_EQ(records(QStringLiteral("weight")).first().value, 80.4);
    // After saving, the field is empty, enabled and still focused, so the next reading can be
    // typed without reaching for the mouse.
    EXPECT_TRUE(waitUntil([&] { return field->text().isEmpty() && field->isEnabled() && field->hasFocus(); }));

    // The same card hides its inline field when the window shrinks, without the screen being built
    // again.
    window_->resize(480, 900);
    EXPECT_TRUE(waitUntil([&] { return !weightCard->inlineRecord()->isVisible(); }));
}

TEST_F(ProgressScreenTest, TabsSwapTheFloatingButtonAndUseTheirFactories) {
    createProfile();
    int goalSheets = 0;
    // The factories let other features supply the pages. The one for photos is left unset on
    // purpose, so tab 1 must fall back to the blank page, though its floating button still comes
    // from addPhotoButton.
    ProgressTabs tabs;
    tabs.goals = [](ProviderScope&) -> QWidget* {
        auto* page = new QLabel(QStringLiteral("goals page"));
        page->setObjectName(QStringLiteral("goalsPage"));
        return page;
    };
    tabs.addPhotoButton = [](ProviderScope&) -> QWidget* {
        auto* button = new ExtendedFab(icon(u"add_a_photo"), QStringLiteral("Add photo"));
        button->setObjectName(QStringLiteral("addPhoto"));
        return button;
    };
    tabs.openGoalSheet = [&goalSheets](ProviderScope&, QWidget*) { ++goalSheets; };
    // open() takes the factories by value, so `tabs` is still intact for the second screen at the
    // end.
    ProgressScreen* screen = open(1000, 900, tabs);
    EXPECT_EQ(screen->currentTab(), 0);
    // The tabs run Measurements, photos, goals, Lab results. The first and last have no floating
    // button, for which floatingButton() returns null.
    EXPECT_EQ(screen->floatingButton(), nullptr);

    screen->tabBar()->setFocus(Qt::TabFocusReason);
    pressKey(screen->tabBar(), Qt::Key_Right);
    EXPECT_EQ(screen->currentTab(), 1);
    ASSERT_TRUE(screen->floatingButton());
    EXPECT_EQ(screen->floatingButton()->objectName(), QStringLiteral("addPhoto"));
    EXPECT_EQ(screen->page(1)->objectName(), QStringLiteral("blankTab"));

    pressKey(screen->tabBar(), Qt::Key_Right);
    ASSERT_TRUE(screen->floatingButton());
    EXPECT_EQ(screen->page(2)->objectName(), QStringLiteral("goalsPage"));
    // The screen makes this button itself; clicking it must call the openGoalSheet factory, which
    // merely counts here.
    click(byName<ExtendedFab>(screen, QStringLiteral("newGoalButton")));
    EXPECT_EQ(goalSheets, 1);

    pressKey(screen->tabBar(), Qt::Key_Right);  // Lab results
    EXPECT_EQ(screen->floatingButton(), nullptr);
    // The replaced button may still exist as a child for a while, so the check is that it is
    // hidden, not that it is gone.
    for (ExtendedFab* gone : screen->findChildren<ExtendedFab*>(QStringLiteral("newGoalButton")))
        EXPECT_FALSE(gone->isVisible());

    // A new screen starts on Measurements again.
    EXPECT_EQ(open(1000, 900, tabs)->currentTab(), 0);
}

TEST_F(ProgressScreenTest, TheTracksSheetSwitchesMeasurementsAndTheTabFollows) {
    createProfile();
    // A reading long before the shown range: the track has a history, just none in this range.
    await(scope().read(profileRepositoryProvider)
              ->recordMeasurement(definition(QStringLiteral("waist")).uuid, profile_,
                                  QDateTime::currentDateTime().addYears(-3), 90));
    ProgressScreen* screen = open();
    MeasurementsTab* measurements = tab(screen);
    card(measurements, QStringLiteral("weight"));
    // How many measurements start switched on is read from the screen, so the test does not depend
    // on the defaults. Counting needs the cards to have loaded, hence the card() call before it.
    const int enabled = static_cast<int>(measurements->cards().size());
    ASSERT_GT(enabled, 0);
    // 23 is the number of measurements the profile has. With 6 switched on, the row would say "17
    // more you can track" and the sheet "6 of 23 switched on."
    EXPECT_TRUE(waitUntil([&] {
        return measurements->chooseRow()->text() ==
               QString::number(23 - enabled) + QStringLiteral(" more you can track");
    }));

    click(measurements->chooseRow());
    MeasurementTracksSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window_->findChild<MeasurementTracksSheet*>()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] {
        return sheet->summary().startsWith(QString::number(enabled) + QStringLiteral(" of 23 switched on."));
    }));
    auto* weightSwitch = static_cast<SwitchRow*>(sheet->switchFor(definition(QStringLiteral("weight")).uuid));
    ASSERT_TRUE(weightSwitch);
    // Two kinds of empty track are told apart: weight has no readings at all, whereas waist has
    // one from three years back that falls outside the range shown.
    EXPECT_EQ(weightSwitch->subtitle(), QStringLiteral("No readings yet"));
    EXPECT_EQ(static_cast<SwitchRow*>(sheet->switchFor(definition(QStringLiteral("waist")).uuid))->subtitle(),
              QStringLiteral("No readings in this range"));
    click(weightSwitch->switchButton());
    EXPECT_TRUE(waitUntil([&] { return measurements->cards().size() == enabled - 1; }));
    // definition() reads the database again, so this proves the switch was stored and not merely
    // that the card went away.
    EXPECT_FALSE(definition(QStringLiteral("weight")).enabled);
}

// With no profile there are no definitions either, so the tab shows its empty state and the sheet
// still opens, counting 0 of 0.
TEST_F(ProgressScreenTest, WithoutAProfileTheTabIsEmpty) {
    ProgressScreen* screen = open();
    MeasurementsTab* measurements = tab(screen);
    ASSERT_TRUE(waitUntil([&] { return measurements->shownState() == QStringLiteral("empty"); }));
    click(byName<QWidget>(measurements, QStringLiteral("chooseMeasurements")));
    MeasurementTracksSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window_->findChild<MeasurementTracksSheet*>()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return sheet->summary().startsWith(QStringLiteral("0 of 0 switched on. Turning")); }));
}

TEST_F(ProgressScreenTest, TheDetailPageCoversBloodPressureBraSizeAndAGoneMeasurement) {
    createProfile(UnitSystemValue::metric, SexValue::female);
    const MeasurementDefinition pressure = definition(QStringLiteral("blood_pressure"));
    await(actions().record(pressure.uuid, localTime(2026, 3, 12, 8), 124, 82.0));
    await(actions().record(pressure.uuid, localTime(2026, 3, 13, 8), 120, 80.0));
    open();
    // Pages are pushed straight onto the stack, so the test does not need a card for each
    // measurement.
    auto* page = new MeasurementDetailScreen(scope(), pressure.uuid);
    stack_->push(page);
    ASSERT_TRUE(waitUntil([&] { return page->readings()->count() == 2; }));
    EXPECT_EQ(page->readings()->title(0), QStringLiteral("120 / 80 mmHg"));
    // The change follows the first number alone: 120 − 124 = −4. The second one fell by 2 and is
    // not shown.
    EXPECT_EQ(page->readings()->trailing(0), QStringLiteral("−4 mmHg"));
    // isHidden() asks whether the card itself was hidden; isVisible() would also be false when a
    // parent is not on screen.
    EXPECT_TRUE(byName<QWidget>(page, QStringLiteral("braSizeCard"))->isHidden());

    // The chest page of a woman's profile: the estimate from chest and under-bust.
    const MeasurementDefinition chest = definition(QStringLiteral("chest"));
    // The chest figure alone is not enough for an estimate, so the card must first ask for the
    // under-bust reading.
    await(actions().record(chest.uuid, localTime(2026, 3, 13, 8), 92));
    auto* chestPage = new MeasurementDetailScreen(scope(), chest.uuid);
    stack_->push(chestPage);
    auto* bra = byName<QWidget>(chestPage, QStringLiteral("braSizeCard"));
    // The card holds labels for several states at once, so a text counts just when its label is
    // visible within the card.
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* l : bra->findChildren<QLabel*>())
            if (l->isVisibleTo(bra) && l->text().startsWith(QStringLiteral("Record an under-bust"))) return true;
        return false;
    }));
    // With both figures the open page updates itself. 76 cm is about 29.9 inches, in line with the
    // band of 30, and the chest is about 6.3 inches more, which gives the E.
    await(actions().record(definition(QStringLiteral("chest_under")).uuid, localTime(2026, 3, 13, 8), 76));
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* size : bra->findChildren<QLabel*>(QStringLiteral("braSize")))
            if (size->isVisibleTo(bra) && size->text() == QStringLiteral("30E")) return true;
        return false;
    }));

    // An unknown uuid stands in for a measurement deleted while a link to it remained; the page
    // has to say so instead of failing.
    auto* gone = new MeasurementDetailScreen(scope(), QStringLiteral("no-such-measurement"));
    stack_->push(gone);
    EXPECT_TRUE(waitUntil(
        [&] { return gone->notFoundText() == QStringLiteral("That measurement is no longer in your list."); }));
}

TEST(ProgressTexts, RelativeDaysCountCalendarDays) {
    const QDate today(2026, 3, 31);  // the clocks went forward on the 29th in the test time zone
    // Days in the future count as today. Weeks start at 14 days and are cut down (59 / 7 = 8.4
    // gives 8). Months start at 60 and fit a 30-day month rounded to the nearest: 75 / 30 = 2.5
    // gives 3, 400 / 30 = 13.3 gives 13. Two days ago is the 29th itself: midnight to midnight is
    // just 47 hours, so counting elapsed time would yield one day.
    const struct {
        int daysAgo;
        const char* text;
    } cases[] = {{-2, "today"},         {0, "today"},        {1, "yesterday"},     {2, "2 days ago"},
                 {13, "13 days ago"},   {14, "2 weeks ago"}, {59, "8 weeks ago"},  {60, "2 months ago"},
                 {75, "3 months ago"}, {400, "13 months ago"}};
    for (const auto& c : cases) EXPECT_EQ(relativeDay(today.addDays(-c.daysAgo), today), QString::fromUtf8(c.text));
}

TEST(ProgressTexts, HeaderLinesJoinWhatIsMissingAndNameTheFactor) {
    EXPECT_EQ(BodyMetricsHeader::missingLine({}),
              QStringLiteral("BMI, BMR and TDEE appear here once there is enough recorded."));
    EXPECT_EQ(BodyMetricsHeader::missingLine({QStringLiteral("your height")}),
              QStringLiteral("BMI, BMR and TDEE need your height. Tap to read what they are."));
    EXPECT_EQ(BodyMetricsHeader::missingLine({QStringLiteral("a body weight reading"), QStringLiteral("your height"),
                                              QStringLiteral("your date of birth")}),
              QStringLiteral("BMI, BMR and TDEE need a body weight reading, your height and your date of birth. Tap "
                             "to read what they are."));
    // A snapshot that nobody has filled in counts as moderately active, so the line has a factor
    // even without recorded data.
    BodySnapshot s;
    EXPECT_EQ(BodyMetricsHeader::formulaLine(s), QStringLiteral("Mifflin-St Jeor · ×1.55 for moderately active"));
    s.activity = ActivityLevel::extraActive;
    EXPECT_TRUE(BodyMetricsHeader::formulaLine(s).endsWith(QStringLiteral("×1.9 for extremely active")));
}

// The first argument says whether a rise is good; without it a change has no good or bad direction
// and stays muted. The sign of the raw difference decides, so just an exact zero is muted, and
// +0.04 is coloured even though it would print as 0.0.
TEST(ProgressTexts, ChangesAreColouredByTheirDirection) {
    const TvlPalette& p = tvlPalette();
    EXPECT_EQ(deltaColour(std::nullopt, 2.0), p.textMuted);
    EXPECT_EQ(deltaColour(false, 0.0), p.textMuted);
    EXPECT_EQ(deltaColour(false, 0.04), p.warning);  // even when its text rounds to zero
    EXPECT_EQ(deltaColour(false, -1.0), p.success);
    EXPECT_EQ(deltaColour(true, 1.0), p.success);
    EXPECT_EQ(deltaColour(true, -0.01), p.warning);
}

// Needs no database: the header's figures come from a provider that the test overrides.
class BodyMetricsHeaderTest : public WindowTest {};

TEST_F(BodyMetricsHeaderTest, ShowsTheFiguresOrWhatIsMissingAndOpensTheExplainer) {
    // A local scope ends with the test body, before TearDown runs, which is why the window has to
    // be released by hand at the end.
    ProviderScope scope;
    BodySnapshot snapshot;
    // BMI and BMR are filled in and TDEE is left out, to get both kinds of figure: 22.857 shows as
    // 22.9, 1649.6 as 1650 kcal, and the missing one as a dash.
    snapshot.bmi.emplace();
    snapshot.bmi->value = 22.857;
    snapshot.bmr.emplace();
    snapshot.bmr->value = 1649.6;
    snapshot.activity = ActivityLevel::extraActive;
    // The override is in place before the header is built, so the header's first read already gets
    // this snapshot.
    scope.override(bodySnapshotProvider.overrideWithValue(snapshot));
    auto* stack = new PageStack(window_.get());
    auto* layout = new QVBoxLayout(window_.get());
    layout->addWidget(stack);
    auto* header = new BodyMetricsHeader(scope);
    stack->setBase(header);
    ASSERT_TRUE(showWindow(800, 600));
    EXPECT_EQ(byName<QLabel>(header, QStringLiteral("figure_bmi"))->text(), QStringLiteral("22.9"));
    EXPECT_EQ(byName<QLabel>(header, QStringLiteral("figure_bmr"))->text(), QStringLiteral("1650 kcal"));
    EXPECT_EQ(byName<QLabel>(header, QStringLiteral("figure_tdee"))->text(), QStringLiteral("—"));
    header->setFocus(Qt::TabFocusReason);
    pressKey(header, Qt::Key_Return);
    ASSERT_EQ(stack->depth(), 1);
    auto* explainer = qobject_cast<BodyMetricsExplainerScreen*>(stack->top());
    ASSERT_TRUE(explainer);
    EXPECT_EQ(explainer->snapshot().activity, ActivityLevel::extraActive);
    // The explanation is spread over unnamed labels, so all of them are searched and one match is
    // enough.
    bool namesFactor = false;
    for (QLabel* l : explainer->findChildren<QLabel*>())
        namesFactor |= l->text().contains(QStringLiteral("currently 1.9 for \"Extremely active\""));
    EXPECT_TRUE(namesFactor);
    window_.reset();  // before the scope its views listen to
}

// Pictures of the screens, wide and narrow, dark and light: build/screenshots/progress.
TEST_F(ProgressScreenTest, Screenshots) {
    createProfile();
    const MeasurementDefinition weight = definition(QStringLiteral("weight"));
    // Forty readings 36 hours apart, from 10 January to the evening of 9 March, all before the
    // test's today. The values drop by 0.08 each with a three-step ripple on top (84.0, 84.12,
    // 84.24, 83.76, …), so the chart has a visible trend that is not a straight line.
    for (int i = 0; i < 40; ++i)
        await(actions().record(weight.uuid, localTime(2026, 1, 10, 8).addSecs(qint64(i) * 36 * 3600),
                               84.0 - i * 0.08 + (i % 3) * 0.2));
    await(actions().record(definition(QStringLiteral("waist")).uuid, localTime(2026, 3, 1, 8), 88.0));
    const QString dir = test::screenshotDir(QStringLiteral("progress"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    // A bottom sheet is open and has slid all the way in.
    const auto sheetUp = [](QWidget* over) {
        const QList<ModalLayer*> layers = OverlayHost::of(over).modalLayers();
        auto* sheet = layers.isEmpty() ? nullptr : qobject_cast<BottomSheet*>(layers.last());
        return sheet && sheet->slide() >= 1.0;
    };
    // One layout pass can ask for another, for instance when a wrapped label changes its height,
    // so layout requests and other events are worked off several times before a picture is taken.
    const auto settle = [] {
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    // Two themes, two sizes and six pictures each give 24 files, with endings such as
    // 1440x900_dark.png. The theme is set before open(), so each screen is built in its own
    // colours.
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& size : sizes) {
            const QString suffix =
                QStringLiteral("%1x%2_%3.png").arg(size.w).arg(size.h).arg(dark ? "dark" : "light");
            // Each round gets a new window over the same database, so the readings stored above
            // serve all of them.
            ProgressScreen* screen = open(size.w, size.h);
            TrackCard* weightCard = card(tab(screen), QStringLiteral("weight"));
            ASSERT_TRUE(waitUntil([&] { return weightCard->track().latest.has_value(); }));
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/measurements_") + suffix);
            showMeasurementTracksSheet(scope(), screen);
            // Waits for the slide to finish as well as for the sheet to exist; a picture taken
            // earlier would catch it halfway up.
            ASSERT_TRUE(waitUntil([&] { return sheetUp(screen) && window_->findChild<MeasurementTracksSheet*>(); }));
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/tracks_sheet_") + suffix);
            closeModalLayers();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(screen).modalLayers().isEmpty(); }));
            click(weightCard->card());
            auto* detail = static_cast<MeasurementDetailScreen*>(stack_->top());
            // Waits for the full history, so the picture does not show a list that is still
            // loading.
            ASSERT_TRUE(waitUntil([&] { return detail->readings()->count() == 40; }));
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/detail_") + suffix);
            // Scrolls the page down to the readings, which may lie below the visible part, above
            // all in the small window.
            detail->findChild<QScrollArea*>()->ensureWidgetVisible(detail->readings(), 0, 0);
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/detail_history_") + suffix);
            click(detail->recordButton());
            // Called for its wait alone: it throws if the sheet does not appear.
            openSheet();
            ASSERT_TRUE(waitUntil([&] { return sheetUp(screen); }));
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/log_sheet_") + suffix);
            OverlayHost::of(screen).modalLayers().last()->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(screen).modalLayers().isEmpty(); }));
            // Goes on top of the detail page, so it comes last in the round, once the log sheet's
            // layer has closed.
            stack_->push(new BodyMetricsExplainerScreen(scope().read(bodySnapshotProvider)));
            settle();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/explainer_") + suffix);
        }
    }
}

}  // namespace
}  // namespace tvl::test
