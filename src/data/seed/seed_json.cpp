#include "data/seed/seed_json.h"

#include "platform/utf8_text.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

namespace tvl {

void seedMalformed(const QString& library, const QString& where, const QString& problem) {
    throw SeedFormatError(QStringLiteral("The ") + library + QStringLiteral(" is malformed: ") + where +
                          QStringLiteral(": ") + problem);
}

QString seedText(const SeedJson& j) { return textFromUtf8(j.get_ref<const std::string&>()); }

QByteArray readSeedBytes(const ExerciseSeedLoader::AssetReader& reader, const QString& assetPath, qint64 maxBytes) {
    try {
        return reader(assetPath, maxBytes);
    } catch (const SeedReadError&) {
        throw;
    } catch (const std::exception& e) {
        // Any reader's failure is the same failure to the caller: the packaged file is not there to install.
        throw SeedReadError(QString::fromUtf8(e.what()));
    }
}

namespace {

// Reads well-formed JSON into the same value SeedJson::parse makes of it, in one pass that copies each text once
// (the library's lexer adds a text to its buffer a character at a time, which was a third of an install). It takes
// only what it is sure of: any error, and the rare forms it leaves to the library (a byte-order mark, an escaped
// surrogate pair, a number out of range, deep nesting), give none, and the library then reads the bytes again,
// with its own error messages.
class DocumentReader {
public:
    DocumentReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    std::optional<SeedJson> read() {
        SeedJson document;
        skipSpace();
        if (!value(document, 0)) return std::nullopt;
        skipSpace();
        if (p_ != end_) return std::nullopt;
        return document;
    }

private:
    // Deeper documents go to the library, whose parser keeps its own stack.
    static constexpr int kMaxDepth = 64;

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool literal(std::string_view word) {
        if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool value(SeedJson& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth);
            case '[': return array(out, depth);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = nullptr; return literal("null");
            default: return number(out);
        }
    }

    // The comma-separated elements up to `close`, each read by `element` from its first character.
    template <class Element>
    bool elements(char close, Element&& element) {
        skipSpace();
        if (take(close)) return true;
        for (;;) {
            skipSpace();
            if (!element()) return false;
            skipSpace();
            if (take(close)) return true;
            if (!take(',')) return false;
        }
    }

    bool object(SeedJson& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        // The members wait on a stack shared by every level until the object is complete, so the object is made
        // at its final size instead of growing (a growing object copies its keys, which it holds const).
        const std::size_t base = members_.size();
        const bool read = elements('}', [&] {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !string(key)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            SeedJson member;
            if (!value(member, depth + 1)) return false;
            // A repeated key keeps its first place and takes the last value, as in the library's parser.
            auto it = std::find_if(members_.begin() + std::ptrdiff_t(base), members_.end(),
                                   [&key](const auto& m) { return m.first == key; });
            if (it != members_.end()) it->second = std::move(member);
            else members_.emplace_back(std::move(key), std::move(member));
            return true;
        });
        if (!read) return false;
        out = SeedJson::object();
        auto& map = out.get_ref<SeedJson::object_t&>();
        map.reserve(members_.size() - base);
        for (auto it = members_.begin() + std::ptrdiff_t(base); it != members_.end(); ++it)
            map.emplace_back(std::move(it->first), std::move(it->second));
        members_.resize(base);
        return true;
    }

    bool array(SeedJson& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        const std::size_t base = items_.size();
        const bool read = elements(']', [&] {
            SeedJson item;
            if (!value(item, depth + 1)) return false;
            items_.push_back(std::move(item));
            return true;
        });
        if (!read) return false;
        out = SeedJson::array();
        auto& list = out.get_ref<SeedJson::array_t&>();
        list.reserve(items_.size() - base);
        std::move(items_.begin() + std::ptrdiff_t(base), items_.end(), std::back_inserter(list));
        items_.resize(base);
        return true;
    }

    static bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

    // One well-formed UTF-8 sequence of two to four bytes at p_ (the library's rules: no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    bool multiByte() {
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const unsigned char lead = byte(0);
        const std::ptrdiff_t left = end_ - p_;
        unsigned char low = 0x80, high = 0xBF;
        std::ptrdiff_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (left < length || byte(1) < low || byte(1) > high) return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (!isContinuation(byte(i))) return false;
        p_ += length;
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The escape after a backslash at p_, appended to `out` as UTF-8.
    bool escape(std::string& out) {
        if (++p_ == end_) return false;
        const char c = *p_++;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        if (end_ - p_ < 4) return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(*p_++);
            if (digit < 0) return false;
            code = code * 16 + unsigned(digit);
        }
        if (code >= 0xD800 && code <= 0xDFFF) return false;  // surrogates, paired or not, are the library's
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        return true;
    }

    // The text between the quotes at p_, unescaped. Runs without escapes are copied whole.
    bool string(std::string& out) {
        ++p_;
        const char* run = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                out.append(run, p_);
                if (!escape(out)) return false;
                run = p_;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++p_;
            } else if (!multiByte()) {
                return false;
            }
        }
        return false;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A number as the library reads it: without fraction or exponent an integer (unsigned unless negative) when
    // it fits in 64 bits, else a double.
    bool number(SeedJson& out) {
        const char* const start = p_;
        take('-');
        if (p_ == end_ || !isDigit(*p_)) return false;
        if (*p_ == '0') ++p_;
        else
            while (p_ != end_ && isDigit(*p_)) ++p_;
        bool integer = true;
        if (take('.')) {
            integer = false;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (!take('+')) take('-');
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (integer) {
            if (*start == '-') {
                std::int64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return true;
                }
            }
        }
        double v = 0;
        const std::from_chars_result r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    const char* p_;
    const char* const end_;
    std::vector<std::pair<std::string, SeedJson>> members_;
    std::vector<SeedJson> items_;
};

}  // namespace

SeedJson parseSeedDocument(const QByteArray& bytes, const QString& library) {
    std::optional<SeedJson> read = DocumentReader(bytes.constBegin(), bytes.constEnd()).read();
    SeedJson document;
    if (read) {
        document = std::move(*read);
    } else {
        try {
            document = SeedJson::parse(bytes.constBegin(), bytes.constEnd());
        } catch (const SeedJson::exception& e) {
            throw SeedFormatError(QStringLiteral("The ") + library + QStringLiteral(" is not valid JSON: ") +
                                  QString::fromUtf8(e.what()));
        }
    }
    if (!document.is_object()) seedMalformed(library, QStringLiteral("the document"), QStringLiteral("expected an object"));
    return document;
}

Entry::Entry(const SeedJson& json, QString where, QString library)
    : json_(&json), where_(std::move(where)), library_(std::move(library)) {
    if (!json.is_object()) seedMalformed(library_, where_, QStringLiteral("expected an object"));
}

const SeedJson* Entry::get(const char* key) const {
    const auto it = json_->find(key);
    if (it == json_->end() || it->is_null()) return nullptr;
    return &*it;
}

QString Entry::requiredText(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) missing(key);
    if (!v->is_string()) wrongType(key, "a text");
    return seedText(*v);
}

std::optional<QString> Entry::optionalText(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a text");
    return seedText(*v);
}

qint64 Entry::optionalInteger(const char* key, qint64 fallback) const {
    const SeedJson* v = get(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) wrongType(key, "an integer");
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        wrongType(key, "an integer in range");
    return v->get<qint64>();
}

std::optional<double> Entry::optionalNumber(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(key, "a number");
    return v->get<double>();
}

double Entry::requiredNumber(const char* key) const {
    const std::optional<double> v = optionalNumber(key);
    if (!v) missing(key);
    return *v;
}

bool Entry::optionalBool(const char* key, bool fallback) const {
    const SeedJson* v = get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) wrongType(key, "true or false");
    return v->get<bool>();
}

QStringList Entry::optionalTexts(const char* key) const {
    QStringList out;
    const SeedJson* v = get(key);
    if (!v) return out;
    if (!v->is_array()) wrongType(key, "a list of texts");
    for (const SeedJson& item : *v) {
        if (!item.is_string()) wrongType(key, "a list of texts");
        out.append(seedText(item));
    }
    return out;
}

QList<Entry> Entry::optionalObjects(const char* key) const {
    QList<Entry> out;
    const SeedJson* v = get(key);
    if (!v) return out;
    if (!v->is_array()) wrongType(key, "a list of objects");
    int i = 0;
    for (const SeedJson& item : *v) {
        if (!item.is_object()) wrongType(key, "a list of objects");
        out.append(Entry(item, where_ + QStringLiteral(".") + QLatin1String(key) + QStringLiteral("[%1]").arg(i++),
                         library_));
    }
    return out;
}

std::optional<Entry> Entry::optionalObject(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_object()) wrongType(key, "an object");
    return Entry(*v, where_ + QStringLiteral(".") + QLatin1String(key), library_);
}

void Entry::missing(const char* key) const {
    seedMalformed(library_, where_, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
}

void Entry::wrongType(const char* key, const char* expected) const {
    seedMalformed(library_, where_, QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

QList<Entry> requiredSection(const Entry& top, const char* key) {
    if (!top.get(key)) top.missing(key);
    QList<Entry> out;
    const SeedJson& list = *top.get(key);
    if (!list.is_array()) top.wrongType(key, "a list of objects");
    int i = 0;
    for (const SeedJson& item : list) {
        if (!item.is_object()) top.wrongType(key, "a list of objects");
        out.append(Entry(item, QLatin1String(key) + QStringLiteral("[%1]").arg(i++), top.libraryName()));
    }
    return out;
}

const SeedJson& optionalSection(const Entry& top, const char* key) {
    static const SeedJson empty = SeedJson::object();
    const SeedJson* v = top.get(key);
    if (!v) return empty;
    if (!v->is_object()) top.wrongType(key, "an object");
    return *v;
}

namespace {

// Reads the document only as far as its first member. The packaged file begins with "libraryVersion", so a start
// that finds that version installed needs nothing else from the file; anything else (another first member, a
// version that is not a text, text that is not JSON) gives none, and the whole document is read as usual.
class LeadingVersion final : public nlohmann::json_sax<SeedJson> {
public:
    std::optional<QString> version;

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool string(string_t& value) override {
        if (sawKey_) version = textFromUtf8(value);
        return false;
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        // Only the document itself may open an object before the first member.
        if (opened_) return false;
        opened_ = true;
        return true;
    }
    bool key(string_t& name) override {
        sawKey_ = name == "libraryVersion";
        return sawKey_;
    }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool opened_ = false;
    bool sawKey_ = false;
};

}  // namespace

std::optional<QString> seedLeadingVersion(const QByteArray& bytes) {
    LeadingVersion reader;
    SeedJson::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader, SeedJson::input_format_t::json, false);
    return reader.version;
}

QString seedLibraryVersion(const Entry& top) {
    return top.optionalText("libraryVersion").value_or(QStringLiteral("0"));
}

QString alreadyInstalledReason(const QString& version) {
    return QStringLiteral("version ") + version + QStringLiteral(" already installed");
}

QStringList distinct(const QStringList& items) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& item : items)
        if (!seen.contains(item)) {
            seen.insert(item);
            out.append(item);
        }
    return out;
}

}  // namespace tvl
