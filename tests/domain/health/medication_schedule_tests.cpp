/*
 * Checks how a medication schedule is stored and shown: times of day as a comma-separated list of
 * minutes after midnight, weekdays as a bit mask, and edits as copies made with copyWith. The last
 * test covers the lookup of an entry kind by its stored id.
 */
#include "domain/health/health_entry.h"
#include "domain/health/medication_schedule.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(MedicationSchedule, StoredTimesAreReadPieceByPiece) {
    // Pieces are trimmed and judged one by one, so a bad one costs just itself. In the first text
    // x is no number, 1440 and -1 lie outside 0 to 1439, and the repeated 540 collapses, which
    // leaves 540 and 600 in ascending order.
    const std::pair<const char*, QList<int>> cases[] = {
        {"600,540, 540 ,x,1440,-1", {540, 600}}, {"", {}}, {"  ", {}}, {"0,1439", {0, 1439}}, {"7.5,8", {8}}};
    for (const auto& [text, times] : cases) {
        EXPECT_EQ(MedicationSchedule::decodeTimes(QString::fromLatin1(text)), times) << text;
    }
    MedicationSchedule s;
    s.timesOfDay = {480, 1200};
    EXPECT_EQ(s.encodeTimes(), QStringLiteral("480,1200"));
    EXPECT_EQ(MedicationSchedule().encodeTimes(), QString());
}

TEST(MedicationSchedule, DaysLabelsAndTimes) {
    // Bit 0 is Monday and bit 6 Sunday: 5 is 1 + 4, Monday and Wednesday, and 96 is 32 + 64,
    // Saturday and Sunday.
    const std::pair<int, const char*> days[] = {{5, "Mon, Wed"}, {65, "Mon, Sun"}, {31, "Weekdays"}, {96, "Weekends"},
                                                {127, "Every day"}, {0, "No days"}};
    for (const auto& [mask, label] : days) {
        MedicationSchedule s;
        s.daysMask = mask;
        EXPECT_EQ(s.daysLabel(), QString::fromLatin1(label)) << mask;
    }
    // Hours are padded in the 24-hour form alone: 425 is 7 * 60 + 5, shown as 07:05, but 65 is
    // 1:05 am. Hour 0 becomes 12 am.
    const std::tuple<int, bool, const char*> times[] = {{0, true, "00:00"},       {1439, true, "23:59"},
                                                        {425, true, "07:05"},     {0, false, "12:00 am"},
                                                        {725, false, "12:05 pm"}, {65, false, "1:05 am"},
                                                        {750, false, "12:30 pm"}};
    for (const auto& [minutes, h24, text] : times) EXPECT_EQ(formatMinutes(minutes, h24), QString::fromLatin1(text));
}

TEST(MedicationSchedule, CopyWithKeepsWhatIsNotGiven) {
    MedicationSchedule s;
    s.dose = QStringLiteral("1 tablet");
    MedicationSchedule::Changes show;
    show.onDashboard = true;
    const MedicationSchedule a = s.copyWith(show);
    EXPECT_EQ(a.dose, QStringLiteral("1 tablet"));
    EXPECT_TRUE(a.onDashboard);
    EXPECT_EQ(a.daysMask, 127);
    MedicationSchedule::Changes clear;
    clear.dose = QStringLiteral("2");
    // An unset dose in Changes means keep, so removing one needs its own flag, and that flag wins
    // over a dose given beside it.
    clear.clearDose = true;
    const MedicationSchedule b = s.copyWith(clear);
    EXPECT_FALSE(b.dose.has_value());
}

TEST(HealthEntryKinds, ByIdIsExact) {
    EXPECT_EQ(HealthEntryKinds::byId(QStringLiteral("allergy")), HealthEntryKind::allergy);
    // An id in the wrong case falls back to condition, so the result does not tell a caller that
    // the id was unknown.
    EXPECT_EQ(HealthEntryKinds::byId(QStringLiteral("Allergy")), HealthEntryKind::condition);
    EXPECT_EQ(HealthEntryKinds::byId(QString()), HealthEntryKind::condition);
    EXPECT_EQ(HealthEntryKinds::plural(HealthEntryKind::injury), QStringLiteral("Injuries"));
}

}  // namespace
}  // namespace tvl
