/*
 * A checkable button that paints a small preview of one theme. The background, dots and name use
 * that theme's palette, built for the light or dark mode now in force; the selected frame, check
 * mark and focus ring use the current theme's accent.
 */
#include "features/settings/theme_swatch.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QPainter>

namespace tvl {

ThemeSwatch::ThemeSwatch(const TvlThemeSpec& spec, QWidget* parent) : QAbstractButton(parent), spec_(spec) {
    setObjectName(QStringLiteral("swatch_") + spec.id());
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(spec.description());
    setAccessibleName(spec.name());
    setAccessibleDescription(spec.description());
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        // The size hint depends on the label font's line height, so a theme change can alter the
        // layout as well as the colours.
        updateGeometry();
        update();
    });
}

QSize ThemeSwatch::sizeHint() const {
    const int text = ThemeHost::instance().lineHeight(tvlText().labelSmall);
    // Padding, dot row, gap, text line, padding: a 16 px line gives 50.
    return {92, 8 + 14 + 4 + text + 8};
}

void ThemeSwatch::paintEvent(QPaintEvent*) {
    const TvlPalette& current = tvlPalette();
    const TvlPalette preview = buildPalette(spec_, current.isDark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // Half the pen's width, so the 2 px or 1 px outline stays inside the widget.
    const double inset = selected ? 1.0 : 0.5;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(selected ? current.accent : preview.border, selected ? 2.0 : 1.0));
    p.setBrush(preview.background);
    p.drawRoundedRect(frame, 6, 6);
    if (showsFocus(*this)) paintFocusRing(p, frame.adjusted(3, 3, -3, -3), 4, current.accent);

    const int rowTop = 8;
    const QColor dots[] = {preview.accent, preview.surface, preview.textMuted};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(dots[i]);
        // Dots start at x 8, 23 and 38, leaving 3 px between them.
        p.drawEllipse(QRectF(8 + i * 15, rowTop + 1, 12, 12));
    }
    if (selected) paintIcon(p, QRect(width() - 8 - 14, rowTop, 14, 14), tvl::icon(u"check"), current.accent, 14);

    const QFont font = ThemeHost::instance().font(tvlText().labelSmall);
    p.setFont(font);
    p.setPen(preview.text);
    // At height 50 this gives 18 px, two more than a 16 px line.
    const QRect textRect(8, rowTop + 14 + 4, width() - 16, height() - rowTop - 14 - 4 - 8 + 2);
    OneLineText::fit(font, spec_.name(), textRect.width()).draw(p, textRect, Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace tvl
