/*
 * Sets the process-wide Qt defaults (locale, control style, names, desktop entry and icon) and
 * paints the check box in the theme's colours. The set-up functions only change global state, so
 * they belong at start-up, while paintCheckBox reads the palette afresh on each call and leaves
 * the painter as it found it.
 */
#include "platform/ui/app_conventions.h"

#include "platform/ui/brand_mark.h"
#include "platform/ui/convention_style.h"
#include "platform/ui/theme_host.h"

#include <QApplication>
#include <QPainter>
#include <QLocale>

namespace tvl {

void paintCheckBox(QPainter& painter, const QRect& area, QStyle::State state) {
    const TvlPalette& p = tvlPalette();
    const bool on = state & QStyle::State_On;
    const bool mixed = state & QStyle::State_NoChange;
    const QPointF centre = QRectF(area).center();
    // The inset is half of the 1.5 outline pen, so the stroke's outer edge lands on the full
    // 18-pixel square.
    const QRectF box = QRectF(centre.x() - kCheckBoxSide / 2.0, centre.y() - kCheckBoxSide / 2.0, kCheckBoxSide,
                              kCheckBoxSide)
                           .adjusted(0.75, 0.75, -0.75, -0.75);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(state & QStyle::State_Enabled)) painter.setOpacity(0.38);
    if (on || mixed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent);
        // The fill has no pen, so it grows back by the inset: 16.5 + 1.5 = 18, the same outer size
        // as the unchecked box.
        painter.drawRoundedRect(box.adjusted(-0.75, -0.75, 0.75, 0.75), 4, 4);
        QPen mark(p.onAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
        // The tick wins when both the on and the partial flag are set.
        if (on) {
            const QPointF tick[] = {{x + w * 0.24, y + h * 0.52}, {x + w * 0.42, y + h * 0.70}, {x + w * 0.77, y + h * 0.32}};
            painter.drawPolyline(tick, 3);
        } else {
            painter.drawLine(QPointF(x + w * 0.26, y + h / 2), QPointF(x + w * 0.74, y + h / 2));
        }
    } else {
        painter.setPen(QPen(p.borderStrong, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
    }
    painter.restore();
}

void applyAppConventions() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installConventionStyle();
}

void applyAppNames() {
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Tarvolin"));
}

void applyAppIdentity() {
    applyAppNames();
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvolin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));
    applyBrandIconWhenMade();
}

}  // namespace tvl
