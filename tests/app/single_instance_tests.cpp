#include "app/data_folder.h"
#include "app/single_instance.h"
#include "app/splash_theme.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::waitUntil;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SingleInstance, ASecondCopyOnTheSameDataBringsTheFirstForward) {
    QTemporaryDir data, elsewhere;
    SingleInstance first(data.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(data.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));

    // Another data folder is another program's business.
    SingleInstance other(elsewhere.path());
    EXPECT_EQ(other.claim(), SingleInstance::Claim::first);
    EXPECT_NE(other.serverName(), first.serverName());
}

TEST(SingleInstance, ALockLeftByACopyThatIsGoneIsTakenOver) {
    QTemporaryDir data;
    const QString lockPath = SingleInstance(data.path()).lockPath();
    // A lock file as this process writes one, then claimed by a process id that runs nothing.
    QByteArray written;
    {
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock(0));
        written = readFile(lockPath);
    }
    ASSERT_FALSE(written.isEmpty());
    const qsizetype end = written.indexOf('\n');
    ASSERT_GT(end, 0);
    writeFile(lockPath, QByteArray("2147483646") + written.mid(end));

    SingleInstance next(data.path());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
    EXPECT_TRUE(readFile(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

TEST(SingleInstance, AFolderThatRefusesTheLockDoesNotStopTheStart) {
    QTemporaryDir data;
    const QString notAFolder = data.filePath(QStringLiteral("file"));
    writeFile(notAFolder, "x");
    SingleInstance instance(notAFolder);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::first);
}

TEST(DataFolder, AnEarlierNestedFolderMovesUpUnlessTheDataIsAlreadyThere) {
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("Tarvolin/media")));
    writeFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite")), "db");
    writeFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite-wal")), "wal");
    writeFile(top.filePath(QStringLiteral("Tarvolin/media/photo.jpg")), "jpg");
    EXPECT_TRUE(adoptNestedDataFolder(root.path()));
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("tarvolin.sqlite"))), "db");
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("tarvolin.sqlite-wal"))), "wal");
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("media/photo.jpg"))), "jpg");
    EXPECT_FALSE(QFileInfo::exists(top.filePath(QStringLiteral("Tarvolin"))));

    // A database already in the single folder is never replaced by an old one.
    ASSERT_TRUE(top.mkpath(QStringLiteral("Tarvolin")));
    writeFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite")), "old");
    EXPECT_FALSE(adoptNestedDataFolder(root.path()));
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("tarvolin.sqlite"))), "db");
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite"))), "old");
}

TEST(SplashTheme, TheLastThemeIsKeptForTheNextStartsFirstFrame) {
    QTemporaryDir support;
    EXPECT_FALSE(readSplashTheme(support.path()).has_value());
    const SplashTheme kept{QStringLiteral("ocean"), true, false};
    writeSplashTheme(support.path(), kept);
    EXPECT_EQ(readSplashTheme(support.path()), kept);
    EXPECT_TRUE(kept.theme().palette().isDark);
    EXPECT_FALSE((SplashTheme{QStringLiteral("ocean"), false, true}).theme().palette().isDark);

    const QByteArray broken[] = {"", "ocean\n", "ocean\ndim\nnormal\n", "ocean\ndark\nloud\n",
                                 QByteArray(300, 'x')};
    for (const QByteArray& text : broken) {
        SCOPED_TRACE(text.left(20).toStdString());
        writeFile(splashThemePath(support.path()), text);
        EXPECT_FALSE(readSplashTheme(support.path()).has_value());
    }
}

}  // namespace
}  // namespace tvl
