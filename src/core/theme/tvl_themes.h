#pragma once

// Theme specs, chart palettes and the palette every view paints from.
//
// A palette is computed, never stored: `buildPalette` derives it from a theme spec, the brightness, the
// high-contrast switch and the chart palette choice. Neutrals follow the theme's hue and saturation, the accent
// comes from the theme, and the status colours and heat ramp depend on the brightness only.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// One of the fourteen themes the user can pick. Immutable; every field is set by the constructor.
class TvlThemeSpec {
public:
    TvlThemeSpec(QString id, QString name, QString description, double hue, double saturation, QColor accentOnDark,
                 QColor accentOnLight);

    // Stable key stored in the settings' `theme_name`.
    const QString& id() const { return id_; }
    // Label shown under the swatch.
    const QString& name() const { return name_; }
    // One sentence shown as the swatch's tooltip.
    const QString& description() const { return description_; }
    // Hue of every neutral, degrees 0 to 360.
    double hue() const { return hue_; }
    // Saturation of every neutral, 0 to 1.
    double saturation() const { return saturation_; }
    const QColor& accentOnDark() const { return accentOnDark_; }
    const QColor& accentOnLight() const { return accentOnLight_; }

    bool operator==(const TvlThemeSpec& other) const = default;

private:
    QString id_;
    QString name_;
    QString description_;
    double hue_;
    double saturation_;
    QColor accentOnDark_;
    QColor accentOnLight_;
};

// The fixed list of theme specs, in the order the settings screen shows them.
struct TvlThemes final {
    TvlThemes() = delete;

    static const QList<TvlThemeSpec>& all();

    // The spec whose id equals `id` exactly (case-sensitive, first in list order); graphite when `id` is absent or
    // matches none.
    static const TvlThemeSpec& byId(const std::optional<QString>& id);
};

// The user's choice of chart series colours, in the order the settings screen offers them.
enum class ChartPalette { standard, okabeIto, monochrome };

// Every chart palette, in declaration order.
const QList<ChartPalette>& allChartPalettes();
// The value's own name: "standard", "okabeIto", "monochrome".
QString chartPaletteName(ChartPalette palette);
// The key stored in the settings' `chart_palette`: "default" for standard, otherwise the value's name.
QString chartPaletteKey(ChartPalette palette);
QString chartPaletteLabel(ChartPalette palette);
QString chartPaletteDescription(ChartPalette palette);
// The value whose key equals `key` exactly; standard when `key` is absent or matches none.
ChartPalette chartPaletteByKey(const std::optional<QString>& key);

// Every colour the program paints. A plain value: built by `buildPalette` (or given whole, as the theme's fallback
// palette is) and then only read.
struct TvlPalette {
    bool isDark = true;
    QColor background;     // window and page background
    QColor surface;        // cards, navigation bar and rail
    QColor surfaceRaised;  // dialogs, sheets, menus, snack bars
    QColor surfaceSunken;  // input fields, chips, tracks, table headings
    QColor border;         // card, input and divider lines
    QColor borderStrong;   // outlined buttons, check boxes, scroll bar thumb
    QColor text;           // main text
    QColor textMuted;      // secondary text and icons
    QColor textSubtle;     // hints, captions, section labels, disabled text
    QColor accent;         // the theme's accent
    QColor accentStrong;   // the accent moved one step away from the background
    QColor onAccent;       // text and icons on the accent (black or white)
    QColor success;
    QColor warning;
    QColor danger;
    QColor info;
    QList<QColor> series;  // chart series colours, in order
    QList<QColor> heat;    // heat ramp of six colours, coldest first

    bool operator==(const TvlPalette& other) const = default;

    // The palette `t` of the way from this one to `other` (t clamped to 0..1), for the animated theme change.
    // Colours blend channel by channel (alpha included); `isDark` and lists of different lengths switch at the
    // halfway point, lists of equal length blend colour by colour.
    TvlPalette lerp(const TvlPalette& other, double t) const;
};

struct BuildPaletteOptions {
    bool highContrast = false;
    ChartPalette chartPalette = ChartPalette::standard;
};

// The palette for `spec` in the dark or light brightness. Pure: same inputs, same colours.
TvlPalette buildPalette(const TvlThemeSpec& spec, bool isDark, const BuildPaletteOptions& options = {});

// The WCAG 2 contrast ratio of two colours, from 1 to 21 (alpha is ignored).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace tvl
