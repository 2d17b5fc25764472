/*
 * Draws a row of equal segments in one widget and lets the user pick among them by mouse or
 * keyboard. Each segment owns a see-through child button that only reports clicks and hover; the
 * parent paints the pill, labels and focus ring. Clicks and keys go through activate() to
 * setSelected(), which changes the selection, copies it to the buttons with syncHits() and emits
 * changed(). The keyboard cursor current_ is separate from the selection, so arrows move it
 * without picking. Button geometry follows segmentRect(), so placeSegments() must run whenever the
 * width or the number of segments changes.
 */
#include "platform/ui/segmented_button.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

constexpr int kSegmentPadding = 12;
constexpr int kSegmentGap = 8;
constexpr int kSegmentGlyph = 18;

// Takes a segment's clicks; the segmented button paints everything itself.
class SegmentHit final : public QAbstractButton {
public:
    explicit SegmentHit(QWidget* parent) : QAbstractButton(parent) {
        // The whole control is one tab stop: focus stays on the parent, which handles the keys and
        // draws the ring.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);  // tells assistive tools which segments are selected
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void enterEvent(QEnterEvent* e) override {
        // The parent paints the hover tint from underMouse(), so it has to repaint when the
        // pointer enters or leaves.
        parentWidget()->update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        parentWidget()->update();
        QAbstractButton::leaveEvent(e);
    }
};

}  // namespace

SegmentedButton::SegmentedButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("segmentedButton"));
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        placeSegments();
        update();
    });
}

// The index captured by the click handler stays right because segments are only ever appended. The
// hit button is a child of this widget, which deletes it.
int SegmentedButton::addSegment(const QString& label, TvlIcon glyph) {
    const int index = count();
    auto* hit = new SegmentHit(this);
    hit->setObjectName(QStringLiteral("segment_%1").arg(index));
    hit->setAccessibleName(label);
    hit->setText(label);
    connect(hit, &QAbstractButton::clicked, this, [this, index] {
        current_ = index;
        activate(index);
    });
    segments_.append(Segment{label, glyph, false, hit});
    // Qt does not show a child created after its parent is already on screen, so the button is
    // shown explicitly.
    hit->show();
    updateGeometry();
    placeSegments();
    update();
    return index;
}

QString SegmentedButton::label(int index) const {
    return index >= 0 && index < count() ? segments_.at(index).label : QString();
}

// Going back to single-select keeps the lowest selected index: with 1, 3 and 4 selected, 3 and 4
// are dropped and changed() is emitted once. With one or none selected, or when turning
// multi-select on, the selection stays and no signal goes out.
void SegmentedButton::setMultiSelect(bool multi) {
    if (multi_ == multi) return;
    multi_ = multi;
    if (!multi_) {
        const QList<int> sel = selectedIndexes();
        if (sel.size() > 1) {
            for (int i = 1; i < sel.size(); ++i) segments_[sel.at(i)].selected = false;
            syncHits();
            update();
            Q_EMIT changed();
        }
    }
}

bool SegmentedButton::isSelected(int index) const {
    return index >= 0 && index < count() && segments_.at(index).selected;
}

int SegmentedButton::selectedIndex() const {
    for (int i = 0; i < count(); ++i) {
        if (segments_.at(i).selected) return i;
    }
    return -1;
}

QList<int> SegmentedButton::selectedIndexes() const {
    QList<int> out;
    for (int i = 0; i < count(); ++i) {
        if (segments_.at(i).selected) out.append(i);
    }
    return out;
}

// In single-select the loop makes `target` the only selected segment, and a target of -1 matches
// none and so clears all. An index out of range is ignored, except -1 in single-select.
void SegmentedButton::setSelected(int index, bool selected) {
    const bool valid = index >= 0 && index < count();
    bool changedAny = false;
    if (multi_) {
        if (!valid || segments_.at(index).selected == selected) return;
        segments_[index].selected = selected;
        changedAny = true;
    } else {
        const int target = valid && selected ? index : -1;
        if (!valid && index != -1) return;
        // Deselecting a segment that is not selected must stop here, or the target of -1 would
        // clear another one. With segment 2 selected, (0, false) changes nothing while (2, false)
        // clears it.
        if (valid && !selected && !segments_.at(index).selected) return;
        for (int i = 0; i < count(); ++i) {
            const bool want = i == target;
            if (segments_.at(i).selected != want) {
                segments_[i].selected = want;
                changedAny = true;
            }
        }
    }
    if (valid) current_ = index;
    // Runs even when nothing changed: clicking the selected segment again has just unchecked its
    // button, which must be checked again.
    syncHits();
    if (!changedAny) return;
    update();
    // Emitted last, so a slot that reads the selection finds the segments and the buttons already
    // agreeing.
    Q_EMIT changed();
}

void SegmentedButton::syncHits() {
    // setChecked() emits toggled() but not clicked(), so this does not come back into activate().
    for (const Segment& s : segments_) static_cast<QAbstractButton*>(s.hit)->setChecked(s.selected);
}

void SegmentedButton::activate(int index) {
    // Also covers the keyboard on a control without segments, where current_ points at nothing.
    if (index < 0 || index >= count()) return;
    if (multi_) {
        setSelected(index, !segments_.at(index).selected);
    } else {
        setSelected(index, true);  // picking the selected segment again keeps it
    }
    syncHits();  // the click toggled the hit button on its own
    update();
}

// The widest segment sets the width of all, as they share the row equally. A 50-px label with an
// 18-px glyph needs 24 + 50 + 18 + 8 = 100. The glyph grows with the text scale; the padding and
// the gap do not.
int SegmentedButton::segmentWidth() const {
    const ThemeHost& host = ThemeHost::instance();
    const QFont font = host.font(tvlText().labelMedium);
    const int glyph = host.scaled(kSegmentGlyph);
    int w = 0;
    for (const Segment& s : segments_) {
        int sw = 2 * kSegmentPadding + textWidth(font, s.label);
        if (!s.glyph.isNull()) sw += glyph + kSegmentGap;
        w = std::max(w, sw);
    }
    return w;
}

QSize SegmentedButton::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    // Large text can outgrow the scaled base height: if that is 40 and the line is 30 high, the
    // control takes 46, which leaves 8 above and below the line.
    const int h = std::max(host.scaled(baseHeight), host.lineHeight(tvlText().labelMedium) + 16);
    return QSize(std::max(1, count()) * segmentWidth(), h);
}

// Each segment asks for at least 2 * 12 + 24 = 48 px, so three need 144.
QSize SegmentedButton::minimumSizeHint() const {
    // Labels elide below their width, down to a little more than the padding.
    return QSize(std::max(1, count()) * (2 * kSegmentPadding + 24), sizeHint().height());
}

// Both edges are computed from the full width, so neighbours meet without gaps and the rounding
// loss is spread. A width of 100 over three segments gives edges 0, 33, 66 and 100, hence widths
// 33, 33 and 34.
QRect SegmentedButton::segmentRect(int index) const {
    const int n = std::max(1, count());
    const int x0 = width() * index / n;
    const int x1 = width() * (index + 1) / n;
    return QRect(x0, 0, x1 - x0, height());
}

void SegmentedButton::placeSegments() {
    for (int i = 0; i < count(); ++i) segments_.at(i).hit->setGeometry(segmentRect(i));
}

void SegmentedButton::resizeEvent(QResizeEvent*) { placeSegments(); }

// Painted from back to front: sunken pill, selected fills and hover tints, dividers and outline,
// labels, and last the focus ring, so that no fill covers a line or a label.
void SegmentedButton::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.38);

    // The half-pixel inset puts the 1-px outline on pixel centres, where it stays sharp and inside
    // the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = outer.height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(outer, radius, radius);
    painter.fillPath(pill, p.surfaceSunken);

    // Each segment's fill is the pill's own shape cut to the segment, so the end segments keep its rounded ends
    // (a clip would leave their square corners showing, unsmoothed, outside the outline).
    const auto segmentShape = [&](int i, double inset) {
        QPainterPath shape;
        const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
        shape.addRoundedRect(inner, radius - inset, radius - inset);
        QPainterPath cut;
        // Only edges shared with a neighbour are moved in by `inset`; at the two ends the rounded
        // shape is already inset, and the cut just has to reach past it.
        cut.addRect(QRectF(segmentRect(i)).adjusted(i == 0 ? 0 : inset, 0, i == count() - 1 ? 0 : -inset, 0));
        return shape.intersected(cut);
    };
    for (int i = 0; i < count(); ++i) {
        if (segments_.at(i).selected) painter.fillPath(segmentShape(i, 0), p.accent);
        if (segments_.at(i).hit->underMouse() && isEnabled()) {
            // The tint lies over the fill, so it uses the colour that contrasts with what is
            // beneath: the accent when selected, the sunken surface otherwise.
            QColor hover = segments_.at(i).selected ? p.onAccent : p.text;
            hover.setAlphaF(0.06f);
            painter.fillPath(segmentShape(i, 0), hover);
        }
    }

    painter.setPen(QPen(p.border, 1));
    // Starts at 1 because a divider belongs to the left edge of a segment, and the first one's
    // left edge is the outline.
    for (int i = 1; i < count(); ++i) {
        const double x = segmentRect(i).x() + 0.5;
        painter.drawLine(QPointF(x, outer.top()), QPointF(x, outer.bottom()));
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pill);

    const QFont font = host.font(tvlText().labelMedium);
    painter.setFont(font);
    const int glyph = host.scaled(kSegmentGlyph);
    QStringList wholeLabels;
    QStringList shownLabels;
    for (int i = 0; i < count(); ++i) {
        const Segment& s = segments_.at(i);
        const QRect r = segmentRect(i).adjusted(kSegmentPadding, 0, -kSegmentPadding, 0);
        const QColor fore = s.selected ? p.onAccent : p.textMuted;
        const int iconW = s.glyph.isNull() ? 0 : glyph + kSegmentGap;
        // The label gets what the padding and glyph leave: a 120-px segment has 96 inside, and an
        // 18-px glyph with its gap leaves 70. The clamp keeps a very narrow segment from passing a
        // negative width.
        const OneLineText text = OneLineText::fit(font, s.label, std::max(0, r.width() - iconW));
        wholeLabels << s.label;
        shownLabels << text.text();
        const int contentW = iconW + text.textWidth();
        // Glyph and label are centred as one block; when they do not fit, the block starts at the
        // padding instead of moving left into it.
        int x = r.x() + std::max(0, (r.width() - contentW) / 2);
        if (!s.glyph.isNull()) {
            paintIcon(painter, QRectF(x, (height() - glyph) / 2.0, glyph, glyph), s.glyph, fore, glyph);
            x += iconW;
        }
        painter.setPen(fore);
        // QRect::right() is the last column inside the rectangle, so the width needs the + 1.
        text.draw(painter, QRect(x, 0, r.right() - x + 1, height()), Qt::AlignLeft | Qt::AlignVCenter);
    }
    notePaintedText(*this, wholeLabels.join(QStringLiteral(" | ")), shownLabels.join(QStringLiteral(" | ")));

    if (showsFocus(*this) && current_ >= 0 && current_ < count()) {
        // The keyboard cursor: a ring inside the current segment, following the pill's rounded ends.
        const bool onSelected = segments_.at(current_).selected;
        painter.setPen(QPen(onSelected ? p.onAccent : p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(segmentShape(current_, 3).simplified());
    }
}

// Arrows, Home and End move only the cursor and stop at the ends without wrapping; Space, Return
// or Enter then picks. Other keys go to QWidget, which ignores them so that the parent can have
// them.
void SegmentedButton::keyPressEvent(QKeyEvent* event) {
    const int last = count() - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        current_ = std::max(0, current_ - 1);
        break;
    case Qt::Key_Right:
        // Without segments `last` is -1 and so is the cursor; activate() and the ring both check
        // for that.
        current_ = std::min(last, current_ + 1);
        break;
    case Qt::Key_Home:
        current_ = 0;
        break;
    case Qt::Key_End:
        current_ = std::max(0, last);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(current_);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    update();
}

void SegmentedButton::focusInEvent(QFocusEvent* event) {
    // Tab lands on the selected segment, as a radio group does.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // With several selected this is the first of them. Focus that arrives another way, such as
        // by a click, leaves the cursor where it was.
        const int sel = selectedIndex();
        if (sel >= 0) current_ = sel;
    }
    update();
    QWidget::focusInEvent(event);
}

void SegmentedButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

}  // namespace tvl
