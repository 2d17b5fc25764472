/*
 * Checks the single row of app settings through SettingsRepository on a temporary database.
 * Setters are awaited and the row is read back, with the revision and the update time showing how
 * many writes took place. The last two tests observe the row through a watch, once after a write
 * and once with the row deleted.
 */
#include "data/repositories/settings/settings_repository.h"
#include "support/temp_database.h"
#include "system_tables.g.h"


#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

// Members are built in the order written: the clock goes into the database, and the database into
// the repository. Reordering them would hand over something not yet constructed.
class Settings : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    SettingsRepository repo{temp.database()};
    AppSetting row() { return await(repo.read()); }
};

TEST_F(Settings, EachSetterWritesItsColumnsAndRaisesTheRevisionByOne) {
    const AppSetting start = row();
    // updatedAt is compared strictly below, so time has to pass between the first read and the
    // write.
    clock->advance(std::chrono::milliseconds(2));
    await(repo.setHighContrast(true));
    const AppSetting after = row();
    EXPECT_TRUE(after.highContrast);
    EXPECT_EQ(after.revision, start.revision + 1);
    EXPECT_GT(after.updatedAt, start.updatedAt);
    // The expected row is the old one with three fields replaced. Comparing whole rows also
    // catches a setter that touches a column nobody thought to check.
    AppSetting expected = start;
    expected.highContrast = true;
    expected.revision = after.revision;
    expected.updatedAt = after.updatedAt;
    EXPECT_EQ(after, expected);  // nothing else changed
}

TEST_F(Settings, ValuesAreStoredAsGiven) {
    await(repo.setTextScaleOverride(1.3));
    EXPECT_EQ(row().textScaleOverride, 1.3);
    await(repo.setTextScaleOverride(std::nullopt));
    EXPECT_FALSE(row().textScaleOverride.has_value());

    await(repo.setThemeName(QStringLiteral("no-such-theme")));
    EXPECT_EQ(row().themeName, QStringLiteral("no-such-theme"));
    await(repo.setAppLockTimeout(300));
    await(repo.setAppLock(true, QStringLiteral("{\"algorithm\":\"argon2id\"}")));
    EXPECT_TRUE(row().appLockEnabled);
    // Turning the lock off clears its parameters, while the timeout of 300 set earlier stays.
    await(repo.setAppLock(false, std::nullopt));
    const AppSetting r = row();
    EXPECT_FALSE(r.appLockEnabled);
    EXPECT_FALSE(r.appLockKdfParams.has_value());
    EXPECT_EQ(r.appLockTimeoutSeconds, 300);
}

TEST_F(Settings, OnboardingsTwoWritesRaiseTheRevisionByTwo) {
    const qint64 start = row().revision;
    await(repo.setWorkspaceMode(WorkspaceMode::both));
    await(repo.completeOnboarding());
    const AppSetting r = row();
    EXPECT_EQ(r.workspaceMode, WorkspaceMode::both);
    EXPECT_TRUE(r.onboardingComplete);
    EXPECT_EQ(r.revision, start + 2);
}

TEST_F(Settings, OverlappingSettersEachCountOnce) {
    const qint64 start = row().revision;
    QList<QFuture<void>> writes;
    // The writes are started without waiting for one another. A setter that read the revision and
    // wrote it back in separate steps could lose counts here. The last write has i = 9 and stores
    // 1.0 + 0.9 = 1.9.
    for (int i = 0; i < 10; ++i) writes.append(repo.setTextScaleOverride(1.0 + i / 10.0));
    for (auto& w : writes) await(w);
    EXPECT_EQ(row().revision, start + 10);
    EXPECT_EQ(row().textScaleOverride, 1.9);
}

TEST_F(Settings, WatchEmitsTheRowAgainAfterEveryWrite) {
    QList<AppSetting> seen;
    QObject context;
    WatchSubscription sub = repo.watch().listen(&context, [&](const AppSetting& r) { seen.append(r); });
    // The first reading must arrive before the write, or the two could merge into one emission and
    // the wait for a second would time out.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    await(repo.setReduceMotion(true));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(seen.last().reduceMotion);
}

TEST_F(Settings, WithoutTheRowSettersFailAndWriteNothingAndWatchReportsAnError) {
    await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM app_settings")); }));
    EXPECT_ANY_THROW(await(repo.setHighContrast(true)));
    // Counting the rows shows that the failed setter did not insert a new row in place of the
    // missing one.
    const qint64 rows = await(temp.db().run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM app_settings")).toInteger();
    }));
    EXPECT_EQ(rows, 0);
    bool failed = false;
    QObject context;
    WatchSubscription sub = repo.watch().listen(
        &context, [](const AppSetting&) {}, [&](std::exception_ptr) { failed = true; });
    EXPECT_TRUE(waitUntil([&] { return failed; }));
}

}  // namespace
}  // namespace tvl
