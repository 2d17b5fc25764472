// Reads the input as the app lock's stored parameter text and as its stored verifier. Accepted parameters never
// ask for a cost outside the limits (every unlock attempt pays it), and what derive() would write for them reads
// back as the same parameters.

#include "data/security/app_lock.h"
#include "fuzz_support.h"

using tvl::AppLock;
using tvl::AppLockParams;

namespace {

bool withinLimits(const AppLockParams& p) {
    const auto within = [](qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; };
    return within(p.salt.size(), AppLock::minSaltLength, AppLock::maxSaltLength) &&
           within(p.cost.memoryKiB, AppLock::minMemoryKiB, AppLock::maxMemoryKiB) &&
           within(p.cost.iterations, AppLock::minIterations, AppLock::maxIterations) &&
           within(p.cost.parallelism, AppLock::minParallelism, AppLock::maxParallelism) &&
           within(p.cost.hashLength, AppLock::minHashLength, AppLock::maxHashLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both texts come from the settings row and the keychain as text.
    const QString text = QString::fromUtf8(tvl::fuzz::bytesOf(data, size));
    if (const std::optional<AppLockParams> params = AppLock::parseParams(text)) {
        tvl::fuzz::require(withinLimits(*params), "accepted parameters outside the limits");
        tvl::fuzz::require(AppLock::parseParams(AppLock::paramsText(*params)) == params,
                           "written parameters read back differently");
    }
    if (const std::optional<QByteArray> verifier = AppLock::decodeVerifier(text))
        tvl::fuzz::require(AppLock::decodeVerifier(QString::fromLatin1(verifier->toBase64())) == verifier,
                           "a verifier does not survive being written again");
    return 0;
}
