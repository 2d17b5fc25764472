#include "platform/utf8_text.h"

#include <QStringDecoder>

#include <algorithm>

namespace tvl {

QString textFromUtf8(QByteArrayView utf8) {
    // Most texts are plain ASCII, which reads the same as Latin-1 and converts without setting up a decoder.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!utf8.isEmpty() && std::all_of(utf8.begin(), utf8.end(), ascii))
        return QString::fromLatin1(utf8.data(), utf8.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

}  // namespace tvl
