/*
 * Flows sections of blocks onto A4 pages and draws them with a QPainter, with positions and sizes
 * in points. A block is asked for its height at a given width, may be split at the room left on a
 * page, and is later painted into the box it was given. Document::layOut turns the section bodies
 * into pages of placed blocks; Document::paint prepares the device, lays out against that device's
 * font metrics and draws header, body and footer page by page; toPdf runs this into memory.
 * Measuring and painting must reach the same widths and line breaks, so they share the same
 * helpers.
 */
#include "features/common/pdf/page_flow.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tvl::pdf {

namespace {

// Slack for comparing heights laid out from font metrics: a block that misses by less still fits.
constexpr double kFitSlack = 0.01;

// QTextLayout takes its text as one paragraph and forces a break only at a line separator, so
// newlines are replaced by it. One character replaces one, so offsets into the text stay the same.
QString linesOf(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lines of one paragraph at one width: where each starts in the text and how high it is.
struct Lines {
    // The two lists run in parallel, one entry for each laid-out line; a start is an offset into
    // the block's text, which is where split cuts it.
    QList<int> starts;
    QList<double> heights;
    double total() const {
        double sum = 0;
        for (double h : heights) sum += h;
        return sum;
    }
};

// Breaks the text to the width and stacks the lines downwards from y = 0. Measuring, splitting and
// painting all come through here, so they agree on where each line ends. A word is broken inside
// only when it does not fit a line by itself.
void layOutText(QTextLayout& layout, const TextStyle& style, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(style.alignment);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1 point wide, so that an indent as wide as the box or wider does not give the
        // line a zero or negative width.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// Wrapped text. The spacing above and below counts towards its height, and the indent narrows the
// lines and shifts them right. No layout is kept between calls, because the width and the device
// arrive with each call.
class TextBlock final : public Block {
public:
    TextBlock(QString text, TextStyle style, Spacing spacing)
        : text_(linesOf(std::move(text))), style_(std::move(style)), spacing_(spacing) {}

    double height(const Context& context, double width) const override {
        return spacing_.above + linesAt(context, width).total() + spacing_.below;
    }

    double naturalWidth(const Context& context) const override {
        const QFontMetricsF metrics(context.font(style_), &context.device());
        double widest = 0;
        for (const QString& line : text_.split(QChar::LineSeparator)) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        // Rounding up and the extra point keep a line from wrapping when it is laid out at just
        // this width: a widest line of 41.3 with an indent of 5 gives 42 + 5 + 1 = 48.
        return std::ceil(widest) + spacing_.indent + 1;
    }

    std::optional<std::pair<BlockPtr, BlockPtr>> split(const Context& context, double width,
                                                       double room) const override {
        // Takes whole lines while they fit the room. With 4 above, lines of 12 and a room of 30,
        // two lines reach 28 and a third would reach 40, so the cut falls at the start of the
        // third.
        const Lines lines = linesAt(context, width);
        double used = spacing_.above;
        int fit = 0;
        while (fit < lines.heights.size() && used + lines.heights[fit] <= room + kFitSlack) used += lines.heights[fit++];
        // No cut when not even one line fits, nor when all lines fit and only the spacing below is
        // too much; layOut then moves the whole block to a fresh page.
        if (fit == 0 || fit == lines.heights.size()) return std::nullopt;
        const int cut = lines.starts[fit];
        // The spacing above stays with the head and the spacing below with the tail, so none is
        // added at the break. Trimming drops a line separator at the cut, which would otherwise
        // count as one more, empty line of the head.
        auto head = std::make_shared<TextBlock>(text_.left(cut).trimmed(), style_,
                                                Spacing{spacing_.above, 0, spacing_.indent});
        auto tail = std::make_shared<TextBlock>(text_.mid(cut), style_, Spacing{0, spacing_.below, spacing_.indent});
        return std::make_pair(BlockPtr(head), BlockPtr(tail));
    }

    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        QTextLayout layout(text_, context.font(style_), &context.device());
        layOutText(layout, style_, box.width() - spacing_.indent);
        painter.setPen(style_.color);
        layout.draw(&painter, QPointF(box.left() + spacing_.indent, box.top() + spacing_.above));
    }

private:
    Lines linesAt(const Context& context, double width) const {
        QTextLayout layout(text_, context.font(style_), &context.device());
        layOutText(layout, style_, width - spacing_.indent);
        Lines lines;
        for (int i = 0; i < layout.lineCount(); ++i) {
            lines.starts.append(layout.lineAt(i).textStart());
            lines.heights.append(layout.lineAt(i).height());
        }
        return lines;
    }

    QString text_;
    TextStyle style_;
    Spacing spacing_;
};

class SpaceBlock final : public Block {
public:
    explicit SpaceBlock(double height) : height_(height) {}
    double height(const Context&, double) const override { return height_; }
    void paint(QPainter&, const Context&, const QRectF&) const override {}

private:
    double height_;
};

// Drawn as a filled bar, not a pen stroke, so it stays within its own height.
class RuleBlock final : public Block {
public:
    RuleBlock(double thickness, QColor color) : thickness_(thickness), color_(color) {}
    double height(const Context&, double) const override { return thickness_; }
    void paint(QPainter& painter, const Context&, const QRectF& box) const override {
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), thickness_), color_);
    }

private:
    double thickness_;
    QColor color_;
};

// A bordered box of fixed height that takes the full width, with an optional vertical line down
// its middle.
class BoxBlock final : public Block {
public:
    BoxBlock(double height, double border, QColor borderColor, std::optional<QColor> divider)
        : height_(height), border_(border), borderColor_(borderColor), divider_(divider) {}
    double height(const Context&, double) const override { return height_; }
    void paint(QPainter& painter, const Context&, const QRectF& box) const override {
        const QRectF r(box.left(), box.top(), box.width(), height_);
        const double half = border_ / 2;
        if (divider_) {
            // The default square cap lengthens this line by half a border at each end, and the
            // border drawn afterwards covers those ends.
            painter.setPen(QPen(*divider_, border_));
            painter.drawLine(QPointF(r.center().x(), r.top() + border_), QPointF(r.center().x(), r.bottom() - border_));
        }
        painter.setPen(QPen(borderColor_, border_));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the rectangle moves in by half the border to keep
        // the stroke inside the box: a border of 2 with the left edge at 10 runs along 11 and
        // covers 10 to 12.
        painter.drawRect(r.adjusted(half, half, -half, -half));
    }

private:
    double height_;
    double border_;
    QColor borderColor_;
    std::optional<QColor> divider_;
};

// Stacks blocks at the full width, each at its own height. It does not override split, so a column
// that does not fit moves to the next page as a whole, even if it holds text or a table. Its
// blocks must not be null.
class ColumnBlock final : public Block {
public:
    explicit ColumnBlock(QList<BlockPtr> blocks) : blocks_(std::move(blocks)) {}
    double height(const Context& context, double width) const override {
        double sum = 0;
        for (const BlockPtr& b : blocks_) sum += b->height(context, width);
        return sum;
    }
    double naturalWidth(const Context& context) const override {
        double widest = 0;
        for (const BlockPtr& b : blocks_) widest = std::max(widest, b->naturalWidth(context));
        return widest;
    }
    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        double y = box.top();
        for (const BlockPtr& b : blocks_) {
            const double h = b->height(context, box.width());
            b->paint(painter, context, QRectF(box.left(), y, box.width(), h));
            y += h;
        }
    }

private:
    QList<BlockPtr> blocks_;
};

// Puts margins around one block, which must not be null. Like a column, it stays in one piece at a
// page end.
class InsetBlock final : public Block {
public:
    InsetBlock(BlockPtr block, QMarginsF margins) : block_(std::move(block)), margins_(margins) {}
    double height(const Context& context, double width) const override {
        return margins_.top() + block_->height(context, inner(width)) + margins_.bottom();
    }
    double naturalWidth(const Context& context) const override {
        return block_->naturalWidth(context) + margins_.left() + margins_.right();
    }
    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        const double w = inner(box.width());
        block_->paint(painter, context,
                      QRectF(box.left() + margins_.left(), box.top() + margins_.top(), w, block_->height(context, w)));
    }

private:
    // Margins wider than the box leave the block a width of 0: a width of 20 with 15 on either
    // side gives 0, not -10.
    double inner(double width) const { return std::max(0.0, width - margins_.left() - margins_.right()); }
    BlockPtr block_;
    QMarginsF margins_;
};

// A marker that has no height and draws nothing. layOut acts on it only as a direct entry of a
// section's body; inside a column, row or cell it has no effect.
class PageBreakBlock final : public Block {
public:
    double height(const Context&, double) const override { return 0; }
    void paint(QPainter&, const Context&, const QRectF&) const override {}
    bool isPageBreak() const override { return true; }
};

// Cells side by side, as high as the tallest one. Cells may be empty and still take up their width
// and gap. The row stays in one piece at a page end.
class RowBlock final : public Block {
public:
    RowBlock(QList<RowCell> cells, VAlign align) : cells_(std::move(cells)), align_(align) {}

    double height(const Context& context, double width) const override {
        const QList<double> widths = widthsFor(context, width);
        double tallest = 0;
        for (int i = 0; i < cells_.size(); ++i) {
            if (cells_[i].content) tallest = std::max(tallest, cells_[i].content->height(context, widths[i]));
        }
        return tallest;
    }

    double naturalWidth(const Context& context) const override {
        double sum = 0;
        for (const RowCell& c : cells_) {
            // A fixed width wins over the content. Cells that share the remaining space have no
            // width of their own yet, so they count with their content's natural width.
            sum += c.gapAfter + (c.width ? *c.width : c.content ? c.content->naturalWidth(context) : 0);
        }
        return sum;
    }

    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        const QList<double> widths = widthsFor(context, box.width());
        const double rowHeight = height(context, box.width());
        double x = box.left();
        for (int i = 0; i < cells_.size(); ++i) {
            const RowCell& c = cells_[i];
            if (c.content) {
                const double h = c.content->height(context, widths[i]);
                double y = box.top();
                // Top alignment needs no shift. In a row 40 high, a cell 10 high moves down by 30
                // at the bottom and by 15 in the centre.
                if (align_ == VAlign::bottom) y += rowHeight - h;
                if (align_ == VAlign::center) y += (rowHeight - h) / 2;
                c.content->paint(painter, context, QRectF(x, y, widths[i], h));
            }
            x += widths[i] + c.gapAfter;
        }
    }

private:
    // Works in two passes: gaps, fixed widths and content widths are taken off first, then the
    // rest is shared by flex. At a width of 200, a fixed cell of 50 with a gap of 10 leaves 140,
    // which flex values of 1 and 3 divide into 35 and 105.
    QList<double> widthsFor(const Context& context, double width) const {
        QList<double> widths(cells_.size(), 0.0);
        double left = width, shares = 0;
        for (int i = 0; i < cells_.size(); ++i) {
            const RowCell& c = cells_[i];
            left -= c.gapAfter;
            if (c.width) {
                widths[i] = *c.width;
            } else if (c.fitContent) {
                widths[i] = c.content ? c.content->naturalWidth(context) : 0;
            } else {
                shares += c.flex;
                continue;
            }
            left -= widths[i];
        }
        // When the other cells use up the whole width, flex cells get 0; the others keep their
        // widths, so the row can run past its box.
        left = std::max(0.0, left);
        for (int i = 0; i < cells_.size(); ++i) {
            const RowCell& c = cells_[i];
            if (!c.width && !c.fitContent) widths[i] = shares > 0 ? left * c.flex / shares : 0;
        }
        return widths;
    }

    QList<RowCell> cells_;
    VAlign align_;
};

// A ruled grid whose column widths come from the flex list alone, not from the content. Each row
// is followed by one line, and one more line closes the top.
class TableBlock final : public Block {
public:
    explicit TableBlock(Table table) : table_(std::move(table)) {}

    double height(const Context& context, double width) const override {
        const QList<double> widths = widthsFor(width);
        // Starts with the top line, then adds a line after the header and after each row: a header
        // of 20 and two rows of 15 with lines of 1 make 1 + 21 + 16 + 16 = 54.
        double sum = table_.lineWidth;
        if (table_.header) sum += rowHeight(context, *table_.header, widths) + table_.lineWidth;
        for (const TableRow& r : table_.rows) sum += rowHeight(context, r, widths) + table_.lineWidth;
        return sum;
    }

    std::optional<std::pair<BlockPtr, BlockPtr>> split(const Context& context, double width,
                                                       double room) const override {
        const QList<double> widths = widthsFor(width);
        // The top line and the header are counted before any row, since the head is drawn with
        // both.
        double used = table_.lineWidth;
        if (table_.header) used += rowHeight(context, *table_.header, widths) + table_.lineWidth;
        int fit = 0;
        while (fit < table_.rows.size()) {
            const double h = rowHeight(context, table_.rows[fit], widths) + table_.lineWidth;
            if (used + h > room + kFitSlack) break;
            used += h;
            ++fit;
        }
        // With no row fitting there is no cut, so a header is not left alone at the foot of a
        // page. A table without rows ends here too, as both counts are 0.
        if (fit == 0 || fit == table_.rows.size()) return std::nullopt;
        Table head = table_;
        head.rows = table_.rows.mid(0, fit);
        Table tail = table_;
        tail.rows = table_.rows.mid(fit);
        // Both parts start as copies of the table, so the tail has the header again unless
        // repeatHeader is off. It is a full table and can be split once more on the next page.
        if (!table_.repeatHeader) tail.header.reset();
        return std::make_pair(BlockPtr(std::make_shared<TableBlock>(std::move(head))),
                              BlockPtr(std::make_shared<TableBlock>(std::move(tail))));
    }

    void paint(QPainter& painter, const Context& context, const QRectF& box) const override {
        const QList<double> widths = widthsFor(box.width());
        const double line = table_.lineWidth;
        QList<double> rowTops;
        double y = box.top() + line;
        // Draws one row at y and moves y past the row and the line below it, so the order of the
        // calls is the order on the page.
        auto paintRow = [&](const TableRow& r) {
            const double h = rowHeight(context, r, widths);
            // y already lies below the line above this row, so that line starts one line width
            // higher. The lines are drawn only after all rows, on top of the backgrounds.
            rowTops.append(y - line);
            double x = box.left() + line;
            if (r.background) painter.fillRect(QRectF(box.left() + line, y, box.width() - 2 * line, h), *r.background);
            // Cells beyond the flex columns are left out, just as rowHeight ignores them; a row
            // with fewer cells leaves its remaining columns empty.
            for (int i = 0; i < r.cells.size() && i < widths.size(); ++i) {
                const TableCell& c = r.cells[i];
                if (c.content) {
                    const double w = std::max(0.0, widths[i] - c.padding.left() - c.padding.right());
                    c.content->paint(painter, context,
                                     QRectF(x + c.padding.left(), y + c.padding.top(), w, c.content->height(context, w)));
                }
                x += widths[i] + line;
            }
            y += h + line;
        };
        if (table_.header) paintRow(*table_.header);
        for (const TableRow& r : table_.rows) paintRow(r);
        // y has moved past the closing line as well, so that line starts one line width back.
        const double bottom = y - line;
        // Lines are drawn as thin filled bars so that they meet exactly at the corners.
        for (double top : rowTops) painter.fillRect(QRectF(box.left(), top, box.width(), line), table_.lineColor);
        painter.fillRect(QRectF(box.left(), bottom, box.width(), line), table_.lineColor);
        double x = box.left();
        painter.fillRect(QRectF(x, box.top(), line, bottom + line - box.top()), table_.lineColor);
        // One bar at the left edge and one after each column, matching the columns + 1 lines that
        // widthsFor takes off.
        for (double w : widths) {
            x += w + line;
            painter.fillRect(QRectF(x, box.top(), line, bottom + line - box.top()), table_.lineColor);
        }
    }

private:
    QList<double> widthsFor(double width) const {
        const auto columns = table_.flex.size();
        double shares = 0;
        for (double f : table_.flex) shares += f;
        // There is one line more than there are columns. At a width of 304, three columns with
        // lines of 1 leave 300, and flex values of 1, 1 and 2 give 75, 75 and 150.
        const double inner = std::max(0.0, width - table_.lineWidth * static_cast<double>(columns + 1));
        QList<double> widths;
        for (double f : table_.flex) widths.append(shares > 0 ? inner * f / shares : 0);
        return widths;
    }

    double rowHeight(const Context& context, const TableRow& r, const QList<double>& widths) const {
        double tallest = 0;
        for (int i = 0; i < r.cells.size() && i < widths.size(); ++i) {
            const TableCell& c = r.cells[i];
            const double w = std::max(0.0, widths[i] - c.padding.left() - c.padding.right());
            const double content = c.content ? c.content->height(context, w) : 0;
            // The minimum height is compared with the padded height: content of 10 with padding of
            // 4 above and below makes 18, so a minimum of 24 decides.
            tallest = std::max({tallest, c.padding.top() + content + c.padding.bottom(), c.minHeight});
        }
        return tallest;
    }

    Table table_;
};

// A null block counts as height 0, which lets layOut measure a section without a header like any
// other.
double heightOf(const BlockPtr& block, const Context& context, double width) {
    return block ? block->height(context, width) : 0;
}

// The footer's height does not depend on the numbers in it; a provisional page count measures it.
double footerHeight(const Section& section, const Context& context, double width) {
    return section.footer ? heightOf(section.footer(1, 1), context, width) : 0;
}

}  // namespace

QSizeF a4Points() { return QPageSize(QPageSize::A4).size(QPageSize::Point); }
// Landscape swaps the sides, so 595 by 842 becomes 842 by 595.
QSizeF pagePoints(bool landscape) { return landscape ? a4Points().transposed() : a4Points(); }

// Sizes the font so that one point of the style is one device unit before the painter's scale
// applies. At 1200 dpi a size of 12 becomes 0.72 points, which is 12 dots, and paint enlarges
// these by 1200 / 72. Hinting is off so that glyphs are not fitted to the pixel grid at that small
// size.
QFont Context::font(const TextStyle& style) const {
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The painter is scaled to points, so the font is sized in points of a 72-dpi device.
    f.setPointSizeF(style.size * 72.0 / device_->logicalDpiY());
    f.setBold(style.bold);
    f.setItalic(style.italic);
    return f;
}

// Rules, boxes, spaces and tables keep this default, so a fitContent cell holding one of them gets
// no width.
double Block::naturalWidth(const Context&) const { return 0; }

// An empty result tells layOut that the block must stay whole. Text and tables override this.
std::optional<std::pair<BlockPtr, BlockPtr>> Block::split(const Context&, double, double) const {
    return std::nullopt;
}

BlockPtr text(const QString& text, const TextStyle& style, const Spacing& spacing) {
    return std::make_shared<TextBlock>(text, style, spacing);
}
BlockPtr space(double height) { return std::make_shared<SpaceBlock>(height); }
BlockPtr rule(double thickness, const QColor& color) { return std::make_shared<RuleBlock>(thickness, color); }
BlockPtr box(double height, double border, const QColor& borderColor, const std::optional<QColor>& dividerColor) {
    return std::make_shared<BoxBlock>(height, border, borderColor, dividerColor);
}
BlockPtr column(const QList<BlockPtr>& blocks) { return std::make_shared<ColumnBlock>(blocks); }
BlockPtr inset(BlockPtr block, const QMarginsF& margins) {
    return std::make_shared<InsetBlock>(std::move(block), margins);
}
BlockPtr pageBreak() { return std::make_shared<PageBreakBlock>(); }
BlockPtr row(const QList<RowCell>& cells, VAlign align) { return std::make_shared<RowBlock>(cells, align); }
BlockPtr table(Table table) { return std::make_shared<TableBlock>(std::move(table)); }

// Returns a function, since the page count is known only after layout: layOut measures the footer
// with 1 of 1, and paint calls it again with the real numbers.
std::function<BlockPtr(int, int)> programFooter() {
    return [](int page, int count) {
        return text(QStringLiteral("Page %1 of %2   |   Tarvolin").arg(page).arg(count),
                    TextStyle{8, false, false, QColor(0x75, 0x75, 0x75), Qt::AlignRight}, Spacing{10, 0, 0});
    };
}

// Fills pages from a queue of blocks. Each block is placed if it fits, else split, else moved to a
// new page. Nothing is drawn here, and a section always starts on a page of its own.
QList<LaidOutPage> Document::layOut(const Context& context) const {
    QList<LaidOutPage> pages;
    for (int s = 0; s < sections.size(); ++s) {
        const Section& section = sections[s];
        const QSizeF page = pagePoints(section.landscape);
        const double width = page.width() - section.margins.left() - section.margins.right();
        const double top = section.margins.top() + heightOf(section.header, context, width);
        const double bottom = page.height() - section.margins.bottom() - footerHeight(section, context, width);
        LaidOutPage current{s, {}};
        // paint leaves the header off this first page, so the body may start at the margin. With a
        // top margin of 40 and a header of 30, it starts at 40 here and at 70 on later pages.
        double y = section.headerFromSecondPage ? section.margins.top() : top;
        // Stores the current page and opens an empty one in the same section. That is never the
        // section's first page, so y always goes below the header.
        auto newPage = [&] {
            pages.append(current);
            current = LaidOutPage{s, {}};
            y = top;
        };
        QList<BlockPtr> queue = section.body;
        while (!queue.isEmpty()) {
            BlockPtr block = queue.takeFirst();
            if (!block) continue;
            if (block->isPageBreak()) {
                // A break on a page that is still empty is dropped, so breaks in a row, or one at
                // the start of a section, add no blank pages.
                if (!current.body.isEmpty()) newPage();
                continue;
            }
            const double h = block->height(context, width);
            if (y + h <= bottom + kFitSlack) {
                current.body.append({block, QRectF(section.margins.left(), y, width, h)});
                y += h;
                continue;
            }
            if (auto parts = block->split(context, width, bottom - y)) {
                // The head is measured anew because it is a block of its own with its own height,
                // smaller than the h of the whole.
                const double headHeight = parts->first->height(context, width);
                current.body.append({parts->first, QRectF(section.margins.left(), y, width, headHeight)});
                // The tail goes to the front of the queue and is treated like any other block, so
                // long text or a long table can run over many pages in order.
                queue.prepend(parts->second);
                newPage();
                continue;
            }
            if (current.body.isEmpty()) {
                // Taller than a whole page and unbreakable: it goes on a page of its own and runs off its foot
                // rather than holding up the rest of the document.
                current.body.append({block, QRectF(section.margins.left(), y, width, h)});
                newPage();
                continue;
            }
            // The next try meets an empty page, where one of the cases above takes the block, so
            // it is put back only once and the loop ends.
            queue.prepend(block);
            newPage();
        }
        // A section ends without a blank page after a closing break, but always has at least one page.
        if (!current.body.isEmpty() || pages.isEmpty() || pages.last().section != s) pages.append(current);
    }
    return pages;
}

void Document::paint(QPagedPaintDevice& device) const {
    const auto layoutFor = [](bool landscape) {
        return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    };
    const bool firstLandscape = !sections.isEmpty() && sections.front().landscape;
    // Must come before begin(), which starts the first page; a later change would reach only the
    // next one.
    device.setPageLayout(layoutFor(firstLandscape));
    // Moves the printer's origin from the printable area to the corner of the paper, so the
    // section margins count from the paper's edge.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(&device)) throw StateError(QStringLiteral("The document could not be drawn."));
    const Context context(device);
    const QList<LaidOutPage> pages = layOut(context);
    // Turns points into device dots: 1200 dpi gives about 16.67, and 72 dpi gives 1.
    const double scale = device.logicalDpiX() / 72.0;
    bool landscape = firstLandscape;
    for (int i = 0; i < pages.size(); ++i) {
        const Section& section = sections[pages[i].section];
        const bool firstOfSection = i == 0 || pages[i - 1].section != pages[i].section;
        if (i > 0) {
            // A new layout applies to the page that newPage() starts.
            if (section.landscape != landscape) device.setPageLayout(layoutFor(section.landscape));
            landscape = section.landscape;
            device.newPage();
        }
        const QSizeF page = pagePoints(section.landscape);
        // Each page scales from the saved state; without the restore below, the factor would
        // multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = page.width() - section.margins.left() - section.margins.right();
        // Must skip the header on the same pages on which layOut started the body at the margin,
        // or the two would overlap.
        if (section.header && !(section.headerFromSecondPage && firstOfSection)) {
            const double h = section.header->height(context, width);
            section.header->paint(painter, context, QRectF(section.margins.left(), section.margins.top(), width, h));
        }
        for (const Placement& p : pages[i].body) p.block->paint(painter, context, p.box);
        if (section.footer) {
            // Numbers run through the whole document and do not start again with a section.
            const BlockPtr footer = section.footer(i + 1, static_cast<int>(pages.size()));
            // Measured with the real numbers and set upwards from the bottom margin, in the space
            // layOut kept free.
            const double h = heightOf(footer, context, width);
            footer->paint(painter, context,
                          QRectF(section.margins.left(), page.height() - section.margins.bottom() - h, width, h));
        }
        painter.restore();
    }
    painter.end();
}

namespace {

// The document's XMP packet with its title, author and creating program.
QByteArray documentXmpMetadata(const QString& title, const QString& author, const QString& creator) {
    // The values are escaped so that characters such as & or < in a title cannot break the XML.
    // All three go in with one arg() call, so a %2 inside the title is not replaced by the author.
    const QString packet =
        QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                       "xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
                       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
                       "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
            .arg(title.toHtmlEscaped(), author.toHtmlEscaped(), creator.toHtmlEscaped());
    return packet.toUtf8();
}

}  // namespace

QByteArray Document::toPdf() const {
    QByteArray bytes;
    {
        // The inner scope destroys the writer and then the buffer before the bytes are returned,
        // so neither still refers to them.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // One device unit per point, so paint scales by 1 and fonts keep their nominal size.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(creator);
        // A packet set here replaces the one the writer would generate, so it has to carry the
        // title and creator again beside the author.
        if (!author.isEmpty()) writer.setDocumentXmpMetadata(documentXmpMetadata(title, author, creator));
        paint(writer);
    }
    return bytes;
}

}  // namespace tvl::pdf
