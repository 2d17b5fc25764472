#pragma once

// The palette turned into a colour scheme and the QPalette of the standard controls. The kit's own controls and the
// program's style paint straight from the palette and the text theme.

#include "core/theme/tvl_themes.h"
#include "core/theme/tvl_typography.h"

#include <QPalette>

namespace tvl {

// The roles of the colour scheme, derived from the palette (some entries are the same for every theme).
struct TvlColorScheme {
    bool dark = true;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    bool operator==(const TvlColorScheme&) const = default;
};

// `color` at `opacity` laid over the opaque `base`, as an opaque colour.
QColor blendOver(const QColor& color, double opacity, const QColor& base);

// `color` with its alpha set to `alpha` (0 to 1).
QColor withAlpha(QColor color, double alpha);

class TvlTheme {
public:
    // The theme of a palette; dark exactly when the palette is.
    static TvlTheme fromPalette(const TvlPalette& palette);

    const TvlPalette& palette() const { return palette_; }
    bool isDark() const { return palette_.isDark; }
    const TvlColorScheme& colorScheme() const { return scheme_; }
    const TvlTextTheme& textTheme() const { return text_; }

    // The QPalette for the standard controls.
    QPalette qtPalette() const;

    // Themes are equal when their palettes are: everything else follows from it.
    bool operator==(const TvlTheme& other) const { return palette_ == other.palette_; }

private:
    TvlTheme() = default;
    TvlPalette palette_;
    TvlColorScheme scheme_;
    TvlTextTheme text_;
};

// The palette a view gets when no theme has been applied: the fixed graphite dark look.
const TvlPalette& fallbackPalette();

}  // namespace tvl
