/*
 * Finds the first control character, copies what precedes it in one piece, then filters the rest
 * unit by unit.
 */
#include "data/transfer/imported_text.h"

namespace tvl {

namespace {

// Surrogate halves lie outside both ranges, so testing single UTF-16 units never splits a pair.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isLineSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

QString withoutControlCharacters(const QString& text, TextLines lines) {
    // Most texts have none, and are handed back without a copy.
    qsizetype first = 0;
    while (first < text.size() && !isControl(text.at(first).unicode())) ++first;
    if (first == text.size()) return text;

    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isControl(c)) {
            out.append(QChar(c));
        } else if (isLineSpace(c)) {
            // Runs are not collapsed: on one line, "a\r\nb" becomes "a", two spaces, "b".
            out.append(lines == TextLines::several ? QChar(c) : QChar(u' '));
        }
    }
    return out;
}

}  // namespace tvl
