#include "platform/utf8_text.h"

#include <QStringDecoder>

namespace tvl {

QString textFromUtf8(QByteArrayView utf8) {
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
