/*
 * Builds plain-text and glyph labels and adjusts the colour, error mark and reserved height of
 * existing widgets. Nothing is stored here: the state lives in each widget's palette, properties
 * and size policy. Where a size follows the theme, the work runs once at the call and again on
 * ThemeHost's changed signal.
 */
#include "platform/ui/labels.h"

#include "platform/ui/icons.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QLabel>
#include <QStyle>

namespace tvl {

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new TextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, colour);
    widget.setPalette(p);
}

void setFieldError(QWidget& field, bool error) {
    // An unchanged mark causes no repaint; a field never marked reads as false.
    if (field.property("tvlError").toBool() == error) return;
    field.setProperty("tvlError", error);
    // The style reads the mark when it paints the outline.
    field.update();
}

void reserveMessageLine(QLabel& message) {
    QSizePolicy policy = message.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    message.setSizePolicy(policy);
    const auto hold = [&message] {
        message.setMinimumHeight(ThemeHost::instance().lineHeight(tvlText().bodySmall));
    };
    hold();
    // The label is the context object, so the connection ends with it and the captured reference
    // is not used afterwards.
    QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, &message, hold);
}

QLabel* glyphLabel(const QString& glyph, const QColor& colour, int px, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(iconPixmap(icon(glyph), colour, px, parent ? parent->devicePixelRatioF() : 1.0));
    return label;
}

QLabel* glyphLabel(const QString& glyph, ColorRole colour, int px, QWidget* parent) {
    QLabel* label = glyphLabel(glyph, tvlPalette().*colour, ThemeHost::instance().scaled(px), parent);
    // Icons beside text grow and shrink with it.
    QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, label, [label, glyph = icon(glyph), colour, px] {
        // Scaled from the original `px`, so repeated changes of text scale do not compound.
        const int side = ThemeHost::instance().scaled(px);
        label->setFixedSize(side, side);
        label->setPixmap(iconPixmap(glyph, tvlPalette().*colour, side, label->devicePixelRatioF()));
    });
    return label;
}

}  // namespace tvl
