/*
 * Opens the dashboard layout sheet over a real window, moves and switches its cards, and compares
 * what the sheet shows with what the repository holds. The fixture creates a profile first,
 * because layouts are stored per profile, and opens the sheet only after that profile has become
 * the primary one. Edits live in the sheet until Save; Cancel drops them and Default removes the
 * stored layout. After the sheet closes, its widgets must be fetched again through `open()`.
 */
#include "features/today/dashboard_layout_sheet.h"

#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "state/dashboard/dashboard_providers.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

class DashboardLayoutSheetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam");
        profile_ = await(app.scope().read(profileRepositoryProvider)->createProfile(request));
        // The sheet finds its profile through the scope, so the new one has to arrive there before
        // any test opens it.
        ASSERT_TRUE(waitUntil([&] { return app.scope().read(primaryProfileUuidProvider).has_value(); }));
        ASSERT_TRUE(showWindow(900, 800, true));
    }
    // Throws instead of asserting because it returns a value. The stored layout arrives after the
    // sheet is on screen, so it waits for both the data and a visible row before a test may press
    // anything.
    DashboardLayoutSheet* open() {
        BottomSheet* sheet = showDashboardLayoutSheet(window_.get(), app.scope());
        auto* content = qobject_cast<DashboardLayoutSheet*>(sheet->content());
        if (!content) throw WidgetProblem(QStringLiteral("The sheet did not open"));
        if (!waitUntil([&] { return content->shownLayout().has_value() && switchOf(content, "goals")->isVisible(); }))
            throw WidgetProblem(QStringLiteral("The layout never arrived"));
        return content;
    }
    static SwitchRow* switchOf(QWidget* sheet, const char* key) {
        return byName<SwitchRow>(sheet, QStringLiteral("switch_") + QLatin1String(key));
    }
    // Writes a layout as short texts in order, `goals+` for a card that is on and `weekly-` for
    // one that is off, so one comparison covers order and state.
    static QStringList keys(const DashboardLayout& layout) {
        QStringList out;
        for (const DashboardEntry& e : layout) out << dashboardCardKey(e.card) + (e.enabled ? "+" : "-");
        return out;
    }
    // Reads through a fresh subscription, independent of the sheet. `sub` is declared last and so
    // ends first, before the variable its callback writes to goes away. With nothing stored, the
    // watch delivers the default layout.
    DashboardLayout stored() {
        std::optional<DashboardLayout> latest;
        QObject context;
        const WatchSubscription sub = app.scope().read(dashboardRepositoryProvider)->watchLayout(profile_).listen(
            &context, [&](const DashboardLayout& l) { latest = l; });
        EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
        return latest.value_or(DashboardLayout{});
    }
    bool sheetOpen() { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }

    AppScope app;
    QString profile_;
};

TEST_F(DashboardLayoutSheetTest, ReorderingAndSwitchingAreSavedTogether) {
    DashboardLayoutSheet* sheet = open();
    // The handle moves its row with the arrow keys, as a drop would.
    pressKey(byName<IconButton>(sheet, QStringLiteral("handle_water")), Qt::Key_Up);
    pressKey(byName<IconButton>(sheet, QStringLiteral("handle_water")), Qt::Key_Up);
    sheet->moveEntry(6, 0);  // goals to the top
    click(switchOf(sheet, "weekly"));
    // Water starts fourth, after training, food and weekly; two steps up put it second. Goals then
    // goes from index 6 to 0 and pushes the others down by one.
    EXPECT_EQ(keys(*sheet->shownLayout()),
              (QStringList{"goals+", "training+", "water+", "food+", "weekly-", "medication+", "weight+"}));
    // Nothing is written before Save.
    EXPECT_EQ(stored(), defaultDashboardLayout());
    click(byName<QPushButton>(sheet, QStringLiteral("layoutSave")));
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    EXPECT_EQ(keys(stored()),
              (QStringList{"goals+", "training+", "water+", "food+", "weekly-", "medication+", "weight+"}));
}

TEST_F(DashboardLayoutSheetTest, TheLastCardOnCannotBeSwitchedOff) {
    DashboardLayoutSheet* sheet = open();
    const char* all[] = {"training", "food", "weekly", "water", "medication", "weight", "goals"};
    QWidget* note = byName(sheet, QStringLiteral("lastCardNote"));
    // Switches off the first six and leaves goals, at index 6, as the last one on. The note must
    // stay hidden before each of these clicks.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(note->isVisible()) << i;
        click(switchOf(sheet, all[i]));
    }
    EXPECT_TRUE(waitUntil([&] { return note->isVisible(); }));
    EXPECT_TRUE(switchOf(sheet, "goals")->isChecked());
    EXPECT_FALSE(switchOf(sheet, "goals")->isEnabled());
    // With a second card on again, both can be switched off, one at a time.
    click(switchOf(sheet, "food"));
    EXPECT_TRUE(switchOf(sheet, "goals")->isEnabled());
    EXPECT_TRUE(switchOf(sheet, "food")->isEnabled());
    EXPECT_FALSE(note->isVisible());
}

TEST_F(DashboardLayoutSheetTest, CancelWritesNothingAndDefaultDeletesTheStoredLayout) {
    // Only two cards are stored, yet `open()` waits for the goals row, so the sheet has to list
    // cards the stored layout leaves out.
    await(app.scope().read(dashboardRepositoryProvider)
              ->saveLayout(profile_, {{DashboardCard::weight, false}, {DashboardCard::food, true}}));
    DashboardLayoutSheet* sheet = open();
    EXPECT_FALSE(switchOf(sheet, "weight")->isChecked());
    // An edit for Cancel to throw away: weight is on in the sheet, but must still be off in the
    // store.
    click(switchOf(sheet, "weight"));
    click(byName<QPushButton>(sheet, QStringLiteral("layoutCancel")));
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    EXPECT_EQ(stored().front(), (DashboardEntry{DashboardCard::weight, false}));

    sheet = open();
    // Default acts at once and closes the sheet by itself, without Save.
    click(byName<QPushButton>(sheet, QStringLiteral("layoutDefault")));
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    EXPECT_EQ(stored(), defaultDashboardLayout());
}

TEST_F(DashboardLayoutSheetTest, AFailedSaveKeepsTheSheetOpenSaysWhyAndGivesTheButtonsBack) {
    DashboardLayoutSheet* sheet = open();
    click(switchOf(sheet, "water"));
    // The trigger makes SQLite abort each insert into the layout table, so the sheet opens
    // normally and only the save fails.
    await(app.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TRIGGER no_layouts BEFORE INSERT ON dashboard_widgets BEGIN "
                                         "SELECT RAISE(ABORT, 'the disk is full'); END"));
    }));
    auto* save = byName<QPushButton>(sheet, QStringLiteral("layoutSave"));
    click(save);
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).currentSnackBar() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return save->isEnabled(); }));
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(switchOf(sheet, "water")->isChecked());  // the user's choice is still there
    EXPECT_EQ(stored(), defaultDashboardLayout());         // and nothing was half written
}

}  // namespace
}  // namespace tvl
