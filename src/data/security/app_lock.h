#pragma once

// Derives a verifier from a PIN or passphrase with Argon2id and later checks a passphrase against it. The
// parameters with the salt go to the settings row as compact JSON; the verifier alone goes to secure storage.
// The passphrase is never kept.

#include "platform/secure_storage/secure_storage.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

struct DerivedLock {
    QString params;    // {"algorithm":"argon2id","memoryKiB":…,"iterations":…,"parallelism":…,"hashLength":…,"salt":…}
    QString verifier;  // base64 of the Argon2id output
};

// The Argon2id cost written by derive().
struct AppLockCost {
    int memoryKiB = 19456;
    int iterations = 2;
    int parallelism = 1;
    int hashLength = 32;

    bool operator==(const AppLockCost&) const = default;
};

// What the stored parameter text holds: the salt and the cost the verifier was made with.
struct AppLockParams {
    QByteArray salt;
    AppLockCost cost;

    bool operator==(const AppLockParams&) const = default;
};

class AppLock {
public:
    static inline const QString verifierKey = QStringLiteral("jee.gsk_spni.fxjcpbvs");
    // Beside the verifier in secure storage: the parameter text it was derived with. A restored backup brings back
    // the parameters of its own time while the verifier stays the one set here last; this tells the two apart.
    // Locks set before it was written have none, and are taken to fit.
    static inline const QString paramsKey = QStringLiteral("jee.gsk_spni.fxjcpbvs.params");
    static constexpr int saltLength = 16;

    // Limits on stored parameters. A parameter text can come from a copied or edited database; without limits a
    // crafted one could ask for gigabytes of memory or hours of hashing at every unlock attempt.
    static constexpr int minMemoryKiB = 8 * 1024;
    static constexpr int maxMemoryKiB = 1024 * 1024;
    static constexpr int minIterations = 1;
    static constexpr int maxIterations = 10;
    static constexpr int minParallelism = 1;
    static constexpr int maxParallelism = 8;
    static constexpr int minHashLength = 16;
    static constexpr int maxHashLength = 64;
    static constexpr int minSaltLength = 8;
    static constexpr int maxSaltLength = 64;

    // `randomByte` gives an integer from 0 to 255 from a cryptographically secure source.
    explicit AppLock(std::shared_ptr<SecureStorage> storage, std::function<int()> randomByte = {});

    // A fresh salt and the verifier of `passphrase`; writes nothing. The hash runs on a worker thread.
    QFuture<DerivedLock> derive(const QString& passphrase) const;
    // True when `passphrase` with `params` gives the verifier held in secure storage. Every malformed or
    // out-of-bounds input and a missing verifier give false. A store that cannot be read fails the future with its
    // SecureStorageError instead: that says nothing about the passphrase. Hashes on a worker thread.
    QFuture<bool> verify(const QString& passphrase, const std::optional<QString>& params) const;

    // Whether the verifier held in secure storage belongs to the lock of `params`: there is one, and the parameter
    // text stored beside it, if any, is `params`. A lock that does not fit can never be opened. A store that cannot
    // be read fails the future with its SecureStorageError.
    QFuture<bool> keyFits(const std::optional<QString>& params) const;
    // The same judgement over values already read: the stored verifier, the parameter text stored beside it, and
    // the settings row's parameters.
    static bool fits(const std::optional<QString>& verifier, const std::optional<QString>& storedParams,
                     const std::optional<QString>& params);
    // Reads the verifier and the parameter text beside it, in that order of the list's futures.
    static QFuture<QList<QFuture<std::optional<QString>>>> readKey(SecureStorage& storage);

    // The parameter text as verify() takes it: a JSON object with a base64 "salt" and, each optional, the integer
    // costs "memoryKiB", "iterations", "parallelism" and "hashLength" (defaults those of AppLockCost); other
    // members are ignored. None when the text is not such an object or a value lies outside the limits above.
    static std::optional<AppLockParams> parseParams(const QString& text);
    // The compact JSON derive() writes, "algorithm" first and the salt last.
    static QString paramsText(const AppLockParams& params);
    // The bytes of a stored verifier, or none when it is not strict base64.
    static std::optional<QByteArray> decodeVerifier(const QString& text);

    // Argon2id (RFC 9106) of the UTF-8 passphrase; throws std::invalid_argument when the hash refuses the values.
    static QByteArray hash(const QString& passphrase, const QByteArray& salt, int memoryKiB = 19456,
                           int iterations = 2, int parallelism = 1, int hashLength = 32);
    // Looks at every byte whatever the earlier ones were, so the time taken says nothing about where they differ.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

    SecureStorage& storage() const { return *storage_; }
    // Only for tests: a cheaper cost for derive(). Stored parameters still go through the limits above.
    void setCost(AppLockCost cost) { cost_ = cost; }

private:
    std::shared_ptr<SecureStorage> storage_;
    std::function<int()> randomByte_;
    AppLockCost cost_;
};

}  // namespace tvl
