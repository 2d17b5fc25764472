#include "domain/units/measurement_display.h"
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

constexpr UnitSystem kMetric = UnitSystem::metric;
constexpr UnitSystem kUs = UnitSystem::usCustomary;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
QString minus(const char* rest) { return QChar(kMinusSign) + QString::fromUtf8(rest); }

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
    const FormatCase cases[] = {
        {"mass", "kg", kMetric, {}, 72.0, "72", "72 kg"},
        {"mass", "kg", kMetric, {}, 72.25, "72.3", "72.3 kg"},
        {"mass", "kg", kMetric, {}, 72.5, "72.5", "72.5 kg"},
        {"mass", "kg", kUs, {}, 1, "2.2", "2.2 lb"},
        {"mass", "kg", kUs, {}, 45.359237, "100", "100 lb"},
        {"mass", "kg", kMetric, 0, 72.4, "72", "72 kg"},
        {"mass", "kg", kMetric, 2, 72.456, "72.46", "72.46 kg"},
        {"length", "cm", kMetric, {}, 180, "180", "180 cm"},
        {"length", "cm", kUs, {}, 180, "70.9", "70.9 in"},
        {"distance", "km", kMetric, {}, 5, "5", "5 km"},
        {"distance", "km", kUs, {}, 5, "3.11", "3.11 mi"},
        {"temperature", "degC", kMetric, {}, 37, "37", "37 degC"},
        {"temperature", "degC", kUs, {}, 37, "98.6", "98.6 °F"},
        {"glucose", "mmol/L", kMetric, {}, 5.5, "5.5", "5.5 mmol/L"},
        {"glucose", "mmol/L", kUs, {}, 5.5, "99", "99 mg/dL"},
        {"glucose", "mmol/L", kUs, 1, 5.5, "99.1", "99.1 mg/dL"},
        {"percent", "%", kUs, {}, 18.25, "18.3", "18.3 %"},
        {"heartRate", "bpm", kMetric, {}, 61.6, "62", "62 bpm"},
        {"heartRate", "bpm", kUs, {}, 61.4, "61", "61 bpm"},
        {"bloodPressure", "mmHg", kUs, {}, 119.5, "120", "120 mmHg"},
        {"count", "", kMetric, {}, 1500, "1500", "1500"},
        {"duration", "min", kUs, {}, 42.2, "42", "42 min"},
        {"hydration", "score", kUs, {}, 3.14159, "3.1", "3.1 score"},
        // Kinds match exactly: "Mass" is an unknown kind and is not converted.
        {"Mass", "kg", kUs, {}, 1, "1", "1 kg"},
        // Plain numbers use the ASCII hyphen, and keep it when they round to zero.
        {"mass", "kg", kMetric, {}, -1.26, "-1.3", "-1.3 kg"},
        {"mass", "kg", kMetric, {}, -0.04, "-0", "-0 kg"},
        {"mass", "kg", kMetric, {}, 0.04, "0", "0 kg"},
    };
    for (const auto& c : cases) {
        const MeasurementDisplay display(QString::fromUtf8(c.kind), QString::fromUtf8(c.unit), c.system,
                                         c.decimalsOverride);
        EXPECT_EQ(display.format(c.canonical), text(c.format)) << c.kind << " " << c.canonical;
        EXPECT_EQ(display.formatWithUnit(c.canonical), text(c.withUnit)) << c.kind << " " << c.canonical;
    }
}

TEST(MeasurementDisplay, LabelsAndDecimalsByKind) {
    const std::tuple<const char*, const char*, UnitSystem, const char*, int> cases[] = {
        {"mass", "kg", kMetric, "kg", 1},
        {"mass", "kg", kUs, "lb", 1},
        {"length", "cm", kUs, "in", 1},
        {"distance", "km", kMetric, "km", 2},
        {"distance", "km", kUs, "mi", 2},
        {"temperature", "degC", kUs, "°F", 1},
        {"glucose", "mmol/L", kMetric, "mmol/L", 1},
        {"glucose", "mmol/L", kUs, "mg/dL", 0},
        {"percent", "%", kUs, "%", 1},
        {"heartRate", "bpm", kUs, "bpm", 0},
        {"bloodPressure", "mmHg", kMetric, "mmHg", 0},
        {"count", "reps", kUs, "reps", 0},
        {"duration", "min", kMetric, "min", 0},
        {"other", "ms", kUs, "ms", 1},
        {"", "", kUs, "", 1},
    };
    for (const auto& [kind, unit, system, label, decimals] : cases) {
        const MeasurementDisplay display(QString::fromUtf8(kind), QString::fromUtf8(unit), system);
        EXPECT_EQ(display.unitLabel(), text(label)) << kind;
        EXPECT_EQ(display.decimals(), decimals) << kind;
    }
    EXPECT_EQ(MeasurementDisplay(QStringLiteral("heartRate"), QStringLiteral("bpm"), kUs, 2).decimals(), 2);
}

TEST(MeasurementDisplay, ConvertsEnteredValuesBackToTheCanonicalUnit) {
    const std::tuple<const char*, UnitSystem, double, double> entries[] = {
        {"mass", kMetric, 80, 80},
        {"mass", kUs, 100, 45.359237},
        {"length", kUs, 70, 177.8},
        {"distance", kUs, 3.1, 4.9889664},
        {"temperature", kUs, 98.6, 37},
        {"temperature", kUs, 32, 0},
        {"glucose", kUs, 180.156, 10},
        {"temperature", kMetric, 37, 37},
        {"percent", kUs, 22.5, 22.5},
        {"heartRate", kUs, 60, 60},
    };
    for (const auto& [kind, system, entered, canonical] : entries) {
        const MeasurementDisplay display(QString::fromUtf8(kind), QStringLiteral("u"), system);
        EXPECT_NEAR(display.toCanonical(entered), canonical, 1e-9) << kind << " " << entered;
        EXPECT_NEAR(display.toDisplay(display.toCanonical(entered)), entered, 1e-9) << kind << " " << entered;
    }
    // The same multiplication as Mass::lb, so a value entered here and one converted there agree to the bit.
    EXPECT_EQ(MeasurementDisplay::forMass(kUs).toCanonical(187.5), Mass::lb(187.5).kg());
    EXPECT_NEAR(MeasurementDisplay(QStringLiteral("temperature"), QStringLiteral("degC"), kUs).toDisplay(100), 212,
                1e-12);
}

TEST(MeasurementDisplay, DeltasAreSignedAndConvertedWithoutOffset) {
    const std::tuple<const char*, const char*, UnitSystem, double, QString> cases[] = {
        {"mass", "kg", kMetric, -1.26, minus("1.3 kg")},
        {"mass", "kg", kMetric, 0.04, QStringLiteral("0 kg")},
        {"mass", "kg", kMetric, -0.04, QStringLiteral("0 kg")},
        {"mass", "kg", kMetric, 0.0, QStringLiteral("0 kg")},
        {"mass", "kg", kMetric, 2.5, QStringLiteral("+2.5 kg")},
        {"mass", "kg", kUs, -1, minus("2.2 lb")},
        {"temperature", "degC", kUs, 1, text("+1.8 °F")},
        {"temperature", "degC", kUs, -0.5, minus("0.9 °F")},
        {"temperature", "degC", kMetric, 1, QStringLiteral("+1 degC")},
        {"length", "cm", kUs, 2.54, QStringLiteral("+1 in")},
        {"distance", "km", kUs, 1, QStringLiteral("+0.62 mi")},
        {"glucose", "mmol/L", kUs, 0.5, QStringLiteral("+9 mg/dL")},
        {"glucose", "mmol/L", kMetric, -0.25, minus("0.3 mmol/L")},
        {"heartRate", "bpm", kUs, 0.4, QStringLiteral("0 bpm")},
        {"heartRate", "bpm", kUs, -3, minus("3 bpm")},
        // Unlike formatWithUnit, an empty label leaves the trailing space.
        {"count", "", kMetric, 3, QStringLiteral("+3 ")},
        {"count", "", kMetric, 0, QStringLiteral("0 ")},
    };
    for (const auto& [kind, unit, system, change, expected] : cases) {
        const MeasurementDisplay display(QString::fromUtf8(kind), QString::fromUtf8(unit), system);
        EXPECT_EQ(display.formatDelta(change), expected) << kind << " " << change;
    }
    EXPECT_EQ(MeasurementDisplay::forMass(kMetric, 0).formatDelta(-1.26), minus("1 kg"));
}

TEST(MeasurementDisplay, MassDisplayForLoadsAndBodyWeights) {
    EXPECT_EQ(MeasurementDisplay::forMass(kUs), MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), kUs));
    EXPECT_NE(MeasurementDisplay::forMass(kUs, 1), MeasurementDisplay::forMass(kUs));
    EXPECT_EQ(MeasurementDisplay::forMass(kMetric, 1).decimalsOverride(), 1);
    // Load fields write a display value directly.
    EXPECT_EQ(MeasurementDisplay::forMass(kUs).trim(225.0), QStringLiteral("225"));
    EXPECT_EQ(MeasurementDisplay::forMass(kMetric).trim(102.25), QStringLiteral("102.3"));
}

}  // namespace
}  // namespace tvl
