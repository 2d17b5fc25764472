/*
 * Checks an incremental Sha256 class against fixed digests and against QCryptographicHash.
 * sha256Pieces feeds one Sha256 object slice by slice and returns its hex digest, while
 * sha256Reference hashes the same bytes in one call. Both give hex text, so the results compare
 * directly.
 */
#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tvl {
namespace {

QByteArray sha256Reference(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The cuts are ascending offsets within the data, not piece lengths, since sliced() needs a start
// and size inside the view. With no cuts, the final addData takes the whole input, even an empty
// one.
QByteArray sha256Pieces(const QByteArray& data, const QList<qsizetype>& cuts) {
    Sha256 hash;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        hash.addData(QByteArrayView(data).sliced(from, cut - from));
        from = cut;
    }
    hash.addData(QByteArrayView(data).sliced(from));
    return hash.hexResult();
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(sha256Pieces(QByteArray(), {}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Pieces("abc", {}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Pieces("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", {}),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Every length around the block and padding edges, handed in whole and cut into uneven pieces, gives the digest
// QCryptographicHash gives.
TEST(Sha256, MatchesTheReferenceAtEveryLengthAndCut) {
    QRandomGenerator random(20251219);
    for (qsizetype length = 0; length <= 300; ++length) {
        QByteArray data(length, Qt::Uninitialized);
        for (char& c : data) c = static_cast<char>(random.bounded(256));
        const QByteArray expected = sha256Reference(data);
        ASSERT_EQ(sha256Pieces(data, {}), expected) << "length " << length;
        QList<qsizetype> cuts;
        // Steps of 1 to 70 bytes let pieces fall short of a 64-byte block or run past it.
        for (qsizetype at = 1; at < length; at += 1 + random.bounded(70)) cuts << at;
        ASSERT_EQ(sha256Pieces(data, cuts), expected) << "length " << length << " in pieces";
    }
    QByteArray large(3 * 1048576 + 17, Qt::Uninitialized);
    for (char& c : large) c = static_cast<char>(random.bounded(256));
    // The pieces are 5, 59, 65472, 983040 and 2097169 bytes.
    EXPECT_EQ(sha256Pieces(large, {5, 64, 65536, 1048576}), sha256Reference(large));
}

}  // namespace
}  // namespace tvl
