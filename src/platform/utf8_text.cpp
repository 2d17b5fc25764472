#include "platform/utf8_text.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace tvl {

qsizetype asciiPrefixLength(QByteArrayView bytes) {
    const char* const start = bytes.data();
    const char* p = start;
    const char* const end = start + bytes.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    return p - start;
}

QString textFromUtf8(QByteArrayView utf8) {
    // ASCII (most stored keys, names and identifiers) widens as it is, without the UTF-8 decoder's work.
    if (asciiPrefixLength(utf8) == utf8.size()) return QString::fromLatin1(utf8.data(), utf8.size());
    // QString::fromUtf8 reads everything else exactly, in one pass; only a text that begins with the three bytes of
    // U+FEFF needs the decoder that keeps them.
    const bool startsWithFeff = utf8.size() >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF &&
                                static_cast<unsigned char>(utf8[1]) == 0xBB &&
                                static_cast<unsigned char>(utf8[2]) == 0xBF;
    if (!startsWithFeff) return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

}  // namespace tvl
