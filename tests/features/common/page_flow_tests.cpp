/*
 * Builds small documents, turns them into PDF and checks on which page each piece of content ends
 * up. Shared helpers frame a body with a heading and a numbered footer, or fill a table with rows
 * that can be told apart, and the tests read the text back page by page. Spaces and page breaks
 * leave no text behind, so the flow rules themselves are checked on the boxes that the layout
 * returns. A last comparison paints the same document on a printer and expects the rows on the
 * same pages.
 */
#include "features/common/pdf/page_flow.h"

#include "support/pdf_text.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl::pdf {
namespace {

const TextStyle kBody{10, false, false, Qt::black, Qt::AlignLeft};

// Handed to a section as a function, since the page count is known only after the flow is laid
// out. Pages count from 1: the first of three reads "Page 1 of 3".
BlockPtr numberedFooter(int page, int count) {
    return text(QStringLiteral("Page %1 of %2").arg(page).arg(count), {8, false, false, Qt::gray, Qt::AlignRight},
                {10, 0, 0});
}

Section sectionWith(const QString& heading, QList<BlockPtr> body) {
    Section s;
    s.header = text(heading, {16, true});
    s.footer = numberedFooter;
    s.body = std::move(body);
    return s;
}

// A table of `rows` rows whose first cell holds two lines ("Row n" over "second line n").
Table tableOf(int rows, bool repeatHeader) {
    // The column shares are 4:1:1, so the text sits in the wide first cell and the other two hold
    // no block.
    Table t;
    t.flex = {4, 1, 1};
    t.repeatHeader = repeatHeader;
    t.header = TableRow{{{text(QStringLiteral("Exercise"), {8, true})},
                         {text(QStringLiteral("One"), {8, true})},
                         {text(QStringLiteral("Two"), {8, true})}},
                        QColor(0xEE, 0xEE, 0xEE)};
    // Rows count from 1, matching the loops in the tests that look for them by number.
    for (int i = 1; i <= rows; ++i) {
        // Two separate texts in one cell give each row two markers. A break inside the row would
        // put them on different pages, which a single line could not show.
        t.rows.append(TableRow{{{column({text(QStringLiteral("Row %1").arg(i), kBody),
                                         text(QStringLiteral("second line %1").arg(i), {7})})},
                                {nullptr, {4, 4, 4, 4}, 26},
                                {nullptr, {4, 4, 4, 4}, 26}}});
    }
    return t;
}

QByteArray pdfOf(const Document& document) { return document.toPdf(); }

// Gives the page index, -1 when the text is nowhere and -2 when it is on several pages. Comparing
// the result with 0 therefore proves both that the text is on the first page and that it is on no
// other.
int pageOf(const QStringList& pages, const QString& needle) {
    int found = -1;
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i].contains(needle)) {
            if (found >= 0) return -2;  // on more than one page
            found = i;
        }
    }
    return found;
}

TEST(PageFlow, TableBreaksBetweenRowsAndRepeatsItsHeaderOnEveryPage) {
    Document d;
    d.sections = {sectionWith(QStringLiteral("Long table"), {table(tableOf(60, true))})};
    const QStringList pages = test::pdfPageTexts(pdfOf(d));
    // With a single page the checks below would pass without a break ever having happened.
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Exercise"))) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Long table"))) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
            << pages[p].toStdString();
    }
    for (int i = 1; i <= 60; ++i) {
        // Both lines of a row on one and the same page: the row was never cut through.
        const QRegularExpression first(QStringLiteral("\\bRow %1\\b").arg(i));
        const QRegularExpression second(QStringLiteral("second line %1\\b").arg(i));
        int firstPage = -1, secondPage = -1;
        for (int p = 0; p < pages.size(); ++p) {
            if (pages[p].contains(first)) firstPage = p;
            if (pages[p].contains(second)) secondPage = p;
        }
        // Without this a row missing from the PDF would pass, because both indexes would still be
        // -1 and so equal.
        ASSERT_GE(firstPage, 0) << "row " << i;
        EXPECT_EQ(firstPage, secondPage) << "row " << i;
    }
}

TEST(PageFlow, TableWithoutRepeatedHeaderShowsItOnlyOnItsFirstPage) {
    Document d;
    d.sections = {sectionWith(QStringLiteral("Grid"), {table(tableOf(60, false))})};
    const QStringList pages = test::pdfPageTexts(pdfOf(d));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Exercise")));
    for (int p = 1; p < pages.size(); ++p) EXPECT_FALSE(pages[p].contains(QStringLiteral("Exercise")));
}

TEST(PageFlow, LongParagraphContinuesOnTheNextPageWithoutLosingAWord) {
    QStringList words;
    // Each word is unique and numbered, so comparing the lists catches a word that is lost,
    // doubled or out of order at a page break.
    for (int i = 0; i < 1500; ++i) words.append(QStringLiteral("w%1").arg(i));
    Document d;
    d.sections = {sectionWith(QStringLiteral("Prose"), {text(words.join(QLatin1Char(' ')), kBody)})};
    const QStringList pages = test::pdfPageTexts(pdfOf(d));
    ASSERT_GE(pages.size(), 2);
    // The space between joined pages keeps the last word of one page from fusing with the first of
    // the next. Line breaks within a page count as separators too.
    const QStringList read =
        pages.join(QLatin1Char(' ')).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& w : read) {
        // Drops the heading and the footers, such as "Page 1 of 3", which repeat between the
        // pieces of the paragraph.
        if (QRegularExpression(QStringLiteral("^w\\d+$")).match(w).hasMatch()) kept.append(w);
    }
    EXPECT_EQ(kept, words);
}

TEST(PageFlow, PlacesBlocksByTheRulesOfTheFlow) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    // At 72 dots per inch one device unit is one point, so the sizes below can be given in points.
    writer.setResolution(72);
    const Context context(writer);
    // About 842 points of A4 height less 76 leaves roughly 766 for the body. The 40 is also the
    // top edge checked at the end.
    const double pageBody = a4Points().height() - 40 - 36;  // no header, no footer
    // The counts are of placed blocks, and a page break is not one. In the second case 50 points
    // remain on the first page but the column needs 30 + 30 = 60, so it moves as a whole.
    const struct {
        const char* what;
        QList<BlockPtr> body;
        QList<int> blocksPerPage;
    } cases[] = {
        {"page breaks at the top of a page and doubled do nothing",
         {pageBreak(), space(10), pageBreak(), pageBreak(), space(10), pageBreak()},
         {1, 1}},
        {"a block kept together moves whole to the next page",
         {space(pageBody - 50), column({space(30), space(30)})},
         {1, 1}},
        {"a block taller than a page gets a page of its own and the flow goes on",
         {space(10), space(pageBody * 2), space(10)},
         {1, 1, 1}},
        {"blocks that fit share a page",
         {space(100), space(100), space(100)},
         {3}},
    };
    for (const auto& c : cases) {
        Document d;
        Section s;
        s.body = c.body;
        d.sections = {s};
        const QList<LaidOutPage> pages = d.layOut(context);
        QList<int> counts;
        for (const LaidOutPage& p : pages) counts.append(static_cast<int>(p.body.size()));
        EXPECT_EQ(counts, c.blocksPerPage) << c.what;
        for (const LaidOutPage& p : pages) {
            // Guards the call to front() below, and shows that no break produced an empty page.
            ASSERT_FALSE(p.body.isEmpty()) << c.what;
            EXPECT_DOUBLE_EQ(p.body.front().box.top(), 40) << c.what;
        }
    }
}

TEST(PageFlow, SectionsStartOnNewPagesAndNumberPagesAcrossTheDocument) {
    Document d;
    // One short line fills the first section, so the second has to begin on page 2 although there
    // is plenty of room left on page 1.
    d.sections = {sectionWith(QStringLiteral("First part"), {text(QStringLiteral("alpha"), kBody)}),
                  sectionWith(QStringLiteral("Second part"), {table(tableOf(45, true))})};
    const QStringList pages = test::pdfPageTexts(pdfOf(d));
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pageOf(pages, QStringLiteral("First part")), 0);
    EXPECT_FALSE(pages[1].contains(QStringLiteral("First part")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Second part")));
    // The number goes on from the first section instead of starting again at 1.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of %1").arg(pages.size())));
    // A single arg() fills both places of %1, giving "Page 3 of 3" for three pages.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
}

TEST(PageFlow, APrinterIsPaintedByTheSameRoutineWithTheSamePages) {
    Document d;
    d.title = QStringLiteral("Printed");
    d.sections = {sectionWith(QStringLiteral("On paper"), {table(tableOf(50, true))})};
    const QStringList written = test::pdfPageTexts(pdfOf(d));

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    d.paint(printer);
    // The file is read straight after painting, so paint() has to finish its painter before it
    // returns.
    QFile file(printer.outputFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList printed = test::pdfPageTexts(file.readAll());

    // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(printed.size(), written.size());
    for (int p = 0; p < printed.size(); ++p) {
        for (int i = 1; i <= 50; ++i) {
            const QRegularExpression row(QStringLiteral("second line %1\\b").arg(i));
            EXPECT_EQ(printed[p].contains(row), written[p].contains(row)) << "row " << i << " page " << p + 1;
        }
    }
}

TEST(PageFlow, ShowsMarkupAsTheCharactersTyped) {
    Document d;
    // Read as rich text, the tags would vanish from the page and leave just the words.
    d.sections = {sectionWith(QStringLiteral("Plain"), {text(QStringLiteral("<b>bold</b> & <i>x</i>"), kBody)})};
    const QStringList pages = test::pdfPageTexts(pdfOf(d));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("<b>bold</b> & <i>x</i>")));
}

}  // namespace
}  // namespace tvl::pdf
