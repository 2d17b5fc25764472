#pragma once

// The page-flow engine behind every PDF the program writes (plans, diet plans, invoices, reports). A document is a
// list of sections; each section starts on a new page and has its own header, footer and body. The body is a list
// of blocks that flow down the page: a block that does not fit goes to the next page, a paragraph breaks between
// its lines and a table between its rows (repeating its header when asked to). Nothing is ever cut through.
//
// Laying out is the first pass: it places every block on its page and so knows the number of pages. Painting is the
// second: every page gets its header, its blocks and its footer, which is built knowing "page x of y". The same
// paint routine serves a PDF writer and a real printer (see paint()).
//
// Units are PostScript points (1/72 inch) on an A4 page whatever the device's resolution. Text is painted as plain
// text, never interpreted as markup. Thread: any one thread at a time; a document is an immutable value once built.

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QFont;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace tvl::pdf {

// A4 portrait in points.
QSizeF a4Points();
// The page of a section in points: A4, portrait or turned to landscape.
QSizeF pagePoints(bool landscape);

struct TextStyle {
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// What blocks measure and paint against: the device whose fonts lay the text out.
class Context {
public:
    explicit Context(QPaintDevice& device) : device_(&device) {}
    QPaintDevice& device() const { return *device_; }
    // The font of `style`, sized so that one unit of the point-scaled painter is one point on this device.
    QFont font(const TextStyle& style) const;

private:
    QPaintDevice* device_;
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// One element of the flow. Heights depend on the width the block is given.
class Block {
public:
    virtual ~Block() = default;
    virtual double height(const Context& context, double width) const = 0;
    virtual void paint(QPainter& painter, const Context& context, const QRectF& box) const = 0;
    // The width the block needs on one line (for a row cell sized to its content); 0 when it takes any width.
    virtual double naturalWidth(const Context& context) const;
    // A breakable block gives the part that fits in `room` and the rest; none when it does not break or when not
    // even its first line or row fits.
    virtual std::optional<std::pair<BlockPtr, BlockPtr>> split(const Context& context, double width,
                                                               double room) const;
    // Whether the flow starts a new page here instead of placing the block.
    virtual bool isPageBreak() const { return false; }
};

// Space around a paragraph: above, below and to the left of it.
struct Spacing {
    double above = 0;
    double below = 0;
    double indent = 0;
};

// Text wrapped at word boundaries (anywhere inside a word longer than the line); a line break in the text starts a
// new line. Breaks between lines across pages: the space above stays with the first part, the space below with the
// last.
BlockPtr text(const QString& text, const TextStyle& style, const Spacing& spacing = {});
// Empty vertical space.
BlockPtr space(double height);
// A horizontal line across the width.
BlockPtr rule(double thickness, const QColor& color);
// An empty box with a border; with a divider colour, a vertical line of the same thickness halves it.
BlockPtr box(double height, double border, const QColor& borderColor,
             const std::optional<QColor>& dividerColor = std::nullopt);
// Blocks one under the other, kept together on one page.
BlockPtr column(const QList<BlockPtr>& blocks);
// A block with room around it.
BlockPtr inset(BlockPtr block, const QMarginsF& margins);
// The flow continues on a new page (nothing happens at the top of a page).
BlockPtr pageBreak();

// One cell of a row: its width is fixed, the content's natural width, or a share of what is left by flex.
struct RowCell {
    BlockPtr content;
    double flex = 1;
    std::optional<double> width = std::nullopt;
    bool fitContent = false;
    double gapAfter = 0;
};
enum class VAlign { top, center, bottom };
// Cells side by side, kept on one page; the row is as high as its highest cell.
BlockPtr row(const QList<RowCell>& cells, VAlign align = VAlign::top);

struct TableCell {
    BlockPtr content;  // none for an empty cell
    QMarginsF padding = QMarginsF(4, 4, 4, 4);
    double minHeight = 0;  // of the cell including its padding
};
struct TableRow {
    QList<TableCell> cells;
    std::optional<QColor> background = std::nullopt;
};
struct Table {
    QList<double> flex;  // one share per column
    std::optional<TableRow> header = std::nullopt;
    QList<TableRow> rows;
    double lineWidth = 0.5;
    QColor lineColor = Qt::black;
    // Whether the header row starts every page the table runs onto.
    bool repeatHeader = true;
};
// A grid with lines around and between all cells. Breaks between rows, never inside one.
BlockPtr table(Table table);

struct Section {
    QMarginsF margins = QMarginsF(36, 40, 36, 36);
    // Its pages are A4 turned sideways (wide rather than tall).
    bool landscape = false;
    BlockPtr header;                                              // on every page of the section, above the body
    // The header is left off the section's first page, whose body then starts at the top margin.
    bool headerFromSecondPage = false;
    std::function<BlockPtr(int page, int pageCount)> footer;     // on every page, under the body; page from 1
    QList<BlockPtr> body;
};

// The footer every printed document of the program carries: "Page x of y   |   Tarvolin", right-aligned in 8-point
// grey with 10 points above it.
std::function<BlockPtr(int page, int pageCount)> programFooter();

// Where one block (or part of one) went.
struct Placement {
    BlockPtr block;
    QRectF box;
};
struct LaidOutPage {
    int section = 0;
    QList<Placement> body;
};

struct Document {
    QString title;
    QString creator;
    // Who wrote the document, kept in its XMP metadata (the PDF writer has no other place for it); none leaves it out.
    QString author;
    QList<Section> sections;

    // The first pass: every body block placed on its page.
    QList<LaidOutPage> layOut(const Context& context) const;
    // Both passes on a paged device (a PDF writer or a printer): sets A4 with no device margins, begins its own
    // painter and starts a new page between pages. Throws StateError when the device cannot be painted on.
    void paint(QPagedPaintDevice& device) const;
    // The document as PDF bytes.
    QByteArray toPdf() const;
};

}  // namespace tvl::pdf
