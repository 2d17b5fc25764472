#include "app/single_instance.h"

#include "platform/files/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QWidget>

namespace tvl {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// How long a second copy waits for the first to take its request; the first answers from its event loop.
constexpr int kForwardTimeoutMs = 2000;

}  // namespace

SingleInstance::SingleInstance(QString dataDirectory, QObject* parent)
    : QObject(parent), directory_(std::move(dataDirectory)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const { return QDir(directory_).filePath(QStringLiteral("tarvolin.lock")); }

QString SingleInstance::serverName() const {
    const QString canonical = QDir(directory_).absolutePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("tarvolin-") + QString::fromLatin1(digest.left(24));
}

SingleInstance::Claim SingleInstance::claim() {
    if (directory_.isEmpty() || !makePrivateFolder(directory_)) return Claim::first;
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Stale only when the process that wrote it is gone, never by age: a copy may run for weeks.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        restrictToOwner(lockPath());
        listen();
        return Claim::first;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        // The folder refuses the lock file: nothing to coordinate through, and the database open that follows
        // reports the folder's problem in its own words.
        lock_.reset();
        return Claim::first;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kForwardTimeoutMs)) return Claim::alreadyRunning;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kForwardTimeoutMs);
    socket.disconnectFromServer();
    return sent ? Claim::forwarded : Claim::alreadyRunning;
}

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
