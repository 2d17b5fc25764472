#pragma once

// The theme the whole window paints with. There is one window and one theme at a time, so the applied theme is
// held here for every view: standard controls get it through the application font and palette and the program's
// style (convention_style.h), the kit's own controls read palette() and font() when they paint and repaint on
// changed().

#include "core/theme/tvl_theme.h"

#include <QObject>

#include <optional>

namespace tvl {

class ThemeHost final : public QObject {
    Q_OBJECT
public:
    static constexpr double minTextScale = 0.8;
    static constexpr double maxTextScale = 2.0;
    static constexpr int animationMs = 200;

    static ThemeHost& instance();

    // Makes `theme` the program's theme. With `animate` and a visible window, the old look fades into the new one
    // over animationMs. Applying the theme already shown does nothing.
    void apply(const TvlTheme& theme, bool animate = true);
    // The user's text-size override, clamped to minTextScale..maxTextScale; none follows the platform (1).
    void setTextScaleOverride(std::optional<double> scale);

    // The applied theme's palette, or the fallback palette before any theme was applied.
    const TvlPalette& palette() const;
    const TvlTextTheme& text() const;
    const TvlColorScheme& colorScheme() const;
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
    void changed();

private:
    ThemeHost() = default;
    void push();

    std::optional<TvlTheme> theme_;
    double textScale_ = 1.0;
};

// Shorthands for painting code.
inline const TvlPalette& tvlPalette() { return ThemeHost::instance().palette(); }
inline const TvlTextTheme& tvlText() { return ThemeHost::instance().text(); }

}  // namespace tvl
