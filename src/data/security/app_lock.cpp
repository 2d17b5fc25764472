/*
 * Turns a passphrase into an Argon2id verifier and checks later attempts against it. Deriving
 * draws a salt, hashes on the pool and returns the parameter text with the base64 verifier;
 * verifying parses such a text, reads the verifier from secure storage and hashes again with the
 * same salt and cost. Nothing here writes to the storage, so the caller has to save both values.
 * The fit check compares parameter texts character by character, so the copy kept beside the
 * verifier must be exactly the text in the settings row.
 */
#include "data/security/app_lock.h"

#include "platform/futures.h"
#include "platform/utf8_text.h"

#include <QRandomGenerator>

#include <argon2.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace tvl {

namespace {

// Reads an optional integer key; false when it is present but not an integer inside [lo, hi].
bool boundedInt(const nlohmann::json& object, const char* key, int lo, int hi, int& out) {
    auto it = object.find(key);
    // An absent key leaves `out` untouched, which is how the default in AppLockCost survives.
    if (it == object.end()) return true;
    // A number with a fraction part, even 2.0, is stored as floating point and refused here.
    if (!it->is_number_integer()) return false;
    // Compare as 64-bit values before narrowing, so 2^40 does not wrap into range.
    if (it->is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned. The casts need limits of zero or
        // more: a `lo` of -1 would become 2^64 - 1 and refuse nearly everything.
        const auto v = it->get<std::uint64_t>();
        if (v < static_cast<std::uint64_t>(lo) || v > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<int>(v);
        return true;
    }
    // From parsed text only negative numbers get this far.
    const auto v = it->get<std::int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

std::optional<QByteArray> decodeBase64(const QString& text) {
    // Without the abort flag the decoder would skip invalid characters and return bytes for
    // damaged text. Empty text still decodes, to zero bytes, so callers have to check the length.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding |
                                                                      QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 would turn characters outside Latin-1 into '?', which the decoder refuses anyway.
    if (!result) return std::nullopt;
    return *result;
}

bool check(const QString& passphrase, const AppLockParams& p, const QString& storedVerifier) {
    const auto expected = AppLock::decodeVerifier(storedVerifier);
    if (!expected) return false;
    try {
        const AppLockCost& cost = p.cost;
        const QByteArray actual =
            AppLock::hash(passphrase, p.salt, cost.memoryKiB, cost.iterations, cost.parallelism, cost.hashLength);
        // The size test inside also refuses an empty or shortened verifier, since parsed
        // parameters ask for at least 16 bytes.
        return AppLock::constantTimeEquals(actual, *expected);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<AppLockParams> AppLock::parseParams(const QString& text) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto salt = json.find("salt");
    if (salt == json.end() || !salt->is_string()) return std::nullopt;
    AppLockParams p;
    const auto decoded = decodeBase64(textFromUtf8(salt->get_ref<const std::string&>()));
    // The limits count decoded bytes, not characters: a 16-byte salt is 24 characters of base64.
    if (!decoded || decoded->size() < minSaltLength || decoded->size() > maxSaltLength) return std::nullopt;
    p.salt = *decoded;
    AppLockCost& cost = p.cost;
    // The first bad value ends the chain; costs already filled in are dropped with `p`.
    if (!boundedInt(json, "memoryKiB", minMemoryKiB, maxMemoryKiB, cost.memoryKiB) ||
        !boundedInt(json, "iterations", minIterations, maxIterations, cost.iterations) ||
        !boundedInt(json, "parallelism", minParallelism, maxParallelism, cost.parallelism) ||
        !boundedInt(json, "hashLength", minHashLength, maxHashLength, cost.hashLength)) {
        return std::nullopt;
    }
    return p;
}

QString AppLock::paramsText(const AppLockParams& params) {
    // The ordered type keeps insertion order. The order matters because fits() compares whole
    // texts: equal values in another order would not match.
    nlohmann::ordered_json json;
    json["algorithm"] = "argon2id";
    json["memoryKiB"] = params.cost.memoryKiB;
    json["iterations"] = params.cost.iterations;
    json["parallelism"] = params.cost.parallelism;
    json["hashLength"] = params.cost.hashLength;
    json["salt"] = params.salt.toBase64().toStdString();
    return QString::fromStdString(json.dump());
}

std::optional<QByteArray> AppLock::decodeVerifier(const QString& text) { return decodeBase64(text); }

AppLock::AppLock(std::shared_ptr<SecureStorage> storage, std::function<int()> randomByte)
    : storage_(std::move(storage)), randomByte_(std::move(randomByte)) {
    if (!randomByte_) randomByte_ = [] { return static_cast<int>(QRandomGenerator::system()->bounded(256u)); };
}

QByteArray AppLock::hash(const QString& passphrase, const QByteArray& salt, int memoryKiB, int iterations,
                         int parallelism, int hashLength) {
    // Must come before the casts to unsigned, where -1 would turn into 4294967295.
    if (memoryKiB <= 0 || iterations <= 0 || parallelism <= 0 || hashLength <= 0) {
        throw std::invalid_argument("Argon2id parameters must be positive");
    }
    const QByteArray secret = passphrase.toUtf8();
    QByteArray out(hashLength, '\0');
    const int rc = argon2id_hash_raw(static_cast<uint32_t>(iterations), static_cast<uint32_t>(memoryKiB),
                                     static_cast<uint32_t>(parallelism), secret.constData(),
                                     static_cast<size_t>(secret.size()), salt.constData(),
                                     static_cast<size_t>(salt.size()), out.data(), static_cast<size_t>(out.size()));
    // Argon2 has rules of its own beyond the check above, such as a salt of at least 8 bytes and 8
    // KiB of memory per lane.
    if (rc != ARGON2_OK) throw std::invalid_argument(argon2_error_message(rc));
    return out;
}

bool AppLock::constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // A differing bit, once set, stays set: 0x41 against 0x43 leaves 0x02, whatever follows.
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

QFuture<DerivedLock> AppLock::derive(const QString& passphrase) const {
    QByteArray salt(saltLength, '\0');
    // Drawn on the calling thread, before the job starts, so `randomByte_` is not called from the
    // pool.
    for (char& c : salt) c = static_cast<char>(randomByte_() & 0xff);
    // Copied so the job does not hold `this`: it may outlive the object, and a later setCost()
    // cannot make the hash and its parameter text disagree.
    const AppLockCost cost = cost_;
    return onPool([passphrase, salt, cost] {
        const QByteArray out = hash(passphrase, salt, cost.memoryKiB, cost.iterations, cost.parallelism,
                                    cost.hashLength);
        return DerivedLock{paramsText({salt, cost}), QString::fromLatin1(out.toBase64())};
    });
}

QFuture<bool> AppLock::verify(const QString& passphrase, const std::optional<QString>& params) const {
    if (!params) return QtFuture::makeReadyFuture(false);
    const std::optional<AppLockParams> parsed = parseParams(*params);
    // Unusable parameters are answered before secure storage is read.
    if (!parsed) return QtFuture::makeReadyFuture(false);
    const AppLockParams p = *parsed;
    // A failed read is no answer about the passphrase: its SecureStorageError reaches the caller. The hash runs on
    // the pool, away from the UI thread.
    return storage_->read(verifierKey)
        .then(QtFuture::Launch::Async,
              [passphrase, p](std::optional<QString> stored) { return stored && check(passphrase, p, *stored); });
}

}  // namespace tvl

namespace tvl {

bool AppLock::fits(const std::optional<QString>& verifier, const std::optional<QString>& storedParams,
                   const std::optional<QString>& params) {
    if (!verifier || verifier->isEmpty()) return false;
    // An absent stored text fits whatever `params` is; a present one never fits absent `params`.
    return !storedParams || (params && *storedParams == *params);
}

QFuture<QList<QFuture<std::optional<QString>>>> AppLock::readKey(SecureStorage& storage) {
    // Both reads are started before either is waited for. The combined future finishes even when a
    // read failed, so each result has to be examined by the caller.
    QList<QFuture<std::optional<QString>>> reads{storage.read(verifierKey), storage.read(paramsKey)};
    return QtFuture::whenAll(reads.begin(), reads.end());
}

QFuture<bool> AppLock::keyFits(const std::optional<QString>& params) const {
    return readKey(*storage_).then([params](const QList<QFuture<std::optional<QString>>>& reads) {
        // resultOf rethrows a failed read.
        return fits(resultOf(reads.at(0)), resultOf(reads.at(1)), params);
    });
}

}  // namespace tvl
