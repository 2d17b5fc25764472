#include "platform/ui/painted_text.h"

#include <QVariant>
#include <QWidget>

namespace tvl {

namespace {

constexpr const char* kCutPaintedText = "tvlCutPaintedText";

}  // namespace

void notePaintedText(const QWidget& widget, const QString& whole, const QString& shown) {
    const QString cut = shown == whole ? QString() : whole;
    // Set only on a change: a dynamic property sends an event each time it is set.
    if (widget.property(kCutPaintedText).toString() != cut) {
        const_cast<QWidget&>(widget).setProperty(kCutPaintedText, cut);
    }
}

QString cutPaintedText(const QWidget& widget) { return widget.property(kCutPaintedText).toString(); }

}  // namespace tvl
