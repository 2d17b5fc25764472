/*
 * Computes SHA-256 with the processor's SHA instructions where they exist and through
 * QCryptographicHash elsewhere. The processor is probed once, and the constructor fills fallback_
 * when the probe fails; from then on its presence steers both addData and result. On the fast path
 * addData compresses whole 64-byte blocks into state_ and holds the remainder in pending_, and
 * result sends the padding through addData too, which leaves the finished digest in state_.
 */
#include "platform/crypto/sha256.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define TVL_SHA256_X86 1
#endif

namespace tvl {

namespace {

constexpr std::array<std::uint32_t, 8> kSha256Initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#ifdef TVL_SHA256_X86

// Aligned to 16 bytes because _mm_load_si128 below requires it.
alignas(16) constexpr std::uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

bool sha256ProcessorSupport() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // The SHA bit alone is not enough: the block routine also needs SSSE3 for its byte shuffles
    // and SSE4.1 for its blends.
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// Hashes `blocks` 64-byte blocks into `state` (a to h). The instructions work on the state as the pairs ABEF and
// CDGH and take the message words four at a time, two rounds per instruction.
__attribute__((target("sha,sse4.1,ssse3"))) void sha256Blocks(std::uint32_t* state, const unsigned char* data,
                                                               std::size_t blocks) {
    // Reverses the bytes within each 32-bit word, as SHA-256 reads its words big-endian and x86
    // loads them little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // The variable names list the lanes from highest to lowest: loading a to d from memory puts a
    // in the lowest lane, hence dcba.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        for (int group = 0; group < 16; ++group) {
            // The four registers form a ring of the last 16 message words. From group 4 on, the
            // slot about to be used holds the oldest four, which are replaced by the next four.
            __m128i& words = w[group & 3];
            if (group >= 4) {
                // w[t] = w[t-16] + s0(w[t-15]) + w[t-7] + s1(w[t-2]), four words at once.
                const __m128i& previous = w[(group - 1) & 3];
                const __m128i& beforeThat = w[(group - 2) & 3];
                const __m128i& next = w[(group - 3) & 3];
                __m128i grown = _mm_sha256msg1_epu32(words, next);
                // Shifting the pair by one word yields w[t-7] to w[t-4]: for t = 16, words 9 to 11
                // from beforeThat and word 12 from previous.
                grown = _mm_add_epi32(grown, _mm_alignr_epi8(previous, beforeThat, 4));
                words = _mm_sha256msg2_epu32(grown, previous);
            }
            const __m128i rounds = _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Rounds + 4 * group));
            __m128i k = _mm_add_epi32(words, rounds);
            // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed,
            // into the register that held CDGH. The second call swaps the roles back, and after
            // four rounds both names are right again.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            // The instruction reads only the two low words of k, so the upper two are moved down
            // for the second pair of rounds.
            k = _mm_shuffle_epi32(k, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the pairing from the start of the function, so that state is again stored as a to h.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

#else

bool sha256ProcessorSupport() { return false; }
// Never reached: without processor support every Sha256 has a fallback_, and addData returns
// before it gets here.
void sha256Blocks(std::uint32_t*, const unsigned char*, std::size_t) {}

#endif

const bool kSha256Fast = sha256ProcessorSupport();

}  // namespace

Sha256::Sha256() : state_(kSha256Initial) {
    if (!kSha256Fast) fallback_.emplace(QCryptographicHash::Sha256);
}

bool Sha256::usesProcessorInstructions() { return kSha256Fast; }

void Sha256::addData(QByteArrayView data) {
    if (fallback_) {
        fallback_->addData(data);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t size = std::size_t(data.size());
    totalBytes_ += size;
    if (pendingSize_ > 0) {
        // With 10 bytes pending and 200 arriving, 54 fill the block; of the other 146, two blocks
        // are hashed directly and 18 bytes are kept.
        const std::size_t take = std::min(size, pending_.size() - pendingSize_);
        if (take > 0) std::memcpy(pending_.data() + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        // Still short of a block, so the bytes stay pending; going on would reset pendingSize_ to
        // 0 and lose them. Past this point pending_ is empty.
        if (pendingSize_ < pending_.size()) return;
        sha256Blocks(state_.data(), pending_.data(), 1);
        pendingSize_ = 0;
    }
    const std::size_t whole = size / 64;
    if (whole > 0) sha256Blocks(state_.data(), bytes, whole);
    bytes += whole * 64;
    size -= whole * 64;
    if (size > 0) std::memcpy(pending_.data(), bytes, size);  // an empty view may hold no pointer at all
    pendingSize_ = size;
}

QByteArray Sha256::result() {
    if (fallback_) return fallback_->result();
    // The padding: a one bit, zeros up to 56 bytes into a block, the message length in bits as 64-bit big-endian.
    const std::uint64_t bits = totalBytes_ * 8;
    unsigned char tail[72] = {0x80};
    // This is the offset of the length field and counts the 0x80 byte. With 3 bytes pending it is
    // 53, and 3 + 53 + 8 fills one block; with 56 pending it is 64, which fills two blocks and all
    // 72 bytes of tail.
    const std::size_t zeros = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i) tail[zeros + std::size_t(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    addData(QByteArrayView(reinterpret_cast<const char*>(tail), qsizetype(zeros + 8)));
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) digest[4 * i + b] = static_cast<char>(state_[std::size_t(i)] >> (24 - 8 * b));
    return digest;
}

}  // namespace tvl
