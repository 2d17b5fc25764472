#include "platform/clock/clock.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// The tests run in Europe/Berlin: one hour ahead of UTC in winter, two in summer.
TEST(ManualClock, TodayIsTheLocalDateOfTheWallClock) {
    const struct {
        const char* what;
        QDateTime utc;
        QDate today;
    } cases[] = {
        {"before local midnight", QDateTime(QDate(2026, 3, 14), QTime(22, 59, 59, 999), Qt::UTC), QDate(2026, 3, 14)},
        {"at local midnight, still the day before in UTC", QDateTime(QDate(2026, 3, 14), QTime(23, 0), Qt::UTC),
         QDate(2026, 3, 15)},
        {"summer time, two hours ahead", QDateTime(QDate(2026, 7, 1), QTime(22, 30), Qt::UTC), QDate(2026, 7, 2)},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        clock.setNow(c.utc);
        EXPECT_EQ(clock.today(), c.today) << c.what;
        EXPECT_EQ(clock.nowUtc(), c.utc) << c.what;
        EXPECT_EQ(clock.nowUtc().timeSpec(), Qt::UTC) << c.what;
    }
}

TEST(ManualClock, AdvancingMovesBothClocksSettingTheTimeOnlyTheWallClock) {
    ManualClock clock(1'000'000);
    EXPECT_EQ(clock.nowMs(), 1'000'000);
    EXPECT_EQ(clock.monotonicMs(), 0);
    clock.advance(90s);
    EXPECT_EQ(clock.nowMs(), 1'090'000);
    EXPECT_EQ(clock.monotonicMs(), 90'000);
    clock.advance(-5s);  // time does not run backwards
    EXPECT_EQ(clock.monotonicMs(), 90'000);
    // The user sets the system clock back an hour: the wall clock follows, the monotonic clock does not.
    clock.setNowMs(clock.nowMs() - 3'600'000);
    EXPECT_EQ(clock.nowMs(), 1'090'000 - 3'600'000);
    EXPECT_EQ(clock.monotonicMs(), 90'000);
}

}  // namespace
}  // namespace tvl
