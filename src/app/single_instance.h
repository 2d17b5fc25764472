#pragma once

// One copy of the program per data folder. The first copy holds a lock file beside the database and listens on a
// local socket named after the folder; a second copy started on the same folder finds the lock taken, asks the
// first to bring its window forward and stops before it opens anything. A lock left by a copy that crashed is
// stale (its process is gone) and is taken over.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace tvl {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This copy holds the lock (or no lock could be made at all, and the database open reports why).
        first,
        // Another copy holds it and was asked to show its window.
        forwarded,
        // Another copy holds it but did not answer.
        alreadyRunning,
    };

    explicit SingleInstance(QString dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or tells the copy that holds it to come forward. Call once, before the window is made.
    Claim claim();
    QString lockPath() const;
    // The local socket's name: the same for every copy started on the same folder.
    QString serverName() const;

Q_SIGNALS:
    // A second copy asked this one to bring its window forward.
    void activationRequested();

private:
    void listen();

    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

// Says, in a small window of its own, that a copy of Tarvolin is already running on this computer's data and did
// not answer; returns when the user closes it.
void tellAlreadyRunning();

// Raises `window`, restores it when minimised and asks the window manager for the focus.
void bringForward(QWidget* window);

}  // namespace tvl
