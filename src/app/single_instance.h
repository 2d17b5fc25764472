#pragma once

// One copy of the program per data folder. The first copy holds a lock file beside the database and listens on a
// local socket found from the folder; a second copy started on the same folder finds the lock taken, asks the
// first to bring its window forward and stops before it opens anything. A lock left by a copy that crashed is
// stale (its process is gone) and is taken over, and so is the socket file such a copy left behind.
//
// On Unix the socket is one of the program's own (no Qt Network, which the start would otherwise load with all it
// needs): a socket file that only the user can reach, watched from the event loop.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QSocketNotifier;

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

    // The lock file taken, or found held, for claim() to go on from. Taking it writes the lock through to the disk,
    // which can take many milliseconds on a busy disk; it needs no application object, so a start takes it on
    // another thread while the application object is made.
    struct LockAttempt {
        enum class Outcome {
            unavailable,    // no lock file can be made in the folder
            taken,          // this copy holds it
            heldElsewhere,  // another copy holds it
        };
        Outcome outcome = Outcome::unavailable;
        std::shared_ptr<QLockFile> lock;  // held while taken
    };
    static LockAttempt takeLock(const QString& dataDirectory);

    // takeLock() on a thread of its own, begun before the application object exists, so that neither the lock's
    // write nor `onceHeld` (what must be done before the database opens, run on the same thread once this copy holds
    // the lock or no lock can be made at all) keeps the UI thread waiting. The thread is joined when the object goes.
    class LockAhead {
    public:
        LockAhead(QString dataDirectory, std::function<void()> onceHeld = {});
        ~LockAhead();
        LockAhead(const LockAhead&) = delete;
        LockAhead& operator=(const LockAhead&) = delete;

        // Whether the attempt (and `onceHeld`) has ended. Another copy's lock is found without writing anything,
        // so a start that meets one knows it almost at once.
        bool isDecided() const;
        // Waits for the attempt, for claim().
        LockAttempt attempt() const;
        // A wait for whoever would write in the folder, on any thread but the UI thread: returns once this copy may
        // (the attempt has ended and another copy does not hold the lock), throws when it may not.
        std::function<void()> writeGate() const;
        // Calls `then` on `context`'s thread once the attempt has ended (from the event loop even when it has
        // already); not at all when `context` has gone by then.
        void whenDecided(QObject* context, std::function<void()> then);

    private:
        struct State;
        std::shared_ptr<State> state_;
    };

    explicit SingleInstance(QString dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (or goes on from `ahead`, taken by takeLock() on this instance's folder), or tells the copy that
    // holds it to come forward. Call once.
    Claim claim();
    Claim claim(LockAttempt ahead);
    // Whether this copy goes on: claim(ahead) found the folder its own. Otherwise another copy holds it: `standAside`
    // runs first (a window this copy shows meanwhile goes), then that copy is asked to come forward, or the user is
    // told that it did not answer.
    bool goOn(LockAttempt ahead, const std::function<void()>& standAside = {});
    QString lockPath() const;
    // The local socket's name: the same for every copy started on the same folder. On Unix it is the path of the
    // socket file: beside the lock, or in the user's runtime folder when that path is too long for a socket
    // address (empty when neither fits).
    QString serverName() const;

Q_SIGNALS:
    // A second copy asked this one to bring its window forward.
    void activationRequested();

private:
    void listen();

    QString directory_;
    std::shared_ptr<QLockFile> lock_;
#if defined(Q_OS_UNIX)
    void readRequest(int connection);

    QSocketNotifier* listener_ = nullptr;  // watches the listening socket and closes it when it goes
    QByteArray socketFile_;                // bound by this copy, removed again when it ends
#else
    QLocalServer* server_ = nullptr;
#endif
};

// Says, in a small window of its own, that a copy of Tarvolin is already running on this computer's data and did
// not answer; returns when the user closes it.
void tellAlreadyRunning();

// Raises `window`, restores it when minimised and asks the window manager for the focus.
void bringForward(QWidget* window);

}  // namespace tvl
