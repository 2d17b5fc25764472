#pragma once

// A coach's data in a real database file: a manual clock that stamps the rows, the coach repository and a live coach
// profile made before each test.

#include "data/repositories/coaching/coach_repository.h"
#include "platform/clock/clock.h"
#include "platform/errors.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <optional>

namespace tvl::test {

// A second coach, whose rows no query of the first may see.
inline const QString kOtherCoach = QStringLiteral("00000000-0000-4000-8000-0000000000c2");
// A uuid that no row holds.
inline const QString kNowhere = QStringLiteral("00000000-0000-4000-8000-00000000dead");

// The message of the failure `future` ends with, or a note that it did not fail.
template <class T>
QString failureOf(QFuture<T> future) {
    try {
        await(future);
    } catch (const TvlError& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

class CoachDataTest : public ::testing::Test {
protected:
    void SetUp() override { coach = await(coaches.ensureProfile(QStringLiteral("Coach"))); }

    // The first value the watched query gives.
    template <class T>
    T latest(const Watched<T>& watched) {
        std::optional<T> value;
        QObject context;
        const WatchSubscription sub = watched.listen(&context, [&](const T& v) { value = v; });
        EXPECT_TRUE(waitUntil([&] { return value.has_value(); }));
        return value.value_or(T{});
    }
    // The whole number a one-value statement reads.
    qint64 count(const QString& sql) {
        return await(temp.db().run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    CoachRepository coaches{temp.database(), randomUuids()};
    QString coach;
};

}  // namespace tvl::test
