/*
 * Checks the way of a finished PDF from its title to a file or a printer. File names and the page
 * layout are tested as plain functions, the names by tables of titles and expected results.
 * Delivery runs against scripted platform services: a test sets the answer of a dialog first,
 * calls deliverPdf() and then reads the future, the recorded requests, the file and the snack bar.
 * A dialog without an answer counts as cancelled, and a failure comes back as an exception from
 * the future.
 */
#include "features/common/pdf_delivery.h"

#include "platform/errors.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/ui_resources.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(PdfFilename, MakesASafeLowerCaseNameEndingInTheDate) {
    const QDate day(2024, 3, 5);
    // A run of blanks, dashes and characters barred from file names becomes one dash, so "Push /
    // Pull: Week 1" gives "push-pull-week-1". Dots and dashes at either end go, while a dot inside
    // stays, as in "v1.2". When nothing is left the name is "document".
    const struct {
        const char* title;
        const char* file;
    } cases[] = {
        {"Push / Pull: Week 1", "push-pull-week-1-2024-03-05.pdf"},
        {"...", "document-2024-03-05.pdf"},
        {" - . -  ", "document-2024-03-05.pdf"},
        {"\\/:*?\"<>|", "document-2024-03-05.pdf"},
        {"", "document-2024-03-05.pdf"},
        {".hidden plan", "hidden-plan-2024-03-05.pdf"},
        {"a -- b", "a-b-2024-03-05.pdf"},
        {"Plan v1.2.", "plan-v1.2-2024-03-05.pdf"},
        {"Tabs\tand\nlines\u00A0too", "tabs-and-lines-too-2024-03-05.pdf"},
        {"Diät Plän \u0141\u00F3d\u017A", "diät-plän-\u0142\u00F3d\u017A-2024-03-05.pdf"},
        {"INVOICE #12 (final)", "invoice-#12-(final)-2024-03-05.pdf"},
        // Control and format characters are dropped; a right-to-left override cannot disguise the ending.
        {"Cut\tweek\n\x01one", "cut-week-one-2024-03-05.pdf"},
        {"Plan\u202Efdp.exe", "planfdp.exe-2024-03-05.pdf"},
        {"\x7f\x1b[31m", "[31m-2024-03-05.pdf"},
    };
    for (const auto& c : cases) {
        // The tables hold UTF-8, so both sides are decoded the same way before they are compared.
        EXPECT_EQ(pdfFilename(QString::fromUtf8(c.title), day), QString::fromUtf8(c.file)) << c.title;
    }
}

TEST(PdfFilename, TakesTheDateAsGiven) {
    // 23:30 UTC is the next day in Berlin; the name keeps the date the caller gave.
    EXPECT_EQ(pdfFilename(QStringLiteral("Plan"), QDateTime(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc())),
              QStringLiteral("plan-2024-03-05.pdf"));
    // Ten past midnight in local time covers the other direction: east of Greenwich a conversion
    // to UTC would give the day before.
    EXPECT_EQ(pdfFilename(QStringLiteral("Plan"), QDateTime(QDate(2024, 3, 5), QTime(0, 10))),
              QStringLiteral("plan-2024-03-05.pdf"));
}

TEST(PdfFilename, CapsLongTitlesWithoutLeavingHalfACharacterOrATrailingDash) {
    // One short of the limit, so the next character falls right on the cut. With a limit of 80,
    // the space of " tail" becomes a dash in place 80 and is dropped. The emoji takes two UTF-16
    // units: after 79 letters just half of it would fit, after 78 it fills places 79 and 80.
    const QString a79(kPdfFilenameStemMax - 1, QLatin1Char('a'));
    const struct {
        const char* what;
        QString title;
        QString stem;
    } cases[] = {
        {"cut at the limit", QString(200, QLatin1Char('x')), QString(kPdfFilenameStemMax, QLatin1Char('x'))},
        {"a dash at the cut goes", a79 + QStringLiteral(" tail"), a79},
        {"a surrogate pair is not split", a79 + QString::fromUtf8("\U0001F4AA"), a79},
        {"a pair that fits stays", a79.left(78) + QString::fromUtf8("\U0001F4AA"), a79.left(78) + QString::fromUtf8("\U0001F4AA")},
    };
    for (const auto& c : cases) {
        // The limit applies to the stem alone; the date and the ending come on top of it.
        EXPECT_EQ(pdfFilename(c.title, QDate(2024, 3, 5)), c.stem + QStringLiteral("-2024-03-05.pdf")) << c.what;
    }
}

TEST(PdfPageLayout, IsA4WithTwoCentimetreMargins) {
    const QPageLayout layout = pdfPageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    // 210 x 297 mm, i.e. 595.2756 x 841.8898 points (Qt's own point table rounds A4 to 595 x 842).
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(size.width(), 210.0, 1e-9);
    EXPECT_NEAR(size.height(), 297.0, 1e-9);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // Two centimetres are 20 / 25.4 * 72 = 56.6929 points.
    for (double side : {m.left(), m.top(), m.right(), m.bottom()}) EXPECT_NEAR(side, 56.6929, 0.001);
}

class PdfDelivery : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() { ASSERT_TRUE(initUiResources()); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        window_.resize(600, 400);
        // The window is the parent and deletes the view, so the fixture keeps a plain pointer.
        view_ = new QWidget(&window_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // Looks in the window's overlay, although deliveries are given the view inside it. An empty
    // optional means no bar at all, which differs from a bar without text.
    std::optional<QString> shownSnackBar() {
        QWidget* bar = OverlayHost::of(&window_).currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    ScriptedPlatformServices services_;
    // Delivery has to pass these bytes on unchanged, so they need not form a PDF that can be read.
    const QByteArray pdf_ = QByteArrayLiteral("%PDF-1.4\n% not a real document\n%%EOF\n");
    QTemporaryDir dir_;
    QWidget window_;
    QWidget* view_ = nullptr;
};

TEST_F(PdfDelivery, SavingWritesTheBytesWhereChosenAndSaysWhere) {
    const QString target = path("chosen name without extension");
    // The answer has to be in place before the call, because the dialog is asked during it.
    services_.answerSaveFile(target);
    const QFuture<bool> done =
        deliverPdf(services_, pdf_, view_, PdfDestination::save, QStringLiteral("plan-2024-03-05.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }));  // written on a pool thread
    EXPECT_TRUE(done.result());
    EXPECT_EQ(services_.lastParent(), view_);
    ASSERT_EQ(services_.saveFileRequests().size(), 1);
    const FileDialogRequest& asked = services_.saveFileRequests().first();
    // Compares the file name alone and leaves the folder that the dialog starts in open.
    EXPECT_EQ(QFileInfo(asked.startPath).fileName(), QStringLiteral("plan-2024-03-05.pdf"));
    EXPECT_EQ(asked.filter, QStringLiteral("PDF (*.pdf)"));
    QFile written(target);  // the path is used as given: no ".pdf" is added
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf_);
    EXPECT_EQ(shownSnackBar(), QStringLiteral("Saved to ") + target);
}

TEST_F(PdfDelivery, CancellingTheSaveDialogWritesAndSaysNothing) {
    const QFuture<bool> done = deliverPdf(services_, pdf_, view_, PdfDestination::save, QStringLiteral("plan.pdf"));
    // result() blocks without running the event loop, so a cancelled dialog has to finish the
    // future without needing it.
    EXPECT_FALSE(done.result());
    EXPECT_EQ(services_.saveFileRequests().size(), 1);
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
    EXPECT_FALSE(shownSnackBar().has_value());
}

TEST_F(PdfDelivery, AFailedWriteReachesTheCaller) {
    // The folder does not exist, so the file cannot be opened for writing.
    services_.answerSaveFile(path("missing folder/plan.pdf"));
    QFuture<bool> done = deliverPdf(services_, pdf_, view_, PdfDestination::save, QStringLiteral("plan.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }));  // written on a pool thread
    // The exception thrown while writing is kept in the future and thrown again by result().
    EXPECT_THROW(done.result(), StateError);
    EXPECT_FALSE(shownSnackBar().has_value());
}

TEST_F(PdfDelivery, PrintingHandsTheDocumentToThePrintDialogAndReturnsItsAnswer) {
    // One answer serves one dialog. The first call uses it up and the second finds none.
    services_.answerPrintToFile(path("printed.pdf"));
    const QFuture<bool> printed =
        deliverPdf(services_, pdf_, view_, PdfDestination::print, QStringLiteral("invoice-7.pdf"));
    EXPECT_TRUE(printed.result());
    QFile out(path("printed.pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), pdf_);

    // The next dialog is cancelled.
    const QFuture<bool> cancelled = deliverPdf(services_, pdf_, view_, PdfDestination::print, QStringLiteral("x.pdf"));
    EXPECT_FALSE(cancelled.result());
    // The cancelled dialog is recorded too, so both names appear in the order of the calls.
    EXPECT_EQ(services_.printRequests(), (QList<QString>{QStringLiteral("invoice-7.pdf"), QStringLiteral("x.pdf")}));
    EXPECT_TRUE(services_.saveFileRequests().isEmpty());
    EXPECT_FALSE(shownSnackBar().has_value());
}

TEST_F(PdfDelivery, APrinterFailureReachesTheCaller) {
    services_.answerPrintToFile(path("missing folder/printed.pdf"));
    QFuture<bool> done = deliverPdf(services_, pdf_, view_, PdfDestination::print, QStringLiteral("x.pdf"));
    EXPECT_THROW(done.result(), StateError);
}

TEST_F(PdfDelivery, PrintingToAFileKeepsTheDocumentByteForByte) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    bool painted = false;
    // A printer that writes to a file gets the bytes copied. The painting function is the route
    // for other printers and must not run here.
    EXPECT_TRUE(printPdfOn(printer, pdf_, [&](QPagedPaintDevice&) { painted = true; }));
    EXPECT_FALSE(painted);
    QFile out(path("printed.pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), pdf_);
}

}  // namespace
}  // namespace tvl
