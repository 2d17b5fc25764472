#pragma once

// The theme the whole window paints with. There is one window and one theme at a time, so the applied theme is
// held here for every view: standard controls get it through the application font and palette and the program's
// style (convention_style.h), the kit's own controls read palette() and font() when they paint and repaint on
// changed().

#include "core/theme/tvl_theme.h"

#include <QObject>

#include <optional>

class QVariantAnimation;

namespace tvl {

class ThemeHost final : public QObject {
    Q_OBJECT
public:
    static constexpr double minTextScale = 0.8;
    static constexpr double maxTextScale = 2.0;
    static constexpr int animationMs = 200;

    static ThemeHost& instance();

    // Makes `theme` the program's theme. With `animate`, motion on and a visible window, every colour moves from the
    // look shown to the new theme's over animationMs; otherwise the new theme takes effect at once. Applying the
    // theme already shown, or the one a blend is heading for, changes nothing (but without `animate` that blend ends
    // at once).
    void apply(const TvlTheme& theme, bool animate = true);
    // While a blend between two themes is under way; palette() is then part of the way between them.
    bool blending() const { return target_.has_value(); }
    // The user's text-size override, clamped to minTextScale..maxTextScale; none follows the platform (1).
    void setTextScaleOverride(std::optional<double> scale);

    // The palette shown: the applied theme's (or, during a blend, the blended one), or the fallback palette before
    // any theme was applied.
    const TvlPalette& palette() const;
    const TvlTextTheme& text() const;
    const TvlColorScheme& colorScheme() const;
    // The theme shown (during a blend, the blended one); none before any theme was applied.
    std::optional<TvlTheme> theme() const { return theme_; }
    double textScale() const { return textScale_; }
    // The style's font at the current text scale.
    QFont font(const TvlTextStyle& style) const { return style.font(textScale_); }
    int lineHeight(const TvlTextStyle& style) const { return style.lineHeight(textScale_); }
    // Logical pixels of a text-bound length (a row height that holds text) at the current text scale.
    int scaled(double px) const;

Q_SIGNALS:
    // Just before a new theme or text scale takes effect, while every view still has its old size.
    void aboutToChange();
    // After a new theme or text scale took effect, and after each step of a blend.
    void changed();

private:
    ThemeHost() = default;
    static bool aWindowShows();
    void push();
    // Ends a blend on its theme.
    void settle();

    std::optional<TvlTheme> theme_;
    // The theme a blend is heading for, and the palette it started from.
    std::optional<TvlTheme> target_;
    TvlPalette blendFrom_;
    QVariantAnimation* blend_ = nullptr;
    double textScale_ = 1.0;
};

// Shorthands for painting code.
inline const TvlPalette& tvlPalette() { return ThemeHost::instance().palette(); }
inline const TvlTextTheme& tvlText() { return ThemeHost::instance().text(); }

}  // namespace tvl
