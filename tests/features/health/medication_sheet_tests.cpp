// The dose and reminders sheet: what it opens with, the times and days it edits, and what Save and Clear write.

#include "features/common/medical/medication_sheet.h"

#include "health_fixture.h"

#include "platform/ui/chips.h"
#include "platform/ui/switch_row.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Each test starts with a profile, one stored medication and an open window, but no schedule.
// openSheet() shows the sheet and waits for its load, and stored() reads the schedule back from
// the health store, so a test compares what was written and not just what the sheet displays.
class MedicationSheetTest : public test::HealthWindowTest {
protected:
    void SetUp() override {
        HealthWindowTest::SetUp();
        makeProfile();
        NewHealthEntry e;
        e.name = QStringLiteral("Metformin");
        e.kind = HealthEntryKind::medication;
        entry_ = await(health().addForProfile(profile_, e));
        // The sheet is shown as a layer on the stack, so a bare widget is enough for the page
        // under it.
        open(new QWidget);
    }
    MedicationSheet* openSheet() {
        showMedicationSheet(stack_, *scope_, entry_, QStringLiteral("Metformin"));
        EXPECT_TRUE(layerOpen());
        auto* sheet = inTopLayer<MedicationSheet>(QStringLiteral("medicationSheet"));
        // An open layer does not prove that the stored values are in the fields, so the sheet is
        // handed to a test only once it reports itself loaded.
        EXPECT_TRUE(waitUntil([sheet] { return sheet->isLoaded(); }));
        return sheet;
    }
    // Empty when the entry has no schedule at all. That differs from a schedule with nothing but
    // defaults: Save on an untouched sheet gives the second, Clear gives the first.
    std::optional<MedicationSchedule> stored() { return await(health().scheduleFor(entry_)); }

    QString entry_;
};

TEST_F(MedicationSheetTest, AnEntryWithoutAScheduleOpensWithTheDefaultsAndSavesThem) {
    MedicationSheet* sheet = openSheet();
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("sheetTitle"))->text(), QStringLiteral("Metformin"));
    EXPECT_TRUE(byName<QLineEdit>(sheet, QStringLiteral("medicationAmount"))->text().isEmpty());
    EXPECT_TRUE(sheet->timeLabels().isEmpty());
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(byName<QAbstractButton>(sheet, QStringLiteral("med-day-%1").arg(i))->isChecked()) << i;
    }
    EXPECT_EQ(sheet->daysText(), QStringLiteral("Every day"));
    EXPECT_FALSE(byName<SwitchRow>(sheet, QStringLiteral("medicationToday"))->isChecked());
    auto* notify = byName<SwitchRow>(sheet, QStringLiteral("medicationNotify"));
    EXPECT_FALSE(notify->isChecked());
    EXPECT_FALSE(notify->isEnabled());

    click(byName(sheet, QStringLiteral("medicationSave")));
    ASSERT_TRUE(layersClosed());
    // An optional equals a plain value only if it holds one, so this also proves that Save wrote a
    // schedule.
    EXPECT_EQ(stored(), MedicationSchedule{});
}

TEST_F(MedicationSheetTest, TimesStayInOrderWithoutRepeatsAndDaysFollowTheToggles) {
    MedicationSheet* sheet = openSheet();
    // Times are minutes after midnight: 20 * 60 is 1200, shown as 20:00, and 8 * 60 is 480, shown
    // as 08:00. The later one goes in first and 480 goes in twice, to check the sorting and the
    // dropping of repeats.
    sheet->addTime(20 * 60);
    sheet->addTime(8 * 60);
    sheet->addTime(8 * 60);
    EXPECT_EQ(sheet->timeLabels(), (QStringList{QStringLiteral("08:00"), QStringLiteral("20:00")}));
    // The object name carries the minutes. Counting the widgets shows a second 08:00 chip even if
    // timeLabels() listed that time once.
    EXPECT_EQ(sheet->findChildren<TvlChip*>(QStringLiteral("medicationTime_480")).size(), 1);

    // The chip's close mark takes its time away.
    Q_EMIT byName<TvlChip>(sheet, QStringLiteral("medicationTime_1200"))->removeRequested();
    EXPECT_EQ(sheet->timeLabels(), (QStringList{QStringLiteral("08:00")}));

    // A click toggles and all seven days start switched on, so taking away 5 and 6, the weekend,
    // leaves days 0 to 4.
    click(byName(sheet, QStringLiteral("med-day-5")));
    click(byName(sheet, QStringLiteral("med-day-6")));
    EXPECT_EQ(sheet->daysText(), QStringLiteral("Weekdays"));
    for (int i = 0; i < 5; ++i) click(byName(sheet, QStringLiteral("med-day-%1").arg(i)));
    EXPECT_EQ(sheet->daysText(), QStringLiteral("No days"));
    EXPECT_FALSE(byName<QAbstractButton>(sheet, QStringLiteral("med-day-0"))->isChecked());

    // Save trims the blanks around the amount but keeps the one inside it.
    typeText(byName(sheet, QStringLiteral("medicationAmount")), QStringLiteral("  500 mg  "));
    byName<SwitchRow>(sheet, QStringLiteral("medicationToday"))->setChecked(true);
    click(byName(sheet, QStringLiteral("medicationSave")));
    ASSERT_TRUE(layersClosed());
    MedicationSchedule expected;
    expected.dose = QStringLiteral("500 mg");
    expected.timesOfDay = {480};
    // Choosing no day is stored as an empty mask and is not turned back into the default of every
    // day.
    expected.daysMask = 0;
    expected.onDashboard = true;
    EXPECT_EQ(stored(), expected);

    // Opened again, the sheet shows what was stored.
    sheet = openSheet();
    EXPECT_EQ(byName<QLineEdit>(sheet, QStringLiteral("medicationAmount"))->text(), QStringLiteral("500 mg"));
    EXPECT_EQ(sheet->timeLabels(), (QStringList{QStringLiteral("08:00")}));
    EXPECT_EQ(sheet->daysText(), QStringLiteral("No days"));
    EXPECT_TRUE(byName<SwitchRow>(sheet, QStringLiteral("medicationToday"))->isChecked());
}

TEST_F(MedicationSheetTest, AddATimeAsksForTheTimeStartingAtEight) {
    MedicationSheet* sheet = openSheet();
    click(byName(sheet, QStringLiteral("medicationAddTime")));
    // The picker is a second layer over the sheet. Once it is on top, inTopLayer() looks in the
    // picker.
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 2; }));
    auto* hour = inTopLayer<QLineEdit>(QStringLiteral("timePickerHour"));
    EXPECT_EQ(hour->text(), QStringLiteral("08"));
    EXPECT_EQ(inTopLayer<QLineEdit>(QStringLiteral("timePickerMinute"))->text(), QStringLiteral("00"));
    // Hours end at 23, so OK shows the error and leaves the picker open for another try in the
    // same field.
    typeText(hour, QStringLiteral("24"));
    click(inTopLayer(QStringLiteral("timePickerOk")));
    EXPECT_TRUE(inTopLayer(QStringLiteral("timePickerError"))->isVisible());
    typeText(hour, QStringLiteral("21"));
    // A single digit will do for the minute: 21 and 5 give 21 * 60 + 5 = 1265, shown as 21:05.
    typeText(inTopLayer(QStringLiteral("timePickerMinute")), QStringLiteral("5"));
    click(inTopLayer(QStringLiteral("timePickerOk")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));
    EXPECT_EQ(sheet->timeLabels(), (QStringList{QStringLiteral("21:05")}));
}

TEST_F(MedicationSheetTest, AnAmountOfBlanksIsNoDoseAndClearDropsTheSchedule) {
    MedicationSchedule kept;
    kept.dose = QStringLiteral("1 tablet");
    kept.timesOfDay = {450};
    await(health().setSchedule(entry_, kept));
    MedicationSheet* sheet = openSheet();
    typeText(byName(sheet, QStringLiteral("medicationAmount")), QStringLiteral("   "));
    click(byName(sheet, QStringLiteral("medicationSave")));
    ASSERT_TRUE(layersClosed());
    ASSERT_TRUE(stored().has_value());
    // Trimmed blanks leave nothing, which is stored as no dose and not as an empty string. The
    // time of 450 minutes, 07:30, survives the same Save.
    EXPECT_EQ(stored()->dose, std::nullopt);
    EXPECT_EQ(stored()->timesOfDay, QList<int>{450});

    sheet = openSheet();
    // This time is never saved, so Clear has both an edit and a stored schedule to drop.
    sheet->addTime(600);
    click(byName(sheet, QStringLiteral("medicationClear")));
    ASSERT_TRUE(layersClosed());
    EXPECT_EQ(stored(), std::nullopt);
    sheet = openSheet();
    EXPECT_TRUE(sheet->timeLabels().isEmpty());
    EXPECT_EQ(sheet->daysText(), QStringLiteral("Every day"));
}

}  // namespace
}  // namespace tvl
