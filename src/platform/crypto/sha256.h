#pragma once

// SHA-256 over data handed in piece by piece. On a processor with the SHA instructions the blocks are hashed by
// them, many times faster than QCryptographicHash; elsewhere QCryptographicHash does the work. Either way the digest
// is the standard one.
//
// Thread: any; one object is used by one thread at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <array>
#include <cstdint>
#include <optional>

namespace tvl {

class Sha256 {
public:
    Sha256();

    void addData(QByteArrayView data);
    // The 32 digest bytes; the object is spent after this.
    QByteArray result();
    // The digest as 64 lower-case hexadecimal digits.
    QByteArray hexResult() { return result().toHex(); }

    // Whether this processor hashes with the SHA instructions.
    static bool usesProcessorInstructions();

private:
    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::optional<QCryptographicHash> fallback_;
};

}  // namespace tvl
