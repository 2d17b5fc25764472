// The lab screens: the panel list with its verdicts, the panel page with its results against the printed ranges,
// deleting a result and a panel, and the two sheets that type a report in.

#include "features/health/labs/lab_sheets.h"
#include "features/health/labs/labs_screen.h"

#include "health_fixture.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "features/common/field_widgets.h"
#include "platform/ui/theme_host.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Data goes straight into the database through panel and result, and the screens are then driven
// by clicks, keys and drags. The lookups card and row return null when nothing matches, so they
// can be polled while a screen is still loading.
class LabsScreenTest : public test::HealthWindowTest {
protected:
    // Needs makeProfile first, as the panel is stored under profile_. The default sample date is 5
    // March 2024, which is the date the meta line checks expect wherever none is passed.
    QString panel(const QString& name, std::optional<bool> fasting = std::nullopt,
                  std::optional<QString> laboratory = std::nullopt, std::optional<QString> provider = std::nullopt,
                  QDateTime at = QDateTime(QDate(2024, 3, 5), QTime(7, 40))) {
        return await(labs().addPanel(profile_, name, at, fasting, laboratory, provider));
    }
    QString result(const QString& panelUuid, const QString& name, std::optional<double> value,
                   std::optional<double> low = std::nullopt, std::optional<double> high = std::nullopt,
                   std::optional<QString> unit = std::nullopt, std::optional<QString> text = std::nullopt) {
        // The order differs from this helper's own: text and unit come before the bounds here, and
        // text before unit. Both are optional strings, so swapping them would still compile.
        return await(labs().addResult(panelUuid, name, value, text, unit, low, high));
    }
    // Returns at once, before the cards have been read. Callers wait for the cards or for a state.
    LabsScreen* openList() {
        auto* screen = new LabsScreen(*scope_);
        open(screen);
        return screen;
    }
    LabPanelCard* card(LabsScreen* screen, const QString& uuid) {
        for (LabPanelCard* c : screen->cards()) {
            if (c->panel().uuid == uuid) return c;
        }
        return nullptr;
    }
    // Opens the page the way a user does, by clicking the card's frame. Depth counts the pages
    // above the base, so 1 means that the panel page has been pushed. The checks are EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    LabPanelScreen* openPanel(LabsScreen* screen, const QString& uuid) {
        EXPECT_TRUE(waitUntil([&] { return card(screen, uuid) != nullptr; }));
        click(byName(card(screen, uuid), QStringLiteral("labPanelCardFrame")));
        EXPECT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
        auto* page = qobject_cast<LabPanelScreen*>(stack_->top());
        // The page is pushed before its panel has been read. Waiting for "content" lets callers
        // check titles and texts straight away.
        EXPECT_TRUE(waitUntil([page] { return page->shownState() == QStringLiteral("content"); }));
        return page;
    }
    // Finds the first row with that name, so tests give each result in a panel its own name. A
    // pointer kept from here must not be used once its row has been deleted.
    LabResultRow* row(LabPanelScreen* page, const QString& name) {
        for (LabResultRow* r : page->rows()) {
            if (r->nameText() == name) return r;
        }
        return nullptr;
    }
};

// The empty state is awaited, not checked at once, because the list has to read the database
// before it can say that there are no panels.
TEST_F(LabsScreenTest, WithoutPanelsTheListSaysSoAndOffersToAddOne) {
    makeProfile();
    LabsScreen* screen = openList();
    ASSERT_TRUE(waitUntil([screen] { return screen->shownState() == QStringLiteral("empty"); }));
    EXPECT_TRUE(byName(screen, QStringLiteral("labsEmptyTitle"))->isVisible());
    EXPECT_EQ(screen->fab()->text(), QStringLiteral("Add a panel"));
}

// The June panel is written after the March one but must come first, which shows that the order
// follows the sample date and not the order of writing. The four panels also cover one result
// outside its range (5.6 against at most 5.0), several inside, a single one inside, and none at
// all.
TEST_F(LabsScreenTest, CardsGiveEachPanelsVerdictLatestSampleFirst) {
    makeProfile();
    const QString one = panel(QStringLiteral("Potassium check"), true, QStringLiteral("North Lab"));
    result(one, QStringLiteral("Potassium"), 5.6, 3.5, 5.0);
    const QString three = panel(QStringLiteral("Lipid panel"), false, std::nullopt, std::nullopt,
                                QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    for (const char* n : {"LDL", "HDL", "Triglycerides"}) result(three, QLatin1String(n), 1.0, 0.5, 2.0);
    const QString single = panel(QStringLiteral("Ferritin"), std::nullopt, std::nullopt, std::nullopt,
                                 QDateTime(QDate(2023, 1, 2), QTime(9, 0)));
    result(single, QStringLiteral("Ferritin"), 80, 30.0, 400.0);
    const QString empty = panel(QStringLiteral("Thyroid"), std::nullopt, std::nullopt, std::nullopt,
                                QDateTime(QDate(2022, 1, 2), QTime(9, 0)));
    LabsScreen* screen = openList();
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 4; }));
    QStringList order;
    for (LabPanelCard* c : screen->cards()) order.append(c->panel().uuid);
    EXPECT_EQ(order, (QStringList{three, one, single, empty}));

    const struct {
        QString uuid;
        QString meta;
        QString summary;
        bool warning;
    } cases[] = {
        {one, QStringLiteral("5 Mar 2024 \u00b7 North Lab \u00b7 fasting"),
         QStringLiteral("1 result, 1 outside the range your laboratory printed"), true},
        {three, QStringLiteral("1 Jun 2024 \u00b7 not fasting"),
         QStringLiteral("3 results, none outside the range your laboratory printed"), false},
        {single, QStringLiteral("2 Jan 2023"), QStringLiteral("1 result, none outside the range your laboratory printed"),
         false},
        {empty, QStringLiteral("2 Jan 2022"), QStringLiteral("No results entered yet"), false},
    };
    for (const auto& c : cases) {
        LabPanelCard* shown = card(screen, c.uuid);
        // Each card reads its own results after it appears, so the summary is awaited card by
        // card. The warning state and the colour depend on those results and are checked only
        // afterwards.
        ASSERT_TRUE(waitUntil([&] { return shown->summaryText() == c.summary; })) << shown->summaryText().toStdString();
        EXPECT_EQ(shown->metaText(), c.meta);
        EXPECT_EQ(shown->summaryIsWarning(), c.warning) << c.summary.toStdString();
        // The drawn colour is compared as well as the flag, so a card that knows of the warning
        // but does not show it fails too. A panel without results is muted, not a warning.
        const QColor colour = textColour(byName<QLabel>(shown, QStringLiteral("labPanelCardSummary")));
        EXPECT_EQ(colour, c.warning ? tvlPalette().warning : tvlPalette().textMuted);
    }
}

// One row for each outcome: potassium inside its range is muted, sodium at 128 is below 135 and so
// gets "low" and the warning colour, and a text result without a range gets no flag and the subtle
// colour. The unit stored with the text result must not show.
TEST_F(LabsScreenTest, ResultsShowTheirValueAgainstThePrintedRange) {
    makeProfile();
    const QString p = panel(QStringLiteral("Metabolic"), true, QStringLiteral("North Lab"), QStringLiteral("Dr Rivera"));
    result(p, QStringLiteral("Potassium"), 4.2, 3.5, 5.0, QStringLiteral("mmol/L"));
    result(p, QStringLiteral("Sodium"), 128, 135.0, 145.0, QStringLiteral("mmol/L"));
    result(p, QStringLiteral("Urine protein"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("mg/dL"),
           QStringLiteral("negative"));
    LabPanelScreen* page = openPanel(openList(), p);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Metabolic"));
    EXPECT_EQ(page->metaText(), QStringLiteral("5 Mar 2024 \u00b7 North Lab \u00b7 Dr Rivera"));
    EXPECT_FALSE(byName(page, QStringLiteral("labPanelNoResults"))->isVisible());
    const TvlPalette& palette = tvlPalette();
    const struct {
        const char* name;
        QString reference;
        QString value;
        QString flag;
        QColor colour;
    } cases[] = {
        {"Potassium", QStringLiteral("reference 3.5 \u2013 5.0 mmol/L"), QStringLiteral("4.2 mmol/L"), QString(),
         palette.textMuted},
        {"Sodium", QStringLiteral("reference 135.0 \u2013 145.0 mmol/L"), QStringLiteral("128 mmol/L"),
         QStringLiteral("low"), palette.warning},
        {"Urine protein", QStringLiteral("no range printed on the report"), QStringLiteral("negative"), QString(),
         palette.textSubtle},
    };
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 3; }));
    for (const auto& c : cases) {
        LabResultRow* r = row(page, QLatin1String(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->referenceText(), c.reference) << c.name;
        EXPECT_EQ(r->valueText(), c.value) << c.name;
        EXPECT_EQ(r->flagText(), c.flag) << c.name;
        EXPECT_EQ(r->valueColor(), c.colour) << c.name;
    }
}

// The mouse drags the row itself, at half its height, once in each direction. Positions derive
// from the row's width, so the test does not depend on the window's size.
TEST_F(LabsScreenTest, ASwipeTowardsTheStartDeletesAResultAndTheOtherWayDoesNothing) {
    makeProfile();
    const QString p = panel(QStringLiteral("Iron"));
    result(p, QStringLiteral("Ferritin"), 80, 30.0, 400.0);
    result(p, QStringLiteral("Transferrin"), 2.5, 2.0, 3.6);
    LabsScreen* list = openList();
    LabPanelScreen* page = openPanel(list, p);
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 2; }));
    LabResultRow* ferritin = row(page, QStringLiteral("Ferritin"));
    const int y = ferritin->height() / 2;
    const int w = ferritin->width();

    // From a quarter of the width almost to the right edge. The row must not follow the pointer,
    // and both results must still be stored after the release.
    QTest::mousePress(ferritin, Qt::LeftButton, {}, QPoint(w / 4, y));
    QTest::mouseMove(ferritin, QPoint(w - 4, y));
    QTest::mouseRelease(ferritin, Qt::LeftButton, {}, QPoint(w - 4, y));
    EXPECT_EQ(ferritin->swipeOffset(), 0);
    EXPECT_EQ(storedResults(p).size(), 2);

    // From the right edge leftwards. The offset is positive for this direction and is read while
    // the button is still down. The release comes near the left edge, so the drag covers nearly
    // the full width.
    QTest::mousePress(ferritin, Qt::LeftButton, {}, QPoint(w - 4, y));
    QTest::mouseMove(ferritin, QPoint(w / 2, y));
    EXPECT_GT(ferritin->swipeOffset(), 0);
    QTest::mouseMove(ferritin, QPoint(4, y));
    QTest::mouseRelease(ferritin, Qt::LeftButton, {}, QPoint(4, y));
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 1; }));
    EXPECT_EQ(storedResults(p).size(), 1);
    // The list under the page has to notice the deletion too. What is left is transferrin, 2.5
    // within 2.0 to 3.6, so its card goes from two results to one with none outside.
    EXPECT_TRUE(waitUntil([&] {
        return card(list, p)->summaryText() == QStringLiteral("1 result, none outside the range your laboratory printed");
    }));

    // From the keyboard, Delete does the same.
    LabResultRow* transferrin = row(page, QStringLiteral("Transferrin"));
    // The key press is meant for the focused row, so focus is given first, as if reached with Tab.
    transferrin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(transferrin, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return page->rows().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return byName(page, QStringLiteral("labPanelNoResults"))->isVisible(); }));
    // Neither deletion went through a confirmation: the scripted services recorded none.
    EXPECT_TRUE(services_->confirmations().isEmpty());
}

// Deletion is a two-step path: the app bar button opens a dialog, and only its confirm button
// deletes and leaves the page. Both ways of declining come first, so the panel has to survive them
// for the last part to work.
TEST_F(LabsScreenTest, DeletingAPanelAsksFirstAndReturnsToTheList) {
    makeProfile();
    const QString p = panel(QStringLiteral("Vitamin D"));
    result(p, QStringLiteral("25-OH vitamin D"), 40, 30.0, 100.0);
    LabsScreen* list = openList();
    LabPanelScreen* page = openPanel(list, p);
    const auto deleteButton = [&] { return byName<QToolButton>(page->appBar(), QStringLiteral("labPanelDelete")); };
    EXPECT_EQ(deleteButton()->toolTip(), QStringLiteral("Delete this panel"));

    // "Keep" and Escape both leave the panel.
    for (bool escape : {false, true}) {
        click(deleteButton());
        ASSERT_TRUE(layerOpen());
        EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("labDeleteText"))->text(),
                  QStringLiteral("Every result on \"Vitamin D\" goes with it. A result without its date and "
                                 "laboratory has lost what made it meaningful."));
        if (escape) {
            // Sent to the layer itself, since that is what has to handle Escape.
            QTest::keyClick(topLayer(), Qt::Key_Escape);
        } else {
            click(inTopLayer(QStringLiteral("labDeleteKeep")));
        }
        ASSERT_TRUE(layersClosed());
        // Both halves matter: the panel is still stored, and the page is still open above the
        // list.
        EXPECT_EQ(storedPanels().size(), 1);
        EXPECT_EQ(stack_->depth(), 1);
    }

    click(deleteButton());
    ASSERT_TRUE(layerOpen());
    click(inTopLayer(QStringLiteral("labDeleteConfirm")));
    // Depth 0 means that the panel page was popped and the list is showing again.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_TRUE(storedPanels().isEmpty());
    // The panel's results must go with it. The query looks at the whole table, so a live result
    // left behind under the deleted panel would be counted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lab_results WHERE deleted_at IS NULL")), 0);
    EXPECT_TRUE(waitUntil([list] { return list->shownState() == QStringLiteral("empty"); }));
}

// The page is opened directly as the base, with an id that no panel has, as no card could lead
// there. It must settle on a message, and the button for adding a result must be hidden, since
// there is no panel to add it to.
TEST_F(LabsScreenTest, APanelPageForAPanelThatIsGoneSaysSo) {
    makeProfile();
    auto* page = new LabPanelScreen(*scope_, QStringLiteral("no-such-panel"));
    open(page);
    ASSERT_TRUE(waitUntil([page] { return page->shownState() == QStringLiteral("message"); }));
    EXPECT_EQ(page->message(), QStringLiteral("That panel no longer exists."));
    EXPECT_FALSE(page->fab()->isVisible());
}

// --- the sheets ----------------------------------------------------------------------------------------------------

class LabSheetsTest : public LabsScreenTest {
protected:
    // The sheets are opened without a lab screen behind them: a blank widget serves as the base,
    // and open also shows the window they appear in.
    void SetUp() override {
        LabsScreenTest::SetUp();
        makeProfile();
        open(new QWidget);
    }
    // Waits for the primary profile as well as the sheet, because Save does nothing while no
    // profile is known. Without the wait, a test that typed and saved quickly could find nothing
    // stored.
    AddPanelSheet* openPanelSheet() {
        showAddPanelSheet(stack_, *scope_);
        EXPECT_TRUE(layerOpen());
        EXPECT_TRUE(waitUntil([&] { return scope_->read(primaryProfileProvider).hasData(); }));
        return inTopLayer<AddPanelSheet>(QStringLiteral("addPanelSheet"));
    }
    // Needs no wait for the profile, since the result is stored under the panel whose uuid is
    // passed in.
    AddResultSheet* openResultSheet(const QString& panelUuid) {
        showAddResultSheet(stack_, *scope_, panelUuid);
        EXPECT_TRUE(layerOpen());
        return inTopLayer<AddResultSheet>(QStringLiteral("addResultSheet"));
    }
};

// The same sheet is saved twice, first with a name of spaces only and then with a real one. This
// shows that a refused save leaves it open and usable.
TEST_F(LabSheetsTest, APanelNeedsANameAndKeepsTheMomentTheSheetOpened) {
    AddPanelSheet* sheet = openPanelSheet();
    // The name field takes the focus by itself when the sheet opens, so typing can begin at once.
    EXPECT_TRUE(waitUntil([&] { return byName(sheet, QStringLiteral("labPanelName"))->hasFocus(); }));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("labPanelCollected"))->text(), QStringLiteral("Collected 14 Mar 2026"));
    const qint64 opened = clock_->nowMs();
    // Moves the clock on by 3,600,000 ms, one hour, after the sheet has opened. If the sheet read
    // the time when saving, the stored moment would be an hour later than the one compared below.
    clock_->setNowMs(opened + 3600000);
    typeText(byName(sheet, QStringLiteral("labPanelName")), QStringLiteral("   "));
    click(byName(sheet, QStringLiteral("labPanelSave")));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Give the panel a name."));
    EXPECT_TRUE(storedPanels().isEmpty());

    typeText(byName(sheet, QStringLiteral("labPanelName")), QStringLiteral(" Lipid panel "));
    // Optional fields are trimmed like the name, and one holding only spaces is stored as unset,
    // not as an empty string. The fasting chips are left alone here, which must also store as
    // unset.
    typeText(byName(sheet, QStringLiteral("labPanelLaboratory")), QStringLiteral("   "));
    typeText(byName(sheet, QStringLiteral("labPanelProvider")), QStringLiteral(" Dr Rivera "));
    click(byName(sheet, QStringLiteral("labPanelSave")));
    ASSERT_TRUE(layersClosed());
    const QList<LabPanel> panels = storedPanels();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.front().name, QStringLiteral("Lipid panel"));
    EXPECT_EQ(panels.front().collectedAt, opened);
    EXPECT_EQ(panels.front().laboratory, std::nullopt);
    EXPECT_EQ(panels.front().provider, QStringLiteral("Dr Rivera"));
    EXPECT_EQ(panels.front().fasting, std::nullopt);
}

// Runs the sheet once per chip and changes the date each time. The panels are read back together
// at the end, so each is named after its chip to be found again.
TEST_F(LabSheetsTest, TheFastingChipsAndAPickedDateAreStored) {
    const struct {
        const char* chip;
        std::optional<bool> fasting;
    } cases[] = {{"labFastingYes", true}, {"labFastingNo", false}, {"labFastingUnknown", std::nullopt}};
    for (const auto& c : cases) {
        AddPanelSheet* sheet = openPanelSheet();
        typeText(byName(sheet, QStringLiteral("labPanelName")), QLatin1String(c.chip));
        // "Yes" is chosen first in every case. For "No" and "Unknown" this proves that a later
        // choice replaces an earlier one, and for "Yes" that a second click on the chosen chip
        // does not clear it.
        click(byName(sheet, QStringLiteral("labFastingYes")));
        click(byName(sheet, QLatin1String(c.chip)));
        EXPECT_TRUE(byName<TvlChip>(sheet, QLatin1String(c.chip))->isChecked());
        click(byName(sheet, QStringLiteral("labPanelChangeDate")));
        // The date picker is a second layer over the sheet, and until it closes inTopLayer
        // searches the picker. Hence the waits for two layers here and for one again after OK.
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 2; }));
        auto* calendar = inTopLayer<QCalendarWidget>(QStringLiteral("datePickerCalendar"));
        EXPECT_EQ(calendar->minimumDate(), QDate(1996, 1, 1));
        // The last day offered is the manual clock's today, the same 14 March 2026 that the
        // untouched sheet shows, so a future sample date cannot be picked.
        EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 14));
        calendar->setSelectedDate(QDate(2025, 11, 3));
        click(inTopLayer(QStringLiteral("datePickerOk")));
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));
        EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("labPanelCollected"))->text(),
                  QStringLiteral("Collected 3 Nov 2025"));
        click(byName(sheet, QStringLiteral("labPanelSave")));
        ASSERT_TRUE(layersClosed()) << c.chip;
    }
    const QList<LabPanel> panels = storedPanels();
    ASSERT_EQ(panels.size(), 3);
    for (const auto& c : cases) {
        const auto it = std::find_if(panels.begin(), panels.end(),
                                     [&](const LabPanel& p) { return p.name == QLatin1String(c.chip); });
        ASSERT_NE(it, panels.end());
        EXPECT_EQ(it->fasting, c.fasting) << c.chip;
        // A picked day is stored as its midnight in local time. Only a date left untouched keeps
        // the time of day at which the sheet was opened.
        EXPECT_EQ(it->collectedAt, QDateTime(QDate(2025, 11, 3), QTime(0, 0)).toMSecsSinceEpoch()) << c.chip;
    }
}

// Built on LabsScreenTest and not on LabSheetsTest, whose SetUp would make a profile.
TEST_F(LabsScreenTest, WithoutAPrimaryProfileThePanelSheetIgnoresSave) {
    open(new QWidget);
    // Waits until the provider has answered that there is no profile. While it was still loading,
    // Save might be ignored for that reason and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = scope_->read(primaryProfileProvider);
        return p.hasData() && !p.value();
    }));
    showAddPanelSheet(stack_, *scope_);
    ASSERT_TRUE(layerOpen());
    auto* sheet = inTopLayer<AddPanelSheet>(QStringLiteral("addPanelSheet"));
    typeText(byName(sheet, QStringLiteral("labPanelName")), QStringLiteral("Lipid panel"));
    click(byName(sheet, QStringLiteral("labPanelSave")));
    // Ignored means that no error is shown, the same sheet is still open with its fields, and
    // nothing was written. The count has no filter on deleted rows, so it covers the whole table.
    EXPECT_EQ(sheet->errorText(), QString());
    EXPECT_EQ(topLayer()->findChild<AddPanelSheet*>(), sheet);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lab_panels")), 0);
}

// Each case fills a fresh sheet for the same panel. A case with an error must leave the sheet open
// and the table unchanged; one without must close the sheet and add one row.
TEST_F(LabSheetsTest, AResultIsCheckedThenStoredAsANumberOrAsPrintedText) {
    const QString p = panel(QStringLiteral("Mixed"));
    // A value that is not a number is kept as printed: "<5" and "5,2" become text. "NaN" does too,
    // although parseLabNumber reads it as a number. Equal bounds pass, and 1e3 against 5 to 5 is
    // high. A low bound of "1.2.3" cannot be read and is stored as unset, leaving 4 to be judged
    // against the upper bound 5 alone, hence "normal".
    const struct {
        const char* analyte;
        const char* value;
        const char* unit;
        const char* low;
        const char* high;
        QString error;  // empty: saved
        std::optional<double> number;
        std::optional<QString> text;
        std::optional<double> storedLow;
        std::optional<double> storedHigh;
        std::optional<QString> flag;
    } cases[] = {
        {"", "", "", "", "", QStringLiteral("Name the analyte."), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Glucose", "  ", "", "", "", QStringLiteral("Enter the result."), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Glucose", "5", "", "10", "5", QStringLiteral("The low end of the range is above the high end."), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"Glucose", "<5", "mmol/L", "", "", {}, std::nullopt, QStringLiteral("<5"), std::nullopt, std::nullopt, std::nullopt},
        {"Sodium", "5,2", "", "", "", {}, std::nullopt, QStringLiteral("5,2"), std::nullopt, std::nullopt, std::nullopt},
        {"Ferritin", "1e3", "ng/mL", "5", "5", {}, 1000.0, std::nullopt, 5.0, 5.0, QStringLiteral("high")},
        {"Iron", "4", "", "1.2.3", "5", {}, 4.0, std::nullopt, std::nullopt, 5.0, QStringLiteral("normal")},
        {"Marker", "NaN", "", "", "", {}, std::nullopt, QStringLiteral("NaN"), std::nullopt, std::nullopt, std::nullopt},
    };
    // Follows how many rows the panel should hold, so a refused case can be checked against the
    // rows saved before it.
    int saved = 0;
    for (const auto& c : cases) {
        AddResultSheet* sheet = openResultSheet(p);
        const QString fields[] = {QStringLiteral("labResultAnalyte"), QStringLiteral("labResultValue"),
                                  QStringLiteral("labResultUnit"), QStringLiteral("labResultLow"),
                                  QStringLiteral("labResultHigh")};
        const char* texts[] = {c.analyte, c.value, c.unit, c.low, c.high};
        for (int i = 0; i < 5; ++i) {
            // Fields with an empty text are not touched at all, which leaves them as the sheet
            // opened them.
            if (*texts[i]) typeText(byName(sheet, fields[i]), QLatin1String(texts[i]));
        }
        click(byName(sheet, QStringLiteral("labResultSave")));
        if (!c.error.isEmpty()) {
            EXPECT_EQ(sheet->errorText(), c.error) << c.analyte << " " << c.value;
            // A refused sheet stays open, so it is closed by hand. Otherwise the next case would
            // open its sheet on top of this one.
            closeLayerOf(sheet);
            ASSERT_TRUE(layersClosed());
            EXPECT_EQ(storedResults(p).size(), saved);
            continue;
        }
        ASSERT_TRUE(layersClosed()) << c.analyte;
        ++saved;
        const QList<LabResult> results = storedResults(p);
        // Looking up by name works because no analyte is saved twice: Glucose appears in three
        // cases, but two of them are refused.
        const auto it = std::find_if(results.begin(), results.end(),
                                     [&](const LabResult& r) { return r.name == QLatin1String(c.analyte); });
        ASSERT_NE(it, results.end()) << c.analyte;
        EXPECT_EQ(it->value, c.number) << c.analyte;
        EXPECT_EQ(it->textValue, c.text) << c.analyte;
        EXPECT_EQ(it->referenceLow, c.storedLow) << c.analyte;
        EXPECT_EQ(it->referenceHigh, c.storedHigh) << c.analyte;
        EXPECT_EQ(it->unit, *c.unit ? std::optional<QString>(QLatin1String(c.unit)) : std::nullopt) << c.analyte;
        // The flag is worked out from the row that was read back, so it also shows that the stored
        // number and bounds fit together. A text result has no number to compare and gets no flag.
        EXPECT_EQ(LabRepository::flagFor(*it), c.flag) << c.analyte;
    }
}

// The filter drops single characters and keeps the rest of the entry: "-1,5e3.2" loses the minus,
// the comma and the "e" and leaves "153.2". A bound can therefore be neither negative nor in
// exponent form, unlike the value field, which takes "1e3".
TEST_F(LabSheetsTest, TheBoundFieldsTakeOnlyDigitsAndFullStops) {
    AddResultSheet* sheet = openResultSheet(panel(QStringLiteral("Any")));
    auto* low = byName<QLineEdit>(sheet, QStringLiteral("labResultLow"));
    typeText(low, QStringLiteral("-1,5e3.2"));
    EXPECT_EQ(low->text(), QStringLiteral("153.2"));
    low->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("x4.5 "));
    // Pasting takes another path into the field than typing, and the same filter has to hold
    // there: "x4.5 " loses its letter and its trailing space. The field was cleared first, so only
    // the pasted text is compared.
    QTest::keyClick(low, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(low->text(), QStringLiteral("4.5"));
}

}  // namespace
}  // namespace tvl
