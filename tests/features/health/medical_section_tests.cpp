// The medical record: the Medical tab and the profile's block over the primary profile, the tiles and their menu,
// and the entry sheet with the catalogue's suggestions, adding and editing.

#include "features/common/medical/medical_section.h"
#include "features/health/medical_tab.h"

#include "health_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Drives the medical widgets against the fixture's own repository and checks both what they
// display and what ends up stored. A typical test makes a profile, seeds entries through health(),
// opens the tab or sheet, acts on it, then reads tiles or storedEntries(). Seeding needs profile_,
// so makeProfile() comes before add(). Repository changes reach the widgets through streams, so
// checks that depend on a write poll with waitUntil() or shows() before reading. Tiles are found
// by title and sheet controls by object name, which makes both part of what these tests rely on.
class MedicalSectionTest : public test::HealthWindowTest {
protected:
    // Returns once the tab has left its loading state, which needs a profile, so call
    // makeProfile() first. The wait is an EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    MedicalTab* openTab() {
        auto* tab = new MedicalTab(*scope_);
        open(tab);
        EXPECT_TRUE(waitUntil([tab] { return tab->shownState() == QStringLiteral("content"); }));
        return tab;
    }
    // Writes straight to the repository, bypassing the sheet, and returns the new entry's uuid,
    // which later update and schedule calls take. It sets no catalogue key, so a test that needs
    // one builds its NewHealthEntry itself.
    QString add(const QString& name, HealthEntryKind kind, std::optional<QDateTime> since = std::nullopt,
                std::optional<QString> notes = std::nullopt) {
        NewHealthEntry e;
        e.name = name;
        e.kind = kind;
        e.diagnosedAt = since;
        e.notes = std::move(notes);
        return await(health().addForProfile(profile_, e));
    }
    // Looks the tile up afresh on every call, so a polling check reads the section as it stands at
    // that moment. A missing title throws instead of returning null, which lets callers chain on
    // the result; wait with shows() first so that the tile exists.
    EntryTile* tile(MedicalSection* section, const QString& name) {
        for (EntryTile* t : section->tiles()) {
            if (t->titleText() == name) return t;
        }
        throw test::WidgetProblem(QStringLiteral("No tile for ") + name);
    }
    // Waits for the section to show exactly these titles, top to bottom.
    bool shows(MedicalSection* section, const QStringList& titles) {
        // The list is rebuilt on each poll and compared whole, so a missing, extra or misplaced
        // tile keeps the wait going until it times out.
        return waitUntil([&] {
            QStringList shown;
            for (EntryTile* t : section->tiles()) shown.append(t->titleText());
            return shown == titles;
        });
    }
    // Presses the section's own add button, so the section must already be on screen with its
    // actions set. The sheet is taken from the top modal layer.
    EntrySheet* openAddSheet(MedicalSection* section) {
        click(byName(section, QStringLiteral("medicalAdd")));
        EXPECT_TRUE(layerOpen());
        return inTopLayer<EntrySheet>(QStringLiteral("entrySheet"));
    }
};

TEST_F(MedicalSectionTest, WaitsForAProfileAndShowsTheEmptyRecord) {
    auto* tab = new MedicalTab(*scope_);
    open(tab);
    // Wait until the provider has answered before looking at the state. Otherwise "loading" would
    // be seen simply because nothing had been read yet, not because there is no profile.
    EXPECT_TRUE(waitUntil([&] { return scope_->read(primaryProfileProvider).hasData(); }));
    EXPECT_EQ(tab->shownState(), QStringLiteral("loading"));
    // The profile is made while the tab is open, so the tab has to notice it by itself and move
    // from "loading" to "content".
    makeProfile();
    ASSERT_TRUE(waitUntil([tab] { return tab->shownState() == QStringLiteral("content"); }));
    MedicalSection* section = tab->section();
    EXPECT_TRUE(section->showsEmptyText());
    EXPECT_TRUE(section->headings().isEmpty());
    EXPECT_TRUE(byName(section, QStringLiteral("medicalAdd"))->isVisible());
    EXPECT_TRUE(byName(section, QStringLiteral("medicalDisclaimer"))->isVisible());
}

TEST_F(MedicalSectionTest, EntriesAreGroupedByKindWithTheirDetails) {
    makeProfile();
    // The medication and the injury are added before the conditions, so the grouped order expected
    // below can't come from the order of adding.
    const QString med = add(QStringLiteral("Levothyroxine"), HealthEntryKind::medication,
                            QDateTime(QDate(2021, 3, 14), QTime(0, 0)));
    add(QStringLiteral("Knee ligament"), HealthEntryKind::injury);
    add(QStringLiteral("Asthma"), HealthEntryKind::condition, std::nullopt, QStringLiteral("Inhaler before runs"));
    const QString old = add(QStringLiteral("Anaemia"), HealthEntryKind::condition);
    // Only the active flag is set in the change; the name and kind must survive, as the tile
    // checks below rely on them.
    HealthEntryChanges notCurrent;
    notCurrent.active = false;
    await(health().updateForProfile(old, notCurrent));
    MedicationSchedule schedule;
    schedule.dose = QStringLiteral("5 mg");
    // Times are minutes after midnight: 480 / 60 = 8 gives 08:00 and 1200 / 60 = 20 gives 20:00.
    schedule.timesOfDay = {480, 1200};
    // 31 is binary 11111, the five lowest day bits, which the tile words as "Weekdays".
    schedule.daysMask = 31;
    await(health().setSchedule(med, schedule));

    MedicalSection* section = openTab()->section();
    // Plain alphabetical order is ruled out within a kind: Anaemia, which is no longer current,
    // comes after Asthma.
    ASSERT_TRUE(shows(section, {QStringLiteral("Asthma"), QStringLiteral("Anaemia"), QStringLiteral("Levothyroxine"),
                                QStringLiteral("Knee ligament")}));
    // No allergy or intolerance was added and neither has a heading, so a kind without entries
    // leaves no empty group behind.
    EXPECT_EQ(section->headings(),
              (QStringList{QStringLiteral("CONDITIONS"), QStringLiteral("MEDICATIONS"), QStringLiteral("INJURIES")}));
    EXPECT_FALSE(section->showsEmptyText());
    // The schedules come by a stream of their own, maybe after the entries.
    EXPECT_TRUE(waitUntil([&] {
        return tile(section, QStringLiteral("Levothyroxine"))->subtitleText() ==
               QStringLiteral("Since March 2021 \u00b7 5 mg \u00b7 08:00, 20:00 \u00b7 Weekdays");
    })) << tile(section, QStringLiteral("Levothyroxine"))->subtitleText().toStdString();
    // Each part of the subtitle appears only when there is something to say: notes alone here, the
    // status alone for Anaemia, and an empty text for an entry with no details.
    EXPECT_EQ(tile(section, QStringLiteral("Asthma"))->subtitleText(), QStringLiteral("Inhaler before runs"));
    EXPECT_EQ(tile(section, QStringLiteral("Anaemia"))->subtitleText(), QStringLiteral("No longer current"));
    EXPECT_EQ(tile(section, QStringLiteral("Knee ligament"))->subtitleText(), QString());
    // An entry that is no longer current also has its title in the subtler colour; the current one
    // below keeps the normal text colour.
    EXPECT_EQ(textColour(byName<QLabel>(tile(section, QStringLiteral("Anaemia")), QStringLiteral("medicalEntryTitle"))),
              tvlPalette().textSubtle);
    EXPECT_EQ(textColour(byName<QLabel>(tile(section, QStringLiteral("Asthma")), QStringLiteral("medicalEntryTitle"))),
              tvlPalette().text);

    // The profile's block shows the same entries, without doses or times.
    auto* block = new ProfileMedical(*scope_);
    // The block is created without a parent and shown directly instead of through open(), so the
    // test deletes it itself at the end.
    block->show();
    ASSERT_TRUE(shows(block->section(), {QStringLiteral("Asthma"), QStringLiteral("Anaemia"),
                                         QStringLiteral("Levothyroxine"), QStringLiteral("Knee ligament")}));
    // Same medication as in the tab, whose subtitle went on with the dose, times and days; here
    // only the date part remains.
    EXPECT_EQ(tile(block->section(), QStringLiteral("Levothyroxine"))->subtitleText(),
              QStringLiteral("Since March 2021"));
    delete block;
}

TEST_F(MedicalSectionTest, TheOptionsButtonOpensTheMenuAtItselfAndAChoiceWrites) {
    makeProfile();
    add(QStringLiteral("Peanut"), HealthEntryKind::allergy);
    MedicalSection* section = openTab()->section();
    ASSERT_TRUE(shows(section, {QStringLiteral("Peanut")}));
    // Kept in a variable because the menu's anchor is compared with this very widget further down.
    QWidget* options = byName(tile(section, QStringLiteral("Peanut")), QStringLiteral("medicalEntryOptions"));
    click(options);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The cast gives null if the top layer is some other widget, and the ASSERT stops the test
    // before the pointer is used.
    auto* menu = qobject_cast<AnchoredMenu*>(host().modalLayers().last());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->anchor(), options);
    // The item's object name is "medicalEntry_" followed by its id, here the "toggle" id that
    // menuItems() lists.
    click(byName(menu, QStringLiteral("medicalEntry_toggle")));
    ASSERT_TRUE(waitUntil([&] { return tile(section, QStringLiteral("Peanut"))->subtitleText() ==
                                       QStringLiteral("No longer current"); }));
    // Choosing an item must also close the menu, leaving no modal layer over the section.
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

TEST_F(MedicalSectionTest, TheMenuOffersWhatFitsTheEntryAndWritesAtOnce) {
    makeProfile();
    add(QStringLiteral("Metformin"), HealthEntryKind::medication);
    add(QStringLiteral("Peanut"), HealthEntryKind::allergy);
    MedicalSection* section = openTab()->section();
    // Peanut was added second but comes first, since allergies are listed above medications.
    ASSERT_TRUE(shows(section, {QStringLiteral("Peanut"), QStringLiteral("Metformin")}));
    using Items = QList<std::pair<QString, QString>>;
    // Each pair is the visible label and the id that choose() takes. The dose item belongs to
    // medications only, so the allergy below has three items instead of four.
    EXPECT_EQ(tile(section, QStringLiteral("Metformin"))->menuItems(),
              (Items{{QStringLiteral("Edit"), QStringLiteral("edit")},
                     {QStringLiteral("Dose and reminders"), QStringLiteral("schedule")},
                     {QStringLiteral("Mark as no longer current"), QStringLiteral("toggle")},
                     {QStringLiteral("Remove"), QStringLiteral("remove")}}));
    EXPECT_EQ(tile(section, QStringLiteral("Peanut"))->menuItems(),
              (Items{{QStringLiteral("Edit"), QStringLiteral("edit")},
                     {QStringLiteral("Mark as no longer current"), QStringLiteral("toggle")},
                     {QStringLiteral("Remove"), QStringLiteral("remove")}}));
    EXPECT_EQ(byName(tile(section, QStringLiteral("Peanut")), QStringLiteral("medicalEntryOptions"))->toolTip(),
              QStringLiteral("Options for Peanut"));

    // choose() acts on the id directly, without opening the menu, so this covers the action apart
    // from the popup.
    tile(section, QStringLiteral("Peanut"))->choose(QStringLiteral("toggle"));
    ASSERT_TRUE(waitUntil([&] { return tile(section, QStringLiteral("Peanut"))->subtitleText() ==
                                       QStringLiteral("No longer current"); }));
    // Index 1 is the toggle in an allergy's menu, after Edit. Its label names what a press would
    // do next, so it flips with the entry's state while the id stays "toggle".
    EXPECT_EQ(tile(section, QStringLiteral("Peanut"))->menuItems().at(1).first, QStringLiteral("Mark as current"));
    tile(section, QStringLiteral("Peanut"))->choose(QStringLiteral("toggle"));
    // The second toggle brings the entry back to current, and with no date or notes its subtitle
    // is empty again.
    ASSERT_TRUE(waitUntil([&] { return tile(section, QStringLiteral("Peanut"))->subtitleText().isEmpty(); }));

    tile(section, QStringLiteral("Metformin"))->choose(QStringLiteral("remove"));
    ASSERT_TRUE(shows(section, {QStringLiteral("Peanut")}));
    // Removal takes effect without asking first. The stored count below shows that the entry left
    // the repository as well as the screen.
    EXPECT_TRUE(services_->confirmations().isEmpty());
    EXPECT_EQ(storedEntries().size(), 1);
}

// A change to the record keeps the tiles that stay, so the one the keyboard is on keeps the focus; when that one
// goes, the focus passes to the tile now in its place rather than leaving the section.
TEST_F(MedicalSectionTest, TheFocusedTileKeepsTheFocusAcrossAChangeAndHandsItOnWhenRemoved) {
    makeProfile();
    add(QStringLiteral("Asthma"), HealthEntryKind::condition);
    add(QStringLiteral("Peanut"), HealthEntryKind::allergy);
    add(QStringLiteral("Shellfish"), HealthEntryKind::allergy);
    MedicalSection* section = openTab()->section();
    ASSERT_TRUE(shows(section, {QStringLiteral("Asthma"), QStringLiteral("Peanut"), QStringLiteral("Shellfish")}));
    EntryTile* peanut = tile(section, QStringLiteral("Peanut"));
    peanut->setFocus(Qt::TabFocusReason);
    // Focus may arrive only after the event loop has run, so wait for it; the checks that follow
    // mean nothing unless the tile really had it.
    ASSERT_TRUE(waitUntil([&] { return peanut->hasFocus(); }));

    add(QStringLiteral("Metformin"), HealthEntryKind::medication);
    ASSERT_TRUE(shows(section, {QStringLiteral("Asthma"), QStringLiteral("Peanut"), QStringLiteral("Shellfish"),
                                QStringLiteral("Metformin")}));
    // Comparing pointers proves that the same widget was kept. A rebuilt tile with the same title
    // would fail here, and would have lost the focus.
    EXPECT_EQ(tile(section, QStringLiteral("Peanut")), peanut);
    EXPECT_TRUE(peanut->hasFocus());

    peanut->choose(QStringLiteral("remove"));
    ASSERT_TRUE(shows(section, {QStringLiteral("Asthma"), QStringLiteral("Shellfish"), QStringLiteral("Metformin")}));
    // Peanut was at index 1 and Shellfish moves up from index 2 into that place, so Shellfish
    // takes the focus. The peanut pointer must not be used after the removal.
    EXPECT_TRUE(waitUntil([&] { return tile(section, QStringLiteral("Shellfish"))->hasFocus(); }));
}

TEST_F(MedicalSectionTest, SuggestionsFollowTheKindAndTheTypedName) {
    makeProfile();
    EntrySheet* sheet = openAddSheet(openTab()->section());
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("sheetTitle"))->text(), QStringLiteral("Add an entry"));
    EXPECT_EQ(byName<TvlButton>(sheet, QStringLiteral("entrySave"))->text(), QStringLiteral("Add"));
    auto* name = byName<QLineEdit>(sheet, QStringLiteral("entryName"));
    // The name field takes the focus when the sheet opens, so typing can start without a click.
    EXPECT_TRUE(waitUntil([name] { return name->hasFocus(); }));

    // The number in the object name picks the kind: 1 is allergy, and further on 2 is intolerance
    // and 3 is medication.
    click(byName(sheet, QStringLiteral("entryKind_1")));
    EXPECT_EQ(sheet->kind(), HealthEntryKind::allergy);
    EXPECT_EQ(sheet->suggestionCaption(),
              QStringLiteral("Common entries, offered to save typing. Anything else can be typed instead."));
    // With the name still empty, all nine catalogue allergies are offered; the caption after
    // typing counts its matches against this total.
    EXPECT_EQ(sheet->suggestionLabels().size(), 9);
    // A match may fall anywhere in the name: "nut" is found at the end of Peanut and inside Tree
    // nuts, giving 2 of 9.
    typeText(name, QStringLiteral("nut"));
    EXPECT_EQ(sheet->suggestionCaption(),
              QStringLiteral("2 of 9 match what you have typed. Anything else can be typed instead."));
    EXPECT_EQ(sheet->suggestionLabels(), (QStringList{QStringLiteral("Tree nuts"), QStringLiteral("Peanut")}));

    // The catalogue holds no medications: nothing is offered, and a typed name is fine as it is.
    click(byName(sheet, QStringLiteral("entryKind_3")));
    EXPECT_TRUE(sheet->suggestionLabels().isEmpty());
    EXPECT_TRUE(sheet->suggestionCaption().startsWith(QStringLiteral("Nothing in the list matches that.")));
    // typeText() replaces what the field held, so this empties it. With no medications in the list
    // and nothing typed, there is nothing to explain and the caption goes too.
    typeText(name, QString());
    EXPECT_TRUE(sheet->suggestionCaption().isEmpty());
}

TEST_F(MedicalSectionTest, AChosenSuggestionKeepsItsKeyUntilTheNameIsTyped) {
    makeProfile();
    MedicalSection* section = openTab()->section();
    // Each row is one path from picking Egg to saving, with the name and key that should be
    // stored. Only typing breaks the tie to the catalogue; changing the kind doesn't, so
    // "allergy_egg" can end up on an intolerance.
    const struct {
        const char* what;
        bool typeAfter;
        bool changeKindAfter;
        std::optional<QString> key;
        QString name;
    } cases[] = {
        {"chosen", false, false, QStringLiteral("allergy_egg"), QStringLiteral("Egg")},
        {"chosen, then a letter typed", true, false, std::nullopt, QStringLiteral("Eggs")},
        {"chosen, then the kind changed", false, true, QStringLiteral("allergy_egg"), QStringLiteral("Egg")},
    };
    for (const auto& c : cases) {
        EntrySheet* sheet = openAddSheet(section);
        click(byName(sheet, QStringLiteral("entryKind_1")));
        click(byName(sheet, QStringLiteral("entrySuggestion_allergy_egg")));
        auto* name = byName<QLineEdit>(sheet, QStringLiteral("entryName"));
        EXPECT_EQ(name->text(), QStringLiteral("Egg")) << c.what;
        // Uses keyClicks because typeText() would replace the name; here one letter is added to
        // the chosen text, turning "Egg" into "Eggs" and dropping the key.
        if (c.typeAfter) QTest::keyClicks(name, QStringLiteral("s"));
        if (c.changeKindAfter) click(byName(sheet, QStringLiteral("entryKind_2")));
        click(byName(sheet, QStringLiteral("entrySave")));
        ASSERT_TRUE(layersClosed()) << c.what;
        QList<HealthEntry> stored = storedEntries();
        ASSERT_EQ(stored.size(), 1) << c.what;
        EXPECT_EQ(stored.front().name, c.name) << c.what;
        EXPECT_EQ(stored.front().catalogueKey, c.key) << c.what;
        EXPECT_EQ(stored.front().kind, c.changeKindAfter ? HealthEntryKind::intolerance : HealthEntryKind::allergy);
        EXPECT_TRUE(stored.front().active);
        // The rows share one profile and section, so each pass clears its entry. Without this the
        // next pass would find two stored entries and fail its size check.
        await(health().removeForProfile(stored.front().uuid));
    }
}

TEST_F(MedicalSectionTest, AddingTrimsAndABlankNameSavesNothing) {
    makeProfile();
    EntrySheet* sheet = openAddSheet(openTab()->section());
    // Three spaces trim to nothing, so Save must neither write nor close the sheet; the same sheet
    // is then reused for the valid entry.
    typeText(byName(sheet, QStringLiteral("entryName")), QStringLiteral("   "));
    click(byName(sheet, QStringLiteral("entrySave")));
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_EQ(topLayer()->findChild<EntrySheet*>(), sheet);

    typeText(byName(sheet, QStringLiteral("entryName")), QStringLiteral("  Coeliac disease "));
    // Sets the day directly; going through the calendar has a test of its own.
    sheet->setSince(QDate(2019, 6, 2));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("entryDate"))->text(), QStringLiteral("Since 2019-06-02"));
    byName<QPlainTextEdit>(sheet, QStringLiteral("entryNotes"))->setPlainText(QStringLiteral("   "));
    click(byName(sheet, QStringLiteral("entrySave")));
    ASSERT_TRUE(layersClosed());
    const QList<HealthEntry> stored = storedEntries();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().name, QStringLiteral("Coeliac disease"));
    // The sheet deals in whole days, while the stored value is a date and time, so the chosen day
    // is kept as its midnight.
    EXPECT_EQ(stored.front().since, QDateTime(QDate(2019, 6, 2), QTime(0, 0)));
    // Notes made only of spaces count as none when adding, so the field is stored unset, not as an
    // empty string.
    EXPECT_EQ(stored.front().notes, std::nullopt);
}

TEST_F(MedicalSectionTest, TheDatePickerSetsTheDayAndClearRemovesIt) {
    makeProfile();
    EntrySheet* sheet = openAddSheet(openTab()->section());
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("entryDate"))->text(), QStringLiteral("No date recorded"));
    EXPECT_FALSE(byName(sheet, QStringLiteral("entryClearDate"))->isVisible());
    click(byName(sheet, QStringLiteral("entrySetDate")));
    // Two layers are expected: the entry sheet and the picker on top of it. Confirming brings the
    // count back to one, with the sheet still open.
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 2; }));
    auto* calendar = inTopLayer<QCalendarWidget>(QStringLiteral("datePickerCalendar"));
    // The test clock sets the limits, so the result doesn't hang on the real date. The latest day
    // is today; the earliest is 1 January a hundred years back, so any day in 2024 would give
    // 1924-01-01.
    EXPECT_EQ(calendar->maximumDate(), clock_->today());
    EXPECT_EQ(calendar->minimumDate(), QDate(clock_->today().year() - 100, 1, 1));
    // No date is recorded yet, so the calendar starts on today. That is only a starting point: the
    // sheet takes a date once OK is pressed.
    EXPECT_EQ(calendar->selectedDate(), clock_->today());
    // A leap day, which exists in 2020, must come back from the picker unchanged.
    calendar->setSelectedDate(QDate(2020, 2, 29));
    click(inTopLayer(QStringLiteral("datePickerOk")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));
    EXPECT_EQ(sheet->since(), QDate(2020, 2, 29));
    EXPECT_TRUE(waitUntil([&] { return byName(sheet, QStringLiteral("entryClearDate"))->isVisible(); }));
    click(byName(sheet, QStringLiteral("entryClearDate")));
    EXPECT_EQ(sheet->since(), std::nullopt);
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("entryDate"))->text(), QStringLiteral("No date recorded"));
}

TEST_F(MedicalSectionTest, EditingChangesWhatWasEditedAndNeverTheKeyOrTheCurrentFlag) {
    makeProfile();
    // Built by hand instead of with add(), because the entry needs a catalogue key. Every optional
    // field is filled so that clearing and keeping can both be seen after the save.
    NewHealthEntry e;
    e.name = QStringLiteral("Egg");
    e.kind = HealthEntryKind::allergy;
    e.catalogueKey = QStringLiteral("allergy_egg");
    e.diagnosedAt = QDateTime(QDate(2015, 1, 9), QTime(0, 0));
    e.notes = QStringLiteral("Hives");
    const QString uuid = await(health().addForProfile(profile_, e));
    // The sheet doesn't get to set this flag in the test, so marking the entry as not current
    // first shows whether saving would quietly make it current again.
    HealthEntryChanges off;
    off.active = false;
    await(health().updateForProfile(uuid, off));
    MedicalSection* section = openTab()->section();
    ASSERT_TRUE(shows(section, {QStringLiteral("Egg")}));
    // Clicking the tile itself, not its options button, opens the sheet for editing, filled from
    // the stored entry.
    click(section->tiles().front());
    ASSERT_TRUE(layerOpen());
    auto* sheet = inTopLayer<EntrySheet>(QStringLiteral("entrySheet"));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("sheetTitle"))->text(), QStringLiteral("Edit entry"));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("entryDate"))->text(), QStringLiteral("Since 2015-01-09"));
    EXPECT_EQ(byName<QPlainTextEdit>(sheet, QStringLiteral("entryNotes"))->toPlainText(), QStringLiteral("Hives"));
    typeText(byName(sheet, QStringLiteral("entryName")), QStringLiteral("Egg white"));
    click(byName(sheet, QStringLiteral("entryClearDate")));
    byName<QPlainTextEdit>(sheet, QStringLiteral("entryNotes"))->setPlainText(QString());
    click(byName(sheet, QStringLiteral("entrySave")));
    ASSERT_TRUE(layersClosed());
    const QList<HealthEntry> stored = storedEntries();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().name, QStringLiteral("Egg white"));
    EXPECT_EQ(stored.front().since, std::nullopt);
    // Clearing the notes of an existing entry stores an empty string, and an unset value would
    // fail this check. This differs from adding, where blank notes stay unset.
    EXPECT_EQ(stored.front().notes, QString());
    // While adding, typing over a suggestion drops its key; while editing, the key stays even
    // though the name changed from "Egg" to "Egg white".
    EXPECT_EQ(stored.front().catalogueKey, QStringLiteral("allergy_egg"));
    EXPECT_FALSE(stored.front().active);
}

TEST_F(MedicalSectionTest, AFailedSaveKeepsTheSheetAndSaysWhy) {
    makeProfile();
    // The section starts with empty actions and is given working ones through setActions() before
    // it is opened.
    auto* section = new MedicalSection(*scope_, MedicalActions{}, QStringLiteral("Nothing yet"));
    // These are the ordinary repository actions; the failure comes from the overlong name entered
    // below, not from a stubbed action.
    MedicalActions failing = profileMedicalActions(scope_->read(healthRepositoryProvider), profile_);
    section->setActions(failing);
    open(section);
    EntrySheet* sheet = openAddSheet(section);
    // The table refuses names longer than 160 characters; the field holds no more, so go past it in code.
    auto* name = byName<QLineEdit>(sheet, QStringLiteral("entryName"));
    // QLineEdit cuts text to its maximum length, so the limit must be raised before setText().
    // Otherwise the 200 characters would be shortened to a name the table accepts.
    name->setMaxLength(400);
    name->setText(QString(200, QLatin1Char('x')));
    click(byName(sheet, QStringLiteral("entrySave")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(topLayer()->findChild<EntrySheet*>(), sheet);
    // Save has to be usable again after the failure, with the typed name still in place, so the
    // user can correct it and retry.
    EXPECT_TRUE(waitUntil([&] { return byName(sheet, QStringLiteral("entrySave"))->isEnabled(); }));
    EXPECT_EQ(name->text().size(), 200);
    EXPECT_TRUE(storedEntries().isEmpty());
}

}  // namespace
}  // namespace tvl
