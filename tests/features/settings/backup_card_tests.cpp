/*
 * Clicks a real BackupCard and checks the files, messages and database contents that result. The
 * fixture puts a fixed clock, scripted platform dialogs and a database in a temporary folder into
 * one ProviderScope, then builds the card on it. A test queues the dialog answers first, clicks a
 * button and polls with waitUntil, since the result may arrive after the click has returned.
 * Restores are proved by changing a setting after the backup and reading it back through
 * databaseProvider.
 */
#include "features/settings/backup_card.h"

#include "data/security/app_lock.h"
#include "platform/services/scripted_platform_services.h"
#include "state/backup/backup_providers.h"
#include "state/database/database_providers.h"
#include "state/services/platform_providers.h"
#include "features/settings/card_screenshots.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

// The card over a database in a temporary folder that is opened afresh whenever the card asks for it to be.
class BackupCardTest : public WidgetTest {
protected:
    // The overrides go in before the card is built, so that the card finds the fixed clock, the
    // scripted dialogs and the temporary database from its first read on.
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(data.isValid() && out.isValid());
        scope.override(clockProvider.overrideWithValue(clock));
        scope.override(platformServicesProvider.overrideWithValue(services));
        const QString folder = data.path();
        // Watching the generation makes the factory run again when it changes, which yields a new
        // TvlDatabase object on the same folder. The folder is captured as a copy, so later runs
        // do not depend on SetUp's local variable.
        scope.override(databaseProvider.overrideWith([folder](Ref& ref) {
            ref.watch(databaseGenerationProvider);
            TvlDatabase::Options options;
            options.directory = folder;
            auto db = std::make_shared<TvlDatabase>(std::move(options));
            // The callback holds its own reference, so the object is still there to be closed when
            // the provider lets it go.
            ref.onDispose([db] { db->close(); });
            return db;
        }));
        card = std::make_unique<BackupCard>(scope);
        card->resize(600, 400);
        card->show();
    }
    void TearDown() override {
        card.reset();
        WidgetTest::TearDown();
    }

    // A value of the settings row that a restore must bring back.
    void setThemeMode(const QString& mode) {
        await(scope.read(databaseProvider)->run([mode](Connection& c) {
            c.customStatement(QStringLiteral("UPDATE app_settings SET theme_mode = ?"), {SqlValue(mode)});
        }));
    }
    QString themeMode() {
        return await(scope.read(databaseProvider)->run([](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT theme_mode FROM app_settings")).toText();
        }));
    }
    // Gives an empty string for a hidden label, so one check for empty text covers both "hidden"
    // and "blank".
    QString shown(const char* name) {
        auto* label = byName<QLabel>(card.get(), QString::fromLatin1(name));
        return label->isVisibleTo(card.get()) ? label->text() : QString();
    }
    bool idle() { return byName(card.get(), QStringLiteral("backUpNow"))->isEnabled(); }
    // Returns the path of the backup just written, or an empty string when the folder holds none.
    // The first match is enough because each test calls this at most once on a fresh folder. The
    // wait uses EXPECT, since a fatal ASSERT needs a function that returns void.
    QString backUp() {
        services->answerDirectory(out.path());
        click(byName(card.get(), QStringLiteral("backUpNow")));
        EXPECT_TRUE(waitUntil([this] { return idle() && !shown("backupMessage").isEmpty(); }));
        const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.tvlbackup")});
        return files.isEmpty() ? QString() : QDir(out.path()).filePath(files.first());
    }

    // Members are destroyed in reverse order, so the folders, declared first, are removed only
    // after the card and the scope are gone.
    QTemporaryDir data, out;
    // The time is local, 4 March 2026 at 09:05, and shows up again as 2026-03-04-0905 in the file
    // name and as "4 Mar 2026 at 09:05" in the restore texts.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(9, 5)).toMSecsSinceEpoch());
    std::shared_ptr<ScriptedPlatformServices> services = std::make_shared<ScriptedPlatformServices>();
    ProviderScope scope;
    std::unique_ptr<BackupCard> card;
};

TEST_F(BackupCardTest, BackUpWritesIntoTheChosenFolderAndListsTheFile) {
    const QString file = backUp();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("tarvolin-2026-03-04-0905.tvlbackup"));
    EXPECT_TRUE(shown("backupMessage").startsWith(QStringLiteral("Saved ")));
    EXPECT_TRUE(shown("backupMessage").endsWith(QStringLiteral(" to ") + QDir::toNativeSeparators(file)));
    EXPECT_EQ(services->directoryRequests().last().confirmLabel, QStringLiteral("Back up here"));
    EXPECT_TRUE(waitUntil([this] { return byName(card.get(), QStringLiteral("backupList"))->isVisibleTo(card.get()); }));
    EXPECT_EQ(byName<QLabel>(card.get(), QStringLiteral("backupListPath"))->text(), QDir::toNativeSeparators(file));
}

// The backup holds "dark" and the live row says "light" by the time of the restore, so reading
// "dark" at the end can only come from the file.
TEST_F(BackupCardTest, RestoreReplacesTheDataAfterTheConfirmationAndReopensTheDatabase) {
    setThemeMode(QStringLiteral("dark"));
    const QString file = backUp();
    setThemeMode(QStringLiteral("light"));
    // Holding the old object keeps its address in use, so the later comparison of pointers cannot
    // mistake a new database for the old one.
    const std::shared_ptr<TvlDatabase> before = scope.read(databaseProvider);

    services->answerOpenFile(file);
    services->answerConfirmation(true);
    click(byName(card.get(), QStringLiteral("restoreBackup")));
    ASSERT_TRUE(waitUntil([this] { return idle() && shown("backupMessage").startsWith(QStringLiteral("Restored")); }));
    EXPECT_EQ(shown("backupMessage"), QStringLiteral("Restored the backup from 4 Mar 2026 at 09:05. If anything looks "
                                                     "stale, close and reopen the app."));
    ASSERT_EQ(services->confirmations().size(), 1);
    const ConfirmationRequest& asked = services->confirmations().first();
    EXPECT_EQ(asked.title, QStringLiteral("Replace everything with this backup?"));
    EXPECT_TRUE(asked.message.startsWith(QStringLiteral("Taken 4 Mar 2026 at 09:05 by version 1.0.0. It holds 0 media "
                                                        "files.\n\n")));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Replace everything"));
    // A new database object reads the restored file.
    EXPECT_NE(scope.read(databaseProvider), before);
    EXPECT_EQ(themeMode(), QStringLiteral("dark"));
}

// The passphrase was changed after the backup: the restored row has the old lock's parameters while this computer
// keeps the new lock's verifier, so neither passphrase could open it. The card switches it off, says so and offers
// a new lock.
TEST_F(BackupCardTest, ARestoredOlderLockThatNoKeyHereFitsIsSwitchedOffAndOffered) {
    const QString older = QStringLiteral("{\"salt\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}");
    const QString later = QStringLiteral("{\"salt\":\"BBBBBBBBBBBBBBBBBBBBBB==\"}");
    const auto setLock = [this](const QString& params) {
        await(scope.read(databaseProvider)->run([params](Connection& c) {
            c.customStatement(QStringLiteral("UPDATE app_settings SET app_lock_enabled = 1, app_lock_kdf_params = ?"),
                              {SqlValue(params)});
        }));
    };
    // The older lock has to be in the settings row before the backup is taken, so that the file
    // carries it.
    setLock(older);
    const QString file = backUp();
    // The lock changed since: a new verifier, with the parameters it was made with beside it.
    setLock(later);
    // The verifier and its parameters live in the platform storage and not in the database, so
    // they are not part of the row that the restore replaces.
    await(services->storage().write(AppLock::verifierKey, QStringLiteral("bmV3IHZlcmlmaWVy")));
    await(services->storage().write(AppLock::paramsKey, later));

    services->answerOpenFile(file);
    services->answerConfirmation(true);
    click(byName(card.get(), QStringLiteral("restoreBackup")));
    ASSERT_TRUE(waitUntil([this] { return shown("backupMessage").contains(QStringLiteral("the lock is off now")); }));
    EXPECT_TRUE(byName(card.get(), QStringLiteral("setNewLock"))->isVisibleTo(card.get()));
    // The flag is read from the restored database, which shows that the lock is off in the data
    // and not just in the message.
    EXPECT_EQ(await(scope.read(databaseProvider)->run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT app_lock_enabled FROM app_settings")).toInteger();
              })),
              0);
}

TEST_F(BackupCardTest, DecliningOrCancellingChangesNothing) {
    setThemeMode(QStringLiteral("dark"));
    const QString file = backUp();
    setThemeMode(QStringLiteral("light"));

    // No file chosen: nothing is asked and nothing shown.
    click(byName(card.get(), QStringLiteral("restoreBackup")));
    EXPECT_TRUE(services->confirmations().isEmpty());
    EXPECT_TRUE(shown("backupError").isEmpty());

    services->answerOpenFile(file);
    services->answerConfirmation(false);
    click(byName(card.get(), QStringLiteral("restoreBackup")));
    // Waiting for idle alone could succeed before the card had asked anything, so the request
    // itself is awaited first.
    ASSERT_TRUE(waitUntil([this] { return services->confirmations().size() == 1; }));
    EXPECT_TRUE(waitUntil([this] { return idle(); }));
    EXPECT_EQ(themeMode(), QStringLiteral("light"));
    EXPECT_TRUE(byName(card.get(), QStringLiteral("restoreBackup"))->isEnabled());
}

TEST_F(BackupCardTest, AFileThatIsNoBackupShowsTheRefusalAndTheDatabaseStaysOpen) {
    // The name carries the backup ending, so the refusal rests on the contents.
    const QString bogus = QDir(out.path()).filePath(QStringLiteral("notes.tvlbackup"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    setThemeMode(QStringLiteral("dark"));
    services->answerOpenFile(bogus);
    click(byName(card.get(), QStringLiteral("restoreBackup")));
    ASSERT_TRUE(waitUntil([this] { return !shown("backupError").isEmpty(); }));
    EXPECT_TRUE(shown("backupError").startsWith(QStringLiteral("That file could not be read as a backup: ")));
    EXPECT_TRUE(services->confirmations().isEmpty());
    EXPECT_EQ(themeMode(), QStringLiteral("dark"));
}

// Pictures of the card after a backup, as the settings page holds it, wide and narrow, dark and light.
TEST_F(BackupCardTest, Screenshots) {
    const QString file = backUp();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(waitUntil([this] { return byName(card.get(), QStringLiteral("backupList"))->isVisibleTo(card.get()); }));
    // The helper puts the card into a temporary page for each picture and takes it out again with
    // no parent, so the fixture's unique_ptr stays its only owner.
    saveCardScreenshots(card.get(), QStringLiteral("backup_card"), [](bool dark) { applyTheme(dark); });
}

// formatWhen is called without a card, so no fixture is needed. The day has no leading zero, while
// hours and minutes have two digits.
TEST(BackupCardDateTest, DayMonthYearAndTime) {
    EXPECT_EQ(BackupCard::formatWhen(QDateTime(QDate(2026, 3, 4), QTime(9, 5))), QStringLiteral("4 Mar 2026 at 09:05"));
    EXPECT_EQ(BackupCard::formatWhen(QDateTime(QDate(2025, 12, 31), QTime(23, 59))),
              QStringLiteral("31 Dec 2025 at 23:59"));
}

}  // namespace
}  // namespace tvl
