#pragma once

// Text styles on standard labels, for the kit's widgets that lay out QLabels rather than painting their text.

#include "core/theme/tvl_typography.h"

#include <QColor>

#include <optional>

class QLabel;

namespace tvl {

// Gives `label` the font of `style` at the current text scale and the colour `color`. The colour goes into the
// label's own style sheet, which outranks the application sheet, so a disabled label keeps `color` unless
// `disabledColor` names another. Call again after ThemeHost::changed.
void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color,
                    const std::optional<QColor>& disabledColor = std::nullopt);

}  // namespace tvl
