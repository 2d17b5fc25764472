#include "data/transfer/package_checksum.h"

#include "platform/utf8_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tvl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The canonical text is written as UTF-8 straight into a byte buffer, which a digest empties into its hash every
// so often. The document's texts are UTF-8 already, and a well-formed one is written as its bytes with only its
// escapes; only an ill-formed one goes through UTF-16 (where the escape rules are stated: a character outside
// ASCII is written as itself, half a surrogate pair escaped).
constexpr std::size_t kCanonicalChunk = 1 << 16;

struct CanonicalSink {
    std::string& out;
    Sha256* hash = nullptr;

    // Called between members and items: hands a full buffer to the hash.
    void step() {
        if (hash && out.size() >= kCanonicalChunk) {
            hash->addData(QByteArrayView(out.data(), qsizetype(out.size())));
            out.clear();
        }
    }
};

void appendUnicodeEscape(std::string& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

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

void appendString(std::string& out, std::string_view utf8) {
    out += '"';
    // One pass for a text of ASCII alone, the most common; another kind of byte sends the text to be checked.
    std::size_t run = 0;
    std::size_t i = 0;
    for (; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) continue;
        if (c >= 0x80) break;
        out.append(utf8, run, i - run);
        run = i + 1;
        appendEscape(out, c);
    }
    if (i < utf8.size() && !wellFormedUtf8(utf8.substr(i))) {
        out.append(utf8, run, i - run);
        appendText(out, textFromUtf8(QByteArrayView(utf8.data() + i, qsizetype(utf8.size() - i))));
        out += '"';
        return;
    }
    for (; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        appendEscape(out, c);
    }
    out.append(utf8, run, std::string::npos);
    out += '"';
}

template <typename Integer>
void appendInteger(std::string& out, Integer v) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    out.append(buffer.data(), result.ptr);
}

// A finite real (not 0), in ECMAScript's Number-to-String form: the shortest digits that read back as the
// number, in plain decimal notation from 0.000001 up to 10^21, with a mantissa and exponent outside that.
void appendEcmaScriptReal(std::string& out, double v) {
    if (v < 0) out += '-';
    std::array<char, 40> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(v), std::chars_format::scientific);
    const std::string_view sci(buffer.data(), std::size_t(result.ptr - buffer.data()));
    const std::size_t e = sci.find('e');
    std::array<char, 24> digitBuffer{};
    int k = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digitBuffer[std::size_t(k++)] = sci[i];
    const std::string_view digits(digitBuffer.data(), std::size_t(k));
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int n = exponent + 1;
    if (k <= n && n <= 21) {
        out += digits;
        out.append(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n));
        out += '.';
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 < 0 ? '-' : '+';
        appendInteger(out, std::abs(n - 1));
    }
}

void appendReal(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no such number; a parsed document never holds one
        return;
    }
    // 2^63: whole reals below it fit a 64-bit integer exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v == std::trunc(v) && std::fabs(v) < kTwo63) {
        appendInteger(out, static_cast<qint64>(v));  // -0.0 becomes 0
        return;
    }
    appendEcmaScriptReal(out, v);  // past 64 bits a whole real is written as ECMAScript writes it too
}

void writeCanonical(CanonicalSink& sink, const nlohmann::ordered_json& value);

struct CanonicalMember {
    const std::string* key = nullptr;
    const nlohmann::ordered_json* value = nullptr;
    bool ascii = true;
};

bool asciiKey(const std::string& key) {
    return std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Keys compare by their UTF-16 code units; for two ASCII keys that is their bytes.
bool keyBefore(const CanonicalMember& a, const CanonicalMember& b) {
    if (a.ascii && b.ascii) return *a.key < *b.key;
    return textFromUtf8(*a.key) < textFromUtf8(*b.key);
}

// Sorts in place, keeping the order of equal keys; the members of a package's objects are few.
void sortMembers(CanonicalMember* first, CanonicalMember* last) {
    if (last - first > 32) {
        std::stable_sort(first, last, keyBefore);
        return;
    }
    for (CanonicalMember* i = first + 1; i < last; ++i) {
        const CanonicalMember moving = *i;
        CanonicalMember* j = i;
        for (; j > first && keyBefore(moving, *(j - 1)); --j) *j = *(j - 1);
        *j = moving;
    }
}

void writeObject(CanonicalSink& sink, const nlohmann::ordered_json& object, bool skipChecksum) {
    std::array<CanonicalMember, 24> few;
    std::vector<CanonicalMember> many;
    CanonicalMember* members = few.data();
    if (object.size() > few.size()) {
        many.resize(object.size());
        members = many.data();
    }
    std::size_t count = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (skipChecksum && it.key() == "checksum") continue;
        members[count++] = {&it.key(), &it.value(), asciiKey(it.key())};
    }
    sortMembers(members, members + count);
    sink.out += '{';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) sink.out += ',';
        appendString(sink.out, *members[i].key);
        sink.out += ':';
        writeCanonical(sink, *members[i].value);
        sink.step();
    }
    sink.out += '}';
}

void writeCanonical(CanonicalSink& sink, const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    std::string& out = sink.out;
    switch (value.type()) {
        case Type::null:
        case Type::discarded: out += "null"; return;
        case Type::object: writeObject(sink, value, false); return;
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                writeCanonical(sink, item);
                sink.step();
            }
            out += ']';
            return;
        }
        case Type::number_integer: appendInteger(out, value.get<qint64>()); return;
        case Type::number_unsigned: appendInteger(out, value.get<quint64>()); return;
        case Type::number_float: appendReal(out, value.get<double>()); return;
        case Type::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Type::string: appendString(out, value.get_ref<const std::string&>()); return;
        case Type::binary: appendString(out, value.dump()); return;
    }
}

}  // namespace

QString canonicalJson(const nlohmann::ordered_json& value) {
    std::string out;
    CanonicalSink sink{out};
    writeCanonical(sink, value);
    return textFromUtf8(out);
}

QString checksumOf(const nlohmann::ordered_json& document) {
    std::string out;
    Sha256 hash;
    CanonicalSink sink{out, &hash};
    if (document.is_object())
        writeObject(sink, document, true);
    else
        writeCanonical(sink, document);
    hash.addData(QByteArrayView(out.data(), qsizetype(out.size())));
    return QString::fromLatin1(hash.hexResult());
}

bool wellFormedUtf8(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        // Runs of ASCII, most of any text, are skipped whole.
        p += asciiPrefixLength(QByteArrayView(reinterpret_cast<const char*>(p), end - p));
        if (p == end) break;
        const unsigned char c = *p;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += more + 1;
    }
    return true;
}

void appendCanonicalString(std::string& out, std::string_view utf8) { appendString(out, utf8); }

void appendCanonicalText(std::string& out, QStringView text) {
    const std::size_t start = out.size();
    out += '"';
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x80) {
            // Beyond ASCII: written from its UTF-8 form as any other text.
            out.resize(start);
            appendString(out, text.toString().toStdString());
            return;
        }
        if (u >= 0x20 && u != u'"' && u != u'\\')
            out += static_cast<char>(u);
        else
            appendEscape(out, u);
    }
    out += '"';
}

ChecksumResult verifyChecksum(const nlohmann::ordered_json& document) {
    if (!document.is_object()) return ChecksumResult::absent;
    const auto it = document.find("checksum");
    if (it == document.end() || it->is_null()) return ChecksumResult::absent;
    if (!it->is_string()) return ChecksumResult::mismatch;
    const QString given = textFromUtf8(it->get_ref<const std::string&>()).toLower();
    return given == checksumOf(document) ? ChecksumResult::matches : ChecksumResult::mismatch;
}

void CanonicalDigest::raw(std::string_view text) {
    pending_ += text;
    handOver();
}

void CanonicalDigest::string(std::string_view utf8) {
    appendString(pending_, utf8);
    handOver();
}

void CanonicalDigest::text(QStringView text) {
    appendCanonicalText(pending_, text);
    handOver();
}

void CanonicalDigest::integer(qint64 value) { appendInteger(pending_, value); }

void CanonicalDigest::real(double value) { appendReal(pending_, value); }

void CanonicalDigest::value(const nlohmann::ordered_json& value) {
    CanonicalSink sink{pending_, &hash_};
    writeCanonical(sink, value);
    handOver();
}

QString CanonicalDigest::hex() {
    hash_.addData(QByteArrayView(pending_.data(), qsizetype(pending_.size())));
    pending_.clear();
    return QString::fromLatin1(hash_.hexResult());
}

void CanonicalDigest::handOver() {
    if (pending_.size() < kCanonicalChunk) return;
    hash_.addData(QByteArrayView(pending_.data(), qsizetype(pending_.size())));
    pending_.clear();
}

}  // namespace tvl
