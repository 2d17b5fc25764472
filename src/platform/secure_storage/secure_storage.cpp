#include "platform/secure_storage/secure_storage.h"

#include <QPromise>

#include <qt6keychain/keychain.h>

namespace tvl {

namespace {

bool isMissingBackend(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

template <class T>
QFuture<T> failed(const SecureStorageError& error) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

SecureStorageError unavailableError() {
    return SecureStorageError(QStringLiteral("Secure storage is not available on this device."), true);
}

// Starts `job` and completes the returned future from its finished signal. `onSuccess` gives the value.
template <class T, class Job, class OnSuccess>
QFuture<T> runJob(Job* job, std::shared_ptr<bool> missing, bool notFoundIsSuccess, OnSuccess onSuccess) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, missing, notFoundIsSuccess, onSuccess](QKeychain::Job* j) {
        const QKeychain::Error error = j->error();
        if (error == QKeychain::NoError || (notFoundIsSuccess && error == QKeychain::EntryNotFound)) {
            if constexpr (std::is_void_v<T>) {
                onSuccess(j);
            } else {
                promise->addResult(onSuccess(j));
            }
        } else {
            const bool absent = isMissingBackend(error);
            if (absent) *missing = true;
            promise->setException(std::make_exception_ptr(SecureStorageError(j->errorString(), absent)));
        }
        promise->finish();
    });
    job->start();
    return promise->future();
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : service_(std::move(service)), missing_(std::make_shared<bool>(false)) {}

bool KeychainSecureStorage::isAvailable() const { return !*missing_; }

QFuture<std::optional<QString>> KeychainSecureStorage::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    return runJob<std::optional<QString>>(job, missing_, true, [](QKeychain::Job* j) -> std::optional<QString> {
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

QFuture<void> KeychainSecureStorage::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    return runJob<void>(job, missing_, true, [](QKeychain::Job*) {});
}

QFuture<std::optional<QString>> InMemorySecureStorage::read(const QString& key) {
    if (!available_) return failed<std::optional<QString>>(unavailableError());
    return QtFuture::makeReadyFuture(value(key));
}

QFuture<void> InMemorySecureStorage::write(const QString& key, const QString& value) {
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

std::optional<QString> InMemorySecureStorage::value(const QString& key) const {
    auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace tvl
