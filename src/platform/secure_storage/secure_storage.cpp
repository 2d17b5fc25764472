/*
 * Keeps secrets in the system keychain through QtKeychain, next to an in-memory store whose
 * failures can be switched on. Each keychain call makes one job and hands it to runJob(), which
 * turns the job's finished signal into a QFuture. classify() sorts an error into nothing stored,
 * unavailable or refused, and an unclear refusal is first checked against the session bus. The
 * outcome also sets the shared missing_ flag, which isAvailable() reads.
 */
#include "platform/secure_storage/secure_storage.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>

#include <functional>
#include <optional>

#include <qt6keychain/keychain.h>

#if TVL_KEYCHAIN_ON_SESSION_BUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace tvl {

namespace {

// QtKeychain reports a session bus that cannot be reached, or a bus without a secret service on it, as OtherError
// with the bus library's own text; these are the parts of those texts that say so.
bool isBusFailure(const QString& message) {
    // Matched anywhere in the text and without regard to case. "Unknown error" contains none of
    // them, so classify() calls it refused and runJob() asks the bus.
    static const QLatin1String markers[] = {
        QLatin1String("d-bus"),
        QLatin1String("dbus"),
        QLatin1String("org.freedesktop.secrets"),
        QLatin1String("cannot autolaunch"),
        QLatin1String("could not connect"),
        QLatin1String("not connected"),
    };
    for (const QLatin1String marker : markers) {
        if (message.contains(marker, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Answers whether the session bus has a keychain service on it, running or ready to be started; false at once when
// there is no bus to ask. Asks without waiting, and answers on the UI thread.
void askBusForKeychain(std::function<void(bool)> answer) {
#if TVL_KEYCHAIN_ON_SESSION_BUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return answer(false);
    struct Pending {
        // Must equal the number of methods called below: a larger count would hold the answer back
        // for good, a smaller one would give it before both replies are in.
        int calls = 2;
        bool found = false;
    };
    auto pending = std::make_shared<Pending>();
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
        // The limit of 5000 ms turns a silent bus into an error reply, so the count still reaches
        // zero.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [pending, answer](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<QStringList> reply = *w;
                             // A failed reply adds no names but is still counted. If ListNames
                             // fails and ListActivatableNames contains org.kde.kwalletd6, calls
                             // goes 2, 1, 0 and the answer is true.
                             if (!reply.isError()) {
                                 const QStringList names = reply.value();
                                 for (const char* service : {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                                             "org.kde.kwalletd5", "org.kde.kwalletd"}) {
                                     if (names.contains(QLatin1String(service))) pending->found = true;
                                 }
                             }
                             if (--pending->calls == 0) answer(pending->found);
                         });
    }
#else
    // With no session bus to ask, the keychain counts as present, so runJob() reports the error as
    // a refusal and the store stays available.
    answer(true);
#endif
}

template <class T>
QFuture<T> failed(const SecureStorageError& error) {
    // Gives back a future that is already finished; the exception is stored before finish() and is
    // thrown to whoever takes the result.
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

SecureStorageError unavailableError() {
    return SecureStorageError(QStringLiteral("Secure storage is not available on this device."), true);
}

// Starts `job` and completes the returned future from its finished signal. `onSuccess` gives the value; with
// `notFoundIsSuccess` an empty entry is a success too. Every finished job records whether the store was reachable.
template <class T, class Job, class OnSuccess>
QFuture<T> runJob(Job* job, std::shared_ptr<bool> missing, bool notFoundIsSuccess, OnSuccess onSuccess) {
    using Failure = KeychainSecureStorage::Failure;
    // Shared because QPromise can only be moved, while the callbacks holding it are copied into a
    // std::function.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // The job deletes itself after it has finished, so nobody here owns it.
    job->setAutoDelete(true);
    // With the fallback on, QtKeychain could write the secret unencrypted to plain settings when
    // it finds no keychain.
    job->setInsecureFallback(false);
    // Sets the flag before the future finishes, so a continuation that asks isAvailable() sees
    // this outcome. A refusal sets it to false, since a store that refuses was reached.
    auto fail = [promise, missing](const QString& message, bool unavailable) {
        *missing = unavailable;
        promise->setException(std::make_exception_ptr(SecureStorageError(message, unavailable)));
        promise->finish();
    };
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, missing, notFoundIsSuccess, onSuccess,
                                                           fail](QKeychain::Job* j) {
        const QKeychain::Error error = j->error();
        const std::optional<Failure> failure =
            error == QKeychain::NoError ? std::nullopt
                                        : std::optional(KeychainSecureStorage::classify(error, j->errorString()));
        // An entry that is not found counts as success for read() and remove(), but as a failure
        // for write().
        if (!failure || (notFoundIsSuccess && failure == Failure::nothingStored)) {
            *missing = false;
            // A QPromise<void> takes no result, so onSuccess is called for its effect alone.
            if constexpr (std::is_void_v<T>) {
                onSuccess(j);
            } else {
                promise->addResult(onSuccess(j));
            }
            promise->finish();
        } else if (error == QKeychain::OtherError && failure == Failure::refused) {
            // Said without a reason ("Unknown error"), as the session-bus backends do when nothing answers them.
            askBusForKeychain([fail, message = j->errorString()](bool found) { fail(message, !found); });
        } else {
            fail(j->errorString(), failure == Failure::unavailable);
        }
    });
    // Started after the connection is made, so the finished signal cannot be missed.
    job->start();
    return promise->future();
}

}  // namespace

// The flag is shared with running jobs, which may finish after this object is gone.
KeychainSecureStorage::KeychainSecureStorage(QString service)
    : service_(std::move(service)), missing_(std::make_shared<bool>(false)) {}

// Reports the last finished job without asking the keychain: true before the first one, and true
// again once a later job reaches the store.
bool KeychainSecureStorage::isAvailable() const { return !*missing_; }

KeychainSecureStorage::Failure KeychainSecureStorage::classify(int keychainError, const QString& message) {
    switch (static_cast<QKeychain::Error>(keychainError)) {
    case QKeychain::EntryNotFound: return Failure::nothingStored;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // The service refused for reasons of its own (a keyring that stays locked), not because the user said no.
    case QKeychain::AccessDenied: return Failure::unavailable;
    case QKeychain::OtherError: return isBusFailure(message) ? Failure::unavailable : Failure::refused;
    case QKeychain::NoError:
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser: break;
    }
    // Codes outside the cases above end here too, so an unfamiliar error does not mark the store
    // as missing.
    return Failure::refused;
}

QFuture<std::optional<QString>> KeychainSecureStorage::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    return runJob<std::optional<QString>>(job, missing_, true, [](QKeychain::Job* j) -> std::optional<QString> {
        // No value means that no entry exists, which differs from an entry holding an empty text.
        if (j->error() == QKeychain::EntryNotFound) return std::nullopt;
        return static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
    });
}

QFuture<void> KeychainSecureStorage::write(const QString& key, const QString& value) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    return runJob<void>(job, missing_, false, [](QKeychain::Job*) {});
}

// Deleting a key that is not stored succeeds, so the call can be repeated.
QFuture<void> KeychainSecureStorage::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    return runJob<void>(job, missing_, true, [](QKeychain::Job*) {});
}

QFuture<std::optional<QString>> InMemorySecureStorage::read(const QString& key) {
    // Checked before the plain read failure: with failReads_ set, readsUnavailable_ decides
    // between the unavailable error and the refusal below.
    if (!available_ || (failReads_ && readsUnavailable_)) return failed<std::optional<QString>>(unavailableError());
    if (failReads_) {
        return failed<std::optional<QString>>(SecureStorageError(QStringLiteral("The value could not be read."), false));
    }
    return QtFuture::makeReadyFuture(value(key));
}

QFuture<void> InMemorySecureStorage::write(const QString& key, const QString& value) {
    // Both checks come before the insert, so a failed write leaves the earlier value in place.
    if (!available_) return failed<void>(unavailableError());
    if (failWrites_) return failed<void>(SecureStorageError(QStringLiteral("The value could not be written."), false));
    values_.insert(key, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> InMemorySecureStorage::remove(const QString& key) {
    if (!available_) return failed<void>(unavailableError());
    if (failRemoves_) return failed<void>(SecureStorageError(QStringLiteral("The value could not be deleted."), false));
    values_.remove(key);
    return QtFuture::makeReadyFuture();
}

// Ignores the failure switches, so the stored content can be looked up even while read() fails.
std::optional<QString> InMemorySecureStorage::value(const QString& key) const {
    auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace tvl
