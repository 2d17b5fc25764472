/*
 * Drives the print sheet from opening to the finished PDF, with scripted platform services
 * standing in for the save dialog and the printer. Plans are stored through the repository, the
 * sheet is opened over the window, and any answer from the services is scripted before the click
 * that asks for it. The sheet learns of active plans from a watched list, so tests that depend on
 * their number wait for plansProvider first. Outcomes are read from the requests the services
 * recorded, the text of the written PDF, the snack bar and the closing of the layer.
 */
#include "features/training/plans/plan_print_sheet.h"

#include "features/common/pdf_delivery.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/segmented_button.h"
#include "state/training/plan_providers.h"
#include "support/pdf_text.h"
#include "support/screen_check.h"

#include "plan_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::planned;
using test::waitUntil;

class PlanPrintSheetTest : public test::PlanWindowTest {
protected:
    // Only the scope is made here. The window is shown by open(), because the tests choose its
    // size and store their plans first.
    void SetUp() override {
        PlanWindowTest::SetUp();
        makeScope();
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    // Opens the sheet for one plan, or with nullopt for the active plans alone. It throws where a
    // test would assert, since GoogleTest's fatal assertions cannot be used in a function that
    // returns a value.
    PlanPrintSheet* open(const std::optional<QString>& planUuid, int width = 900, int height = 900) {
        if (!show(width, height)) throw test::WidgetProblem(QStringLiteral("The window was never shown"));
        std::optional<WorkoutPlan> plan;
        if (planUuid) plan = data_.detail(*planUuid).plan;
        showPlanPrintSheet(window_.get(), *scope_, plan);
        // By name: the sheet has no meta-object of its own for findChild to tell it apart by.
        auto* sheet = dynamic_cast<PlanPrintSheet*>(
            host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("planPrintSheet")));
        // The active plans have been counted once the watched list delivered.
        waitUntil([&] { return scope_->read(plansProvider).hasData(); });
        return sheet;
    }
    // One day with one set of 5 reps at 50 kg is the least that gives the print-out something to
    // show. Returns the uuid of the plan.
    QString planWithADay(const QString& name, bool active) {
        const QString plan = data_.plan(name, active);
        const QString day = data_.day(plan, QStringLiteral("Upper"));
        data_.planned(day, data_.exercise(QStringLiteral("Press")), {planned(SetKind::working, 5, 5, 50.0)});
        return plan;
    }
    // Uses the manual clock that the scope also hands to the sheet, so both sides work out the
    // name from the same moment.
    QString expectedFile(const QString& stem) const {
        return pdfFilename(stem, QDateTime::fromMSecsSinceEpoch(clock_->nowMs()));
    }
    bool closed() { return host().modalLayers().isEmpty(); }
    QString pathFor(const QString& name) const { return data_dir_.filePath(name); }

    // QTemporaryDir removes the folder and the PDFs in it when the test ends.
    QTemporaryDir data_dir_;
};

// The only plan is inactive and none is handed to the sheet, so there are no active plans to
// print.
TEST_F(PlanPrintSheetTest, NothingToPrintKeepsTheSheetOpenWithItsButtons) {
    planWithADay(QStringLiteral("Dormant"), false);
    PlanPrintSheet* sheet = open(std::nullopt);
    EXPECT_EQ(sheet->findChild<SegmentedButton*>(), nullptr) << "no choice without a plan";
    click(byName<QPushButton>(sheet, QStringLiteral("printPlans")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("There is nothing in those plans to print yet."); }));
    // The message can appear while the sheet is still busy, so the end of the work is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(byName<QPushButton>(sheet, QStringLiteral("printPlans"))->isVisible());
    EXPECT_FALSE(closed());
    EXPECT_TRUE(services_->printRequests().isEmpty());
}

TEST_F(PlanPrintSheetTest, SavesOnePlanUnderItsNameAndCloses) {
    const QString plan = planWithADay(QStringLiteral("Upper lower"), false);
    PlanPrintSheet* sheet = open(plan);
    auto* what = byName<SegmentedButton>(sheet, QStringLiteral("whatToPrint"));
    EXPECT_EQ(what->label(0), QStringLiteral("Upper lower"));
    EXPECT_EQ(what->label(1), QStringLiteral("All active (0)"));
    EXPECT_EQ(what->selectedIndex(), 0);
    // With no active plan the second choice cannot be taken.
    what->setSelected(1);
    // The button is looked up again on each poll, so the check also holds if the sheet builds a
    // new one in place of the old.
    ASSERT_TRUE(waitUntil([&] {
        auto* now = sheet->findChild<SegmentedButton*>(QStringLiteral("whatToPrint"));
        return now && now->selectedIndex() == 0;
    }));

    click(byName<ListTile>(sheet, QStringLiteral("layout_0")));  // reference
    // The answer has to be waiting before the click, because the save asks for it straight away.
    // Its file name differs from the suggested one, which lets the checks below tell the
    // suggestion from the path really written.
    services_->answerSaveFile(pathFor(QStringLiteral("out.pdf")));
    click(byName<QPushButton>(sheet, QStringLiteral("savePdf")));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    EXPECT_TRUE(services_->saveFileRequests().front().startPath.endsWith(expectedFile(QStringLiteral("Upper lower"))));
    QFile file(pathFor(QStringLiteral("out.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList pages = test::pdfPageTexts(file.readAll());
    ASSERT_EQ(pages.size(), 1);
    // One set of 5 reps at 50 kg, as planWithADay() stored it.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 x 5 at 50 kg")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Date ______________"))) << "the reference layout was chosen";
    EXPECT_EQ(snack(), QStringLiteral("Saved to ") + pathFor(QStringLiteral("out.pdf")));
}

// Runs the same print twice, the second time with a plan deleted after the sheet was opened. Two
// plans give the general file name, while a single remaining plan lends the file its own.
TEST_F(PlanPrintSheetTest, PrintsAllActivePlansAndSkipsOneDeletedMeanwhile) {
    const struct {
        const char* what;
        bool deleteOne;
        const char* stem;
    } cases[] = {
        {"two plans load", false, "training-plans"},
        {"one was deleted while the sheet was open", true, "Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString alpha = planWithADay(QStringLiteral("Alpha"), true);
        const QString beta = planWithADay(QStringLiteral("Beta"), true);
        PlanPrintSheet* sheet = open(std::nullopt);
        // Deleted behind the open sheet, so the sheet has to notice the change through the list it
        // watches.
        if (c.deleteOne) await(data_.plans().deletePlan(beta));
        // The sheet prints the active plans it has been told of: wait until the list it watches has them.
        const qsizetype live = c.deleteOne ? 1 : 2;
        ASSERT_TRUE(waitUntil([&] {
            const auto& plans = scope_->read(plansProvider).valueOrNull();
            return plans && plans->size() == live;
        }));
        const QString path = pathFor(QString::fromLatin1(c.what) + QStringLiteral(".pdf"));
        services_->answerPrintToFile(path);
        click(byName<QPushButton>(sheet, QStringLiteral("printPlans")));
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
        ASSERT_FALSE(services_->printRequests().isEmpty());
        // Requests pile up over both cases, so only the last one belongs to this case.
        EXPECT_EQ(services_->printRequests().last(), expectedFile(QLatin1String(c.stem)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Joins the pages so that a plan is found whichever page it was printed on.
        const QString text = test::pdfPageTexts(file.readAll()).join(QLatin1Char('\f'));
        EXPECT_TRUE(text.contains(QStringLiteral("Alpha")));
        EXPECT_EQ(text.contains(QStringLiteral("Beta")), !c.deleteOne);
        // Leaves no active plan for the next case. If Alpha and Beta stayed, the second case would
        // have three live plans after its deletion, and its wait for one would never be met.
        await(data_.plans().deletePlan(alpha));
        if (!c.deleteOne) await(data_.plans().deletePlan(beta));
    }
}

TEST_F(PlanPrintSheetTest, CancellingTheSaveDialogStillClosesTheSheet) {
    const QString plan = planWithADay(QStringLiteral("Upper lower"), true);
    PlanPrintSheet* sheet = open(plan);
    click(byName<QPushButton>(sheet, QStringLiteral("savePdf")));  // no answer scripted: the dialog is cancelled
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(services_->saveFileRequests().size(), 1);
}

// Pictures of the sheet over a window, and of the print-out's first page, for a person to look at.
TEST_F(PlanPrintSheetTest, Screenshots) {
    const QString plan = planWithADay(QStringLiteral("Upper lower, four weeks"), true);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/plans");
    QDir().mkpath(folder);
    const struct {
        int width, height;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (bool dark : {false, true}) {
        applyTheme(dark);
        for (const auto& s : sizes) {
            // A new window for every picture, so the sheet of the pass before goes away with its
            // window. host() looks the overlay up through window_ and therefore follows the
            // change.
            window_ = std::make_unique<QWidget>();
            PlanPrintSheet* sheet = open(plan, s.width, s.height);
            ASSERT_TRUE(waitUntil([&] {
                auto* layer = dynamic_cast<BottomSheet*>(host().modalLayers().last());
                return layer && layer->slide() >= 1.0;
            }));
            const QString name = QStringLiteral("%1/print-sheet-%2x%3-%4.png")
                                     .arg(folder)
                                     .arg(s.width)
                                     .arg(s.height)
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            test::saveCheckedScreenshot(*window_, name);
            // Nothing the sheet shows runs out of its window.
            for (QLabel* label : sheet->findChildren<QLabel*>()) {
                // Hidden and empty labels have nothing to cut off, and a wrapping label can take
                // more lines when it is narrow.
                if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
                // A label narrower than its minimum size hint cannot show its whole text: one that
                // needs 120 pixels and gets 100 fails here.
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            }
        }
    }
    // The print-out is built straight from the plan's detail, without a sheet, so every layout can
    // be drawn in turn.
    PlanPrintData data;
    data.plans = {data_.detail(plan)};
    data.printedAt = QDateTime::fromMSecsSinceEpoch(clock_->nowMs());
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        data.layout = layout;
        EXPECT_FALSE(test::renderPdfPages(await(buildPlanPdf(data)), folder,
                                          QStringLiteral("print-out-%1").arg(static_cast<int>(layout)), 100)
                         .isEmpty());
    }
}

}  // namespace
}  // namespace tvl
