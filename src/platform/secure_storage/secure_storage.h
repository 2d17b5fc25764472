#pragma once

// The platform's protected store for small secrets, one text value per key. Every operation is asynchronous and
// completes on the thread that started it (the UI thread).

#include <QFuture>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tvl {

// A failed read, write or delete. `unavailable` says the platform has no usable store at all (no keychain service),
// as opposed to one refusing this operation.
class SecureStorageError : public std::runtime_error {
public:
    SecureStorageError(const QString& message, bool unavailable)
        : std::runtime_error(message.toStdString()), unavailable_(unavailable) {}
    bool unavailable() const { return unavailable_; }

private:
    bool unavailable_;
};

class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // False while the last operation found the store missing (no keychain service, none reachable); a caller must
    // not rely on it for a secret then. A later operation that reaches the store makes it true again.
    virtual bool isAvailable() const = 0;
    // The stored text, or none when nothing is stored under the key.
    virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
    // Replaces any earlier value.
    virtual QFuture<void> write(const QString& key, const QString& value) = 0;
    // Succeeds also when nothing was stored.
    virtual QFuture<void> remove(const QString& key) = 0;
};

// The system keychain through QtKeychain. Values are never written to a plain-text fallback.
class KeychainSecureStorage final : public SecureStorage {
public:
    // What a failed keychain job means to the program.
    enum class Failure {
        nothingStored,  // no value under the key
        unavailable,    // no keychain service, none that can be reached, or one that keeps every entry from us
        refused,        // the service is there but did not do this one operation
    };

    explicit KeychainSecureStorage(QString service = QStringLiteral("Tarvolin"));

    // Sorts a QtKeychain error code (QKeychain::Error, never NoError) with its message.
    static Failure classify(int keychainError, const QString& message);

    bool isAvailable() const override;
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

private:
    QString service_;
    // Set when the last job found no keychain service to talk to.
    std::shared_ptr<bool> missing_;
};

// A store in memory, for tests. Operations can be made to fail, and the whole store to be missing.
class InMemorySecureStorage final : public SecureStorage {
public:
    bool isAvailable() const override { return available_; }
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

    void setAvailable(bool available) { available_ = available; }
    // Reads fail while isAvailable() still says true, as the keychain does before a job has found it missing.
    // `unavailable` says how the failure reads.
    void setFailReads(bool fail, bool unavailable) {
        failReads_ = fail;
        readsUnavailable_ = unavailable;
    }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    void setFailRemoves(bool fail) { failRemoves_ = fail; }
    const QHash<QString, QString>& values() const { return values_; }
    std::optional<QString> value(const QString& key) const;

private:
    QHash<QString, QString> values_;
    bool available_ = true;
    bool failReads_ = false;
    bool readsUnavailable_ = false;
    bool failWrites_ = false;
    bool failRemoves_ = false;
};

}  // namespace tvl
