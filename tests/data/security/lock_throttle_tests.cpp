/*
 * Checks the waiting time LockThrottle sets after repeated wrong tries. The count and the time of
 * the last failure live in a LockThrottleRecord that the caller passes through afterFailure and
 * remainingMs, and that save and load keep as JSON text in secure storage. Time comes from a clock
 * function the fixture controls, so no test has to wait. Text that cannot be understood loads as a
 * fresh record, while a store out of reach raises SecureStorageError.
 */
#include "data/security/lock_throttle.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <limits>

namespace tvl {
namespace {

using test::await;

class LockThrottleTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    qint64 now = 1'700'000'000'000;
    // The lambda reads now at each call, so assigning to now moves the throttle's clock.
    LockThrottle throttle{storage, [this] { return now; }};
};

TEST_F(LockThrottleTest, FiveFreeTriesThenDoublingUpToHalfAMinute) {
    // From the fifth failure the delay is 1000 ms doubled for each further one: 9 gives 1000 * 2^4
    // = 16000, and 10 would give 32000 but is held at 30000. The largest int shows that the
    // doubling must not overflow.
    const std::pair<int, qint64> cases[] = {
        {0, 0},          {4, 0},          {5, 1000},       {6, 2000},
        {7, 4000},       {8, 8000},       {9, 16000},      {10, 30000},
        {11, 30000},     {64, 30000},     {std::numeric_limits<int>::max(), 30000},
    };
    for (const auto& [failures, delay] : cases) EXPECT_EQ(LockThrottle::delayMs(failures), delay) << failures;
}

TEST_F(LockThrottleTest, TheWaitCountsFromTheLastWrongTry) {
    LockThrottleRecord record;
    for (int i = 0; i < 4; ++i) record = throttle.afterFailure(record);
    EXPECT_EQ(record.failures, 4);
    EXPECT_EQ(throttle.remainingMs(record), 0);

    record = throttle.afterFailure(record);
    EXPECT_EQ(record, (LockThrottleRecord{5, now}));
    // With a delay of 1000 ms, 400 ms later leaves 600, and at exactly 1000 the wait is over. An
    // hour backwards would work out at 3601000 and is cut to 1000.
    const std::pair<qint64, qint64> cases[] = {
        {0, 1000}, {400, 600}, {999, 1},  {1000, 0}, {86'400'000, 0},
        // A clock set back never stretches the wait beyond the delay.
        {-3'600'000, 1000},
    };
    // Kept apart because the loop overwrites now, while the record still holds the original time.
    const qint64 failedAt = now;
    for (const auto& [later, remaining] : cases) {
        now = failedAt + later;
        EXPECT_EQ(throttle.remainingMs(record), remaining) << later;
    }
}

TEST_F(LockThrottleTest, TheStoredFormReadsBackAndAnythingElseIsRefused) {
    const LockThrottleRecord record{7, 1'700'000'000'123};
    EXPECT_EQ(LockThrottle::toText(record), QStringLiteral("{\"failures\":7,\"last_failure_ms\":1700000000123}"));
    EXPECT_EQ(LockThrottle::fromText(LockThrottle::toText(record)), record);

    // Both fields must be present and be whole numbers in range: 99999999999 does not fit a 32-bit
    // int, and a negative count is refused as well.
    for (const char* text : {"", "not json", "[7, 1]", "{\"failures\":7}", "{\"last_failure_ms\":1}",
                             "{\"failures\":\"7\",\"last_failure_ms\":1}", "{\"failures\":7.5,\"last_failure_ms\":1}",
                             "{\"failures\":-1,\"last_failure_ms\":1}",
                             "{\"failures\":99999999999,\"last_failure_ms\":1}",
                             "{\"failures\":7,\"last_failure_ms\":null}"}) {
        EXPECT_FALSE(LockThrottle::fromText(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST_F(LockThrottleTest, KeptInSecureStorageBesideTheVerifier) {
    EXPECT_EQ(await(throttle.load()), LockThrottleRecord{}) << "nothing stored is no failures";

    const LockThrottleRecord record{6, now};
    await(throttle.save(record));
    EXPECT_EQ(storage->value(QStringLiteral("app_lock_throttle")), LockThrottle::toText(record));
    // Another instance, as after a restart, reads the same record.
    EXPECT_EQ(await(LockThrottle(storage).load()), record);

    // Unreadable text counts as no failures and does not throw, unlike the unreachable store at
    // the end of this test.
    await(storage->write(LockThrottle::storageKey, QStringLiteral("{garbled")));
    EXPECT_EQ(await(throttle.load()), LockThrottleRecord{});

    await(throttle.save(record));
    await(throttle.clear());
    // Clearing removes the entry instead of storing a record of zeros.
    EXPECT_FALSE(storage->value(LockThrottle::storageKey).has_value());

    storage->setAvailable(false);
    try {
        await(throttle.load());
        ADD_FAILURE() << "a store out of reach gave a record";
    } catch (const SecureStorageError& error) {
        EXPECT_TRUE(error.unavailable());
    }
}

}  // namespace
}  // namespace tvl
