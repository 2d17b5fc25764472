#include "data/transfer/package_checksum.h"

#include "platform/text/number_format.h"
#include "platform/utf8_text.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tvl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The canonical text is written as UTF-8 straight into one byte buffer: the document's texts are UTF-8 already, so
// an ASCII text needs only its escapes, and only a text with other characters goes through UTF-16 (where the
// escape rules are stated: a character outside ASCII is written as itself, half a surrogate pair escaped).

void appendUnicodeEscape(std::string& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Whether `c` is written as itself: not a quotation mark, backslash or control character.
bool plainAscii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void appendEscape(std::string& out, char16_t u) {
    switch (u) {
        case u'"': out += "\\\""; return;
        case u'\\': out += "\\\\"; return;
        case u'\b': out += "\\b"; return;
        case u'\t': out += "\\t"; return;
        case u'\n': out += "\\n"; return;
        case u'\f': out += "\\f"; return;
        case u'\r': out += "\\r"; return;
        default: appendUnicodeEscape(out, u); return;  // a control character, or half of a pair on its own
    }
}

void appendText(std::string& out, const QString& text) {
    const qsizetype n = text.size();
    const QChar* units = text.constData();
    qsizetype run = 0;
    auto flush = [&](qsizetype end) {
        if (end > run) out += QStringView(units + run, end - run).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i].unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\' && !QChar::isSurrogate(u)) continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1].unicode())) {
            ++i;  // a whole pair is written as itself
            continue;
        }
        flush(i);
        run = i + 1;
        appendEscape(out, u);
    }
    flush(n);
}

void appendString(std::string& out, const std::string& utf8) {
    out += '"';
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) {
        std::size_t run = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (plainAscii(c)) continue;
            out.append(utf8, run, i - run);
            run = i + 1;
            appendEscape(out, c);
        }
        out.append(utf8, run, std::string::npos);
    } else {
        appendText(out, textFromUtf8(utf8));
    }
    out += '"';
}

void appendReal(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no such number; a parsed document never holds one
        return;
    }
    // 2^63: whole reals below it fit a 64-bit integer exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v == std::trunc(v) && std::fabs(v) < kTwo63) {
        out += std::to_string(static_cast<qint64>(v));  // -0.0 becomes 0
        return;
    }
    out += ecmaScriptNumber(v).toStdString();
}

void write(std::string& out, const nlohmann::ordered_json& value);

struct CanonicalMember {
    const std::string* key;
    QString wide;  // the key as UTF-16, only for a key with characters outside ASCII
    const nlohmann::ordered_json* value;
};

// Keys compare by their UTF-16 code units; for two ASCII keys that is their bytes.
bool keyBefore(const CanonicalMember& a, const CanonicalMember& b) {
    if (a.wide.isNull() && b.wide.isNull()) return *a.key < *b.key;
    const QString left = a.wide.isNull() ? QString::fromLatin1(*a.key) : a.wide;
    const QString right = b.wide.isNull() ? QString::fromLatin1(*b.key) : b.wide;
    return left < right;
}

void writeObject(std::string& out, const nlohmann::ordered_json& object, bool skipChecksum) {
    std::vector<CanonicalMember> members;
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (skipChecksum && it.key() == "checksum") continue;
        bool ascii = true;
        for (unsigned char c : it.key()) ascii = ascii && c < 0x80;
        members.push_back({&it.key(), ascii ? QString() : textFromUtf8(it.key()), &it.value()});
    }
    std::stable_sort(members.begin(), members.end(), keyBefore);
    out += '{';
    bool first = true;
    for (const CanonicalMember& member : members) {
        if (!first) out += ',';
        first = false;
        appendString(out, *member.key);
        out += ':';
        write(out, *member.value);
    }
    out += '}';
}

void write(std::string& out, const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded: out += "null"; return;
        case Type::object: writeObject(out, value, false); return;
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                write(out, item);
            }
            out += ']';
            return;
        }
        case Type::number_integer: out += std::to_string(value.get<qint64>()); return;
        case Type::number_unsigned: out += std::to_string(value.get<quint64>()); return;
        case Type::number_float: appendReal(out, value.get<double>()); return;
        case Type::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Type::string: appendString(out, value.get_ref<const std::string&>()); return;
        case Type::binary: appendString(out, value.dump()); return;
    }
}

}  // namespace

QString canonicalJson(const nlohmann::ordered_json& value) {
    std::string out;
    write(out, value);
    return textFromUtf8(out);
}

QString checksumOf(const nlohmann::ordered_json& document) {
    std::string text;
    if (document.is_object())
        writeObject(text, document, true);
    else
        write(text, document);
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
            .toHex());
}

ChecksumResult verifyChecksum(const nlohmann::ordered_json& document) {
    if (!document.is_object()) return ChecksumResult::absent;
    const auto it = document.find("checksum");
    if (it == document.end() || it->is_null()) return ChecksumResult::absent;
    if (!it->is_string()) return ChecksumResult::mismatch;
    const QString given = textFromUtf8(it->get_ref<const std::string&>()).toLower();
    return given == checksumOf(document) ? ChecksumResult::matches : ChecksumResult::mismatch;
}

}  // namespace tvl
