#include "domain/body/body_snapshot.h"
#include "domain/body/bra_size.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

const QString kNoWeight = QStringLiteral("a body weight reading");
const QString kNoHeight = QStringLiteral("your height");
const QString kNoBirth = QStringLiteral("your date of birth");

TEST(BodySnapshot, WhatIsMissingAndWhatCanBeWorkedOut) {
    struct Case {
        const char* name;
        BodySnapshotInputs in;
        bool bmi, bmr;
        QStringList missing;
    };
    const BiologicalSex m = BiologicalSex::male, u = BiologicalSex::unspecified;
    const Case cases[] = {
        {"nothing known",
         {ActivityLevel::moderate, std::nullopt, std::nullopt, BmrFormula::mifflinStJeor, std::nullopt, u,
          std::nullopt},
         false,
         false,
         {kNoWeight, kNoHeight, QStringLiteral("a sex for the Mifflin-St Jeor equation"), kNoBirth}},
        {"weight and height, no birth date",
         {ActivityLevel::moderate, std::nullopt, std::nullopt, BmrFormula::mifflinStJeor, 180.0, m, 80.0},
         true,
         false,
         {kNoBirth}},
        {"weight and height, no birth date, no sex",
         {ActivityLevel::moderate, std::nullopt, std::nullopt, BmrFormula::mifflinStJeor, 180.0, u, 80.0},
         true,
         false,
         {QStringLiteral("a sex for the Mifflin-St Jeor equation"), kNoBirth}},
        {"Katch-McArdle needs no birth date",
         {ActivityLevel::moderate, std::nullopt, 20.0, BmrFormula::katchMcArdle, 180.0, u, 80.0},
         true,
         true,
         {}},
        {"Cunningham still asks for a birth date",
         {ActivityLevel::moderate, std::nullopt, 20.0, BmrFormula::cunningham, 180.0, u, 80.0},
         true,
         false,
         {kNoBirth}},
        {"Katch-McArdle without body fat",
         {ActivityLevel::moderate, 30, std::nullopt, BmrFormula::katchMcArdle, 180.0, m, 80.0},
         true,
         false,
         {QStringLiteral("a body-fat percentage for the Katch-McArdle equation")}},
        {"all known", {ActivityLevel::moderate, 30, std::nullopt, BmrFormula::mifflinStJeor, 180.0, m, 80.0},
         true, true, {}},
        {"no weight with the rest known",
         {ActivityLevel::moderate, 30, std::nullopt, BmrFormula::mifflinStJeor, 180.0, m, std::nullopt},
         false,
         false,
         {kNoWeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodySnapshot s = bodySnapshotOf(c.in);
        EXPECT_EQ(s.bmi.has_value(), c.bmi);
        EXPECT_EQ(s.bmr.has_value(), c.bmr);
        EXPECT_EQ(s.tdee.has_value(), c.bmr);
        EXPECT_EQ(s.missing, c.missing);
        EXPECT_EQ(s.formula, c.in.formula);
    }
}

TEST(BodySnapshot, FiguresComeFromTheEquations) {
    const BodySnapshot s = bodySnapshotOf(
        {ActivityLevel::moderate, 30, std::nullopt, BmrFormula::mifflinStJeor, 180.0, BiologicalSex::male, 80.0});
    ASSERT_TRUE(s.bmr && s.tdee && s.bmi);
    EXPECT_NEAR(s.bmr->value, 1780, 1e-9);
    EXPECT_NEAR(s.tdee->value, 2759, 1e-9);
    EXPECT_NEAR(s.bmi->value, 80 / (1.8 * 1.8), 1e-9);
    EXPECT_EQ(s.activity, ActivityLevel::moderate);
}

TEST(BraSize, BandsAndCupsInBothSystems) {
    struct Case {
        double underCm, chestCm;
        UnitSystem units;
        std::optional<QString> label;
    };
    const Case cases[] = {
        {76, 88, UnitSystem::metric, QStringLiteral("30DD")},
        {76, 88, UnitSystem::usCustomary, QStringLiteral("30DD")},
        {80, 98, UnitSystem::metric, QStringLiteral("32F")},
        {80, 98, UnitSystem::usCustomary, QStringLiteral("32G")},
        {76, 76, UnitSystem::metric, QStringLiteral("30AA")},  // difference -0.08 in
        {60, 70, UnitSystem::metric, std::nullopt},            // band 24
        {150, 150, UnitSystem::metric, std::nullopt},          // band 60
        {90, 80, UnitSystem::metric, std::nullopt},            // under-bust above the chest
        {0, 80, UnitSystem::metric, std::nullopt},
        {76, 76 + 12 * 2.54, UnitSystem::usCustomary, std::nullopt},       // twelve inches of difference
        {76, 30 * 2.54 + 11 * 2.54, UnitSystem::usCustomary, QStringLiteral("30K")},
        {76, 30 * 2.54 + 11 * 2.54, UnitSystem::metric, QStringLiteral("30H")},
    };
    for (const Case& c : cases) {
        const std::optional<BraSize> size = braSizeFrom(c.units, c.chestCm, c.underCm);
        ASSERT_EQ(size.has_value(), c.label.has_value()) << c.underCm << " " << c.chestCm;
        if (!size) continue;
        EXPECT_EQ(size->label(), *c.label);
        EXPECT_EQ(size->toString(), *c.label);
        EXPECT_EQ(size->system, c.units == UnitSystem::metric ? BraSizingSystem::uk : BraSizingSystem::us);
        EXPECT_TRUE(size->note.startsWith(braSizingSystemLabel(size->system) + QStringLiteral(" sizing: ")));
    }
}

}  // namespace
}  // namespace tvl
