/*
 * Checks two plain conversions that need no database: a list of measurement tracks becomes a map
 * from built-in key to latest value, and that map, with an optional profile and a day, becomes the
 * inputs of a body snapshot.
 */
#include "data/repositories/progress/body_figures.h"

#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A null key leaves the definition without a built-in key, and an empty latest leaves the track
// without a reading.
MeasurementTrack track(const char* key, std::optional<double> latest) {
    MeasurementTrack t{};
    if (key) t.definition.builtinKey = QString::fromLatin1(key);
    if (latest) {
        MeasurementRecord r{};
        r.value = *latest;
        t.latest = r;
    }
    return t;
}

TEST(BodyFigures, LatestReadingsByBuiltInKey) {
    const QMap<QString, double> latest = latestMeasurementsOf(
        {track("weight", 81.5), track("waist", std::nullopt), track(nullptr, 12.0), track("weight", 80.0),
         track("body_fat", 18.0)});
    // Of the two weight tracks the later one wins, 80.0 over 81.5. The waist has no reading and
    // 12.0 has no key, so neither gets an entry.
    EXPECT_EQ(latest, (QMap<QString, double>{{"weight", 80.0}, {"body_fat", 18.0}}));
}

TEST(BodyFigures, SnapshotInputsFromTheProfile) {
    UserProfile p{};
    p.sex = SexValue::female;
    p.heightCm = 165.0;
    p.birthDate = test::localTime(1990, 6, 15, 0).toMSecsSinceEpoch();
    p.preferredBmrFormula = QStringLiteral("katchMcArdle");
    p.activityLevel = QStringLiteral("veryActive");
    const QMap<QString, double> latest{{"weight", 60.0}, {"body_fat", 25.0}};

    const BodySnapshotInputs in = bodySnapshotInputsOf(p, latest, QDate(2026, 6, 14));
    EXPECT_EQ(in.ageYears, 35);  // the day before the birthday
    EXPECT_EQ(bodySnapshotInputsOf(p, latest, QDate(2026, 6, 15)).ageYears, 36);
    EXPECT_EQ(in.weightKg, 60.0);
    EXPECT_EQ(in.bodyFatPercent, 25.0);
    EXPECT_EQ(in.heightCm, 165.0);
    EXPECT_EQ(in.sex, BiologicalSex::female);
    EXPECT_EQ(in.formula, BmrFormula::katchMcArdle);
    EXPECT_EQ(in.activity, ActivityLevel::veryActive);

    p.preferredBmrFormula = QStringLiteral("Katch-McArdle");  // a label, not a stored name
    p.activityLevel = QString();
    p.birthDate = std::nullopt;
    p.sex = SexValue::unspecified;
    const BodySnapshotInputs fallback = bodySnapshotInputsOf(p, {}, QDate(2026, 6, 14));
    // Text that matches no stored name falls back to a default instead of failing, while an absent
    // weight or birth date stays empty.
    EXPECT_EQ(fallback.formula, BmrFormula::mifflinStJeor);
    EXPECT_EQ(fallback.activity, ActivityLevel::moderate);
    EXPECT_FALSE(fallback.ageYears);
    EXPECT_FALSE(fallback.weightKg);
    EXPECT_EQ(fallback.sex, BiologicalSex::unspecified);

    // Weight comes from the map, so it survives without a profile.
    const BodySnapshotInputs nobody = bodySnapshotInputsOf(std::nullopt, latest, QDate(2026, 6, 14));
    EXPECT_FALSE(nobody.heightCm);
    EXPECT_FALSE(nobody.ageYears);
    EXPECT_EQ(nobody.weightKg, 60.0);
    EXPECT_EQ(nobody.sex, BiologicalSex::unspecified);
}

}  // namespace
}  // namespace tvl
