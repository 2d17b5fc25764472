// Pictures of the medical record, its sheets and the lab screens, at a wide and a narrow window in both themes,
// saved under the build tree (screenshots/health/) for a person to look at. Each picture is taken once what it is
// named after is on screen.

#include "features/health/labs/lab_sheets.h"
#include "features/health/labs/labs_screen.h"
#include "features/common/medical/medical_section.h"
#include "platform/ui/theme_host.h"
#include "features/health/medical_tab.h"
#include "features/common/medical/medication_sheet.h"

#include "health_fixture.h"
#include "support/test_folders.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::waitUntil;

class HealthScreenshots : public test::HealthWindowTest {
protected:
    void save(const QString& name) { saveScreenshot(test::screenshotDir(QStringLiteral("health")), name); }
};

// Fills one record and two panels, then walks the same screens for each of two themes and two
// sizes. Nothing in the loop may change the stored data, because every pass waits for the same
// counts of tiles, cards and rows.
TEST_F(HealthScreenshots, EveryScreenAndSheet) {
    makeProfile();
    HealthRepository repo = health();
    // Writes one entry and returns its uuid. An empty notes string is tested by its first
    // character and leaves the notes unset, and a missing date leaves diagnosedAt unset.
    const auto entry = [&](const char* name, HealthEntryKind kind, std::optional<QDate> since, const char* notes) {
        NewHealthEntry e;
        e.name = QLatin1String(name);
        e.kind = kind;
        if (since) e.diagnosedAt = QDateTime(*since, QTime(0, 0));
        if (*notes) e.notes = QLatin1String(notes);
        return await(repo.addForProfile(profile_, e));
    };
    entry("Asthma", HealthEntryKind::condition, QDate(2012, 4, 1), "Inhaler before long runs; cold air makes it worse.");
    // Added like the others and then switched to inactive by an update, so the tab also has an
    // entry that is no longer current. It still counts towards the five tiles awaited below.
    const QString old = entry("Iron-deficiency anaemia", HealthEntryKind::condition, QDate(2019, 9, 1), "");
    HealthEntryChanges off;
    off.active = false;
    await(repo.updateForProfile(old, off));
    entry("Peanut", HealthEntryKind::allergy, std::nullopt, "Carry two auto-injectors.");
    const QString med = entry("Levothyroxine", HealthEntryKind::medication, QDate(2021, 3, 14), "");
    MedicationSchedule schedule;
    schedule.dose = QStringLiteral("50 \u00b5g");
    // Minutes after midnight: 420 is 7 × 60, so 07:00, and 1260 is 21 × 60, so 21:00.
    schedule.timesOfDay = {420, 1260};
    // One bit per day: 31 is 1 + 2 + 4 + 8 + 16, the five weekdays.
    schedule.daysMask = 31;
    await(repo.setSchedule(med, schedule));
    entry("Left knee ACL reconstruction", HealthEntryKind::injury, QDate(2018, 11, 2), "No deep lunges.");

    LabRepository labsRepo = labs();
    const QString lipid = await(labsRepo.addPanel(profile_, QStringLiteral("Lipid panel"),
                                                  QDateTime(QDate(2026, 2, 20), QTime(8, 0)), true,
                                                  QStringLiteral("North Valley Laboratory"), QStringLiteral("Dr Rivera")));
    // The four results cover different looks of a row. LDL has only an upper bound and lies above
    // it (4.1 against 3.0), HDL has only a lower bound and clears it (1.4 against 1.0),
    // triglycerides sit inside a full range, and the last has printed text with no number, unit or
    // range.
    await(labsRepo.addResult(lipid, QStringLiteral("LDL cholesterol"), 4.1, std::nullopt, QStringLiteral("mmol/L"),
                             std::nullopt, 3.0));
    await(labsRepo.addResult(lipid, QStringLiteral("HDL cholesterol"), 1.4, std::nullopt, QStringLiteral("mmol/L"), 1.0,
                             std::nullopt));
    await(labsRepo.addResult(lipid, QStringLiteral("Triglycerides"), 1.2, std::nullopt, QStringLiteral("mmol/L"), 0.5,
                             1.7));
    await(labsRepo.addResult(lipid, QStringLiteral("Lipoprotein(a)"), std::nullopt, QStringLiteral("not detected"),
                             std::nullopt, std::nullopt, std::nullopt));
    // Has no results, and carries an older date than the lipid panel so that it is listed second.
    await(labsRepo.addPanel(profile_, QStringLiteral("Comprehensive metabolic panel with a name long enough to need "
                                                     "two lines on a narrow window"),
                            QDateTime(QDate(2025, 10, 2), QTime(9, 0)), std::nullopt, std::nullopt, std::nullopt));

    struct Size {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (const bool dark : {true, false}) {
        // Applied before the pages of this pass are built, so that they are created under the
        // theme they are pictured in.
        applyTheme(dark);
        for (const Size& size : sizes) {
            const QString suffix = QStringLiteral("_%1x%2_%3").arg(size.w).arg(size.h).arg(dark ? "dark" : "light");
            auto* tab = new MedicalTab(*scope_);
            open(tab, size.w, size.h);
            // Five is the number of entries added above. Entries reach the tab asynchronously, and
            // a picture taken earlier could miss some of them.
            ASSERT_TRUE(waitUntil([tab] { return tab->section()->tiles().size() == 5; }));
            save(QStringLiteral("medical_tab") + suffix);

            click(byName(tab, QStringLiteral("medicalAdd")));
            ASSERT_TRUE(layerOpen());
            click(inTopLayer(QStringLiteral("entryKind_1")));
            save(QStringLiteral("entry_sheet") + suffix);
            closeModalLayers();

            showMedicationSheet(tab, *scope_, med, QStringLiteral("Levothyroxine"));
            ASSERT_TRUE(layerOpen());
            auto* sheet = inTopLayer<MedicationSheet>(QStringLiteral("medicationSheet"));
            // An open sheet is not yet a filled one: the stored schedule is read after the sheet
            // appears, so the picture waits for it.
            ASSERT_TRUE(waitUntil([sheet] { return sheet->isLoaded(); }));
            save(QStringLiteral("medication_sheet") + suffix);
            closeModalLayers();

            auto* list = new LabsScreen(*scope_);
            open(list, size.w, size.h);
            ASSERT_TRUE(waitUntil([list] { return list->cards().size() == 2; }));
            // A card appears before its results are read and says "Loading…" until then. The front
            // card is the lipid panel, the later sample of the two, and it is the one with results
            // to count.
            ASSERT_TRUE(waitUntil([list] {
                return !list->cards().front()->summaryText().startsWith(QStringLiteral("Loading"));
            }));
            save(QStringLiteral("labs_list") + suffix);

            showAddPanelSheet(list, *scope_);
            ASSERT_TRUE(layerOpen());
            save(QStringLiteral("add_panel_sheet") + suffix);
            closeModalLayers();

            // Pushes the panel's page over the list, which is why the page is then taken from the
            // top of the stack.
            ASSERT_TRUE(openLabPanel(list, *scope_, lipid));
            auto* page = qobject_cast<LabPanelScreen*>(stack_->top());
            ASSERT_TRUE(waitUntil([page] { return page->rows().size() == 4; }));
            save(QStringLiteral("lab_panel") + suffix);

            showAddResultSheet(page, *scope_, lipid);
            ASSERT_TRUE(layerOpen());
            save(QStringLiteral("add_result_sheet") + suffix);
            closeModalLayers();

            // Only opens the question. The layers are closed without confirming, so the lipid
            // panel is still there for the next pass.
            page->confirmDelete();
            ASSERT_TRUE(layerOpen());
            save(QStringLiteral("delete_panel_dialog") + suffix);
            closeModalLayers();
            // Leaves the stack with only its base, ready for the next pass to replace it.
            stack_->pop();
        }
    }
}

// The page with no results yet, wide and narrow, in both themes and at twice the text size: its empty state
// shows whole, its icon apart from its title.
TEST_F(HealthScreenshots, TheEmptyLabResults) {
    makeProfile();
    const struct {
        bool dark;
        double textScale;
        const char* name;
    } looks[] = {{true, 1.0, "dark"}, {false, 1.0, "light"}, {true, 2.0, "dark_200"}};
    for (const auto& look : looks) {
        // Theme and text scale are both set for each look, so the third picture pair does not
        // depend on what the first two left behind. Three looks at two sizes give six pictures.
        applyTheme(look.dark);
        ThemeHost::instance().setTextScaleOverride(look.textScale);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            auto* list = new LabsScreen(*scope_);
            open(list, size.width(), size.height());
            ASSERT_TRUE(waitUntil([list] {
                // Looked up again on each poll, because the empty state may not exist, or may
                // exist hidden, until the list knows that there are no panels.
                auto* empty = list->findChild<QWidget*>(QStringLiteral("labsEmpty"));
                return empty && empty->isVisible();
            }));
            save(QStringLiteral("labs_empty_%1x%2_%3").arg(size.width()).arg(size.height()).arg(QLatin1String(look.name)));
        }
    }
}

}  // namespace
}  // namespace tvl
