#pragma once

// Slows down guessing at the lock screen. The first five wrong tries in a row cost nothing; after them each try
// waits before it is accepted, 1 s after the fifth, then 2, 4, 8 and 16 s, and 30 s from the tenth on. The count and
// the time of the last wrong try are kept in secure storage beside the verifier, so a restart does not reset them.
// A right passphrase and removing the lock clear them.

#include "platform/secure_storage/secure_storage.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

struct LockThrottleRecord {
    int failures = 0;          // wrong tries in a row
    qint64 lastFailureMs = 0;  // when the last of them was made, milliseconds since the epoch

    bool operator==(const LockThrottleRecord&) const = default;
};

class LockThrottle {
public:
    static inline const QString storageKey = QStringLiteral("app_lock_throttle");
    static constexpr int freeTries = 5;
    static constexpr qint64 firstDelayMs = 1000;
    static constexpr qint64 maxDelayMs = 30000;
    // Milliseconds since the epoch. A wall clock, because the wait has to hold across a restart.
    using Clock = std::function<qint64()>;

    // The wait before the next try after `failures` wrong tries in a row.
    static qint64 delayMs(int failures);
    // The stored form, {"failures":n,"last_failure_ms":t}.
    static QString toText(const LockThrottleRecord& record);
    // None when the text is not that form.
    static std::optional<LockThrottleRecord> fromText(const QString& text);

    // Without `clock` the system clock's wall clock is used; the program passes clockProvider's.
    explicit LockThrottle(std::shared_ptr<SecureStorage> storage, Clock clock = {});

    qint64 now() const { return clock_(); }
    // How long from now until the next try is accepted, 0 when it is accepted at once. A clock set back never
    // makes the wait longer than the delay itself.
    qint64 remainingMs(const LockThrottleRecord& record) const;
    // `record` with one more wrong try, made now.
    LockThrottleRecord afterFailure(const LockThrottleRecord& record) const;

    // The stored record; none stored, or a malformed one, reads as no failures. A store that cannot be read fails
    // the future with its SecureStorageError.
    QFuture<LockThrottleRecord> load() const;
    QFuture<void> save(const LockThrottleRecord& record) const;
    QFuture<void> clear() const;

private:
    std::shared_ptr<SecureStorage> storage_;
    Clock clock_;
};

}  // namespace tvl
