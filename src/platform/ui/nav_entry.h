#pragma once

// One destination of the bottom navigation bar or the navigation rail: a focusable button that paints the
// indicator pill (selected, hovered, pressed, focused) and its icon and label. It reads everything it paints from
// its bar or rail, so a change of items, selection or mode only needs a repaint.

#include "platform/ui/icons.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/text_measure.h"

#include <QFont>
#include <QWidget>

namespace tvl {

class ClickTracker;
class NavDestinations;

class NavEntry : public QWidget {
public:
    static constexpr int iconPx = 24;
    static constexpr int labelGap = 4;  // between the pill and the label under it

    // The icon's size now: it grows with the text scale, as the labels do.
    static int iconSize();
    // How much larger than at the normal text size the icon is now, which its pill grows by too.
    static int iconGrowth() { return iconSize() - iconPx; }
    // The font a label under its icon is set in within `room` pixels: the label style, and for large text that
    // leaves no room a smaller size, down to the normal one, before the label is cut.
    static QFont labelFont(const QString& label, int room);
    // The same for a label `advance` pixels wide in the label style.
    static QFont labelFontFor(int advance, int room);
    // A label's advance in `font`, as the choice of its font measures it.
    static int labelAdvance(const QFont& font, const QString& label);

    // The arrow keys along `orientation` move the focus to the neighbouring entries.
    NavEntry(NavDestinations* owner, int index, Qt::Orientation orientation, QWidget* parent);

    int index() const { return index_; }
    // keptLabelAdvance in the label style.
    int keptLabelAdvance() const;
    // Where the indicator goes.
    virtual QRectF pillRect() const = 0;

protected:
    const NavDestinations& owner() const { return *owner_; }
    const NavItem& item() const;
    bool isSelected() const;
    // Moves the focus `delta` entries on, stopping at the first and the last.
    void moveFocus(int delta);

    // Draws icon and label in `color` around `pill`; the painter holds the label font.
    virtual void paintContent(QPainter& painter, const QRectF& pill, const QColor& color, TvlIcon glyph) = 0;
    // The icon centred in the pill and, with `withLabel`, the label on one line under it.
    void paintStacked(QPainter& painter, const QRectF& pill, const QColor& color, TvlIcon glyph,
                      bool withLabel) const;
    // Draws `shown` whole as painter.drawText would, in the painter's font, from the layout kept since the label was
    // last drawn.
    void drawLabel(QPainter& painter, const QRectF& box, int flags, const QString& shown) const {
        label_.whole(painter.font(), shown).draw(painter, box, flags);
    }
    // The label's advance in `font`, as labelAdvance measures it, from the same kept layout the label is drawn from:
    // measured for the entry's size and then drawn, it is shaped once.
    int keptLabelAdvance(const QFont& font) const;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NavDestinations* owner_;
    int index_;
    Qt::Orientation orientation_;
    ClickTracker* clicks_;
    // What was measured and painted last, kept by the const measures and paint routines.
    mutable KeptOneLineText label_;
    // The advance, which outlasts the layout where a label too wide for the label style is drawn smaller.
    TextMeasure labelAdvance_;
};

}  // namespace tvl
