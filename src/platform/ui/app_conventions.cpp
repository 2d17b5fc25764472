#include "platform/ui/app_conventions.h"

#include "platform/ui/brand_mark.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QApplication>
#include <QPainter>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleOption>

namespace tvl {

namespace {

// The platform style with our tooltip delay and the kit's check boxes; a style sheet applied later wraps it and
// asks it for hints and for what its rules do not draw.
class ConventionStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return kToolTipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kCheckBoxSide;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
            paintCheckBox(*painter, option->rect, option->state);
            return;
        }
        // Standard controls ring their keyboard focus like the kit's own, in the accent and rounded.
        if (element == PE_FrameFocusRect) {
            if (!(option->state & State_KeyboardFocusChange)) return;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            paintFocusRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), 6, tvlPalette().accent);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

void paintCheckBox(QPainter& painter, const QRect& area, QStyle::State state) {
    const TvlPalette& p = tvlPalette();
    const bool on = state & QStyle::State_On;
    const bool mixed = state & QStyle::State_NoChange;
    const QPointF centre = QRectF(area).center();
    const QRectF box = QRectF(centre.x() - kCheckBoxSide / 2.0, centre.y() - kCheckBoxSide / 2.0, kCheckBoxSide,
                              kCheckBoxSide)
                           .adjusted(0.75, 0.75, -0.75, -0.75);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(state & QStyle::State_Enabled)) painter.setOpacity(0.38);
    if (on || mixed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.accent);
        painter.drawRoundedRect(box.adjusted(-0.75, -0.75, 0.75, 0.75), 4, 4);
        QPen mark(p.onAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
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
    // QApplication takes the style over; a proxy made without a base wraps the platform's default style.
    if (!dynamic_cast<ConventionStyle*>(QApplication::style())) QApplication::setStyle(new ConventionStyle());
}

void applyAppIdentity() {
    QApplication::setOrganizationName(QString());
    QApplication::setOrganizationDomain(QString());
    QApplication::setApplicationName(QStringLiteral("Tarvolin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvolin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));
    const QIcon icon = brandIcon();
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace tvl
