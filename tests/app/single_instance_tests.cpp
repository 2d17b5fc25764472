/*
 * Checks how copies of the program that share a data folder settle which of them runs. The copy
 * that holds the lock file listens on a local server; a later one asks it to come forward and
 * reports `forwarded`, or `alreadyRunning` when nobody answers. The lock can also be taken ahead
 * on another thread, with a gate that keeps the database shut in a copy that was refused. Both
 * copies live in this one test process as separate objects, and on Unix raw sockets play a first
 * copy that has crashed or stalled. The last tests cover moving a nested data folder up and
 * reading back the stored splash theme.
 */
#include "app/data_folder.h"
#include "app/single_instance.h"
#include "app/splash_theme.h"
#include "data/database/open_gate.h"
#include "data/database/tvl_database.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace tvl {
namespace {

using test::waitUntil;

// Used for files of many kinds, not just sockets: locks, databases, themes. The old content is
// replaced, and the file is closed on return, so the caller can read it at once. The parent folder
// must exist.
void writeSocketFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that is missing or cannot be opened reads as empty, so a caller who must tell that from
// an empty file has to check separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SingleInstance, ASecondCopyOnTheSameDataBringsTheFirstForward) {
    QTemporaryDir data, elsewhere;
    SingleInstance first(data.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
    // Attached before the second copy claims, so that its request cannot slip past the spy.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(data.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));

    // Another data folder is another program's business.
    SingleInstance other(elsewhere.path());
    EXPECT_EQ(other.claim(), SingleInstance::Claim::first);
    // The name depends on the folder, so a copy on other data does not reach this server.
    EXPECT_NE(other.serverName(), first.serverName());
}

TEST(SingleInstance, ALockLeftByACopyThatIsGoneIsTakenOver) {
    QTemporaryDir data;
    // This instance serves to work out the path and claims nothing.
    const QString lockPath = SingleInstance(data.path()).lockPath();
    // A lock file as this process writes one, then claimed by a process id that runs nothing.
    QByteArray written;
    {
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock(0));
        // Read while the lock is held, since QLockFile removes its file when it unlocks.
        written = readFile(lockPath);
    }
    ASSERT_FALSE(written.isEmpty());
    const qsizetype end = written.indexOf('\n');
    ASSERT_GT(end, 0);
    // The process id is the first line of the file. mid(end) begins at the line break, so
    // "1234\nrest" becomes "2147483646\nrest". The rest stays genuine because QLockFile also looks
    // at the host name before it takes a lock for stale.
    writeSocketFile(lockPath, QByteArray("2147483646") + written.mid(end));

    SingleInstance next(data.path());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
    // The file now begins with this process's own id, which shows that the lock was taken over and
    // not just ignored.
    EXPECT_TRUE(readFile(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

// The start takes the lock on a thread of its own while it builds the window: a second copy is still refused, and
// neither what must follow the lock nor the database's open runs in a folder that another copy holds.
TEST(SingleInstance, ALockTakenAheadStillRefusesASecondCopyAndKeepsItsDatabaseShut) {
    QTemporaryDir data, elsewhere;
    // Atomic because the callback runs on the thread that takes the lock while the test reads the
    // count here.
    std::atomic<int> afterLock{0};
    SingleInstance::LockAhead first(data.path(), [&] { ++afterLock; });
    QObject context;
    bool told = false;
    first.whenDecided(&context, [&] { told = true; });
    EXPECT_TRUE(waitUntil([&] { return told; }));
    EXPECT_TRUE(first.isDecided());
    EXPECT_EQ(afterLock.load(), 1);
    EXPECT_NO_THROW(first.writeGate()());
    SingleInstance firstCopy(data.path());
    // Passing the attempt makes the claim use the lock already taken; a fresh try would meet the
    // lock this very process holds.
    ASSERT_EQ(firstCopy.claim(first.attempt()), SingleInstance::Claim::first);
    QSignalSpy asked(&firstCopy, &SingleInstance::activationRequested);

    // Shares the counter with the first, so a callback that ran for the refused copy would show as
    // 2.
    SingleInstance::LockAhead second(data.path(), [&] { ++afterLock; });
    const std::function<void()> gate = second.writeGate();
    // Nothing waits for the second decision beforehand: the gate itself has to come to an answer,
    // and it reports a refusal by throwing.
    EXPECT_THROW(gate(), std::exception);
    EXPECT_EQ(afterLock.load(), 1) << "only the copy that holds the folder goes on to what follows the lock";
    // A database that waits for the gate does not open: nothing is made in its folder.
    setDataFolderGate(gate);
    {
        // Placed in the other folder, where no database exists yet, so the check for the file
        // afterwards has a clear meaning.
        TvlDatabase db(TvlDatabase::Options{std::nullopt, elsewhere.path()});
        EXPECT_THROW(db.run([](Connection&) { return 1; }).waitForFinished(), std::exception);
    }
    // The gate holds for the whole process, not for one database, and would otherwise stop those
    // that later tests open.
    setDataFolderGate({});
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QString::fromLatin1(TvlDatabase::kFileName))));
    SingleInstance secondCopy(data.path());
    EXPECT_EQ(secondCopy.claim(second.attempt()), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));
}

TEST(SingleInstance, AFolderThatRefusesTheLockDoesNotStopTheStart) {
    QTemporaryDir data;
    // A plain file given as the data folder: no lock file can be made inside it, and the claim
    // still has to come out as first.
    const QString notAFolder = data.filePath(QStringLiteral("file"));
    writeSocketFile(notAFolder, "x");
    SingleInstance instance(notAFolder);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::first);
}

#if defined(Q_OS_UNIX)
// Sockets the test plays another copy with, closed at its end.
class Sockets {
public:
    Sockets() = default;
    // A copy would close the same descriptors a second time.
    Sockets(const Sockets&) = delete;
    Sockets& operator=(const Sockets&) = delete;
    ~Sockets() {
        // Closing a bound socket leaves its file on disk, which is how the tests get the file of a
        // crashed copy.
        for (int fd : open_) ::close(fd);
    }

    // A socket bound at `path`, not listening yet; -1 on failure.
    int bound(const QString& path) {
        sockaddr_un address;
        const int fd = make(path, &address);
        // A descriptor that fails to bind is still in open_ and is closed with the others.
        return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
    }
    // Whether a connection to `path` is made (or under way) without waiting.
    bool connects(const QString& path) {
        sockaddr_un address;
        const int fd = make(path, &address);
        // The sockets do not block, so a full queue fails at once. EINPROGRESS counts as
        // connected; other errors count as refused.
        return fd >= 0 && (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                           errno == EINPROGRESS);
    }

private:
    int make(const QString& path, sockaddr_un* address) {
        const QByteArray file = QFile::encodeName(path);
        std::memset(address, 0, sizeof *address);
        address->sun_family = AF_UNIX;
        // The comparison keeps one byte for the terminating zero, which the memset above has set:
        // with a sun_path of 108 bytes, 107 fit and 108 are refused.
        if (size_t(file.size()) >= sizeof address->sun_path) return -1;
        std::memcpy(address->sun_path, file.constData(), size_t(file.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0) open_.push_back(fd);
        return fd;
    }

    std::vector<int> open_;
};

TEST(SingleInstance, TheFirstCopyListensWhereASecondFindsItAndForTheUserAlone) {
    QTemporaryDir root;
    struct Case {
        const char* name;
        QString folder;
        bool crashedCopyLeftItsSocket;
    };
    // The second folder name alone has 120 characters, more than the 108 bytes Linux allows for a
    // socket address, so the server cannot simply listen inside that folder.
    const QList<Case> cases = {
        {"a socket file left by a copy that crashed", root.filePath(QStringLiteral("crashed")), true},
        {"a folder too deep for a socket address",
         root.filePath(QStringLiteral("deep/") + QString(120, u'd')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        // Declared outside the block, as it is needed after both copies are gone.
        QString socketFile;
        {
            SingleInstance first(c.folder);
            socketFile = first.serverName();
            ASSERT_FALSE(socketFile.isEmpty());
            if (c.crashedCopyLeftItsSocket) {
                // The file stays when its process ends without removing it.
                Sockets crashed;
                // The socket closes at the end of this block and its file remains, so the claim
                // below meets a file that nobody listens on.
                ASSERT_GE(crashed.bound(socketFile), 0);
            }
            ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
            struct stat entry;
            // lstat() does not follow a link, so type and permissions are those of the entry
            // itself.
            ASSERT_EQ(::lstat(QFile::encodeName(socketFile).constData(), &entry), 0);
            EXPECT_TRUE(S_ISSOCK(entry.st_mode));
            // The mask leaves the permission bits; 0600 lets the owner read and write and nobody
            // else do either.
            EXPECT_EQ(entry.st_mode & 0777, 0600u);
            QSignalSpy asked(&first, &SingleInstance::activationRequested);

            SingleInstance second(c.folder);
            EXPECT_EQ(second.claim(), SingleInstance::Claim::forwarded);
            EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));
        }
        // The first copy takes its socket file along when it ends.
        EXPECT_FALSE(QFileInfo::exists(socketFile));
    }
}

TEST(SingleInstance, ASecondCopyGivesUpOnAFirstThatDoesNotAnswer) {
    struct Case {
        const char* name;
        // Prepares what the second copy will find at the socket's path.
        std::function<void(const QString& socketFile, Sockets& sockets)> first;
    };
    const QList<Case> cases = {
        {"no socket at all", [](const QString&, Sockets&) {}},
        {"a socket file nobody listens on",
         [](const QString& socketFile, Sockets& sockets) { ASSERT_GE(sockets.bound(socketFile), 0); }},
        {"a copy that has stopped taking connections",
         [](const QString& socketFile, Sockets& sockets) {
             const int listening = sockets.bound(socketFile);
             ASSERT_GE(listening, 0);
             ASSERT_EQ(::listen(listening, 0), 0);
             // Connections nobody takes fill the queue until the system refuses more.
             int queued = 0;
             while (queued < 64 && sockets.connects(socketFile)) ++queued;
             // Stopping below 64 proves that the system has refused a connection. Reaching 64
             // would mean the queue never filled and the case was not set up.
             ASSERT_LT(queued, 64);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        // The lock is held by a live process, this one.
        QLockFile held(SingleInstance(data.path()).lockPath());
        ASSERT_TRUE(held.tryLock(0));
        Sockets sockets;
        c.first(SingleInstance(data.path()).serverName(), sockets);
        // A fatal assertion inside the lambda ends just the lambda, so the test has to look for it
        // here.
        if (::testing::Test::HasFatalFailure()) return;

        SingleInstance second(data.path());
        EXPECT_EQ(second.claim(), SingleInstance::Claim::alreadyRunning);
    }
}
#endif

TEST(DataFolder, AnEarlierNestedFolderMovesUpUnlessTheDataIsAlreadyThere) {
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("Tarvolin/media")));
    writeSocketFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite")), "db");
    // The write-ahead log has to move along with the database, since it can hold committed changes
    // that are not in the main file yet.
    writeSocketFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite-wal")), "wal");
    writeSocketFile(top.filePath(QStringLiteral("Tarvolin/media/photo.jpg")), "jpg");
    EXPECT_TRUE(adoptNestedDataFolder(root.path()));
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("tarvolin.sqlite"))), "db");
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("tarvolin.sqlite-wal"))), "wal");
    EXPECT_EQ(readFile(top.filePath(QStringLiteral("media/photo.jpg"))), "jpg");
    EXPECT_FALSE(QFileInfo::exists(top.filePath(QStringLiteral("Tarvolin"))));

    // A database already in the single folder is never replaced by an old one.
    ASSERT_TRUE(top.mkpath(QStringLiteral("Tarvolin")));
    writeSocketFile(top.filePath(QStringLiteral("Tarvolin/tarvolin.sqlite")), "old");
    // False means that nothing was moved: both databases keep their content and their place.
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
    // With the two flags swapped the theme is light, so it is the first of them that decides on
    // dark.
    EXPECT_FALSE((SplashTheme{QStringLiteral("ocean"), false, true}).theme().palette().isDark);

    // Each text breaks the format in its own way: nothing at all, two lines missing, an unknown
    // second word, an unknown third word, and 300 bytes without a line break. The result has to be
    // no theme, not a partly read one.
    const QByteArray broken[] = {"", "ocean\n", "ocean\ndim\nnormal\n", "ocean\ndark\nloud\n",
                                 QByteArray(300, 'x')};
    for (const QByteArray& text : broken) {
        SCOPED_TRACE(text.left(20).toStdString());
        writeSocketFile(splashThemePath(support.path()), text);
        EXPECT_FALSE(readSplashTheme(support.path()).has_value());
    }
}

}  // namespace
}  // namespace tvl
