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

    // False once the store is known to be missing; a caller must not rely on it for a secret then.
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
    explicit KeychainSecureStorage(QString service = QStringLiteral("Tarvolin"));

    bool isAvailable() const override;
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

private:
    QString service_;
    // Set when a job reported that the platform has no keychain service.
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
    void setFailWrites(bool fail) { failWrites_ = fail; }
    void setFailRemoves(bool fail) { failRemoves_ = fail; }
    const QHash<QString, QString>& values() const { return values_; }
    std::optional<QString> value(const QString& key) const;

private:
    QHash<QString, QString> values_;
    bool available_ = true;
    bool failWrites_ = false;
    bool failRemoves_ = false;
};

}  // namespace tvl
