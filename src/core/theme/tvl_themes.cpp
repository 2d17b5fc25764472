/*
 * Computes the colours of the program from a small table of themes. A spec found by byId goes into
 * buildPalette, which turns its hue and saturation into neutrals through fromHsl, picks the accent
 * for the brightness, derives the stronger accent and the colour on it, and adds the chart series
 * and heat ramp. TvlPalette::lerp then blends two finished palettes for a theme change. The theme
 * and chart tables are constant, and no other state is kept between calls.
 */
#include "core/theme/tvl_themes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvl {
namespace {

// An opaque colour from 0xRRGGBB.
QColor rgb(quint32 value) {
    // fromRgba reads alpha from the top byte, so without the added 0xFF a six-digit value would
    // come out fully transparent.
    return QColor::fromRgba(QRgb(0xFF000000u | value));
}

QList<QColor> rgbList(std::initializer_list<quint32> values) {
    QList<QColor> colours;
    colours.reserve(qsizetype(values.size()));
    for (quint32 v : values) colours.append(rgb(v));
    return colours;
}

// Modulo whose result takes the sign of the divisor, so a negative dividend still lands in 0..n.
double floorMod(double x, double n) {
    // fmod keeps the sign of the dividend: fmod(-0.5, 6) is -0.5, and adding 6 gives 5.5.
    const double r = std::fmod(x, n);
    return r < 0 ? r + n : r;
}

// Maps 0..1 to a byte, so 0.5 becomes 127.5 and then 128. The clamp catches sums that floating
// point leaves slightly outside the range.
int toByte(double channel) {
    // std::round rounds halves away from zero.
    return std::clamp(int(std::round(channel * 255.0)), 0, 255);
}

struct Hsl {
    double hue;         // degrees, 0 to 360
    double saturation;  // 0 to 1
    double lightness;   // 0 to 1
};

// Splits the colour into a chroma c, a second-strongest channel x and an offset m added to all
// three channels. For hue 220, saturation 0.10 and lightness 0.045, c is 0.009, x is 0.003 and m
// is 0.0405; the 180 to 240 branch then gives 10, 11, 13, which is 0x0A0B0D.
QColor fromHsl(const Hsl& hsl, int alpha = 255) {
    const double h = hsl.hue;
    const double l = std::clamp(hsl.lightness, 0.0, 1.0);
    const double c = (1.0 - std::abs(2.0 * l - 1.0)) * hsl.saturation;
    const double x = c * (1.0 - std::abs(floorMod(h / 60.0, 2.0) - 1.0));
    const double m = l - c / 2.0;
    double r = 0, g = 0, b = 0;
    // The hue is not wrapped here, so it has to arrive within 0 to 360. Exactly 360 takes the last
    // branch with x at 0 and yields the same colour as 0.
    if (h < 60) {
        r = c, g = x;
    } else if (h < 120) {
        r = x, g = c;
    } else if (h < 180) {
        g = c, b = x;
    } else if (h < 240) {
        g = x, b = c;
    } else if (h < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return QColor::fromRgb(toByte(r + m), toByte(g + m), toByte(b + m), alpha);
}

// Alpha has no place in the result, so a caller that needs it must carry it over, as shift does.
Hsl toHsl(const QColor& colour) {
    const double r = colour.red() / 255.0;
    const double g = colour.green() / 255.0;
    const double b = colour.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    const double l = (max + min) / 2.0;
    // A grey (d is 0) has no saturation; this also keeps black from dividing zero by zero.
    const double s = (l == 1.0 || d == 0.0) ? 0.0 : std::clamp(d / (1.0 - std::abs(2.0 * l - 1.0)), 0.0, 1.0);
    double h = 0;
    if (max != 0.0 && d != 0.0) {
        // The exact comparison is sound because max is a copy of one of the three channels. On a
        // tie the earlier branch wins, and the tied branches agree: full red and green without
        // blue give 60 degrees by either formula.
        if (max == r) {
            // With more blue than green the quotient is negative; -0.5 wraps to 5.5 and gives hue
            // 330 instead of -30.
            h = 60.0 * floorMod((g - b) / d, 6.0);
        } else if (max == g) {
            h = 60.0 * ((b - r) / d + 2.0);
        } else {
            h = 60.0 * ((r - g) / d + 4.0);
        }
    }
    return {h, s, l};
}

// The colour with `amount` added to its HSL lightness; hue, saturation and alpha are kept.
QColor shift(const QColor& colour, double amount) {
    Hsl hsl = toHsl(colour);
    // Near the ends the step is cut short: the grey 0xEDEDED has lightness 0.93, so adding 0.1
    // stops at 1 and gives white.
    hsl.lightness = std::clamp(hsl.lightness + amount, 0.0, 1.0);
    return fromHsl(hsl, colour.alpha());
}

// Black or white, whichever contrasts more with `colour`; a tie gives black.
QColor readableOn(const QColor& colour) {
    const QColor black = rgb(0x000000);
    const QColor white = rgb(0xFFFFFF);
    return contrastRatio(black, colour) >= contrastRatio(white, colour) ? black : white;
}

// The accent followed by the base list without any colour equal to the accent.
QList<QColor> series(const QColor& accent, const QList<QColor>& base) {
    // The result's length depends on the accent. With the dark standard list, graphite's 0xFC2023
    // is already in the base and the series has eight colours, while midnight's 0x3FC7E8 is not
    // and the series has nine.
    QList<QColor> out{accent};
    for (const QColor& c : base) {
        if (c.rgba() != accent.rgba()) out.append(c);
    }
    return out;
}

QList<QColor> seriesFor(ChartPalette palette, const QColor& accent, bool isDark) {
    switch (palette) {
    case ChartPalette::standard:
        return series(accent, isDark ? rgbList({0xFC2023, 0x5AA9FF, 0xF5B84A, 0x3DDC97, 0xBA85D6, 0x54D6E0,
                                                0xFF8FB1, 0xC2C7CE})
                                     : rgbList({0xD40E13, 0x0A5FBF, 0x8A5B00, 0x0E7A54, 0x6C3FD1, 0x00707E,
                                                0xB03060, 0x5A6470}));
    case ChartPalette::okabeIto:
        // The set's black becomes a light grey on dark backgrounds.
        return rgbList({isDark ? 0xE6E9EEu : 0x000000u, 0xE69F00, 0x56B4E9, 0x009E73, 0xF0E442, 0x0072B2, 0xD55E00,
                        0xCC79A7});
    case ChartPalette::monochrome:
        // Both lists start with the shade that stands out most from the background and move
        // towards it, so the first series is the clearest in either brightness.
        return isDark ? rgbList({0xF2F4F7, 0xD3D8E0, 0xB4BBC6, 0x959EAC, 0x778192, 0x5C6577, 0x444C5C, 0x2E3542})
                      : rgbList({0x11151C, 0x2E3542, 0x444C5C, 0x5C6577, 0x778192, 0x959EAC, 0xB4BBC6, 0xD3D8E0});
    }
    // Reached only by a value outside the enum; the series then holds just the accent.
    return series(accent, {});
}

// Undoes the sRGB curve for each channel before weighting it. The weights add up to 1, so black
// gives 0 and white gives 1, the range contrastRatio builds on.
double relativeLuminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// Rounds each channel to the nearest step: 10 to 13 at 0.5 is 11.5, which gives 12. It relies on t
// being within 0 to 1, which TvlPalette::lerp ensures by clamping.
QColor lerpColour(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor::fromRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                           mix(a.alpha(), b.alpha()));
}

QList<QColor> lerpList(const QList<QColor>& a, const QList<QColor>& b, double t) {
    // Lists of unequal length have no colour-by-colour match, so they switch whole. This happens
    // between graphite and midnight with the standard chart palette, whose series have eight and
    // nine colours.
    if (a.size() != b.size()) return t < 0.5 ? a : b;
    QList<QColor> out;
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) out.append(lerpColour(a.at(i), b.at(i), t));
    return out;
}

// One row per chart palette. The key is the text matched by chartPaletteByKey, so changing one
// makes choices saved under the old key fall back to standard; the label and description can
// change freely.
struct ChartPaletteInfo {
    ChartPalette value;
    const char16_t* name;
    const char16_t* key;
    const char16_t* label;
    const char16_t* description;
};

const ChartPaletteInfo kChartPalettes[] = {
    {ChartPalette::standard, u"standard", u"default", u"Default",
     u"Follows your theme, led by its accent colour. Distinct hues and marker shapes, but some pairs are separated "
     u"mainly by red against green \u2014 pick one of the others if that is hard for you to read."},
    {ChartPalette::okabeIto, u"okabeIto", u"okabeIto", u"Distinguishable hues",
     u"Eight hues chosen so they stay apart for the common forms of colour blindness. The theme accent is not used, "
     u"so the series are exactly the published set."},
    {ChartPalette::monochrome, u"monochrome", u"monochrome", u"One colour, light to dark",
     u"Series differ by lightness alone. Works for any colour vision, in greyscale, and on a photocopy \u2014 at "
     u"the cost of adjacent series being harder to tell apart."},
};

const ChartPaletteInfo& infoOf(ChartPalette palette) {
    for (const ChartPaletteInfo& info : kChartPalettes) {
        if (info.value == palette) return info;
    }
    // The first row is the fallback, so it has to stay the standard palette to agree with
    // chartPaletteByKey.
    return kChartPalettes[0];
}

}  // namespace

TvlThemeSpec::TvlThemeSpec(QString id, QString name, QString description, double hue, double saturation,
                           QColor accentOnDark, QColor accentOnLight)
    : id_(std::move(id)),
      name_(std::move(name)),
      description_(std::move(description)),
      hue_(hue),
      saturation_(saturation),
      accentOnDark_(std::move(accentOnDark)),
      accentOnLight_(std::move(accentOnLight)) {}

const QList<TvlThemeSpec>& TvlThemes::all() {
    // Built once on the first call and constant from then on, which is why byId can hand out
    // references into the list.
    static const QList<TvlThemeSpec> specs = [] {
        const auto spec = [](const char16_t* id, const char16_t* name, const char16_t* description, double hue,
                             double saturation, quint32 onDark, quint32 onLight) {
            return TvlThemeSpec(QString::fromUtf16(id), QString::fromUtf16(name), QString::fromUtf16(description),
                                hue, saturation, rgb(onDark), rgb(onLight));
        };
        // Graphite has to stay first, because byId falls back to the front of the list. A changed
        // id would make settings saved under the old one fall back to graphite too.
        return QList<TvlThemeSpec>{
            spec(u"graphite", u"Graphite", u"The default. Near-black neutrals with the brand red.", 220, 0.10,
                 0xFC2023, 0xD40E13),
            spec(u"midnight", u"Midnight", u"Deep blue neutrals with a cool cyan accent.", 222, 0.28, 0x3FC7E8,
                 0x0A6E8A),
            spec(u"forest", u"Forest", u"Green-tinted neutrals with a leaf accent.", 145, 0.16, 0x4FD07B, 0x1C7A42),
            spec(u"ember", u"Ember", u"Warm neutrals with a burnt orange accent.", 22, 0.16, 0xFF8A3D, 0xB4510F),
            spec(u"violet", u"Violet", u"Purple neutrals with a bright violet accent.", 268, 0.22, 0xB388FF,
                 0x6435C9),
            spec(u"ocean", u"Ocean", u"Teal neutrals with a sea-green accent.", 195, 0.22, 0x35D2C0, 0x07736A),
            spec(u"crimson", u"Crimson", u"Cool neutrals with a deep red accent.", 350, 0.14, 0xFF5C7A, 0xB01235),
            spec(u"slate", u"Slate", u"Plain grey neutrals with a steel blue accent.", 215, 0.06, 0x6FA8FF,
                 0x1F5FC4),
            spec(u"sand", u"Sand", u"Warm sand neutrals with an amber accent.", 38, 0.18, 0xFFC24D, 0x9A6800),
            spec(u"mono", u"Mono", u"No colour at all in the neutrals or the accent.", 0, 0, 0xEDEDED, 0x1A1A1A),
            spec(u"rose", u"Rose", u"Soft pink neutrals with a rose accent.", 340, 0.20, 0xFF7EB6, 0xB01E5C),
            spec(u"lime", u"Lime", u"Olive neutrals with a sharp lime accent.", 80, 0.16, 0xB6E34A, 0x4E7A05),
            spec(u"copper", u"Copper", u"Brown neutrals with a copper accent.", 18, 0.24, 0xE08B5A, 0x8F4A1E),
            spec(u"ink", u"Ink", u"Very dark indigo neutrals with a muted indigo accent.", 245, 0.32, 0x8C9EFF,
                 0x3A46B8),
        };
    }();
    return specs;
}

const TvlThemeSpec& TvlThemes::byId(const std::optional<QString>& id) {
    const QList<TvlThemeSpec>& specs = all();
    if (id) {
        for (const TvlThemeSpec& spec : specs) {
            if (spec.id() == *id) return spec;
        }
    }
    return specs.front();  // graphite
}

const QList<ChartPalette>& allChartPalettes() {
    static const QList<ChartPalette> values{ChartPalette::standard, ChartPalette::okabeIto, ChartPalette::monochrome};
    return values;
}

QString chartPaletteName(ChartPalette palette) {
    return QString::fromUtf16(infoOf(palette).name);
}

QString chartPaletteKey(ChartPalette palette) {
    return QString::fromUtf16(infoOf(palette).key);
}

QString chartPaletteLabel(ChartPalette palette) {
    return QString::fromUtf16(infoOf(palette).label);
}

QString chartPaletteDescription(ChartPalette palette) {
    return QString::fromUtf16(infoOf(palette).description);
}

ChartPalette chartPaletteByKey(const std::optional<QString>& key) {
    if (key) {
        for (const ChartPaletteInfo& info : kChartPalettes) {
            if (*key == QStringView(info.key)) return info.value;
        }
    }
    return ChartPalette::standard;
}

TvlPalette TvlPalette::lerp(const TvlPalette& other, double t) const {
    // Without the clamp, a t outside 0 to 1 could push blended channels out of range.
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [&](QColor TvlPalette::*field) { return lerpColour(this->*field, other.*field, t); };
    TvlPalette out;
    out.isDark = t < 0.5 ? isDark : other.isDark;
    // Each single colour of the palette must be named here. One that is left out would stay a
    // default QColor, which is invalid, in every blended palette.
    for (QColor TvlPalette::*field :
         {&TvlPalette::background, &TvlPalette::surface, &TvlPalette::surfaceRaised, &TvlPalette::surfaceSunken,
          &TvlPalette::border, &TvlPalette::borderStrong, &TvlPalette::text, &TvlPalette::textMuted,
          &TvlPalette::textSubtle, &TvlPalette::accent, &TvlPalette::accentStrong, &TvlPalette::onAccent,
          &TvlPalette::success, &TvlPalette::warning, &TvlPalette::danger, &TvlPalette::info}) {
        out.*field = mix(field);
    }
    out.series = lerpList(series, other.series, t);
    out.heat = lerpList(heat, other.heat, t);
    return out;
}

TvlPalette buildPalette(const TvlThemeSpec& spec, bool isDark, const BuildPaletteOptions& options) {
    // High contrast pushes borders (b) and text (a) away from the backgrounds, which stay as they are.
    const double a = options.highContrast ? 0.06 : 0.0;
    // Both offsets are added for dark palettes and subtracted for light ones, because away from
    // the background means lighter in one and darker in the other. The dark border goes from 0.19
    // to 0.29, the light one from 0.87 to 0.77.
    const double b = options.highContrast ? 0.1 : 0.0;
    const auto neutral = [&](double darkLightness, double lightLightness) {
        return fromHsl({spec.hue(), spec.saturation(), isDark ? darkLightness : lightLightness});
    };

    TvlPalette p;
    p.isDark = isDark;
    p.background = neutral(0.045, 0.965);
    // Lightness 1.0 leaves no chroma, so on light palettes this surface and the raised one are
    // pure white whatever the theme's hue.
    p.surface = neutral(0.085, 1.0);
    p.surfaceRaised = neutral(0.125, 1.0);
    p.surfaceSunken = neutral(0.025, 0.935);
    p.border = neutral(0.19 + b, 0.87 - b);
    p.borderStrong = neutral(0.27 + b, 0.78 - b);
    // With high contrast the dark value is 0.96 + 0.06 = 1.02, which fromHsl clamps to 1, so the
    // text becomes pure white. The light value drops from 0.09 to 0.03.
    p.text = neutral(0.96 + a, 0.09 - a);
    p.textMuted = neutral(0.74 + a, 0.33 - a);
    p.textSubtle = neutral(0.56 + a, 0.45 - a);
    // Has to be set before the stronger accent, the colour on the accent and the series, since all
    // three read it from the palette.
    p.accent = isDark ? spec.accentOnDark() : spec.accentOnLight();
    p.accentStrong = shift(p.accent, isDark ? 0.1 : -0.1);
    p.onAccent = readableOn(p.accent);
    p.success = rgb(isDark ? 0x3DDC97 : 0x0E7A54);
    p.warning = rgb(isDark ? 0xF5B84A : 0x8A5B00);
    p.danger = rgb(isDark ? 0xFF5457 : 0xC20D11);
    p.info = rgb(isDark ? 0x5AA9FF : 0x0A5FBF);
    p.series = seriesFor(options.chartPalette, p.accent, isDark);
    p.heat = isDark ? rgbList({0x262B33, 0x4A4034, 0x8A5F2E, 0xCE7A2C, 0xE84A2B, 0xFC2023})
                    : rgbList({0xE6E9EE, 0xF7DFC0, 0xF2B978, 0xE8863F, 0xDC4A25, 0xD40E13});
    return p;
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The order of the arguments does not matter, as the lighter colour is always on top. The 0.05
    // keeps the divisor above zero: white against black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tvl
