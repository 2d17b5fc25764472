#pragma once

// UTF-8 bytes as text, exactly. QString::fromUtf8 drops a U+FEFF at the very start of its input, taking it for a
// byte-order mark; for a value (a stored column, a JSON string) that would change a text beginning with U+FEFF on
// every read, and only there: the same character after the first one stays. Here it stays wherever it is.
// Ill-formed sequences become U+FFFD, as with QString::fromUtf8.

#include <QByteArrayView>
#include <QString>

#include <string>

namespace tvl {

QString textFromUtf8(QByteArrayView utf8);

// How many bytes from the start are ASCII (below 0x80), read eight at a time: most stored text is all ASCII.
qsizetype asciiPrefixLength(QByteArrayView bytes);

inline QString textFromUtf8(const std::string& utf8) {
    return textFromUtf8(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// A string literal of a source file (UTF-8) as text, for the many literals with letters beyond ASCII.
inline QString u8text(const char* literal) { return QString::fromUtf8(literal); }

}  // namespace tvl
