/*
 * Checks MeasurementDisplay, which turns a value held in a canonical unit such as kg or degC into
 * display text, and an entered number back into the canonical unit. The kind and the unit system
 * together pick the conversion, and the unit text given serves as the label when nothing is
 * converted. The tables stream their inputs into the failure text so that a bad row can be found.
 * Plain values and differences have separate tables because their sign and offset rules differ.
 */
#include "platform/utf8_text.h"
#include "domain/units/measurement_display.h"
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

constexpr UnitSystem kDisplayMetric = UnitSystem::metric;
constexpr UnitSystem kDisplayUs = UnitSystem::usCustomary;

// formatDelta writes kMinusSign, while format and formatWithUnit write the ASCII hyphen, so their
// expected strings cannot be shared.
QString minus(const char* rest) { return QChar(kMinusSign) + QString::fromUtf8(rest); }

// An empty decimalsOverride leaves the decimals to the kind and system. The canonical value is in
// the unit named by unit, whatever the system.
struct FormatCase {
    const char* kind;
    const char* unit;
    UnitSystem system;
    std::optional<int> decimalsOverride;
    double canonical;
    const char* format;
    const char* withUnit;
};

TEST(MeasurementDisplay, FormatsCanonicalValuesForEachKindAndSystem) {
    // Halves round away from zero and trailing zeros are dropped, so 72.25 gives 72.3 and 72.0
    // gives 72. In US units 5.5 mmol/L is about 99.09 mg/dL: the default of no decimals shows 99,
    // and an override of 1 shows 99.1. A count with an empty unit has no space after it.
    const FormatCase cases[] = {
        {"mass", "kg", kDisplayMetric, {}, 72.0, "72", "72 kg"},
        {"mass", "kg", kDisplayMetric, {}, 72.25, "72.3", "72.3 kg"},
        {"mass", "kg", kDisplayMetric, {}, 72.5, "72.5", "72.5 kg"},
        {"mass", "kg", kDisplayUs, {}, 1, "2.2", "2.2 lb"},
        {"mass", "kg", kDisplayUs, {}, 45.359237, "100", "100 lb"},
        {"mass", "kg", kDisplayMetric, 0, 72.4, "72", "72 kg"},
        {"mass", "kg", kDisplayMetric, 2, 72.456, "72.46", "72.46 kg"},
        {"length", "cm", kDisplayMetric, {}, 180, "180", "180 cm"},
        {"length", "cm", kDisplayUs, {}, 180, "70.9", "70.9 in"},
        {"distance", "km", kDisplayMetric, {}, 5, "5", "5 km"},
        {"distance", "km", kDisplayUs, {}, 5, "3.11", "3.11 mi"},
        {"temperature", "degC", kDisplayMetric, {}, 37, "37", "37 degC"},
        {"temperature", "degC", kDisplayUs, {}, 37, "98.6", "98.6 °F"},
        {"glucose", "mmol/L", kDisplayMetric, {}, 5.5, "5.5", "5.5 mmol/L"},
        {"glucose", "mmol/L", kDisplayUs, {}, 5.5, "99", "99 mg/dL"},
        {"glucose", "mmol/L", kDisplayUs, 1, 5.5, "99.1", "99.1 mg/dL"},
        {"percent", "%", kDisplayUs, {}, 18.25, "18.3", "18.3 %"},
        {"heartRate", "bpm", kDisplayMetric, {}, 61.6, "62", "62 bpm"},
        {"heartRate", "bpm", kDisplayUs, {}, 61.4, "61", "61 bpm"},
        {"bloodPressure", "mmHg", kDisplayUs, {}, 119.5, "120", "120 mmHg"},
        {"count", "", kDisplayMetric, {}, 1500, "1500", "1500"},
        {"duration", "min", kDisplayUs, {}, 42.2, "42", "42 min"},
        {"hydration", "score", kDisplayUs, {}, 3.14159, "3.1", "3.1 score"},
        // Kinds match exactly: "Mass" is an unknown kind and is not converted.
        {"Mass", "kg", kDisplayUs, {}, 1, "1", "1 kg"},
        // Plain numbers use the ASCII hyphen, and keep it when they round to zero.
        {"mass", "kg", kDisplayMetric, {}, -1.26, "-1.3", "-1.3 kg"},
        {"mass", "kg", kDisplayMetric, {}, -0.04, "-0", "-0 kg"},
        {"mass", "kg", kDisplayMetric, {}, 0.04, "0", "0 kg"},
    };
    for (const auto& c : cases) {
        // The unit passed in is the canonical one even for US rows; the display swaps the label
        // itself, as kg to lb.
        const MeasurementDisplay display(QString::fromUtf8(c.kind), QString::fromUtf8(c.unit), c.system,
                                         c.decimalsOverride);
        EXPECT_EQ(display.format(c.canonical), u8text(c.format)) << c.kind << " " << c.canonical;
        EXPECT_EQ(display.formatWithUnit(c.canonical), u8text(c.withUnit)) << c.kind << " " << c.canonical;
    }
}

// Metric displays show the unit text they were given, so temperature reads degC there but °F in US
// units. Decimals depend on the kind and, for glucose, on the system too: 1 for mmol/L but 0 for
// mg/dL. An unknown or empty kind keeps its unit and gets 1.
TEST(MeasurementDisplay, LabelsAndDecimalsByKind) {
    const std::tuple<const char*, const char*, UnitSystem, const char*, int> cases[] = {
        {"mass", "kg", kDisplayMetric, "kg", 1},
        {"mass", "kg", kDisplayUs, "lb", 1},
        {"length", "cm", kDisplayUs, "in", 1},
        {"distance", "km", kDisplayMetric, "km", 2},
        {"distance", "km", kDisplayUs, "mi", 2},
        {"temperature", "degC", kDisplayUs, "°F", 1},
        {"glucose", "mmol/L", kDisplayMetric, "mmol/L", 1},
        {"glucose", "mmol/L", kDisplayUs, "mg/dL", 0},
        {"percent", "%", kDisplayUs, "%", 1},
        {"heartRate", "bpm", kDisplayUs, "bpm", 0},
        {"bloodPressure", "mmHg", kDisplayMetric, "mmHg", 0},
        {"count", "reps", kDisplayUs, "reps", 0},
        {"duration", "min", kDisplayMetric, "min", 0},
        {"other", "ms", kDisplayUs, "ms", 1},
        {"", "", kDisplayUs, "", 1},
    };
    for (const auto& [kind, unit, system, label, decimals] : cases) {
        const MeasurementDisplay display(QString::fromUtf8(kind), QString::fromUtf8(unit), system);
        EXPECT_EQ(display.unitLabel(), u8text(label)) << kind;
        EXPECT_EQ(display.decimals(), decimals) << kind;
    }
    // An override wins over the kind's own setting, which for heartRate is 0.
    EXPECT_EQ(MeasurementDisplay(QStringLiteral("heartRate"), QStringLiteral("bpm"), kDisplayUs, 2).decimals(), 2);
}

// For temperature the offset comes off before scaling: (98.6 - 32) / 1.8 = 37. Kinds without a US
// unit, such as percent, and metric displays return the entered number unchanged.
TEST(MeasurementDisplay, ConvertsEnteredValuesBackToTheCanonicalUnit) {
    const std::tuple<const char*, UnitSystem, double, double> entries[] = {
        {"mass", kDisplayMetric, 80, 80},
        {"mass", kDisplayUs, 100, 45.359237},
        {"length", kDisplayUs, 70, 177.8},
        {"distance", kDisplayUs, 3.1, 4.9889664},
        {"temperature", kDisplayUs, 98.6, 37},
        {"temperature", kDisplayUs, 32, 0},
        {"glucose", kDisplayUs, 180.156, 10},
        {"temperature", kDisplayMetric, 37, 37},
        {"percent", kDisplayUs, 22.5, 22.5},
        {"heartRate", kDisplayUs, 60, 60},
    };
    for (const auto& [kind, system, entered, canonical] : entries) {
        // The unit text is a dummy, as the conversion follows the kind and system alone.
        const MeasurementDisplay display(QString::fromUtf8(kind), QStringLiteral("u"), system);
        EXPECT_NEAR(display.toCanonical(entered), canonical, 1e-9) << kind << " " << entered;
        // Going there and back may change the last bits of a double, hence a tolerance in place of
        // equality.
        EXPECT_NEAR(display.toDisplay(display.toCanonical(entered)), entered, 1e-9) << kind << " " << entered;
    }
    // The same multiplication as Mass::lb, so a value entered here and one converted there agree to the bit.
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayUs).toCanonical(187.5), Mass::lb(187.5).kg());
    EXPECT_NEAR(MeasurementDisplay(QStringLiteral("temperature"), QStringLiteral("degC"), kDisplayUs).toDisplay(100),
                212, 1e-12);
}

TEST(MeasurementDisplay, DeltasAreSignedAndConvertedWithoutOffset) {
    const std::tuple<const char*, const char*, UnitSystem, double, QString> cases[] = {
        {"mass", "kg", kDisplayMetric, -1.26, minus("1.3 kg")},
        {"mass", "kg", kDisplayMetric, 0.04, QStringLiteral("0 kg")},
        {"mass", "kg", kDisplayMetric, -0.04, QStringLiteral("0 kg")},
        {"mass", "kg", kDisplayMetric, 0.0, QStringLiteral("0 kg")},
        {"mass", "kg", kDisplayMetric, 2.5, QStringLiteral("+2.5 kg")},
        {"mass", "kg", kDisplayUs, -1, minus("2.2 lb")},
        {"temperature", "degC", kDisplayUs, 1, u8text("+1.8 °F")},
        {"temperature", "degC", kDisplayUs, -0.5, minus("0.9 °F")},
        {"temperature", "degC", kDisplayMetric, 1, QStringLiteral("+1 degC")},
        {"length", "cm", kDisplayUs, 2.54, QStringLiteral("+1 in")},
        {"distance", "km", kDisplayUs, 1, QStringLiteral("+0.62 mi")},
        {"glucose", "mmol/L", kDisplayUs, 0.5, QStringLiteral("+9 mg/dL")},
        {"glucose", "mmol/L", kDisplayMetric, -0.25, minus("0.3 mmol/L")},
        {"heartRate", "bpm", kDisplayUs, 0.4, QStringLiteral("0 bpm")},
        {"heartRate", "bpm", kDisplayUs, -3, minus("3 bpm")},
        // Unlike formatWithUnit, an empty label leaves the trailing space.
        {"count", "", kDisplayMetric, 3, QStringLiteral("+3 ")},
        {"count", "", kDisplayMetric, 0, QStringLiteral("0 ")},
    };
    for (const auto& [kind, unit, system, change, expected] : cases) {
        const MeasurementDisplay display(QString::fromUtf8(kind), QString::fromUtf8(unit), system);
        EXPECT_EQ(display.formatDelta(change), expected) << kind << " " << change;
    }
    // The decimals override holds for differences too: -1.26 becomes 1 at no decimals.
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayMetric, 0).formatDelta(-1.26), minus("1 kg"));
}

TEST(MeasurementDisplay, MassDisplayForLoadsAndBodyWeights) {
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayUs),
              MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), kDisplayUs));
    // Equality compares the override as given, not the decimals that result: mass shows 1 decimal
    // by default, so these two print alike yet are unequal.
    EXPECT_NE(MeasurementDisplay::forMass(kDisplayUs, 1), MeasurementDisplay::forMass(kDisplayUs));
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayMetric, 1).decimalsOverride(), 1);
    // Load fields write a display value directly.
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayUs).trim(225.0), QStringLiteral("225"));
    // trim rounds to the display's decimals but neither converts nor adds a label, as the value is
    // already in the display unit.
    EXPECT_EQ(MeasurementDisplay::forMass(kDisplayMetric).trim(102.25), QStringLiteral("102.3"));
}

}  // namespace
}  // namespace tvl
