/*
 * Drives the print sheet through a small subclass whose document spells out the layout and the
 * choice it was made for. A test sets the record count or a failure, opens the sheet, picks
 * options and presses save or print. The outcome is read from the saved text, the recorded dialog
 * requests and the snack bar. A delivered document closes the sheet, while an empty result or an
 * error leaves it open and usable.
 */
#include "features/common/pdf/print_sheet.h"

#include "platform/errors.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/segmented_button.h"
#include "support/page_window.h"
#include "support/pdf_text.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::byName;
using test::waitUntil;

// A sheet over a one-page document that names the layout and the choice it was made for; how many records "All"
// prints, and whether making the document fails, are the test's.
class LetterPrintSheet final : public PrintSheet {
public:
    // The count and the failure stay with the caller, who can change them between uses, so both
    // have to outlive the sheet.
    LetterPrintSheet(ProviderScope& scope, std::optional<QString> single, int* count, std::optional<QString>* failure)
        : PrintSheet(scope,
                     {.name = QStringLiteral("letterPrintSheet"),
                      .layouts = {{QStringLiteral("Short"), QStringLiteral("One line")},
                                  {QStringLiteral("Long"), QStringLiteral("Every line")}},
                      .layout = 1,
                      .single = std::move(single),
                      .nothingText = QStringLiteral("There is nothing to print yet.")},
                     nullptr),
          count_(count),
          failure_(failure) {
        // Called here and not left to the base constructor, where a virtual call would not reach
        // countAll() of this class and count_ would not be set yet.
        rebuild();
    }

protected:
    int countAll() override { return *count_; }
    MakePrintout prepare(int layout, bool all) override {
        // Both values are copied before the function is returned. It then refers neither to the
        // sheet nor to the fixture and can run after they have changed.
        const std::optional<QString> failure = *failure_;
        const int count = *count_;
        return [layout, all, failure, count]() -> std::optional<Printout> {
            // A failure comes before the empty check, so it is reported even when the count is 0.
            if (failure) throw StateError(*failure);
            // No printout stands for "nothing to print", which the sheet answers with its own text
            // instead of an error.
            if (all && count == 0) return std::nullopt;
            pdf::Document document;
            document.title = QStringLiteral("Letter");
            pdf::Section section;
            // The flag is written as a number: layout 0 for the single record reads "layout 0 all
            // 0".
            section.body = {pdf::text(QStringLiteral("layout %1 all %2").arg(layout).arg(all), {})};
            document.sections = {section};
            return Printout{document, QStringLiteral("letter.pdf")};
        };
    }

private:
    int* count_;
    std::optional<QString>* failure_;
};

class PrintSheetTest : public test::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        ASSERT_TRUE(showBase(new QWidget, 900, 900));
    }
    LetterPrintSheet* open(std::optional<QString> single) {
        auto* sheet = new LetterPrintSheet(*scope_, std::move(single), &count_, &failure_);
        showPrintSheet(window_.get(), sheet);
        return sheet;
    }
    // The sheet is a modal layer of the window, so no layers left means it has closed.
    bool closed() { return host().modalLayers().isEmpty(); }
    // Saving and printing both write to out.pdf in these tests. When the file is missing the text
    // is empty, and a check for its content fails.
    QString savedText() {
        QFile file(dir_.filePath(QStringLiteral("out.pdf")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return test::pdfPageTexts(file.readAll()).join(QLatin1Char('\n'));
    }

    int count_ = 0;
    std::optional<QString> failure_;
    QTemporaryDir dir_;
};

TEST_F(PrintSheetTest, SavesTheChosenLayoutOfTheOneRecordAndCloses) {
    LetterPrintSheet* sheet = open(QStringLiteral("My letter"));
    auto* what = byName<SegmentedButton>(sheet, QStringLiteral("whatToPrint"));
    EXPECT_EQ(what->label(0), QStringLiteral("My letter"));
    EXPECT_EQ(what->label(1), QStringLiteral("All active (0)"));
    EXPECT_TRUE(byName<ListTile>(sheet, QStringLiteral("layout_1"))->isSelected()) << "the layout given is chosen";
    // With nothing for "All" to print it cannot be taken.
    what->setSelected(1);
    ASSERT_TRUE(waitUntil([&] {
        // Looks the button up anew on each try, because the sheet may replace it while refusing
        // the choice. The earlier pointer is not used after this.
        auto* now = sheet->findChild<SegmentedButton*>(QStringLiteral("whatToPrint"));
        return now && now->selectedIndex() == 0;
    }));
    EXPECT_FALSE(sheet->printsAll());
    // The sheet opened with layout 1, so choosing 0 shows that the click, and not the preset,
    // decides what is saved.
    test::click(byName<ListTile>(sheet, QStringLiteral("layout_0")));
    EXPECT_TRUE(byName<ListTile>(sheet, QStringLiteral("layout_0"))->isSelected());
    EXPECT_FALSE(byName<ListTile>(sheet, QStringLiteral("layout_1"))->isSelected());

    services_->answerSaveFile(dir_.filePath(QStringLiteral("out.pdf")));
    test::click(byName<QPushButton>(sheet, QStringLiteral("savePdf")));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    // The start path may carry a folder in front, so just its end is compared.
    EXPECT_TRUE(services_->saveFileRequests().front().startPath.endsWith(QStringLiteral("letter.pdf")));
    EXPECT_TRUE(savedText().contains(QStringLiteral("layout 0 all 0")));
    EXPECT_EQ(snack(), QStringLiteral("Saved to ") + dir_.filePath(QStringLiteral("out.pdf")));
}

TEST_F(PrintSheetTest, AllFollowsTheCountAndPrintsThroughThePrintDialog) {
    // Set before the sheet is opened, so that its first build already shows 3.
    count_ = 3;
    LetterPrintSheet* sheet = open(QStringLiteral("My letter"));
    auto* what = byName<SegmentedButton>(sheet, QStringLiteral("whatToPrint"));
    EXPECT_EQ(what->label(1), QStringLiteral("All active (3)"));
    what->setSelected(1);
    ASSERT_TRUE(waitUntil([&] { return sheet->printsAll(); }));
    services_->answerPrintToFile(dir_.filePath(QStringLiteral("out.pdf")));
    test::click(byName<QPushButton>(sheet, QStringLiteral("printPlans")));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_EQ(services_->printRequests().size(), 1);
    EXPECT_EQ(services_->printRequests().front(), QStringLiteral("letter.pdf"));
    // The layout was not touched and stays at the preset 1; the choice of all records shows as 1.
    EXPECT_TRUE(savedText().contains(QStringLiteral("layout 1 all 1")));
}

TEST_F(PrintSheetTest, NothingToPrintOrAFailureKeepsTheSheetOpenWithItsButtons) {
    struct Case {
        const char* name;
        std::optional<QString> failure;
        QString snack;
    };
    // The count is 0 in both cases. Opened without a record, the sheet can print just "all", so
    // the first case yields no printout and the second throws before the count matters.
    const Case cases[] = {
        {"nothing", std::nullopt, "There is nothing to print yet."},
        {"failure", QStringLiteral("The plans could not be read"), "The plans could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failure_ = c.failure;
        LetterPrintSheet* sheet = open(std::nullopt);
        EXPECT_EQ(sheet->findChild<SegmentedButton*>(), nullptr) << "no choice without a record";
        test::click(byName<QPushButton>(sheet, QStringLiteral("printPlans")));
        // Checked right after the click, before the event loop runs: the sheet has to turn busy at
        // once and finish later.
        EXPECT_TRUE(sheet->isBusy());
        EXPECT_FALSE(byName<QPushButton>(sheet, QStringLiteral("printPlans"))->isVisible()) << "the bar in their place";
        ASSERT_TRUE(waitUntil([&] { return snack() == c.snack; }));
        // Awaited separately, as the message may appear before the buttons are back.
        ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
        EXPECT_TRUE(byName<QPushButton>(sheet, QStringLiteral("printPlans"))->isVisible());
        EXPECT_FALSE(closed());
        EXPECT_TRUE(services_->printRequests().isEmpty());
        // The sheet stays open by design, so it is closed here for the next case to start without
        // one.
        closeModalLayers();
    }
}

}  // namespace
}  // namespace tvl
