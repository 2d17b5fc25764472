#include "data/security/lock_throttle.h"

#include "platform/clock/clock.h"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace tvl {

qint64 LockThrottle::delayMs(int failures) {
    const int beyond = failures - freeTries;
    if (beyond < 0) return 0;
    // Doubling from the first delay; checked before the shift so a large count cannot overflow it.
    if (beyond >= 6) return maxDelayMs;
    return std::min(maxDelayMs, firstDelayMs << beyond);
}

QString LockThrottle::toText(const LockThrottleRecord& record) {
    nlohmann::ordered_json json;
    json["failures"] = record.failures;
    json["last_failure_ms"] = record.lastFailureMs;
    return QString::fromStdString(json.dump());
}

std::optional<LockThrottleRecord> LockThrottle::fromText(const QString& text) {
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto failures = json.find("failures");
    const auto last = json.find("last_failure_ms");
    if (failures == json.end() || last == json.end() || !failures->is_number_integer() ||
        !last->is_number_integer()) {
        return std::nullopt;
    }
    const auto count = failures->get<std::int64_t>();
    if (count < 0 || count > std::numeric_limits<int>::max()) return std::nullopt;
    return LockThrottleRecord{static_cast<int>(count), last->get<std::int64_t>()};
}

LockThrottle::LockThrottle(std::shared_ptr<SecureStorage> storage, Clock clock)
    : storage_(std::move(storage)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [clock = systemClock()] { return clock->nowMs(); };
}

qint64 LockThrottle::remainingMs(const LockThrottleRecord& record) const {
    const qint64 delay = delayMs(record.failures);
    if (delay == 0) return 0;
    const qint64 elapsed = std::max<qint64>(0, now() - record.lastFailureMs);
    return std::max<qint64>(0, delay - elapsed);
}

LockThrottleRecord LockThrottle::afterFailure(const LockThrottleRecord& record) const {
    const int failures = record.failures == std::numeric_limits<int>::max() ? record.failures : record.failures + 1;
    return LockThrottleRecord{failures, now()};
}

QFuture<LockThrottleRecord> LockThrottle::load() const {
    return storage_->read(storageKey).then([](const std::optional<QString>& text) {
        return text ? fromText(*text).value_or(LockThrottleRecord{}) : LockThrottleRecord{};
    });
}

QFuture<void> LockThrottle::save(const LockThrottleRecord& record) const {
    return storage_->write(storageKey, toText(record));
}

QFuture<void> LockThrottle::clear() const { return storage_->remove(storageKey); }

}  // namespace tvl
