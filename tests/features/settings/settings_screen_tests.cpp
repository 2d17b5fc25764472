/*
 * Drives the settings screen in a shown window and checks it from three sides: what the widgets
 * display, what the stored settings row holds and what the providers report. The fixture starts
 * the app, builds the screen and waits for its cards; the tests then find widgets by object name
 * and send them mouse or key events. A write goes to the database and comes back through a watched
 * provider, so a test waits for the row's revision or a provider value before it looks again. The
 * theme host is shared by the whole process, so tests that change it put it back.
 */
#include "features/settings/about_card.h"
#include "features/settings/app_lock_card.h"
#include "features/settings/profile_card.h"
#include "features/settings/storage_card.h"
#include "features/settings/settings_screen.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "core/theme/tvl_theme.h"
#include "data/database/tables/common.h"
#include "features/settings/food_library_card.h"
#include "platform/ui/card.h"
#include "platform/ui/convention_style.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "system_tables.g.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

// `byId(std::nullopt)` gives the fallback theme, whose description the screen also shows when the
// stored theme name is unknown. The tests run in its dark form unless they ask for the light one.
void applySettingsTheme(bool dark) {
    ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark)), false);
}

class SettingsScreenTest : public ::testing::Test {
public:
    // The order matters: resources, style and theme are in place before the first widget is made,
    // and the settings have arrived before `row()` is used, which reads the provider's value
    // without checking that there is one. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        installConventionStyle();
        applySettingsTheme(true);
        ASSERT_TRUE(app.settingsLoaded());
        window = std::make_unique<QWidget>();
        window->resize(720, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and so owns the screen; `screen` is a plain pointer that must
        // not be used once `window` is reset.
        screen = new SettingsScreen(app.scope(), window.get());
        layout->addWidget(screen);
        window->show();
        // The cards are made over a few turns of the event loop.
        ASSERT_TRUE(waitUntil([&] { return screen->isBuilt(); }));
        settle();
    }
    // Takes the window down, and the screen with it, while the app scope the screen was given is
    // still alive.
    void TearDown() override { window.reset(); }

    // One turn can post work for the next, such as a layout request after a text change, hence
    // several turns. This only handles events that are already due; a result that comes back later
    // needs `waitUntil` first.
    void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Needs a provider that holds data. Tests copy `revision` into a local before they act,
    // because the next call gives whatever row has arrived by then.
    const AppSetting& row() { return app.scope().read(settingsProvider).value(); }
    // Waits until the screen's scope has the row of at least `revision`, then lets the screen rebuild.
    void waitForRevision(qint64 revision) {
        // The test is "at least", so a write too many doesn't end in a timeout; tests that demand
        // exactly one write compare the revision for equality afterwards. A fatal failure in here
        // ends this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] {
            const auto& s = app.scope().read(settingsProvider);
            return s.hasData() && s.value().revision >= revision;
        }));
        settle();
    }
    // Searches the whole tree under the screen. It returns a value, so it can't use a fatal
    // assertion: a missing widget is recorded as a failure and comes back as null.
    template <class W = QWidget>
    W* find(const QString& name) {
        W* w = screen->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Qt ignores mouse presses on a disabled widget, so without the enabled check a press that did
    // nothing would only show up later, as a wait that times out.
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
    // A segmented button takes its clicks on invisible per-segment children.
    void clickSegment(const QString& button, int index) {
        // The search starts at the named button because the theme and unit buttons both have
        // children called `segment_0` and `segment_1`; a search from the screen could hit the
        // wrong one.
        auto* seg = find<SegmentedButton>(button);
        click(seg->findChild<QWidget*>(QStringLiteral("segment_%1").arg(index)));
    }
    QString text(const QString& label) { return find<QLabel>(label)->text(); }

    // Declared before `window` so that it is destroyed after it: members go in reverse order.
    AppScope app;
    std::unique_ptr<QWidget> window;
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, ShowsTheSectionsInOrderWithSlotsForCardsBuiltElsewhere) {
    QStringList shown;
    // `findChildren` goes to any depth, so the grandparent check keeps only labels that sit
    // directly in a section of the list and drops those deeper inside a card. The order compared
    // is that of the object tree; the positions on screen are checked in
    // SectionsStackWithoutOverlapAndHoldTheirCards.
    for (SectionLabel* label : find<QWidget>(QStringLiteral("settingsList"))->findChildren<SectionLabel*>())
        if (label->parentWidget()->parentWidget()->objectName() == QStringLiteral("settingsList") &&
            label->isVisibleTo(screen))
            shown << label->text();
    EXPECT_EQ(shown, (QStringList{"PROFILE", "UNITS", "APPEARANCE", "HOW MUCH TO SHOW", "COACHING", "ACCESSIBILITY",
                                  "REMINDERS", "PRIVACY", "FOOD LIBRARIES", "BACKUP", "EXPORT YOUR DATA",
                                  "MOVE TO ANOTHER DEVICE", "STORAGE", "ABOUT"}));
    EXPECT_NE(find(QStringLiteral("backupCardSlot"))->findChild<QWidget*>(QStringLiteral("backupCard")), nullptr);
    EXPECT_NE(find(QStringLiteral("dataExportCardSlot"))->findChild<QWidget*>(QStringLiteral("dataExportCard")), nullptr);

    EXPECT_NE(find(QStringLiteral("profilePackageCardSlot"))->findChild<QWidget*>(QStringLiteral("profilePackageCard")),
              nullptr);
    QWidget* lock = find(QStringLiteral("appLockCardSlot"));
    auto* lockLayout = qobject_cast<QVBoxLayout*>(lock->layout());
    ASSERT_NE(lockLayout, nullptr);
    // The slot adds no margins of its own, so the card inside lines up as if it stood in the
    // section directly.
    EXPECT_EQ(lockLayout->contentsMargins(), QMargins());
    ASSERT_EQ(lockLayout->count(), 1);  // the app-lock card
    EXPECT_NE(qobject_cast<AppLockCard*>(lockLayout->itemAt(0)->widget()), nullptr);
    // `y()` is relative to the parent, so comparing the two positions means something only once
    // both are known to share one.
    EXPECT_EQ(lock->parentWidget(), find(QStringLiteral("privacyCard"))->parentWidget());
    EXPECT_LT(lock->y(), find(QStringLiteral("privacyCard"))->y());
    EXPECT_TRUE(find(QStringLiteral("remindersCard"))->isVisible());
}

TEST_F(SettingsScreenTest, OpensWithItsSlotsAndTopCardAtOnceAndMakesTheRestInLaterTurns) {
    // The switch is off to begin with, so storing "on" lets the last check tell a card filled from
    // the row from one still in its starting state.
    await(app.scope().read(settingsRepositoryProvider)->setReduceMotion(true));
    ASSERT_TRUE(waitUntil([&] { return row().reduceMotion; }));
    QWidget other;
    other.resize(720, 900);
    auto* layout = new QVBoxLayout(&other);
    // No event may be processed between this constructor and the checks on what exists so far; a
    // single turn could already make one of the later cards and break the "not yet" half of the
    // test.
    auto* opened = new SettingsScreen(app.scope(), &other);
    layout->addWidget(opened);
    // Before any turn of the event loop: the slots other areas fill, and the card at the top of the page.
    for (const char* name : {"foodPacksCardSlot", "backupCardSlot", "dataExportCardSlot", "profilePackageCardSlot",
                             "appLockCardSlot"})
        EXPECT_NE(opened->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(opened->findChild<ProfileCard*>(), nullptr);
    // The cards further down come in their turns, the ones other areas own too: made now, they would be measured in
    // this turn and shown at the top, above the sections still to come.
    for (const char* name : {"backupCard", "dataExportCard", "profilePackageCard"})
        EXPECT_EQ(opened->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    other.show();
    ASSERT_TRUE(waitUntil([&] { return opened->isBuilt(); }));
    EXPECT_NE(opened->findChild<AboutCard*>(), nullptr);
    EXPECT_NE(opened->findChild<StorageCard*>(), nullptr);
    // Each card shows the stored values once it is made, also the ones made last.
    EXPECT_TRUE(opened->findChild<SwitchRow*>(QStringLiteral("reduceMotion"))->isChecked());
}

TEST_F(SettingsScreenTest, AccessibilitySwitchesWriteAtOnceAndTheProvidersFollow) {
    // Each case says how to read its value back: one from the row itself, the other two through
    // the provider derived from it, so both ways of following a write are covered.
    struct Case {
        const char* name;
        std::function<bool(SettingsScreenTest&)> stored;
    };
    const Case cases[] = {
        {"reduceMotion", [](SettingsScreenTest& t) { return t.row().reduceMotion; }},
        {"highContrast", [](SettingsScreenTest& t) { return t.app.scope().read(highContrastProvider); }},
        {"alwaysShowFocus", [](SettingsScreenTest& t) { return t.app.scope().read(alwaysShowFocusProvider); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = find<SwitchRow>(QString::fromLatin1(c.name));
        EXPECT_FALSE(row->isChecked());
        // `this->` is needed because the local switch named `row` hides the method.
        const qint64 before = this->row().revision;
        click(row);
        waitForRevision(before + 1);
        // One click is one write. If `before` is 7, the first click must give exactly 8 and the
        // second 9, and the next case starts again from its own reading.
        EXPECT_EQ(this->row().revision, before + 1);
        EXPECT_TRUE(c.stored(*this));
        EXPECT_TRUE(row->isChecked());
        click(row);
        waitForRevision(before + 2);
        EXPECT_FALSE(c.stored(*this));
        EXPECT_FALSE(row->isChecked());
    }
}

TEST_F(SettingsScreenTest, ThemeModeSegmentsFollowTheStoredModeAndWriteIt) {
    ASSERT_EQ(row().themeMode, QStringLiteral("dark"));  // the seeded mode
    // Segment 0 is light and segment 1 is dark, as the stored texts before and after the click
    // show.
    EXPECT_EQ(find<SegmentedButton>(QStringLiteral("themeMode"))->selectedIndex(), 1);
    const qint64 before = row().revision;
    clickSegment(QStringLiteral("themeMode"), 0);
    waitForRevision(before + 1);
    EXPECT_EQ(row().themeMode, QStringLiteral("light"));
    EXPECT_EQ(app.scope().read(themeModeProvider), ThemeMode::light);
    EXPECT_EQ(find<SegmentedButton>(QStringLiteral("themeMode"))->selectedIndex(), 0);

    // Stores a mode text that no segment stands for, without going through the card. The button
    // then shows no selection (-1) instead of pretending that one of its modes is in force.
    await(app.storeThemeModeText(QStringLiteral("sepia")));
    waitForRevision(before + 2);
    EXPECT_EQ(find<SegmentedButton>(QStringLiteral("themeMode"))->selectedIndex(), -1);
}

TEST_F(SettingsScreenTest, SwatchesPickTheThemeAndAnUnknownNameSelectsNone) {
    const QList<TvlThemeSpec>& all = TvlThemes::all();
    // The second theme is the one picked below, so the list has to hold at least two.
    ASSERT_GE(all.size(), 2);
    const TvlThemeSpec& other = all.at(1);
    auto* swatch = find<QAbstractButton>(QStringLiteral("swatch_") + other.id());
    EXPECT_EQ(swatch->toolTip(), other.description());
    const qint64 before = row().revision;
    click(swatch);
    waitForRevision(before + 1);
    EXPECT_EQ(row().themeName, other.id());
    EXPECT_EQ(app.scope().read(themeSpecProvider).id(), other.id());
    EXPECT_TRUE(swatch->isChecked());
    EXPECT_EQ(text(QStringLiteral("themeDescription")), other.description());

    // The unknown name is stored as it is and the revision rises. The two parts of the card then
    // differ: no swatch is checked, while the description falls back to that of the default theme.
    await(app.settings().setThemeName(QStringLiteral("no-such-theme")));
    waitForRevision(before + 2);
    for (const TvlThemeSpec& spec : all)
        EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("swatch_") + spec.id())->isChecked()) << spec.id().toStdString();
    EXPECT_EQ(text(QStringLiteral("themeDescription")), TvlThemes::byId(std::nullopt).description());
}

TEST_F(SettingsScreenTest, ModeAndChartPaletteRadiosWriteTheirKeys) {
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mode_basic"))->isChecked());
    // A running count: each write in this test, by click or straight through the settings, must
    // raise the revision, and `++revision` names the one to wait for.
    qint64 revision = row().revision;
    click(find(QStringLiteral("mode_advanced")));
    waitForRevision(++revision);
    EXPECT_EQ(row().experienceMode, QStringLiteral("advanced"));
    EXPECT_EQ(app.scope().read(experienceModeProvider), ExperienceMode::advanced);
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mode_advanced"))->isChecked());

    // An unknown experience mode falls back to basic and checks that radio, unlike an unknown
    // theme mode, which leaves its button without a selection.
    await(app.settings().setExperienceMode(QStringLiteral("expert")));
    waitForRevision(++revision);
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("mode_basic"))->isChecked());

    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("chart_standard"))->isChecked());
    click(find(QStringLiteral("chart_okabeIto")));
    waitForRevision(++revision);
    // The expected text comes from `chartPaletteKey`, so the test holds the card to the same key
    // the rest of the code uses, without spelling it out.
    EXPECT_EQ(row().chartPalette, chartPaletteKey(ChartPalette::okabeIto));
    EXPECT_EQ(app.scope().read(chartPaletteProvider), ChartPalette::okabeIto);
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("chart_okabeIto"))->isChecked());
}

TEST_F(SettingsScreenTest, CoachingSwitchWritesBothOrIndividualNeverCoach) {
    qint64 revision = row().revision;
    // `coach` can't be reached through the switch, so it is written directly. The switch counts it
    // as on and shows the details.
    await(app.settings().setWorkspaceMode(WorkspaceMode::coach));
    waitForRevision(++revision);  // the scope sees the write only when the watched row comes back
    auto* coach = find<SwitchRow>(QStringLiteral("coachSwitch"));
    EXPECT_TRUE(coach->isChecked());
    EXPECT_TRUE(find(QStringLiteral("coachDetails"))->isVisibleTo(screen));

    click(coach);
    waitForRevision(++revision);
    EXPECT_EQ(row().workspaceMode, WorkspaceMode::individual);
    EXPECT_FALSE(find(QStringLiteral("coachDetails"))->isVisibleTo(screen));
    EXPECT_FALSE(app.scope().read(canSwitchWorkspaceProvider));

    // Switching on again stores `both`, although the row began as `coach`: the earlier value isn't
    // brought back, and with `both` the workspace can be switched.
    click(coach);
    waitForRevision(++revision);
    EXPECT_EQ(row().workspaceMode, WorkspaceMode::both);
    EXPECT_TRUE(app.scope().read(canSwitchWorkspaceProvider));
    EXPECT_TRUE(find(QStringLiteral("coachDetails"))->isVisibleTo(screen));
}

TEST_F(SettingsScreenTest, TextSizeSliderWritesEveryStepAndUseSystemClearsTheOverride) {
    auto* slider = find<QSlider>(QStringLiteral("textScale"));
    // The slider counts in tenths, so 10 stands for 100% and 13 for a factor of 1.3. With no
    // override stored it rests at 10, and only the note tells "following the device" from a fixed
    // 100%.
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(text(QStringLiteral("textScaleValue")), QStringLiteral("100%"));
    EXPECT_EQ(text(QStringLiteral("textScaleNote")), QStringLiteral("Following the size set on this device."));
    const qint64 before = row().revision;
    slider->setFocus();
    // Each key press moves the slider by one: 10, 11, 12, 13. The presses follow each other
    // without a wait, so the steps mustn't be merged into one write or lost while an earlier one
    // is under way.
    for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Right);
    waitForRevision(before + 3);
    EXPECT_EQ(row().revision, before + 3);  // one write per step
    ASSERT_TRUE(row().textScaleOverride.has_value());
    EXPECT_DOUBLE_EQ(*row().textScaleOverride, 1.3);
    EXPECT_EQ(slider->value(), 13);
    EXPECT_EQ(text(QStringLiteral("textScaleValue")), QStringLiteral("130%"));
    EXPECT_EQ(text(QStringLiteral("textScaleNote")), QStringLiteral("Fixed at 130% regardless of the device setting."));

    // Clearing the override empties the stored value instead of writing 1.0, and the slider goes
    // back to 10 because of that.
    click(find(QStringLiteral("useSystemTextScale")));
    waitForRevision(before + 4);
    EXPECT_FALSE(row().textScaleOverride.has_value());
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(text(QStringLiteral("textScaleNote")), QStringLiteral("Following the size set on this device."));
    click(find(QStringLiteral("useSystemTextScale")));
    waitForRevision(before + 5);  // writing "none" again still counts as a change
    EXPECT_FALSE(row().textScaleOverride.has_value());
}

TEST_F(SettingsScreenTest, ProfileAndUnitsCardsFollowThePrimaryProfile) {
    EXPECT_TRUE(find(QStringLiteral("profileEmpty"))->isVisibleTo(screen));
    EXPECT_EQ(text(QStringLiteral("profileEmpty")), QStringLiteral("No profile yet."));
    auto* units = find<SegmentedButton>(QStringLiteral("unitSystem"));
    // The units belong to the profile, so without one there is nothing to write them to and the
    // button stays disabled, showing its first segment.
    EXPECT_FALSE(units->isEnabled());
    EXPECT_EQ(units->selectedIndex(), 0);

    CreateProfileRequest request;
    request.displayName = QStringLiteral("Robin");
    request.sex = SexValue::female;
    request.heightCm = 180;
    await(app.scope().read(profileRepositoryProvider)->createProfile(request));
    // The provider can hold data that is an empty optional, meaning "loaded, but no profile", so
    // both levels have to be checked before the cards can be expected to change.
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = app.scope().read(primaryProfileProvider);
        return p.hasData() && p.value().has_value();
    }));
    settle();
    EXPECT_FALSE(find(QStringLiteral("profileEmpty"))->isVisibleTo(screen));
    EXPECT_EQ(text(QStringLiteral("profileName")), QStringLiteral("Robin"));
    EXPECT_EQ(text(QStringLiteral("profileSummary")), QString::fromUtf8("180.0 cm · Female"));
    ASSERT_TRUE(units->isEnabled());

    bool editAsked = false;
    // The lambda runs directly inside the click, as sender and receiver share a thread, so the
    // flag can be checked on the next line without a wait.
    QObject::connect(screen, &SettingsScreen::editProfileRequested, [&] { editAsked = true; });
    click(find(QStringLiteral("profileEdit")));
    EXPECT_TRUE(editAsked);

    const qint64 settingsRevision = row().revision;
    clickSegment(QStringLiteral("unitSystem"), 1);
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = app.scope().read(primaryProfileProvider);
        return p.hasData() && p.value() && p.value()->unitSystem == UnitSystemValue::usCustomary;
    }));
    settle();
    EXPECT_EQ(units->selectedIndex(), 1);
    // 180 cm is 180 / 2.54 = 70.87 inches; 60 of them make 5 feet and the remaining 10.87 are
    // shown as 10.9. The height itself stays stored in centimetres, only its display follows the
    // units.
    EXPECT_EQ(text(QStringLiteral("profileSummary")), QString::fromUtf8("5' 10.9\" · Female"));
    EXPECT_EQ(row().revision, settingsRevision);  // the profile, not the settings row, holds the units
}

TEST_F(SettingsScreenTest, StorageCardMeasuresTheMediaFolderAndReportsEachSweep) {
    const QString mediaDir = app.scope().read(attachmentStoreProvider)->mediaDirectory();
    EXPECT_EQ(text(QStringLiteral("mediaFolder")), QDir::toNativeSeparators(mediaDir));
    // The size isn't there at once but arrives after a measurement, hence a wait here and after
    // each sweep below.
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("mediaSize")) == QStringLiteral("0 B"); }));
    EXPECT_FALSE(find(QStringLiteral("sweepResult"))->isVisibleTo(screen));

    // Makes a file and an attachment row that names it, with nothing else using that row, which is
    // what the sweep looks for. The file's buffer is flushed when `f` is destroyed on return,
    // before the button is pressed. The long text is the 36-character uuid plus its first 28
    // characters, 64 in all and different for each row.
    auto addUnused = [&](const QString& relative, int bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(mediaDir).filePath(relative)).path()));
        QFile f(QDir(mediaDir).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        TvlDatabase& db = app.db();
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = app.clock().nowMs();
        await(db.run([&db, uuid, relative, now](Connection& c) {
            c.insert(db.attachments(),
                     AttachmentsCompanion::insert(uuid, now, now, uuid + uuid.left(28), relative,
                                                  QStringLiteral("image/jpeg"), 1, QStringLiteral("image")));
        }));
    };
    struct Case {
        QStringList files;
        QString result;
    };
    // The order counts. Neighbouring cases need different results, or the wait for the text would
    // be met by what the sweep before left there. The path outside the folder comes last because
    // its row survives and would be reported again by later sweeps.
    const Case cases[] = {
        {{QStringLiteral("aa/one.jpg")}, QStringLiteral("1 file removed")},
        {{QStringLiteral("bb/two.jpg"), QStringLiteral("cc/three.jpg")}, QStringLiteral("2 files removed")},
        {{}, QStringLiteral("Nothing to remove")},
        // A row whose path leaves the folder is kept and reported; its file outside stays.
        {{QStringLiteral("../outside.jpg")}, QStringLiteral("Nothing to remove, 1 skipped")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        for (const QString& f : c.files) addUnused(f, 2048);
        auto* clear = find<QPushButton>(QStringLiteral("clearUnusedMedia"));
        click(clear);
        EXPECT_FALSE(clear->isEnabled());  // busy until the sweep answers
        ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("sweepResult")) == c.result; }));
        EXPECT_TRUE(clear->isEnabled());
        // Holds for the last case too: its 2048 bytes lie outside the folder and aren't part of
        // the measured size.
        ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("mediaSize")) == QStringLiteral("0 B"); }));
    }

    EXPECT_TRUE(QFileInfo::exists(QDir(mediaDir).filePath(QStringLiteral("../outside.jpg"))));

    // A file that no row names is measured and left alone.
    QFile loose(QDir(mediaDir).filePath(QStringLiteral("before_after.png")));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.write(QByteArray(3000, 'x'));
    // Closing flushes the 3000 bytes to disk; a measurement taken earlier could see a shorter
    // file.
    loose.close();
    // The sweep finds nothing to delete here, but the card measures the folder again after it, and
    // that brings the loose file's size into view.
    click(find(QStringLiteral("clearUnusedMedia")));
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("mediaSize")) == QStringLiteral("3 KB"); }));
    EXPECT_TRUE(loose.exists());
}

TEST_F(SettingsScreenTest, AboutButtonsOpenTheirPagesAndReportFailures) {
    // A reference to the live list, so it grows with each press. Attempts that are refused are
    // recorded as well: the website is entries 0 and 1, the donation page entry 2.
    const QList<QUrl>& opened = app.services().openedUrls();
    click(find(QStringLiteral("website")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), QUrl(QStringLiteral("https://tarvolin.app")));
    EXPECT_EQ(OverlayHost::of(window.get()).currentSnackBar(), nullptr);

    // The service now refuses without giving a reason, so the message ends with the address; with
    // a failure text set further down, the reason follows after a colon.
    app.services().setOpensUrls(false);
    click(find(QStringLiteral("website")));
    QWidget* snack = OverlayHost::of(window.get()).currentSnackBar();
    ASSERT_NE(snack, nullptr);
    QStringList texts;
    for (QLabel* l : snack->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Could not open ") + opened.at(0).toString())) << texts.join('|').toStdString();

    app.services().setUrlFailure(QStringLiteral("no browser"));
    click(find(QStringLiteral("donate")));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(2), QUrl(QStringLiteral("https://tarvolin.app/donate")));
    texts.clear();
    // The host is asked again instead of reusing `snack`, since the second failure brings a
    // message of its own.
    for (QLabel* l : OverlayHost::of(window.get()).currentSnackBar()->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Could not open ") + opened.at(2).toString() +
                               QStringLiteral(": no browser")))
        << texts.join('|').toStdString();
}

TEST_F(SettingsScreenTest, AFailedWriteSaysWhyAndGivesTheCardBack) {
    CreateProfileRequest request;
    request.displayName = QStringLiteral("Robin");
    await(app.scope().read(profileRepositoryProvider)->createProfile(request));
    // The units card can be pressed only once the new profile has reached it.
    ASSERT_TRUE(waitUntil([&] { return find<SegmentedButton>(QStringLiteral("unitSystem"))->isEnabled(); }));
    const QString refusal = QStringLiteral("the settings are read-only");
    // The triggers make SQLite abort every update of the two tables with this text, which should
    // reach the user unchanged. Both tables are needed because the units card writes to the
    // profile and the other cards write to the settings row.
    await(app.db().run([refusal](Connection& c) {
        for (const char* table : {"app_settings", "user_profiles"}) {
            c.customStatement(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                                             "'%2'); END")
                                  .arg(QLatin1String(table), refusal));
        }
    }));
    const qint64 revision = row().revision;
    // Each entry names the card that is locked during the write and the press that starts it.
    // Clearing the text size works as a case although no override is set, since writing "none"
    // again is still an update and so meets the trigger.
    const struct {
        const char* card;
        std::function<void(SettingsScreenTest&)> press;
    } cases[] = {
        {"coachCard", [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("coachSwitch"))); }},
        {"accessibilityCard", [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("reduceMotion"))); }},
        {"accessibilityCard", [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("chart_okabeIto"))); }},
        {"accessibilityCard", [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("useSystemTextScale"))); }},
        {"appearanceCard", [](SettingsScreenTest& t) { t.clickSegment(QStringLiteral("themeMode"), 0); }},
        {"appearanceCard",
         [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("swatch_") + TvlThemes::all().at(1).id())); }},
        {"modeCard", [](SettingsScreenTest& t) { t.click(t.find(QStringLiteral("mode_advanced"))); }},
        {"unitsCard", [](SettingsScreenTest& t) { t.clickSegment(QStringLiteral("unitSystem"), 1); }},
    };
    OverlayHost& host = OverlayHost::of(window.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // Removes the message of the case before, so that the wait below can be met only by a new
        // one. Deleting null on the first round does nothing.
        delete host.currentSnackBar();
        QWidget* card = find(QString::fromLatin1(c.card));
        c.press(*this);
        // Checked straight after the press with no event processed in between, so the card has to
        // lock itself within the click, before a second press could get in.
        EXPECT_FALSE(card->isEnabled());  // until the write answers
        ASSERT_TRUE(waitUntil([&] { return host.currentSnackBar() != nullptr; }));
        EXPECT_EQ(host.currentSnackBar()->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text(), refusal);
        EXPECT_TRUE(card->isEnabled());
    }
    settle();
    // No update got through, so the row still has the revision read before the first press.
    EXPECT_EQ(row().revision, revision);
    EXPECT_FALSE(find<SwitchRow>(QStringLiteral("coachSwitch"))->isChecked());  // the stored value stays on show
    EXPECT_EQ(find<SegmentedButton>(QStringLiteral("unitSystem"))->selectedIndex(), 0);
}

TEST_F(SettingsScreenTest, AnUnreadableSettingsRowReplacesTheListWithItsError) {
    // Deletes the one row the screen lives on. The statement is sent along with the table's name,
    // and the wait below is met only when the watched provider has read again and found nothing.
    await(app.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("DELETE FROM app_settings"), {}, {QStringLiteral("app_settings")});
    }));
    ASSERT_TRUE(waitUntil([&] { return app.scope().read(settingsProvider).hasError(); }));
    settle();
    EXPECT_FALSE(find(QStringLiteral("settingsScroll"))->isVisible());
    auto* error = find<QLabel>(QStringLiteral("settingsError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Settings could not be loaded: "))) << error->text().toStdString();
    // A label left to guess the format could take an error text with angle brackets for markup and
    // hide part of it; as plain text it is shown literally.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
}

// The program's style paints the standard controls from the theme; a style sheet anywhere would put every widget
// under it through Qt's slower style-sheet style again.
TEST_F(SettingsScreenTest, NoWidgetCarriesAStyleSheet) {
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // Fills the food packs slot, so the widgets of that card are checked along with the rest.
    placeFoodPacksCard(*screen, app.scope());
    settle();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        EXPECT_TRUE(w->styleSheet().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST_F(SettingsScreenTest, SavesScreenshotsInBothBrightnesses) {
    // Beside the other screens' pictures in the build tree.
    const QString local = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    ASSERT_TRUE(QDir().mkpath(local));
    for (const QSize size : {QSize(1440, 900), QSize(720, 900), QSize(500, 800)}) {
        const int width = size.width();
        window->resize(size);
        find<QWidget>(QStringLiteral("settingsList"))->adjustSize();
        for (bool dark : {true, false}) {
            applySettingsTheme(dark);
            settle();
            QWidget* list = find(QStringLiteral("settingsList"));
            // `grab()` paints the whole list, including the parts scrolled out of view, so one
            // picture holds the full column.
            const QImage shot = list->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            // The 720-pixel width carries no number in its name: `settings_dark`, but
            // `settings_1440_dark` and `settings_500_light`.
            const QString stem =
                (width == 720 ? QStringLiteral("settings") : QStringLiteral("settings_%1").arg(width)) +
                (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
            // The whole column, and window-sized parts of it that can be looked at one by one.
            QList<std::pair<QString, QImage>> images{{stem, shot}};
            // Cuts the column into pieces of at most 1000 pixels. A height of 2300 gives parts 1
            // to 3, starting at 0, 1000 and 2000, the last one 300 high.
            for (int top = 0, part = 1; top < shot.height(); top += 1000, ++part)
                images.append({stem + QStringLiteral("_%1").arg(part),
                               shot.copy(0, top, shot.width(), std::min(1000, shot.height() - top))});
            for (const auto& [name, image] : images)
                EXPECT_TRUE(image.save(local + QLatin1Char('/') + name + QStringLiteral(".png")));
            test::expectSoundScreen(*window, stem);
        }
    }
    // The theme outlives this test's window, so the dark one is put back for whatever runs next in
    // the process.
    applySettingsTheme(true);
}

// ---------------------------------------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, SectionsStackWithoutOverlapAndHoldTheirCards) {
    for (const int width : {1440, 500}) {
        window->resize(width, 900);
        settle();
        QWidget* list = find(QStringLiteral("settingsList"));
        // Starts at -1 so that a first section at 0 passes. `bottom()` is the last row inside a
        // rectangle: a section 100 high at 0 ends at 99, so one starting at 100 passes and one
        // starting at 99 overlaps.
        int previousBottom = -1;
        for (QObject* child : list->children()) {
            auto* box = qobject_cast<QWidget*>(child);
            // The children include the layout object, which is no widget, and sections that are
            // hidden and keep a stale position; neither takes part.
            if (!box || !box->isVisibleTo(screen)) continue;
            EXPECT_GT(box->geometry().top(), previousBottom) << width << " " << box->objectName().toStdString();
            previousBottom = box->geometry().bottom();
            for (QObject* inner : box->children()) {
                auto* card = qobject_cast<QWidget*>(inner);
                if (!card || !card->isVisibleTo(screen)) continue;
                // A child's geometry is in its parent's coordinates, so it is compared with the
                // section's own `rect()`, not with its place in the list.
                EXPECT_LE(card->geometry().bottom(), box->rect().bottom())
                    << width << " " << card->objectName().toStdString() << " sticks out of its section";
            }
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(screen) || !label->wordWrap()) continue;
                // A wrapped label needs more height the narrower it gets; one that is given less
                // than `heightForWidth` loses its last lines. The 500-pixel window makes this most
                // likely.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << width << " \"" << label->text().left(40).toStdString() << "\" is cut off";
            }
        }
    }
}

TEST_F(SettingsScreenTest, EveryCardHasTheSameInset) {
    placeFoodPacksCard(*screen, app.scope());
    settle();
    const QList<TvlCard*> cards = screen->findChildren<TvlCard*>();
    // Guards the loop: with no cards found it would pass without checking anything.
    ASSERT_GE(cards.size(), 8);
    for (TvlCard* card : cards) {
        SCOPED_TRACE(card->objectName().toStdString());
        EXPECT_EQ(card->contentLayout()->contentsMargins(), QMargins(12, 12, 12, 12));
    }
}

TEST_F(SettingsScreenTest, ChangingTheTextSizeKeepsThePlaceOnThePage) {
    window->resize(720, 600);
    settle();
    auto* scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without room to scroll there would be no place to keep, and the test would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // The text-size slider, in use, a little way down the view: every step of it changes the size of the page.
    auto* slider = find<QSlider>(QStringLiteral("textScale"));
    const auto inView = [&] { return slider->mapTo(scroll->viewport(), QPoint(0, 0)).y(); };
    // Scrolls until the slider is 120 pixels below the top of the view: at 620 on the page, the
    // bar goes to 500. The bar clamps values beyond its range, so the assertion below makes sure
    // the position was really reached.
    bar->setValue(slider->mapTo(scroll->widget(), QPoint(0, 0)).y() - 120);
    slider->setFocus(Qt::MouseFocusReason);
    settle();
    const int before = inView();
    ASSERT_NEAR(before, 120, 1);
    // Larger, smaller, then normal, each compared with the same starting position, so small shifts
    // can't add up unnoticed. The wait allows for the layout and the scroll correction taking a
    // few turns.
    for (const double scale : {1.6, 0.8, 1.0}) {
        SCOPED_TRACE(scale);
        ThemeHost::instance().setTextScaleOverride(scale);
        EXPECT_TRUE(waitUntil([&] { return std::abs(inView() - before) <= 1; }))
            << "the slider moved to " << inView() << " in the view";
    }
    // Leaves the shared host without an override; the last 1.0 would otherwise stay fixed for
    // later tests.
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
}

}  // namespace
}  // namespace tvl
