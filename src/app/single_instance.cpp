#include "app/single_instance.h"

#include "platform/files/private_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#if defined(Q_OS_UNIX)
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace tvl {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// How long a second copy waits for the first to take its request; the first answers from its event loop.
constexpr int kForwardTimeoutMs = 2000;

QString lockPathIn(const QString& directory) { return QDir(directory).filePath(QStringLiteral("tarvolin.lock")); }

// A name for the data folder's socket, the same for every spelling of the folder's path.
QString folderSocketName(const QString& directory) {
    const QString canonical = QDir(directory).absolutePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("tarvolin-") + QString::fromLatin1(digest.left(24));
}

#if defined(Q_OS_UNIX)

// Connections that may wait for the first copy's event loop to take them; past that a second copy waits for room.
constexpr int kBacklog = 8;
// How soon a second copy tries again to connect while the first copy's queue is full.
constexpr qint64 kRetryMs = 50;

// The address of the socket file at `path`. False when the path does not fit with its terminating zero (a socket
// address holds 108 bytes of path on Linux, 104 on the BSDs).
bool addressOf(const QByteArray& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

bool fitsSocketAddress(const QString& path) {
    sockaddr_un address;
    return addressOf(QFile::encodeName(path), &address);
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// A descriptor closed when it goes out of scope, unless it was released.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A socket watched for reading by the event loop; the socket is closed with it, once it has left the event loop.
class WatchedSocket final : public QSocketNotifier {
public:
    WatchedSocket(int fd, QObject* parent) : QSocketNotifier(fd, QSocketNotifier::Read, parent) {}
    ~WatchedSocket() override {
        setEnabled(false);
        ::close(int(socket()));
    }
};

// Waits until `fd` is ready for `events`, until `deadline` at most. False on time-out or failure.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Connects to the first copy's socket at `path` and sends the request, within kForwardTimeoutMs in all: a first
// copy that has stopped taking connections lets its queue fill, and this gives up. True once the request is sent.
bool sendActivate(const QString& path) {
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(path), &address)) return false;
    const Descriptor socket(newSocket());
    if (socket.get() < 0) return false;
    const QDeadlineTimer deadline(kForwardTimeoutMs);
    while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINPROGRESS || errno == EINTR) {
            // The connection goes on by itself (Linux completes a local one at once, other systems may not).
            int error = 0;
            socklen_t size = sizeof error;
            if (!waitFor(socket.get(), POLLOUT, deadline) ||
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                return false;
            break;
        }
        // Linux refuses with EAGAIN while the queue is full.
        if (errno != EAGAIN || deadline.hasExpired()) return false;
        ::poll(nullptr, 0, int(std::min(kRetryMs, deadline.remainingTime())));
    }
    qsizetype sent = 0;
    while (sent < kActivate.size()) {
        const ssize_t n =
            ::send(socket.get(), kActivate.constData() + sent, size_t(kActivate.size() - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
        } else if (errno != EINTR) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (!waitFor(socket.get(), POLLOUT, deadline)) return false;
        }
    }
    return true;
}

#endif

// Runs `call` from the application's event loop; dropped when there is no application (any more).
void postToApplication(std::function<void()> call) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    }
}

}  // namespace

SingleInstance::SingleInstance(QString dataDirectory, QObject* parent)
    : QObject(parent), directory_(std::move(dataDirectory)) {}

SingleInstance::~SingleInstance() {
#if defined(Q_OS_UNIX)
    // The listening socket closes with its notifier; connections still being read close with the other children.
    delete listener_;
    if (!socketFile_.isEmpty()) ::unlink(socketFile_.constData());
#endif
}

QString SingleInstance::lockPath() const { return lockPathIn(directory_); }

QString SingleInstance::serverName() const {
#if defined(Q_OS_UNIX)
    // The data folder is the user's alone (claim() makes it so before anything listens); the runtime folder is too,
    // by the XDG rules Qt checks it against.
    const QString beside = QDir(directory_).absoluteFilePath(QStringLiteral("tarvolin.socket"));
    if (fitsSocketAddress(beside)) return beside;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString there = QDir(runtime).filePath(folderSocketName(directory_) + QStringLiteral(".socket"));
    return fitsSocketAddress(there) ? there : QString();
#else
    return folderSocketName(directory_);
#endif
}

SingleInstance::LockAttempt SingleInstance::takeLock(const QString& dataDirectory) {
    LockAttempt out;
    if (dataDirectory.isEmpty() || !makePrivateFolder(dataDirectory)) return out;
    const QString path = lockPathIn(dataDirectory);
    auto lock = std::make_shared<QLockFile>(path);
    // Stale only when the process that wrote it is gone, never by age: a copy may run for weeks.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        restrictToOwner(path);
        out.outcome = LockAttempt::Outcome::taken;
        out.lock = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError) {
        out.outcome = LockAttempt::Outcome::heldElsewhere;
    }
    // Otherwise the folder refuses the lock file: nothing to coordinate through, and the database open that follows
    // reports the folder's problem in its own words.
    return out;
}

struct SingleInstance::LockAhead::State {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<LockAttempt> attempt;
    std::exception_ptr error;
    std::function<void()> then;  // posted to the application once the attempt has ended
    std::thread thread;
};

SingleInstance::LockAhead::LockAhead(QString dataDirectory, std::function<void()> onceHeld)
    : state_(std::make_shared<State>()) {
    state_->thread = std::thread([state = state_, directory = std::move(dataDirectory),
                                  onceHeld = std::move(onceHeld)] {
        LockAttempt attempt;
        std::exception_ptr error;
        try {
            attempt = takeLock(directory);
            if (attempt.outcome != LockAttempt::Outcome::heldElsewhere && onceHeld) onceHeld();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> guard(state->mutex);
            state->attempt = std::move(attempt);
            state->error = error;
            if (state->then) postToApplication(std::exchange(state->then, nullptr));
        }
        state->ended.notify_all();
    });
}

SingleInstance::LockAhead::~LockAhead() {
    {
        // Nothing is posted any more: the application object may be gone already.
        const std::lock_guard<std::mutex> guard(state_->mutex);
        state_->then = nullptr;
    }
    if (state_->thread.joinable()) state_->thread.join();
}

bool SingleInstance::LockAhead::isDecided() const {
    const std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->attempt.has_value();
}

SingleInstance::LockAttempt SingleInstance::LockAhead::attempt() const {
    std::unique_lock<std::mutex> guard(state_->mutex);
    state_->ended.wait(guard, [this] { return state_->attempt.has_value(); });
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->attempt;
}

std::function<void()> SingleInstance::LockAhead::writeGate() const {
    return [state = state_] {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->ended.wait(guard, [&] { return state->attempt.has_value(); });
        if (state->error) std::rethrow_exception(state->error);
        if (state->attempt->outcome == LockAttempt::Outcome::heldElsewhere) {
            throw std::runtime_error("another copy of Tarvolin is using this data folder");
        }
    };
}

void SingleInstance::LockAhead::whenDecided(QObject* context, std::function<void()> then) {
    QPointer<QObject> guard(context);
    std::function<void()> call = [guard, then = std::move(then)] {
        if (guard) then();
    };
    const std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->attempt) {
        postToApplication(std::move(call));
    } else {
        state_->then = std::move(call);
    }
}

SingleInstance::Claim SingleInstance::claim() { return claim(takeLock(directory_)); }

SingleInstance::Claim SingleInstance::claim(LockAttempt ahead) {
    switch (ahead.outcome) {
        case LockAttempt::Outcome::unavailable: return Claim::first;
        case LockAttempt::Outcome::taken:
            lock_ = std::move(ahead.lock);
            listen();
            return Claim::first;
        case LockAttempt::Outcome::heldElsewhere: break;
    }
#if defined(Q_OS_UNIX)
    return sendActivate(serverName()) ? Claim::forwarded : Claim::alreadyRunning;
#else
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kForwardTimeoutMs)) return Claim::alreadyRunning;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kForwardTimeoutMs);
    socket.disconnectFromServer();
    return sent ? Claim::forwarded : Claim::alreadyRunning;
#endif
}

bool SingleInstance::goOn(LockAttempt ahead, const std::function<void()>& standAside) {
    // Out of the way before the copy that holds the folder comes forward.
    if (ahead.outcome == LockAttempt::Outcome::heldElsewhere && standAside) standAside();
    switch (claim(std::move(ahead))) {
        case Claim::first: return true;
        case Claim::forwarded: return false;
        case Claim::alreadyRunning: tellAlreadyRunning(); return false;
    }
    return false;
}

#if defined(Q_OS_UNIX)

void SingleInstance::listen() {
    const QByteArray file = QFile::encodeName(serverName());
    sockaddr_un address;
    if (!addressOf(file, &address)) return;
    Descriptor socket(newSocket());
    if (socket.get() < 0) return;
    // A socket file left by a copy that crashed would make bind() fail; the lock says no copy is using it. Anything
    // other than a socket under that name is left for bind() to refuse.
    struct stat entry;
    if (::lstat(file.constData(), &entry) == 0 && S_ISSOCK(entry.st_mode)) ::unlink(file.constData());
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    // Nothing can connect before listen(), so the file is the owner's alone by the time it is of any use.
    if (::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.get(), kBacklog) != 0) {
        ::unlink(file.constData());
        return;
    }
    socketFile_ = file;
    const int fd = socket.release();
    listener_ = new WatchedSocket(fd, this);
    connect(listener_, &QSocketNotifier::activated, this, [this, fd] {
        for (;;) {
            const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection >= 0)
                readRequest(connection);
            else if (errno != EINTR && errno != ECONNABORTED)
                return;  // none left waiting (or none can be taken now)
        }
    });
}

// Reads the request of one connection from the event loop. The connection closes once the request is whole, the
// other copy has closed its end, or after kForwardTimeoutMs, whichever comes first.
void SingleInstance::readRequest(int connection) {
    auto* reader = new WatchedSocket(connection, this);
    QTimer::singleShot(kForwardTimeoutMs, reader, &QObject::deleteLater);
    connect(reader, &QSocketNotifier::activated, this, [this, reader, connection, received = QByteArray()]() mutable {
        char buffer[16];
        while (received.size() < kActivate.size()) {
            const qsizetype wanted = std::min(qsizetype(sizeof buffer), kActivate.size() - received.size());
            const ssize_t n = ::read(connection, buffer, size_t(wanted));
            if (n > 0)
                received.append(buffer, n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;  // the rest comes in a later turn
            else
                break;  // closed early, or failed
        }
        reader->setEnabled(false);
        reader->deleteLater();
        if (received == kActivate) Q_EMIT activationRequested();
    });
}

#else

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed would make listen() fail; the lock says no copy is using it.
    QLocalServer::removeServer(serverName());
    if (!server_->listen(serverName())) return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate.trimmed())) Q_EMIT activationRequested();
            });
        }
    });
}

#endif

void tellAlreadyRunning() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarvolin"), QStringLiteral("Tarvolin is already running"),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyRunning"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("Another copy of Tarvolin is using your data. Switch to its window, or "
                                          "close it and start Tarvolin again."));
    box.exec();
}

void bringForward(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tvl
