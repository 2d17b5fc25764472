#include "domain/body/profile_summary.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(ProfileSummary, AgeCountsWholeYearsAndLeapDayBirthdaysFromMarchFirst) {
    const struct {
        QDate birth, today;
        int age;
    } cases[] = {
        {QDate(1990, 6, 15), QDate(2026, 6, 14), 35},
        {QDate(1990, 6, 15), QDate(2026, 6, 15), 36},
        {QDate(1990, 6, 15), QDate(2026, 5, 31), 35},
        {QDate(1990, 6, 15), QDate(2026, 7, 1), 36},
        {QDate(2000, 2, 29), QDate(2027, 2, 28), 26},
        {QDate(2000, 2, 29), QDate(2027, 3, 1), 27},
        {QDate(2000, 2, 29), QDate(2028, 2, 29), 28},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageInYears(c.birth, c.today), c.age) << c.birth.toString(Qt::ISODate).toStdString() << " "
                                                        << c.today.toString(Qt::ISODate).toStdString();
}

TEST(ProfileSummary, JoinsWhatApplies) {
    ProfileFacts p;
    const QDate today(2026, 3, 1);
    EXPECT_EQ(profileSummary(p, today), QStringLiteral("Sex not stated"));

    p.heightCm = 180;
    p.birthDate = QDate(2000, 2, 29);
    p.sex = StatedSex::male;
    p.activeHealthEntries = 1;
    EXPECT_EQ(profileSummary(p, today), QString::fromUtf8("180.0 cm · 26 years · Male · 1 medical entry"));
    p.units = UnitSystem::usCustomary;
    p.activeHealthEntries = 3;
    EXPECT_EQ(profileSummary(p, today), QString::fromUtf8("5' 10.9\" · 26 years · Male · 3 medical entries"));
    p.heightCm = 182.8;  // rounds to a whole six feet, never 5' 12.0"
    p.activeHealthEntries = 0;
    EXPECT_EQ(profileSummary(p, today), QString::fromUtf8("6' 0.0\" · 26 years · Male"));
}

}  // namespace
}  // namespace tvl
