#include "platform/ui/text_style.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/theme_host.h"

#include <QLabel>

namespace tvl {

void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color,
                    const std::optional<QColor>& disabledColor) {
    QString sheet = QStringLiteral("QLabel { color: %1; background: transparent; }").arg(cssColor(color));
    if (disabledColor) sheet += QStringLiteral(" QLabel:disabled { color: %1; }").arg(cssColor(*disabledColor));
    if (label.styleSheet() != sheet) label.setStyleSheet(sheet);
    label.setFont(ThemeHost::instance().font(style));
}

}  // namespace tvl
