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

void appendUnicodeEscape(QString& out, char16_t unit) {
    out += QStringLiteral("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(kHex[(unit >> shift) & 0xF]);
}

void appendString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        switch (u) {
            case u'"': out += QStringLiteral("\\\""); continue;
            case u'\\': out += QStringLiteral("\\\\"); continue;
            case u'\b': out += QStringLiteral("\\b"); continue;
            case u'\t': out += QStringLiteral("\\t"); continue;
            case u'\n': out += QStringLiteral("\\n"); continue;
            case u'\f': out += QStringLiteral("\\f"); continue;
            case u'\r': out += QStringLiteral("\\r"); continue;
            default: break;
        }
        if (u < 0x20) {
            appendUnicodeEscape(out, u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (QChar::isSurrogate(u)) {
            appendUnicodeEscape(out, u);  // half of a pair on its own
        } else {
            out += QChar(u);
        }
    }
    out += QLatin1Char('"');
}

void appendReal(QString& out, double v) {
    if (!std::isfinite(v)) {
        out += QStringLiteral("null");  // JSON has no such number; a parsed document never holds one
        return;
    }
    // 2^63: whole reals below it fit a 64-bit integer exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v == std::trunc(v) && std::fabs(v) < kTwo63) {
        out += QString::number(static_cast<qint64>(v));  // -0.0 becomes 0
        return;
    }
    out += ecmaScriptNumber(v);
}

void write(QString& out, const nlohmann::ordered_json& value);

void writeObject(QString& out, const nlohmann::ordered_json& object, bool skipChecksum) {
    std::vector<std::pair<QString, const nlohmann::ordered_json*>> members;
    members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (skipChecksum && it.key() == "checksum") continue;
        members.emplace_back(textFromUtf8(it.key()), &it.value());
    }
    // QString's ordering compares UTF-16 code units, with a prefix first.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out += QLatin1Char('{');
    bool first = true;
    for (const auto& [key, member] : members) {
        if (!first) out += QLatin1Char(',');
        first = false;
        appendString(out, key);
        out += QLatin1Char(':');
        write(out, *member);
    }
    out += QLatin1Char('}');
}

void write(QString& out, const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded: out += QStringLiteral("null"); return;
        case Type::object: writeObject(out, value, false); return;
        case Type::array: {
            out += QLatin1Char('[');
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += QLatin1Char(',');
                first = false;
                write(out, item);
            }
            out += QLatin1Char(']');
            return;
        }
        case Type::number_integer: out += QString::number(value.get<qint64>()); return;
        case Type::number_unsigned: out += QString::number(value.get<quint64>()); return;
        case Type::number_float: appendReal(out, value.get<double>()); return;
        case Type::boolean: out += value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false"); return;
        case Type::string: appendString(out, textFromUtf8(value.get_ref<const std::string&>())); return;
        case Type::binary: appendString(out, QString::fromStdString(value.dump())); return;
    }
}

}  // namespace

QString canonicalJson(const nlohmann::ordered_json& value) {
    QString out;
    write(out, value);
    return out;
}

QString checksumOf(const nlohmann::ordered_json& document) {
    QString text;
    if (document.is_object())
        writeObject(text, document, true);
    else
        write(text, document);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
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
