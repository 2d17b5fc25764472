// The texts of the medical record and the lab screens: dates, an entry's details line, a panel's verdict and meta
// lines, lab values and ranges as printed, and how a typed lab number is read.

#include "features/health/health_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

// A current medication unless told otherwise. The date becomes midnight local time, and without
// one the entry has no "Since" part.
HealthEntry healthEntry(bool active = true, std::optional<QDate> since = std::nullopt) {
    HealthEntry e;
    e.uuid = QStringLiteral("e1");
    e.name = QStringLiteral("Levothyroxine");
    e.kind = HealthEntryKind::medication;
    e.active = active;
    if (since) e.since = QDateTime(*since, QTime(0, 0));
    return e;
}

// Times are minutes after midnight and the mask has one bit per day. A dose is passed through
// untouched, so that blanks and surrounding spaces reach the code under test.
MedicationSchedule schedule(std::optional<QString> dose, QList<int> times, int mask) {
    MedicationSchedule s;
    s.dose = std::move(dose);
    s.timesOfDay = std::move(times);
    s.daysMask = mask;
    return s;
}

LabResult labResult(std::optional<double> value, std::optional<QString> unit = std::nullopt,
                 std::optional<double> low = std::nullopt, std::optional<double> high = std::nullopt,
                 std::optional<QString> text = std::nullopt, std::optional<QString> flag = std::nullopt) {
    // Value-initialised so that fields this helper does not set hold no indeterminate values.
    LabResult r{};
    r.uuid = QStringLiteral("r");
    r.name = QStringLiteral("Potassium");
    r.value = value;
    r.unit = std::move(unit);
    r.referenceLow = low;
    r.referenceHigh = high;
    r.textValue = std::move(text);
    r.flag = std::move(flag);
    return r;
}

// Three forms with different padding: the month form leaves the day out, the ISO form pads month
// and day to two digits (7 March gives 03-07), and the lab form shortens the month and does not
// pad the day (5 Mar).
TEST(HealthTexts, DatesUseTheEnglishFormsOfTheseScreens) {
    EXPECT_EQ(monthAndYear(QDate(2021, 3, 7)), QStringLiteral("March 2021"));
    EXPECT_EQ(monthAndYear(QDate(1999, 12, 31)), QStringLiteral("December 1999"));
    EXPECT_EQ(isoDay(QDate(2021, 3, 7)), QStringLiteral("2021-03-07"));
    EXPECT_EQ(isoDay(QDate(2021, 11, 23)), QStringLiteral("2021-11-23"));
    EXPECT_EQ(labDate(QDate(2024, 3, 5)), QStringLiteral("5 Mar 2024"));
    EXPECT_EQ(labDate(QDate(2024, 9, 30)), QStringLiteral("30 Sep 2024"));
}

// The parts keep a fixed order: no longer current, since, dose, times, days. One that does not
// apply vanishes together with its separator. Times are minutes, so 480 and 1200 print as 08:00
// and 20:00. In the mask, 31 is the five weekdays, 96 (32 + 64) the weekend and 127 all seven
// days. The days label needs at least one time and a mask other than 127.
TEST(HealthTexts, TheDetailsLineSaysWhatAppliesInOrder) {
    const QDate march(2021, 3, 1);
    const struct {
        const char* what;
        HealthEntry entry;
        std::optional<MedicationSchedule> schedule;
        QString expected;
    } cases[] = {
        {"dose, times and weekdays", healthEntry(true, march), schedule(QStringLiteral("5 mg"), {480, 1200}, 31),
         QStringLiteral("Since March 2021 \u00b7 5 mg \u00b7 08:00, 20:00 \u00b7 Weekdays")},
        {"every day gives no days label", healthEntry(true, march), schedule(QStringLiteral("5 mg"), {480, 1200}, 127),
         QStringLiteral("Since March 2021 \u00b7 5 mg \u00b7 08:00, 20:00")},
        {"no times give no days label", healthEntry(true, march), schedule(QStringLiteral("5 mg"), {}, 31),
         QStringLiteral("Since March 2021 \u00b7 5 mg")},
        {"a blank dose is left out", healthEntry(), schedule(QStringLiteral("   "), {420}, 96),
         QStringLiteral("07:00 \u00b7 Weekends")},
        {"the dose is trimmed", healthEntry(), schedule(QStringLiteral(" 2 tablets "), {}, 127),
         QStringLiteral("2 tablets")},
        {"no longer current comes first", healthEntry(false, march), std::nullopt,
         QStringLiteral("No longer current \u00b7 Since March 2021")},
        {"nothing applies", healthEntry(), std::nullopt, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(entryDetailsLine(c.entry, c.schedule), c.expected) << c.what;
}

// A missing detail and a detail without results are different states: the first is still loading,
// the second has been read and is empty. The wording also depends on the count, with "1 result"
// against "3 results" and "none" in place of zero.
TEST(HealthTexts, APanelsVerdictCountsTheResultsOutsideThePrintedRange) {
    LabPanelDetail detail;
    detail.panel.uuid = QStringLiteral("p");
    // Copies the shared detail for each case, so that no case sees the results of another.
    auto with = [&](QList<LabResult> results) {
        LabPanelDetail d = detail;
        d.results = std::move(results);
        return std::optional<LabPanelDetail>(d);
    };
    // 6.1 is above the upper bound of 5.0 and 4.2 lies between 3.5 and 5.0. The third result has
    // no range, so it adds to the total but can never count as outside.
    const LabResult outside = labResult(6.1, std::nullopt, 3.5, 5.0);
    const LabResult inside = labResult(4.2, std::nullopt, 3.5, 5.0);
    const LabResult unflagged = labResult(4.2);
    const struct {
        std::optional<LabPanelDetail> detail;
        QString expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("Loading\u2026")},
        {with({}), QStringLiteral("No results entered yet")},
        {with({outside}), QStringLiteral("1 result, 1 outside the range your laboratory printed")},
        {with({inside, inside, unflagged}),
         QStringLiteral("3 results, none outside the range your laboratory printed")},
        {with({inside}), QStringLiteral("1 result, none outside the range your laboratory printed")},
        {with({outside, inside, outside}), QStringLiteral("3 results, 2 outside the range your laboratory printed")},
    };
    for (const auto& c : cases) EXPECT_EQ(labPanelSummary(c.detail), c.expected);
}

// The two lines share the date and the laboratory and differ in the last part: the card never
// names who ordered the test, and the page never mentions fasting. An unset fasting state is left
// off the card, while false is spelled out as "not fasting".
TEST(HealthTexts, TheCardShowsTheFastingStateAndThePageWhoOrderedTheTest) {
    LabPanel panel{};
    // Built from local time, as the panel holds only milliseconds. Reading them back in local time
    // gives 5 March whatever the machine's time zone.
    panel.collectedAt = QDateTime(QDate(2024, 3, 5), QTime(8, 15)).toMSecsSinceEpoch();
    panel.provider = QStringLiteral("Dr Rivera");
    EXPECT_EQ(labCardMetaLine(panel), QStringLiteral("5 Mar 2024"));
    EXPECT_EQ(labScreenMetaLine(panel), QStringLiteral("5 Mar 2024 \u00b7 Dr Rivera"));
    panel.laboratory = QStringLiteral("North Lab");
    panel.fasting = true;
    EXPECT_EQ(labCardMetaLine(panel), QStringLiteral("5 Mar 2024 \u00b7 North Lab \u00b7 fasting"));
    panel.fasting = false;
    EXPECT_EQ(labCardMetaLine(panel), QStringLiteral("5 Mar 2024 \u00b7 North Lab \u00b7 not fasting"));
    EXPECT_EQ(labScreenMetaLine(panel), QStringLiteral("5 Mar 2024 \u00b7 North Lab \u00b7 Dr Rivera"));
}

TEST(HealthTexts, LabNumbersKeepAtMostThreeDecimals) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {5.2, "5.2"},     {100, "100"},          {0, "0"},           {1234.5678, "1234.568"},
        {0.0004, "0"},    {2.0625, "2.063"},     {-3.25, "-3.25"},   {1e21, "1e+21"},
        {2.5e22, "2.5e+22"}, {999999.9999, "1000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(labNumberText(c.value), QLatin1String(c.expected)) << c.value;
}

// A number is followed by its unit, but printed text stands alone: "negative" does not take the
// mg/dL stored with it. With neither number nor text a dash is shown. Bounds keep one decimal even
// when whole (30.0) while a value does not (12), and a lone upper bound is printed with "≤".
TEST(HealthTexts, AResultShowsItsValueAndThePrintedRange) {
    const LabResult both = labResult(4.2, QStringLiteral("mmol/L"), 3.5, 5.0);
    EXPECT_EQ(labValueText(both), QStringLiteral("4.2 mmol/L"));
    EXPECT_EQ(labReferenceText(both), QStringLiteral("reference 3.5 \u2013 5.0 mmol/L"));
    const LabResult text = labResult(std::nullopt, QStringLiteral("mg/dL"), std::nullopt, std::nullopt,
                                  QStringLiteral("negative"));
    EXPECT_EQ(labValueText(text), QStringLiteral("negative"));
    EXPECT_EQ(labReferenceText(text), QStringLiteral("no range printed on the report"));
    EXPECT_EQ(labValueText(labResult(std::nullopt)), QStringLiteral("\u2014"));
    EXPECT_EQ(labValueText(labResult(12)), QStringLiteral("12"));
    EXPECT_EQ(labReferenceText(labResult(12, std::nullopt, std::nullopt, 30.0)),
              QStringLiteral("reference \u2264 30.0"));
}

// The whole text has to be a number: an optional sign, digits on at least one side of a full stop,
// and an exponent only if digits follow it. A decimal comma, a unit or a leading "<" makes it no
// number at all. The word "Infinity" counts only with its capital, and a value too large for a
// double, such as 1e999, becomes infinity and is not refused.
TEST(HealthTexts, ALabNumberIsReadOnlyWhenItIsWrittenAsOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"5.2", 5.2},        {"1e3", 1000.0},    {"-4", -4.0},        {"+0.5", 0.5},       {".5", 0.5},
        {"5.", 5.0},         {"2E-2", 0.02},     {"Infinity", inf},   {"-Infinity", -inf}, {"1e999", inf},
        {"<5", std::nullopt}, {"5,2", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt},
        {"e5", std::nullopt}, {"1e", std::nullopt},  {"", std::nullopt},      {"negative", std::nullopt},
        {"0x10", std::nullopt}, {"infinity", std::nullopt}, {"5 mg", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseLabNumber(QLatin1String(c.text)), c.expected) << c.text;
    // Checked apart from the table because NaN is unequal to itself, so comparing it with an
    // expected value would always fail.
    const std::optional<double> nan = parseLabNumber(QStringLiteral("-NaN"));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

}  // namespace
}  // namespace tvl
