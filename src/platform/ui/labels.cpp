#include "platform/ui/labels.h"

#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"

#include <QLabel>

namespace tvl {

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, colour);
    widget.setPalette(p);
}

QLabel* glyphLabel(const QString& glyph, const QColor& colour, int px, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(iconPixmap(icon(glyph), colour, px, parent ? parent->devicePixelRatioF() : 1.0));
    return label;
}

QLabel* glyphLabel(const QString& glyph, ColorRole colour, int px, QWidget* parent) {
    QLabel* label = glyphLabel(glyph, tvlPalette().*colour, px, parent);
    QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, label, [label, glyph = icon(glyph), colour, px] {
        label->setPixmap(iconPixmap(glyph, tvlPalette().*colour, px, label->devicePixelRatioF()));
    });
    return label;
}

}  // namespace tvl
