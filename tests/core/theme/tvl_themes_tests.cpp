/*
 * Pins down the theme specs, the chart palettes and the palettes built from them. A spec plus a
 * brightness and options goes through buildPalette, and the resulting fields are compared either
 * with literal colours or with a second palette built from slightly different input, which shows
 * what each input may and may not change. Later tests cover the chart series, the contrast ratio
 * that the accent and high contrast checks rely on, and the blend between two palettes. The tables
 * at the top are constant, and no test depends on another having run.
 */
#include "core/theme/tvl_themes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

// Sets the alpha byte to FF, because fromRgba honours it and a bare six-digit value would
// otherwise come out fully transparent.
QColor hex(quint32 value) {
    return QColor::fromRgba(QRgb(0xFF000000u | value));
}

QList<QColor> hexList(std::initializer_list<quint32> values) {
    QList<QColor> out;
    for (quint32 v : values) out.append(hex(v));
    return out;
}

// Comparing this text instead of the QColor gives readable failures. It also compares 8-bit
// channels, whereas QColor's own equality also looks at the colour model, so an HSL colour and an
// RGB one that look alike can be unequal. Alpha is part of the text, so a lost opacity shows up
// too.
std::string show(const QColor& c) {
    return c.name(QColor::HexArgb).toUpper().toStdString();
}

// Puts a space after each colour, so lists of different length or order give different text.
std::string show(const QList<QColor>& colours) {
    std::string out;
    for (const QColor& c : colours) out += show(c) + ' ';
    return out;
}

// Written out by hand instead of being read from TvlThemes::all(), so a theme that disappears
// there still fails the lookup test.
const QStringList kIds{
    QStringLiteral("graphite"), QStringLiteral("midnight"), QStringLiteral("forest"), QStringLiteral("ember"),
    QStringLiteral("violet"),   QStringLiteral("ocean"),    QStringLiteral("crimson"), QStringLiteral("slate"),
    QStringLiteral("sand"),     QStringLiteral("mono"),     QStringLiteral("rose"),    QStringLiteral("lime"),
    QStringLiteral("copper"),   QStringLiteral("ink"),
};

// The first entry equals graphite's accent on dark. Graphite therefore uses this list as it
// stands, while the other themes put their own accent in front of it.
const QList<QColor> kStandardDark = hexList({0xFC2023, 0x5AA9FF, 0xF5B84A, 0x3DDC97, 0xBA85D6, 0x54D6E0, 0xFF8FB1,
                                             0xC2C7CE});
// Same hue roles as the dark list in darker shades, again starting with graphite's accent, here
// the one for light.
const QList<QColor> kStandardLight = hexList({0xD40E13, 0x0A5FBF, 0x8A5B00, 0x0E7A54, 0x6C3FD1, 0x00707E, 0xB03060,
                                              0x5A6470});

// --- theme specs ----------------------------------------------------------------------------------------------------

struct SpecRow {
    QString id;
    QString name;
    // Hue in degrees on the colour wheel.
    double hue;
    // A fraction from 0 to 1, where 0 leaves the neutrals without any tint, as for mono.
    double saturation;
    // Accent for dark palettes, without an alpha byte; hex() adds it.
    quint32 onDark;
    quint32 onLight;
};

TEST(TvlThemes, ListsTheFourteenSpecsInOrder) {
    const QList<SpecRow> rows{
        {QStringLiteral("graphite"), QStringLiteral("Graphite"), 220, 0.10, 0xFC2023, 0xD40E13},
        {QStringLiteral("midnight"), QStringLiteral("Midnight"), 222, 0.28, 0x3FC7E8, 0x0A6E8A},
        {QStringLiteral("forest"), QStringLiteral("Forest"), 145, 0.16, 0x4FD07B, 0x1C7A42},
        {QStringLiteral("ember"), QStringLiteral("Ember"), 22, 0.16, 0xFF8A3D, 0xB4510F},
        {QStringLiteral("violet"), QStringLiteral("Violet"), 268, 0.22, 0xB388FF, 0x6435C9},
        {QStringLiteral("ocean"), QStringLiteral("Ocean"), 195, 0.22, 0x35D2C0, 0x07736A},
        {QStringLiteral("crimson"), QStringLiteral("Crimson"), 350, 0.14, 0xFF5C7A, 0xB01235},
        {QStringLiteral("slate"), QStringLiteral("Slate"), 215, 0.06, 0x6FA8FF, 0x1F5FC4},
        {QStringLiteral("sand"), QStringLiteral("Sand"), 38, 0.18, 0xFFC24D, 0x9A6800},
        {QStringLiteral("mono"), QStringLiteral("Mono"), 0, 0, 0xEDEDED, 0x1A1A1A},
        {QStringLiteral("rose"), QStringLiteral("Rose"), 340, 0.20, 0xFF7EB6, 0xB01E5C},
        {QStringLiteral("lime"), QStringLiteral("Lime"), 80, 0.16, 0xB6E34A, 0x4E7A05},
        {QStringLiteral("copper"), QStringLiteral("Copper"), 18, 0.24, 0xE08B5A, 0x8F4A1E},
        {QStringLiteral("ink"), QStringLiteral("Ink"), 245, 0.32, 0x8C9EFF, 0x3A46B8},
    };
    const QList<TvlThemeSpec>& all = TvlThemes::all();
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same i and
    // would read past the end of the shorter one.
    ASSERT_EQ(all.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SpecRow& row = rows.at(i);
        const TvlThemeSpec& spec = all.at(i);
        // Adds the theme id to each failure in this pass, which would otherwise give values
        // without saying which row they belong to.
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(spec.id(), row.id);
        EXPECT_EQ(spec.name(), row.name);
        EXPECT_DOUBLE_EQ(spec.hue(), row.hue);
        EXPECT_DOUBLE_EQ(spec.saturation(), row.saturation);
        EXPECT_EQ(spec.accentOnDark(), hex(row.onDark));
        EXPECT_EQ(spec.accentOnLight(), hex(row.onLight));
        EXPECT_EQ(spec.accentOnDark().alpha(), 255);
        EXPECT_FALSE(spec.description().isEmpty());
    }
    // Only the first and last descriptions are compared word for word. The others just have to be
    // present, so they can be reworded without touching this test.
    EXPECT_EQ(all.at(0).description(), QStringLiteral("The default. Near-black neutrals with the brand red."));
    EXPECT_EQ(all.at(13).description(), QStringLiteral("Very dark indigo neutrals with a muted indigo accent."));
}

TEST(TvlThemes, ByIdMatchesExactlyAndFallsBackToGraphite) {
    // The match is case-sensitive and does not trim: "INK" and " ink" both miss and land on
    // graphite. The argument is optional, so a missing setting can be passed straight in and takes
    // the same fallback.
    const QList<std::pair<std::optional<QString>, QString>> cases{
        {QStringLiteral("ink"), QStringLiteral("ink")},
        {QStringLiteral("midnight"), QStringLiteral("midnight")},
        {QStringLiteral("Graphite"), QStringLiteral("graphite")},
        {QStringLiteral("INK"), QStringLiteral("graphite")},
        {QStringLiteral(" ink"), QStringLiteral("graphite")},
        {QStringLiteral("default"), QStringLiteral("graphite")},
        {QString(), QStringLiteral("graphite")},
        {QStringLiteral(""), QStringLiteral("graphite")},
        {std::nullopt, QStringLiteral("graphite")},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(TvlThemes::byId(given).id(), expected) << given.value_or(QStringLiteral("<none>")).toStdString();
    }
    // The fallback would hide a missing theme, since the lookup still returns a valid spec.
    // Checking that each id comes back as itself rules that out.
    for (const QString& id : kIds) EXPECT_EQ(TvlThemes::byId(id).id(), id);
}

// --- chart palettes -------------------------------------------------------------------------------------------------

TEST(ChartPalettes, KeysLabelsAndNames) {
    // Name and key are separate strings. They agree for okabeIto and monochrome but not for
    // standard, whose key is "default".
    struct Row {
        ChartPalette value;
        QString name;
        QString key;
        QString label;
    };
    const QList<Row> rows{
        {ChartPalette::standard, QStringLiteral("standard"), QStringLiteral("default"), QStringLiteral("Default")},
        {ChartPalette::okabeIto, QStringLiteral("okabeIto"), QStringLiteral("okabeIto"),
         QStringLiteral("Distinguishable hues")},
        {ChartPalette::monochrome, QStringLiteral("monochrome"), QStringLiteral("monochrome"),
         QStringLiteral("One colour, light to dark")},
    };
    ASSERT_EQ(allChartPalettes().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        EXPECT_EQ(allChartPalettes().at(i), row.value);
        EXPECT_EQ(chartPaletteName(row.value), row.name);
        EXPECT_EQ(chartPaletteKey(row.value), row.key);
        EXPECT_EQ(chartPaletteLabel(row.value), row.label);
        // Going to the key and back must return the same value. If a key changed on one side only,
        // the lookup would quietly fall back to standard.
        EXPECT_EQ(chartPaletteByKey(chartPaletteKey(row.value)), row.value);
    }
    // The escaped bytes are the UTF-8 form of a dash, hence fromUtf8. The space after them
    // matters: a hex escape takes in every hex digit that follows, so a letter from a to f placed
    // directly behind it would be swallowed.
    EXPECT_EQ(chartPaletteDescription(ChartPalette::standard),
              QString::fromUtf8("Follows your theme, led by its accent colour. Distinct hues and marker shapes, but "
                                "some pairs are separated mainly by red against green \xe2\x80\x94 pick one of the "
                                "others if that is hard for you to read."));
    EXPECT_EQ(chartPaletteDescription(ChartPalette::okabeIto),
              QStringLiteral("Eight hues chosen so they stay apart for the common forms of colour blindness. The "
                             "theme accent is not used, so the series are exactly the published set."));
    EXPECT_EQ(chartPaletteDescription(ChartPalette::monochrome),
              QString::fromUtf8("Series differ by lightness alone. Works for any colour vision, in greyscale, and on "
                                "a photocopy \xe2\x80\x94 at the cost of adjacent series being harder to tell apart."));
}

TEST(ChartPalettes, ByKeyFallsBackToStandard) {
    // Keys are case-sensitive: "okabeito" misses okabeIto and gives standard.
    const QList<std::pair<std::optional<QString>, ChartPalette>> cases{
        {QStringLiteral("default"), ChartPalette::standard},
        {QStringLiteral("okabeIto"), ChartPalette::okabeIto},
        {QStringLiteral("monochrome"), ChartPalette::monochrome},
        // The value's name is not its key: "standard" only gets standard by falling back.
        {QStringLiteral("standard"), ChartPalette::standard},
        {QStringLiteral("okabeito"), ChartPalette::standard},
        {QStringLiteral("Monochrome"), ChartPalette::standard},
        {QStringLiteral("Default"), ChartPalette::standard},
        {QStringLiteral(""), ChartPalette::standard},
        {std::nullopt, ChartPalette::standard},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(chartPaletteByKey(given), expected) << given.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// --- palette figures ------------------------------------------------------------------------------------------------

struct ColourCase {
    // A pointer to const char is enough here because the ids and field names are string literals,
    // which live for the whole program.
    const char* theme;
    bool dark;
    bool highContrast;
    // Used in the failure message only, since a pointer to member has no printable name.
    const char* field;
    // Selects the field to read, so one loop can check different fields. It must name the same
    // field as the text before it, or a failure would point at the wrong one.
    QColor TvlPalette::*member;
    quint32 expected;
};

TEST(BuildPalette, GivesTheDocumentedColours) {
    const QList<ColourCase> cases{
        {"graphite", true, false, "background", &TvlPalette::background, 0x0A0B0D},
        {"graphite", true, false, "surfaceRaised", &TvlPalette::surfaceRaised, 0x1D1F23},
        {"graphite", true, false, "surfaceSunken", &TvlPalette::surfaceSunken, 0x060607},
        {"graphite", true, false, "border", &TvlPalette::border, 0x2C2F35},
        {"graphite", true, false, "borderStrong", &TvlPalette::borderStrong, 0x3E434C},
        {"graphite", true, false, "text", &TvlPalette::text, 0xF4F4F6},
        {"graphite", true, false, "textMuted", &TvlPalette::textMuted, 0xB6BAC3},
        {"graphite", true, false, "textSubtle", &TvlPalette::textSubtle, 0x848B9A},
        {"graphite", true, false, "accent", &TvlPalette::accent, 0xFC2023},
        {"graphite", true, false, "accentStrong", &TvlPalette::accentStrong, 0xFD5255},
        {"graphite", true, false, "onAccent", &TvlPalette::onAccent, 0x000000},
        {"graphite", false, false, "background", &TvlPalette::background, 0xF5F6F7},
        {"graphite", false, false, "surface", &TvlPalette::surface, 0xFFFFFF},
        {"graphite", false, false, "surfaceRaised", &TvlPalette::surfaceRaised, 0xFFFFFF},
        {"graphite", false, false, "surfaceSunken", &TvlPalette::surfaceSunken, 0xEDEEF0},
        {"graphite", false, false, "border", &TvlPalette::border, 0xDBDDE1},
        {"graphite", false, false, "borderStrong", &TvlPalette::borderStrong, 0xC1C5CD},
        {"graphite", false, false, "text", &TvlPalette::text, 0x151619},
        {"graphite", false, false, "textMuted", &TvlPalette::textMuted, 0x4C515D},
        {"graphite", false, false, "textSubtle", &TvlPalette::textSubtle, 0x676F7E},
        {"graphite", false, false, "accent", &TvlPalette::accent, 0xD40E13},
        {"graphite", false, false, "accentStrong", &TvlPalette::accentStrong, 0xA40B0F},
        {"graphite", false, false, "onAccent", &TvlPalette::onAccent, 0xFFFFFF},
        // High contrast moves borders and text only.
        {"graphite", true, true, "background", &TvlPalette::background, 0x0A0B0D},
        {"graphite", true, true, "surfaceRaised", &TvlPalette::surfaceRaised, 0x1D1F23},
        {"graphite", true, true, "borderStrong", &TvlPalette::borderStrong, 0x555B68},
        {"graphite", true, true, "text", &TvlPalette::text, 0xFFFFFF},
        {"graphite", true, true, "textMuted", &TvlPalette::textMuted, 0xC7CAD1},
        {"graphite", true, true, "textSubtle", &TvlPalette::textSubtle, 0x949BA8},
        {"graphite", true, true, "accentStrong", &TvlPalette::accentStrong, 0xFD5255},
        // Saturation 0 gives pure greys.
        {"mono", true, false, "background", &TvlPalette::background, 0x0B0B0B},
        {"mono", false, false, "surfaceSunken", &TvlPalette::surfaceSunken, 0xEEEEEE},
        // Status colours, the same for every theme of one brightness.
        {"midnight", true, false, "success", &TvlPalette::success, 0x3DDC97},
        {"midnight", true, false, "warning", &TvlPalette::warning, 0xF5B84A},
        {"midnight", true, false, "danger", &TvlPalette::danger, 0xFF5457},
        {"midnight", true, false, "info", &TvlPalette::info, 0x5AA9FF},
        {"midnight", false, false, "success", &TvlPalette::success, 0x0E7A54},
        {"midnight", false, false, "warning", &TvlPalette::warning, 0x8A5B00},
        {"midnight", false, false, "danger", &TvlPalette::danger, 0xC20D11},
        {"midnight", false, false, "info", &TvlPalette::info, 0x0A5FBF},
        {"midnight", true, false, "accent", &TvlPalette::accent, 0x3FC7E8},
        {"midnight", false, false, "accent", &TvlPalette::accent, 0x0A6E8A},
    };
    for (const ColourCase& c : cases) {
        // Options left out keep their defaults, so chartPalette is not set here. None of the
        // fields in the table is a series colour.
        const TvlPalette p =
            buildPalette(TvlThemes::byId(QString::fromLatin1(c.theme)), c.dark, {.highContrast = c.highContrast});
        EXPECT_EQ(show(p.*(c.member)), show(hex(c.expected)))
            << c.theme << (c.dark ? " dark" : " light") << (c.highContrast ? " high contrast " : " ") << c.field;
        EXPECT_EQ(p.isDark, c.dark);
    }
}

TEST(BuildPalette, HeatRampsAreFixedPerBrightness) {
    // Each ramp ends in graphite's accent for its brightness, 0xFC2023 or 0xD40E13. The loop
    // expects the same end colour for every theme, so the ramp must not pick up the accent of the
    // spec being built.
    const QList<QColor> darkHeat = hexList({0x262B33, 0x4A4034, 0x8A5F2E, 0xCE7A2C, 0xE84A2B, 0xFC2023});
    const QList<QColor> lightHeat = hexList({0xE6E9EE, 0xF7DFC0, 0xF2B978, 0xE8863F, 0xDC4A25, 0xD40E13});
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        for (bool highContrast : {false, true}) {
            EXPECT_EQ(buildPalette(spec, true, {.highContrast = highContrast}).heat, darkHeat) << spec.id().toStdString();
            EXPECT_EQ(buildPalette(spec, false, {.highContrast = highContrast}).heat, lightHeat)
                << spec.id().toStdString();
        }
    }
}

TEST(BuildPalette, StatusColoursAreIdenticalAcrossThemes) {
    for (bool dark : {true, false}) {
        // The reference uses default options while the palettes below use high contrast and
        // another chart palette. A status colour that depended on the theme, the contrast or the
        // chart choice would therefore differ from it.
        const TvlPalette first = buildPalette(TvlThemes::all().front(), dark);
        for (const TvlThemeSpec& spec : TvlThemes::all()) {
            const TvlPalette p = buildPalette(spec, dark, {.highContrast = true, .chartPalette = ChartPalette::okabeIto});
            SCOPED_TRACE(spec.id().toStdString() + (dark ? " dark" : " light"));
            EXPECT_EQ(p.success, first.success);
            EXPECT_EQ(p.warning, first.warning);
            EXPECT_EQ(p.danger, first.danger);
            EXPECT_EQ(p.info, first.info);
            EXPECT_EQ(p.heat, first.heat);
        }
    }
}

TEST(BuildPalette, HighContrastKeepsSurfacesAndPushesLinesAndTextAway) {
    using Member = QColor TvlPalette::*;
    // Fields that must be the same with and without high contrast. A new palette field has to be
    // added to one of these two lists by hand to be covered.
    const QList<Member> kept{&TvlPalette::background, &TvlPalette::surface, &TvlPalette::surfaceRaised,
                             &TvlPalette::surfaceSunken, &TvlPalette::accent, &TvlPalette::accentStrong,
                             &TvlPalette::onAccent};
    const QList<Member> pushed{&TvlPalette::border, &TvlPalette::borderStrong, &TvlPalette::text,
                               &TvlPalette::textMuted, &TvlPalette::textSubtle};
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        for (bool dark : {true, false}) {
            SCOPED_TRACE(spec.id().toStdString() + (dark ? " dark" : " light"));
            const TvlPalette normal = buildPalette(spec, dark);
            const TvlPalette high = buildPalette(spec, dark, {.highContrast = true});
            for (Member m : kept) EXPECT_EQ(show(high.*m), show(normal.*m));
            // The comparison is strict, so the normal colour must leave room to move. Dark
            // graphite text goes from 0xF4F4F6 to 0xFFFFFF; a normal text that was already pure
            // white could gain nothing on a dark background and would fail.
            for (Member m : pushed) {
                EXPECT_GT(contrastRatio(high.*m, high.background), contrastRatio(normal.*m, normal.background))
                    << show(normal.*m) << " -> " << show(high.*m);
            }
            // Series colours do not react to high contrast, so a chart keeps its colours when the
            // setting is switched.
            EXPECT_EQ(high.series, normal.series);
        }
    }
}

TEST(BuildPalette, MonoNeutralsAreGreys) {
    const TvlThemeSpec& mono = TvlThemes::byId(QStringLiteral("mono"));
    for (bool dark : {true, false}) {
        for (bool highContrast : {false, true}) {
            const TvlPalette p = buildPalette(mono, dark, {.highContrast = highContrast});
            // The accents belong in this list because mono's own are greys as well, 0xEDEDED and
            // 0x1A1A1A. Status, heat and series colours are left out, as they keep their hues in
            // mono too.
            for (const QColor& c : {p.background, p.surface, p.surfaceRaised, p.surfaceSunken, p.border,
                                    p.borderStrong, p.text, p.textMuted, p.textSubtle, p.accent, p.accentStrong}) {
                EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << show(c);
            }
        }
    }
}

// Hue is a circle, so the shorter way round counts: 350 and 10 differ by 340 one way and 20 the
// other, and the result is 20. Both inputs must lie between 0 and 360.
double hueDistance(double a, double b) {
    const double d = std::abs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(BuildPalette, AccentStrongMovesAwayFromTheBackgroundKeepingTheHue) {
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        for (bool dark : {true, false}) {
            SCOPED_TRACE(spec.id().toStdString() + (dark ? " dark" : " light"));
            const TvlPalette p = buildPalette(spec, dark);
            EXPECT_EQ(p.accent, dark ? spec.accentOnDark() : spec.accentOnLight());
            const double before = p.accent.lightnessF();
            const double after = p.accentStrong.lightnessF();
            if (dark) {
                // Strong means 0.1 lighter on dark, capped at 1. Graphite's 0xFC2023 has lightness
                // (252 + 32) / 510 = 0.557, and 0xFD5255 has (253 + 82) / 510 = 0.657. Mono
                // reaches the cap: 237 / 255 = 0.929 would pass 1. The tolerance covers rounding
                // to 8-bit channels, where one step is about 0.004.
                EXPECT_NEAR(after, std::min(before + 0.1, 1.0), 0.005);
            } else {
                // On light the shift goes the other way, with a floor of 0: 0xD40E13 at 0.443
                // becomes 0xA40B0F at 0.343.
                EXPECT_NEAR(after, std::max(before - 0.1, 0.0), 0.005);
            }
            // Greys have no hue and Qt reports -1 for them, so mono is skipped. The 2 degrees
            // allow for the hue drifting a little when channels are rounded.
            if (spec.saturation() > 0) {
                EXPECT_LT(hueDistance(p.accent.hslHueF() * 360, p.accentStrong.hslHueF() * 360), 2.0)
                    << show(p.accent) << " -> " << show(p.accentStrong);
            }
            EXPECT_EQ(p.accentStrong.alpha(), 255);
            // Readable text on the accent: black on every dark palette, white on every light one.
            EXPECT_EQ(show(p.onAccent), show(hex(dark ? 0x000000 : 0xFFFFFF)));
            // Confirms that the choice of black or white is the better of the two by measured
            // contrast, not just the expected one for the brightness. An accent edited to a
            // middling shade could break this check or the one above.
            EXPECT_GE(contrastRatio(p.onAccent, p.accent),
                      contrastRatio(hex(dark ? 0xFFFFFF : 0x000000), p.accent));
        }
    }
}

TEST(BuildPalette, IsPure) {
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        for (ChartPalette chart : allChartPalettes()) {
            const BuildPaletteOptions options{.highContrast = true, .chartPalette = chart};
            // Builds twice from the same input, so a result that depended on earlier calls or on
            // hidden state would show up as a difference.
            EXPECT_EQ(buildPalette(spec, true, options), buildPalette(spec, true, options));
            // Also proves that the equality above can fail, which it could not if the comparison
            // ignored the fields that matter.
            EXPECT_FALSE(buildPalette(spec, true, options) == buildPalette(spec, false, options));
        }
    }
}

// --- chart series ---------------------------------------------------------------------------------------------------

TEST(ChartSeries, StandardLeadsWithTheAccentWithoutRepeatingIt) {
    // Graphite's accent is already the first standard colour, so nothing is put in front and the
    // list stays at 8.
    EXPECT_EQ(show(buildPalette(TvlThemes::byId(QStringLiteral("graphite")), true).series), show(kStandardDark));
    EXPECT_EQ(show(buildPalette(TvlThemes::byId(QStringLiteral("graphite")), false).series), show(kStandardLight));
    // Midnight's accent is not in the standard list, so it goes in front and the 8 colours follow
    // unchanged, 9 in all.
    EXPECT_EQ(show(buildPalette(TvlThemes::byId(QStringLiteral("midnight")), true).series),
              show(QList<QColor>{hex(0x3FC7E8)} + kStandardDark));
    EXPECT_EQ(show(buildPalette(TvlThemes::byId(QStringLiteral("ink")), false).series),
              show(QList<QColor>{hex(0x3A46B8)} + kStandardLight));
    for (const TvlThemeSpec& spec : TvlThemes::all()) {
        for (bool dark : {true, false}) {
            const TvlPalette p = buildPalette(spec, dark, {.chartPalette = ChartPalette::standard});
            SCOPED_TRACE(spec.id().toStdString() + (dark ? " dark" : " light"));
            // The length depends on the theme, so code that draws a chart cannot assume a fixed
            // number of series colours.
            EXPECT_EQ(p.series.size(), spec.id() == QStringLiteral("graphite") ? 8 : 9);
            EXPECT_EQ(p.series.front(), p.accent);
        }
    }
}

TEST(ChartSeries, FixedSetsIgnoreTheAccent) {
    struct Row {
        ChartPalette chart;
        bool dark;
        QList<QColor> expected;
    };
    // The two okabeIto lists differ in their first entry alone, near-white on dark and black on
    // light. The monochrome lists run in opposite directions, each starting with the shade
    // furthest from its background, so the first series stands out the most.
    const QList<Row> rows{
        {ChartPalette::okabeIto, true,
         hexList({0xE6E9EE, 0xE69F00, 0x56B4E9, 0x009E73, 0xF0E442, 0x0072B2, 0xD55E00, 0xCC79A7})},
        {ChartPalette::okabeIto, false,
         hexList({0x000000, 0xE69F00, 0x56B4E9, 0x009E73, 0xF0E442, 0x0072B2, 0xD55E00, 0xCC79A7})},
        {ChartPalette::monochrome, true,
         hexList({0xF2F4F7, 0xD3D8E0, 0xB4BBC6, 0x959EAC, 0x778192, 0x5C6577, 0x444C5C, 0x2E3542})},
        {ChartPalette::monochrome, false,
         hexList({0x11151C, 0x2E3542, 0x444C5C, 0x5C6577, 0x778192, 0x959EAC, 0xB4BBC6, 0xD3D8E0})},
    };
    for (const Row& row : rows) {
        // Run for every theme because a single one would not show whether the accent is left out.
        for (const TvlThemeSpec& spec : TvlThemes::all()) {
            EXPECT_EQ(show(buildPalette(spec, row.dark, {.chartPalette = row.chart}).series), show(row.expected))
                << chartPaletteName(row.chart).toStdString() << (row.dark ? " dark " : " light ")
                << spec.id().toStdString();
        }
    }
}

// --- contrast ratio -------------------------------------------------------------------------------------------------

TEST(ContrastRatio, FollowsWcag) {
    struct Row {
        quint32 a;
        quint32 b;
        double expected;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance. White on black gives
    // 1.05 / 0.05 = 21, and red on black 0.2626 / 0.05 = 5.252. Swapped pairs are listed to show
    // that argument order does not matter, and equal colours give 1.
    const QList<Row> rows{
        {0x000000, 0xFFFFFF, 21.0},
        {0xFFFFFF, 0x000000, 21.0},
        {0x777777, 0xFFFFFF, 4.478},
        {0xFFFFFF, 0x777777, 4.478},
        {0x000000, 0x000000, 1.0},
        {0xFFFFFF, 0xFFFFFF, 1.0},
        {0xFC2023, 0xFC2023, 1.0},
        {0x0A5FBF, 0x0A5FBF, 1.0},
        // Pure primaries against black: luminance 0.2126, 0.7152, 0.0722.
        {0xFF0000, 0x000000, 5.252},
        {0x00FF00, 0x000000, 15.304},
        {0x0000FF, 0x000000, 2.444},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(contrastRatio(hex(row.a), hex(row.b)), row.expected, 0.001) << show(hex(row.a)) << show(hex(row.b));
    }
    // Steps of 5 reach 255 exactly, so both black and white are included and the two bounds are
    // met at the ends.
    for (int v = 0; v <= 255; v += 5) {
        const QColor grey = QColor::fromRgb(v, v, v);
        const double onBlack = contrastRatio(grey, hex(0x000000));
        EXPECT_GE(onBlack, 1.0);
        EXPECT_LE(onBlack, 21.0);
        EXPECT_DOUBLE_EQ(contrastRatio(grey, grey), 1.0);
    }
}

// --- blending for the theme change ----------------------------------------------------------------------------------

TEST(PaletteLerp, CarriesEveryFieldBetweenTheEnds) {
    // The two ends differ in theme as well as brightness, and their series differ in length, which
    // the last checks need.
    const TvlPalette dark = buildPalette(TvlThemes::byId(QStringLiteral("graphite")), true);
    const TvlPalette light = buildPalette(TvlThemes::byId(QStringLiteral("midnight")), false);
    // The ends must match exactly in every compared field, without rounding traces, so a finished
    // change leaves the true target palette. Positions outside 0 to 1 are clamped: -3 acts as 0
    // and 7 as 1.
    EXPECT_EQ(dark.lerp(light, 0.0), dark);
    EXPECT_EQ(dark.lerp(light, 1.0), light);
    EXPECT_EQ(dark.lerp(light, -3.0), dark);
    EXPECT_EQ(dark.lerp(light, 7.0), light);

    const TvlPalette mid = dark.lerp(light, 0.5);
    // A flag cannot be blended, so it switches over, and exactly 0.5 already counts as the target
    // side.
    EXPECT_FALSE(mid.isDark);
    const TvlPalette early = dark.lerp(light, 0.25);
    EXPECT_TRUE(early.isDark);
    // Channel by channel, halves rounded away from zero.
    const auto half = [](int a, int b) { return int(std::lround((a + b) / 2.0)); };
    EXPECT_EQ(mid.background.red(), half(dark.background.red(), light.background.red()));
    EXPECT_EQ(mid.text.blue(), half(dark.text.blue(), light.text.blue()));
    EXPECT_EQ(mid.heat.size(), 6);
    // Heat ramps have 6 entries at both ends, so they blend entry by entry. The first green goes
    // from 0x2B (43) to 0xE9 (233), which gives 138 halfway.
    EXPECT_EQ(mid.heat.at(0).green(), half(dark.heat.at(0).green(), light.heat.at(0).green()));
    // Graphite's series has 8 colours and midnight's 9: the list switches at the halfway point.
    EXPECT_EQ(early.series, dark.series);
    // Series colours at 0.5 are the target's own, not mixtures, in line with the switch of isDark
    // at the same point.
    EXPECT_EQ(mid.series, light.series);
}

}  // namespace
}  // namespace tvl
