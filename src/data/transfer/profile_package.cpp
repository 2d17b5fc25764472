/*
 * Turns a profile and its records into the bytes of an indented JSON package, and such bytes back
 * into a payload. Encoding holds the payload to the reader's limits, gathers it in a
 * PackageDocument that borrows the payload's record lists, digests its canonical text and then
 * writes the file text with that checksum as the last member. Decoding checks size, UTF-8, syntax
 * and nesting, then the checksum, format name and version, and after that moves the records out of
 * the parsed document. The digest and the file text come from two separate walks over the same
 * document, so a member added to one walk has to be added to the other.
 */
#include "data/transfer/profile_package.h"

#include "data/transfer/package_checksum.h"
#include "platform/text/number_format.h"
#include "platform/utf8_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

namespace {

using PackageJson = nlohmann::ordered_json;

// The key is what stands in the file and is matched on reading; the label goes into messages;
// health marks a category whose records count as health information.
struct CategoryInfo {
    ImportCategory category;
    const char* key;
    const char* label;
    bool health;
};

// infoOf uses the enumerator's numeric value as the index and checks no bounds, so the rows must
// stand in the order of the enumerators, one row for each. A row out of place would write records
// under another category's key.
constexpr CategoryInfo kCategoryInfo[] = {
    {ImportCategory::profile, "profile", "Profile", false},
    {ImportCategory::measurements, "measurements", "Measurements", false},
    {ImportCategory::medical, "medical", "Medical file", true},
    {ImportCategory::goals, "goals", "Goals", false},
    {ImportCategory::workouts, "workouts", "Workouts", false},
    {ImportCategory::foods, "foods", "Your own foods", false},
    {ImportCategory::recipes, "recipes", "Recipes", false},
    {ImportCategory::foodLog, "food-log", "Food diary", false},
};

const CategoryInfo& infoOf(ImportCategory category) { return kCategoryInfo[static_cast<int>(category)]; }

QString lowerLabel(ImportCategory category) { return categoryLabel(category).toLower(); }

// An absent member gives a null pointer, while a member holding JSON null gives a pointer to that
// null value, so callers that treat both alike test for both. The pointer leads into the object
// and lasts only as long as the object's members stay where they are.
const PackageJson* packageMember(const PackageJson& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The value must already be known to be a string: get_ref throws the library's own exception for
// another type, which is not the kind the callers here raise.
QString packageText(const PackageJson& value) { return textFromUtf8(value.get_ref<const std::string&>()); }

std::string packageUtf8(const QString& s) { return s.toStdString(); }

QString tooLongMessage(const QString& name) {
    return QStringLiteral("The ") + name + QStringLiteral(" in that package is longer than this build will read.");
}

// The text rule of the profile and the record headers.
std::optional<QString> readPackageText(const PackageJson* value, const QString& name, bool required) {
    if (!value || value->is_null()) {
        if (required) throw ProfilePackageException(QStringLiteral("That package has no ") + name + QLatin1Char('.'));
        return std::nullopt;
    }
    if (!value->is_string())
        throw ProfilePackageException(QStringLiteral("The ") + name + QStringLiteral(" in that package is not text."));
    const QString raw = packageText(*value);
    // The length is taken before trimming, in UTF-16 code units, so surrounding blanks count: a
    // text one unit over the limit is refused even if its last character is a space.
    if (raw.size() > ProfilePayload::kMaxTextLength) throw ProfilePackageException(tooLongMessage(name));
    const QString trimmed = raw.trimmed();
    // A text of blanks alone counts as missing: an error where the text is required, nothing where
    // it is optional.
    if (trimmed.isEmpty()) {
        if (required)
            throw ProfilePackageException(QStringLiteral("That package has an empty ") + name + QLatin1Char('.'));
        return std::nullopt;
    }
    return trimmed;
}

// The integer rule: integers as they are, other numbers truncated toward zero, anything else nothing. A number
// beyond the 64-bit range is nothing too, never converted.
std::optional<qint64> readPackageInteger(const PackageJson* value) {
    if (!value || !value->is_number()) return std::nullopt;
    // Unsigned values are handled first because is_number_integer is true for them as well.
    // 9223372036854775808 is one past the largest qint64 and gives nothing, where a plain
    // conversion would turn it negative.
    if (value->is_number_unsigned()) {
        const quint64 v = value->get<quint64>();
        if (v > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(v);
    }
    if (value->is_number_integer()) return value->get<qint64>();
    // 1.9 becomes 1 and -1.9 becomes -1.
    const double v = std::trunc(value->get<double>());
    // 2^63: every whole real below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 is itself a qint64 and 2^63 is not. Casting a real
    // outside that range, or one that is not finite, is undefined behaviour, so this test has to
    // come before the cast.
    if (!std::isfinite(v) || v >= kLimit || v < -kLimit) return std::nullopt;
    return static_cast<qint64>(v);
}

// Integers are taken too and come back as doubles, so a height written as 180 reads the same as
// 180.0. A value of another type gives nothing and raises no error.
std::optional<double> readPackageReal(const PackageJson* value) {
    if (!value || !value->is_number()) return std::nullopt;
    const double v = value->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Every text inside a record's fields, however deep, is held to the length rule; the message names the member
// the text belongs to.
void checkFieldTexts(const PackageJson& value, const std::string& name) {
    if (value.is_string()) {
        // A text never has more UTF-16 code units than UTF-8 bytes, so only a long one needs counting.
        if (value.get_ref<const std::string&>().size() > size_t(ProfilePayload::kMaxTextLength) &&
            packageText(value).size() > ProfilePayload::kMaxTextLength)
            throw ProfilePackageException(tooLongMessage(textFromUtf8(name)));
    } else if (value.is_object()) {
        // Each member passes its own key down, while list items below keep the name of their list:
        // a long text in {"tags":["..."]} is reported as "tags".
        for (auto it = value.begin(); it != value.end(); ++it) checkFieldTexts(it.value(), it.key());
    } else if (value.is_array()) {
        for (const PackageJson& item : value) checkFieldTexts(item, name);
    }
}

// Whether the JSON text nests no deeper than the cap, by a scan of its brackets outside strings; a text that is
// not JSON passes here and fails to parse.
bool nestingWithinCap(std::string_view bytes) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char ch : bytes) {
        if (inString) {
            // The flag covers exactly one character after a backslash. In \" the quote is skipped
            // and the string goes on; in \\" the second backslash is skipped and the quote ends
            // the string.
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            // Stops at the first bracket past the cap, so deep nesting costs no recursion here.
            if (++depth > ProfilePayload::kMaxDepth) return false;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return true;
}

// Builds the document as the library's own parser would, member for member and in the same order (a key named
// twice in one object keeps its first place and its last value), but faster: the members of an open object and the
// items of an open list wait on one shared stack and are moved into their object or list when it closes, so each
// is allocated once at its final size.
class PackageDomBuilder {
public:
    using Object = PackageJson::object_t;
    using Array = PackageJson::array_t;

    // Holds the finished document only once the outermost value has been closed; before that the
    // parts still lie on the stacks. The reference is not const so that the caller can move the
    // document out.
    PackageJson& document() { return root_; }

    bool null() { return put(PackageJson(nullptr)); }
    bool boolean(bool value) { return put(PackageJson(value)); }
    bool number_integer(PackageJson::number_integer_t value) { return put(PackageJson(value)); }
    bool number_unsigned(PackageJson::number_unsigned_t value) { return put(PackageJson(value)); }
    bool number_float(PackageJson::number_float_t value, const std::string&) { return put(PackageJson(value)); }
    bool string(std::string& value) { return put(PackageJson(std::move(value))); }
    bool binary(PackageJson::binary_t& value) { return put(PackageJson::binary(std::move(value))); }
    bool start_object(std::size_t) {
        // Remembers how high the member stack stands, so that closing takes just this object's
        // members. With {"a":1,"b":{"c":2}} the inner object opens when a and b are waiting, so
        // its first is 2; on closing, c is moved out, the stack shrinks back to 2 and the inner
        // object lands in b.
        frames_.push_back({true, members_.size()});
        return true;
    }
    bool key(std::string& name) {
        // Pushes the name with a null in its place, which the next put overwrites. The value must
        // therefore follow its key directly, with nothing but its own nested contents between.
        members_.emplace_back(std::move(name), PackageJson());
        return true;
    }
    bool end_object() {
        const std::size_t first = frames_.back().first;
        // The frame goes before put is called, so that the finished object is handed to its parent
        // and not to itself.
        frames_.pop_back();
        PackageJson object(PackageJson::value_t::object);
        Object& map = *object.get_ptr<Object*>();
        map.reserve(members_.size() - first);
        for (std::size_t i = first; i < members_.size(); ++i) {
            std::string& name = members_[i].first;
            PackageJson& value = members_[i].second;
            // The ordered object keeps its members in a plain sequence, so an earlier member of
            // the same name is found by looking through it. {"a":1,"b":2,"a":3} ends up as a = 3,
            // b = 2.
            const auto same = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.first == name; });
            if (same != map.end())
                same->second = std::move(value);
            else
                map.emplace_back(std::move(name), std::move(value));
        }
        // Must come before put: the parent's waiting key has to be the last entry again, because
        // put writes into members_.back().
        members_.resize(first);
        return put(std::move(object));
    }
    bool start_array(std::size_t) {
        frames_.push_back({false, items_.size()});
        return true;
    }
    bool end_array() {
        const std::size_t first = frames_.back().first;
        frames_.pop_back();
        PackageJson list(PackageJson::value_t::array);
        Array& items = *list.get_ptr<Array*>();
        items.reserve(items_.size() - first);
        for (std::size_t i = first; i < items_.size(); ++i) items.push_back(std::move(items_[i]));
        // The list's own slots are dropped before put, so that a list inside a list is appended
        // directly after the parent's earlier items.
        items_.resize(first);
        return put(std::move(list));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // One object or list that is still open. The flag says which of the two stacks first refers
    // to, members_ for an object and items_ for a list.
    struct Frame {
        bool object;
        std::size_t first;  // where its members or items begin on their stack
    };

    // Gives a finished value its place: the document itself when nothing is open, the member whose
    // key came last in an object, or the end of the open list. It returns true throughout, so the
    // reader can chain builder calls with its own checks.
    bool put(PackageJson value) {
        if (frames_.empty())
            root_ = std::move(value);
        else if (frames_.back().object)
            members_.back().second = std::move(value);
        else
            items_.push_back(std::move(value));
        return true;
    }

    // A text that is a single value, such as 5, lands here at once without a frame being opened.
    PackageJson root_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, PackageJson>> members_;
    std::vector<PackageJson> items_;
};

// Reads JSON text into a builder, accepting exactly what the JSON library's parser accepts and reading every value
// as it does: a byte-order mark at the start skipped; blanks, tabs, line feeds and carriage returns between tokens;
// a NUL byte where a token is due taken for the end of the text (so anything after a NUL that follows the value is
// ignored); integers as unsigned when not negative and signed when negative, as reals when they do not fit; reals
// read in the C locale, refused when they overflow; "\u" escapes with surrogates only in pairs; no control
// character unescaped in a string; nothing nested deeper than the cap. Its input has been checked for UTF-8 before.
class PackageJsonReader {
public:
    // Borrows both the bytes and the builder, which must outlive the reader. One reader serves one
    // read, since the position moves forward and is not set back.
    PackageJsonReader(const char* begin, const char* end, PackageDomBuilder& out) : p_(begin), end_(end), out_(out) {}

    // What was left unread: nothing, or the text from the NUL byte that ended it.
    std::string_view rest() const { return std::string_view(p_, std::size_t(end_ - p_)); }

    // On failure the position and the builder are left wherever reading stopped, so neither rest()
    // nor the document means anything then.
    bool read() {
        // 0xEF can start no JSON value, so a first byte of 0xEF is either a whole byte-order mark
        // or a refusal.
        if (p_ < end_ && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
                return false;
            p_ += 3;
        }
        if (!value()) return false;
        skipBlanks();
        // The position stays on the NUL byte and does not pass it, so rest() begins there. Any
        // other leftover, such as the 2 in "1 2", is a failure.
        return p_ == end_ || *p_ == '\0';
    }

private:
    void skipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Reads one value of any kind and hands it to the builder. It calls itself through object()
    // and array(), with deeper() bounding the recursion. An empty text, or one ending where a
    // value is due, fails here.
    bool value() {
        skipBlanks();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object();
            case '[': return array();
            case '"': {
                // A fresh text for each value, because the builder moves its contents away.
                std::string text;
                return string(text) && out_.string(text);
            }
            case 't': return literal("true") && out_.boolean(true);
            case 'f': return literal("false") && out_.boolean(false);
            case 'n': return literal("null") && out_.null();
            // Whatever starts no other value is tried as a number, which refuses it unless it
            // begins with a digit or a minus sign. This also turns away the bracket in [1,].
            default: return number();
        }
    }

    // Does not look at what follows the word: "truex" passes here, and the caller then fails on
    // the x, where it wants a comma, a closing bracket or the end.
    bool literal(std::string_view word) {
        if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    enum class Next { item, close, wrong };

    // Where a list or object goes on after one of its items: another item, its closing bracket, or nothing valid.
    Next afterItem(char close) {
        skipBlanks();
        if (p_ == end_) return Next::wrong;
        // The character is passed whatever it is. That is harmless for a wrong one, since the
        // whole read fails with it.
        const char c = *p_++;
        return c == ',' ? Next::item : c == close ? Next::close : Next::wrong;
    }

    // Whether the list or object just opened is closed at once by `close`, which is then passed.
    bool closedAtOnce(char close) {
        // Passes the opening bracket, which the caller has only looked at. When the answer is
        // false the position is on the first thing that is not blank, or at the end.
        ++p_;
        skipBlanks();
        if (p_ == end_ || *p_ != close) return false;
        ++p_;
        return true;
    }

    // One level further in; false past the cap. The level is left when the list or object closes.
    bool deeper() { return ++depth_ <= ProfilePayload::kMaxDepth; }
    // Reached only when a list or object ends well. A failure gives no level back, because it ends
    // the whole read and the count is not used again.
    bool closes(bool built) {
        --depth_;
        return built;
    }

    bool object() {
        if (!deeper()) return false;
        // The size is not known before the members are read, and the builder ignores the argument.
        out_.start_object(0);
        if (closedAtOnce('}')) return closes(out_.end_object());
        for (;;) {
            skipBlanks();
            // Also met after a comma, so {"a":1,} fails here because a quote must follow.
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            // Has to be called before value() so that the builder has an entry waiting for what is
            // read next.
            out_.key(key);
            skipBlanks();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (!value()) return false;
            const Next next = afterItem('}');
            if (next != Next::item) return next == Next::close && closes(out_.end_object());
        }
    }

    bool array() {
        if (!deeper()) return false;
        out_.start_array(0);
        if (closedAtOnce(']')) return closes(out_.end_array());
        for (;;) {
            if (!value()) return false;
            const Next next = afterItem(']');
            if (next != Next::item) return next == Next::close && closes(out_.end_array());
        }
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The four hexadecimal digits after "\u", or -1.
    int unit() {
        // The position moves only when all four digits are good. 00e9 gives 14 * 16 + 9 = 233, and
        // the largest result is 65535, so -1 cannot be mistaken for a unit.
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p_[i]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        p_ += 4;
        return v;
    }

    // Writes the code point in one to four bytes, six bits in each continuation byte. U+20AC takes
    // the third branch and becomes E2 82 AC. Surrogates do not get this far, since string() joins
    // or refuses them.
    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Starts on the opening quote and ends just past the closing one, with the unescaped text
    // added to out. Used for both keys and values.
    bool string(std::string& out) {
        ++p_;
        for (;;) {
            // Plain bytes are copied a run at a time. The cast to unsigned matters for non-ASCII
            // text: where char is signed those bytes are negative and would compare as control
            // characters.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
            out.append(run, std::size_t(p_ - run));
            if (p_ == end_) return false;
            const char c = *p_++;
            if (c == '"') return true;
            if (c != '\\') return false;  // a control character
            if (p_ == end_) return false;
            switch (*p_++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    const int first = unit();
                    // Catches broken digits, which come back as -1, and the second half of a
                    // surrogate pair standing first.
                    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
                    char32_t c32 = char32_t(first);
                    if (first >= 0xD800 && first <= 0xDBFF) {
                        // The other half must follow directly as an escape of its own; a lone
                        // first half has no UTF-8 form.
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        const int second = unit();
                        // The lower bound catches unit()'s -1 as well, so broken digits need no
                        // test of their own.
                        if (second < 0xDC00 || second > 0xDFFF) return false;
                        // Each half carries ten bits. D83D then DE00 gives 0x10000 + (0x3D << 10)
                        // + 0x200 = 0x1F600.
                        c32 = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
                    }
                    appendUtf8(out, c32);
                    break;
                }
                default: return false;
            }
        }
    }

    // Demands at least one digit, which is what refuses "-", "1." and "1e".
    bool digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ > start;
    }

    // Checks the grammar first and converts afterwards. The caller guarantees that there is at
    // least one character to look at.
    bool number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: "01" reads as 0 here and the 1 left over makes the caller
        // fail.
        if (*p_ == '0')
            ++p_;
        else if (!digits())
            return false;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            // A fraction or exponent makes the number a real whatever its value: 1.0 and 1e0 are
            // not integers, so decode would not accept them as a format version.
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            whole = false;
        }
        const char* digitsStart = start + (negative ? 1 : 0);
        if (whole) {
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char* d = digitsStart; d < p_ && fits; ++d) {
                const auto digit = std::uint64_t(*d - '0');
                // Tests before multiplying, since the product would wrap round unnoticed. For
                // 18446744073709551616 the last digit is 6 and (max - 6) / 10 is
                // 1844674407370955160, less than the 1844674407370955161 read so far, so it does
                // not fit; with a last digit of 5 it just does.
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                    fits = false;
                else
                    magnitude = magnitude * 10 + digit;
            }
            if (fits && !negative) return out_.number_unsigned(magnitude);
            // The negative side reaches one further than the positive. The magnitude 2^63 is
            // answered with the minimum directly, because it cannot be held as a positive int64
            // and then negated. -9223372036854775809 falls through and is read as a real.
            if (fits && magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
                return out_.number_integer(magnitude == std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                               ? std::numeric_limits<std::int64_t>::min()
                                               : -std::int64_t(magnitude));
        }
        // strtod_l needs a terminating NUL, and the copy also keeps it from reading beyond the
        // token.
        const std::string token(start, std::size_t(p_ - start));
        // Made once and kept for the life of the process. Plain strtod follows the current locale
        // and would stop at the point where the decimal sign is a comma, reading 1.5 as 1.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const double v = strtod_l(token.c_str(), nullptr, cLocale);
        // 1e400 overflows to infinity and is refused; a number too small to represent, such as
        // 1e-400, comes out finite and is kept.
        if (!std::isfinite(v)) return false;
        return out_.number_float(v, token);
    }

    // The next unread byte; it does not go past end_.
    const char* p_;
    const char* end_;
    PackageDomBuilder& out_;
    // How many lists and objects are open at this moment.
    int depth_ = 0;
};

// Whether the bytes are UTF-8 throughout, a sequence cut short by the end of the bytes aside (it is no JSON, so it
// fails to parse unless a NUL byte ended the text before it).
bool packageUtf8Readable(const QByteArray& bytes) {
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    if (wellFormedUtf8(all)) return true;
    // A sequence has at most four bytes, so one that is cut short has left at most three at the
    // end. A text ending in E2 82 stops at the second step back: E2 announces three bytes and two
    // are there.
    for (std::size_t cut = 1; cut <= 3 && cut <= all.size(); ++cut) {
        const auto lead = static_cast<unsigned char>(all[all.size() - cut]);
        if (lead < 0xC0) continue;  // a continuation byte: look further back
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The last sequence has all its bytes, so the fault is not a cut at the end.
        if (length <= cut) return false;
        // As the UTF-8 decoder sees it: a lead byte and continuation bytes that may yet be completed.
        if (lead < 0xC2 || lead > 0xF4) return false;
        // The search back also steps over ASCII bytes, so an ending such as E2 41 gets this far
        // and is refused here.
        for (std::size_t i = all.size() - cut + 1; i < all.size(); ++i)
            if ((static_cast<unsigned char>(all[i]) & 0xC0) != 0x80) return false;
        // Just the cut tail is forgiven; everything before it has to be well formed.
        return wellFormedUtf8(all.substr(0, all.size() - cut));
    }
    return false;
}

// Success is reported through ok because the value cannot show it: a failure returns JSON null,
// and so does the valid text "null".
PackageJson parsePackage(const QByteArray& bytes, bool* ok) {
    *ok = false;
    // The reader checks nothing of UTF-8 itself: a bad byte anywhere is caught here, without decoding the text.
    if (!packageUtf8Readable(bytes)) return {};
    PackageDomBuilder builder;
    PackageJsonReader reader(bytes.constData(), bytes.constData() + bytes.size(), builder);
    if (!reader.read()) return {};
    // The reader held what it read to the nesting cap; what a NUL byte cut off is held to it as well.
    if (!nestingWithinCap(reader.rest())) return {};
    *ok = true;
    // The builder is local, so its document is moved out, which spares a copy of the whole tree.
    return std::move(builder.document());
}

// Takes the record's fields out of `object`, which is not used again.
PackageRecord readRecord(PackageJson& object) {
    PackageRecord record;
    // Safe to dereference: with required set, the call returns a text or throws.
    record.uuid = *readPackageText(packageMember(object, "uuid"), QStringLiteral("record uuid"), true);
    const auto fields = object.find("fields");
    if (fields == object.end() || !fields->is_object())
        throw ProfilePackageException(QStringLiteral("One of the records in that package has no data in it."));
    // Has to run before the next line takes the fields away. Afterwards the object still has its
    // other members, which are read below.
    checkFieldTexts(*fields, "fields");
    record.fields = std::move(*fields);
    // A record without a natural key is known by its uuid.
    record.naturalKey =
        readPackageText(packageMember(object, "naturalKey"), QStringLiteral("natural key"), false).value_or(record.uuid);
    record.label =
        readPackageText(packageMember(object, "label"), QStringLiteral("label"), false).value_or(QStringLiteral("Untitled"));
    // A time that is missing, not a number or out of range leaves the record undated and does not
    // refuse the package.
    record.recordedAt = readPackageInteger(packageMember(object, "recordedAt"));
    return record;
}

// The name alone is required. Optional texts of the wrong type or length refuse the whole package,
// while a birth date or height of the wrong type is left out.
PackageProfile readProfile(const PackageJson& object) {
    PackageProfile p;
    p.displayName = *readPackageText(packageMember(object, "displayName"), QStringLiteral("name"), true);
    p.sex = readPackageText(packageMember(object, "sex"), QStringLiteral("sex"), false);
    p.birthDate = readPackageInteger(packageMember(object, "birthDate"));
    p.heightCm = readPackageReal(packageMember(object, "heightCm"));
    p.unitSystem = readPackageText(packageMember(object, "unitSystem"), QStringLiteral("unit system"), false);
    p.energyUnit = readPackageText(packageMember(object, "energyUnit"), QStringLiteral("energy unit"), false);
    p.activityLevel = readPackageText(packageMember(object, "activityLevel"), QStringLiteral("activity level"), false);
    p.notes = readPackageText(packageMember(object, "notes"), QStringLiteral("notes"), false);
    return p;
}

QDateTime readPackageTime(const PackageJson* value, const QDateTime& readAt) {
    if (value && value->is_string()) {
        const QString raw = packageText(*value).trimmed();
        QDateTime when = QDateTime::fromString(raw, Qt::ISODateWithMs);
        // A second attempt for a text that gives no time but does give a calendar day, which is
        // then taken as midnight UTC.
        if (!when.isValid()) {
            const QDate day = QDate::fromString(raw, Qt::ISODate);
            if (day.isValid()) when = day.startOfDay(Qt::UTC);
        }
        const QDateTime utc = when.toUTC();
        // The year is tested after the conversion, since the offset can carry it over the edge:
        // 9999-12-31T23:30:00-01:00 falls in year 10000 in UTC and is replaced by the reading
        // time.
        if (when.isValid() && utc.date().year() >= 1 && utc.date().year() <= 9999) return utc;
    }
    // Missing, null, unparsable or not text: the package is dated when it was read.
    return readAt.toUTC();
}

// How deep `value` nests, counting itself as one; stops counting past the cap.
int nestingOf(const PackageJson& value, int depth) {
    // One past the cap is enough for the caller, which only compares, and stopping there bounds
    // the recursion.
    if (depth > ProfilePayload::kMaxDepth) return depth;
    int deepest = depth;
    // Plain values count as a level too: starting at 5, {"a":[1]} gives 5 for the object, 6 for
    // the list and 7 for the number in it. An empty object gives 5.
    if (value.is_object() || value.is_array())
        for (const PackageJson& item : value) deepest = std::max(deepest, nestingOf(item, depth + 1));
    return deepest;
}

// The writer's side of the reader's limits. Its messages say what is wrong with what was to be written, as a
// clause without a full stop, for the card's "The package was not written: " + message + ". Nothing was changed."
void checkWritable(const ProfilePayload& payload) {
    auto refuse = [](const QString& what) { throw ProfilePackageException(what); };
    // Trimmed because the reader treats a blank name as empty and would refuse the package.
    if (payload.profile.displayName.trimmed().isEmpty()) refuse(QStringLiteral("the profile has no name"));
    const std::optional<QString>* texts[] = {&payload.profile.sex,        &payload.profile.unitSystem,
                                             &payload.profile.energyUnit, &payload.profile.activityLevel,
                                             &payload.profile.notes,      &payload.generatedBy};
    // Long texts are only noted here and in the loop and are reported at the very end, so a
    // missing uuid, too many records or too deep nesting is named first.
    bool longText = payload.profile.displayName.size() > ProfilePayload::kMaxTextLength;
    for (const auto* t : texts) longText = longText || (*t && (*t)->size() > ProfilePayload::kMaxTextLength);
    if (payload.totalRecords() > ProfilePayload::kMaxRecords)
        refuse(QStringLiteral("it would hold ") + QString::number(payload.totalRecords()) +
               QStringLiteral(" records, and a package holds at most ") + QString::number(ProfilePayload::kMaxRecords));
    for (const auto& [category, list] : payload.records) {
        for (const PackageRecord& r : list) {
            longText = longText || r.uuid.size() > ProfilePayload::kMaxTextLength ||
                       r.naturalKey.size() > ProfilePayload::kMaxTextLength ||
                       r.label.size() > ProfilePayload::kMaxTextLength;
            // The uuid must not be blank. The natural key and label may be, because the reader
            // puts the uuid and "Untitled" in their place.
            if (r.uuid.trimmed().isEmpty()) refuse(QStringLiteral("one of its records has no uuid"));
            // The check is shared with the reader and throws a full sentence about "that package".
            // It is caught so that the writer's own clause is given instead.
            try {
                checkFieldTexts(r.fields, "fields");
            } catch (const ProfilePackageException&) {
                longText = true;
            }
            // The record's fields sit five levels down in the document.
            if (nestingOf(r.fields, 5) > ProfilePayload::kMaxDepth)
                refuse(QStringLiteral("one of its records nests deeper than a package may"));
        }
    }
    if (longText)
        refuse(QStringLiteral("one of its texts is longer than ") + QString::number(ProfilePayload::kMaxTextLength) +
               QStringLiteral(" characters, which a package cannot carry"));
}


// The document of a payload as its file holds it, without building it as JSON: the person's members in file order,
// the section keys in payload order, and one list per section key (a key named twice holds the later list in the
// first one's place). The records are the payload's own, not copies.
class PackageDocument {
public:
    // One of the three values is set and the other two are empty. Both walks try text, then
    // integer, and otherwise dereference real without asking, so a member with none set must not
    // be added.
    struct Member {
        const char* key;
        std::optional<std::string> text;
        std::optional<qint64> integer;
        std::optional<double> real;
    };
    // The list belongs to the payload, which must stay alive and unchanged for as long as the
    // document is used.
    struct Section {
        std::string key;
        const QList<PackageRecord>* records;
    };

    PackageDocument(const ProfilePayload& payload, std::string generatedAt)
        : generatedAt_(std::move(generatedAt)) {
        if (payload.generatedBy) generatedBy_ = packageUtf8(*payload.generatedBy);
        const PackageProfile& p = payload.profile;
        // These pushes fix the order of the members in the file. Absent ones are left out
        // altogether and not written as null.
        person_.push_back({"displayName", packageUtf8(p.displayName), {}, {}});
        addText("sex", p.sex);
        if (p.birthDate) person_.push_back({"birthDate", {}, p.birthDate, {}});
        if (p.heightCm) person_.push_back({"heightCm", {}, {}, p.heightCm});
        addText("unitSystem", p.unitSystem);
        addText("energyUnit", p.energyUnit);
        addText("activityLevel", p.activityLevel);
        addText("notes", p.notes);
        // Bound by reference on purpose: the address of list is kept below, and a copy made for
        // the loop would be gone after each round.
        for (const auto& [category, list] : payload.records) {
            std::string key = packageUtf8(categoryKey(category));
            keys_.push_back(key);
            const auto same = std::find_if(sections_.begin(), sections_.end(),
                                           [&](const Section& section) { return section.key == key; });
            if (same != sections_.end())
                same->records = &list;
            else
                sections_.push_back({std::move(key), &list});
        }
    }

    const std::string& generatedAt() const { return generatedAt_; }
    const std::optional<std::string>& generatedBy() const { return generatedBy_; }
    const std::vector<Member>& person() const { return person_; }
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<Section>& sections() const { return sections_; }

    // The checksum of the document: its canonical text, members sorted by key, written straight into the digest.
    QString checksum() const {
        // The top-level members are written out by hand in sorted order, so a new one has to go in
        // at its alphabetical place. The checksum takes no part in the text it is made from.
        CanonicalDigest digest;
        digest.raw("{\"categories\":[");
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (i > 0) digest.raw(",");
            digest.string(keys_[i]);
        }
        digest.raw("],\"format\":");
        digest.string(ProfilePayload::kFormat);
        digest.raw(",\"formatVersion\":");
        digest.integer(ProfilePayload::kFormatVersion);
        digest.raw(",\"generatedAt\":");
        digest.string(generatedAt_);
        if (generatedBy_) {
            digest.raw(",\"generatedBy\":");
            digest.string(*generatedBy_);
        }
        digest.raw(",\"profile\":{");
        // Pointers are sorted and not the members themselves, because the file writer needs
        // person_ in its own order.
        std::vector<const Member*> person;
        for (const Member& m : person_) person.push_back(&m);
        std::sort(person.begin(), person.end(),
                  [](const Member* a, const Member* b) { return std::strcmp(a->key, b->key) < 0; });
        for (std::size_t i = 0; i < person.size(); ++i) {
            if (i > 0) digest.raw(",");
            digest.string(person[i]->key);
            digest.raw(":");
            if (person[i]->text)
                digest.string(*person[i]->text);
            else if (person[i]->integer)
                digest.integer(*person[i]->integer);
            else
                digest.real(*person[i]->real);
        }
        digest.raw("},\"records\":{");
        std::vector<const Section*> sorted;
        for (const Section& section : sections_) sorted.push_back(&section);
        // Byte order, the same as strcmp gives for the person's members: "food-log" comes before
        // "foods" because '-' is less than 's'.
        std::sort(sorted.begin(), sorted.end(), [](const Section* a, const Section* b) { return a->key < b->key; });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0) digest.raw(",");
            digest.string(sorted[i]->key);
            digest.raw(":[");
            bool first = true;
            // Records keep the order of their list, so the same records in another order give
            // another checksum. Inside each record the members again stand alphabetically, from
            // fields to uuid.
            for (const PackageRecord& r : *sorted[i]->records) {
                digest.raw(first ? "{\"fields\":" : ",{\"fields\":");
                first = false;
                // Fields that are not an object count as an empty one. writeRecords makes the same
                // replacement, and the two must agree or the file would not match its checksum.
                if (r.fields.is_object())
                    digest.value(r.fields);
                else
                    digest.raw("{}");
                digest.raw(",\"label\":");
                digest.text(r.label);
                digest.raw(",\"naturalKey\":");
                digest.text(r.naturalKey);
                if (r.recordedAt) {
                    digest.raw(",\"recordedAt\":");
                    digest.integer(*r.recordedAt);
                }
                digest.raw(",\"uuid\":");
                digest.text(r.uuid);
                digest.raw("}");
            }
            digest.raw("]");
        }
        digest.raw("}}");
        return digest.hex();
    }


private:
    void addText(const char* key, const std::optional<QString>& text) {
        if (text) person_.push_back({key, packageUtf8(*text), {}, {}});
    }

    std::string generatedAt_;
    std::optional<std::string> generatedBy_;
    std::vector<Member> person_;
    std::vector<std::string> keys_;
    std::vector<Section> sections_;
};

// The file's text: the document with two-space indentation, each member and item on its own line, as the JSON
// library writes it; the records' fields are written by the library itself, at their depth.
class PackageFileWriter {
public:
    // Appends to whatever out_ holds, so a writer is good for one document. Each member writes the
    // comma that follows it, except in lists, where the comma goes before every item but the
    // first.
    void write(const PackageDocument& document, const QString& checksum) {
        std::size_t records = 0;
        for (const auto& section : document.sections()) records += std::size_t(section.records->size());
        // A rough guess to avoid regrowing the text: 1000 records reserve 401024 bytes. It limits
        // nothing, and encode checks the real length.
        out_.reserve(std::min(std::size_t(ProfilePayload::kMaxBytes), 1024 + records * 400));
        out_ += "{\n";
        member(2, "format");
        string(ProfilePayload::kFormat);
        out_ += ",\n";
        member(2, "formatVersion");
        integer(ProfilePayload::kFormatVersion);
        out_ += ",\n";
        member(2, "generatedAt");
        string(document.generatedAt());
        out_ += ",\n";
        if (document.generatedBy()) {
            member(2, "generatedBy");
            string(*document.generatedBy());
            out_ += ",\n";
        }
        member(2, "profile");
        // No case for an empty object is needed, since the person has a displayName in every
        // document.
        out_ += "{\n";
        bool first = true;
        for (const PackageDocument::Member& m : document.person()) {
            if (!first) out_ += ",\n";
            first = false;
            member(4, m.key);
            if (m.text)
                string(*m.text);
            else if (m.integer)
                integer(*m.integer);
            else
                json_.dump(PackageJson(*m.real), true, false, 2, 4);
        }
        out_ += "\n  },\n";
        member(2, "categories");
        // The library puts an empty list or object on one line, hence the separate branch here and
        // for the records.
        if (document.keys().empty()) {
            out_ += "[]";
        } else {
            out_ += "[\n";
            for (std::size_t i = 0; i < document.keys().size(); ++i) {
                if (i > 0) out_ += ",\n";
                out_.append(4, ' ');
                string(document.keys()[i]);
            }
            out_ += "\n  ]";
        }
        out_ += ",\n";
        member(2, "records");
        if (document.sections().empty()) {
            out_ += "{}";
        } else {
            out_ += "{\n";
            for (std::size_t i = 0; i < document.sections().size(); ++i) {
                if (i > 0) out_ += ",\n";
                const PackageDocument::Section& section = document.sections()[i];
                // Category keys come from kCategoryInfo and hold nothing that needs escaping,
                // which member() relies on.
                member(4, section.key.c_str());
                writeRecords(*section.records);
            }
            out_ += "\n  }";
        }
        out_ += ",\n";
        member(2, "checksum");
        string(checksum.toStdString());
        out_ += "\n}";
    }

    const std::string& text() const { return out_; }

private:
    // The brackets stand at the depth of the section key, the records at six spaces and their
    // members at eight.
    void writeRecords(const QList<PackageRecord>& records) {
        if (records.isEmpty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        bool first = true;
        for (const PackageRecord& r : records) {
            out_ += first ? "      {\n" : ",\n      {\n";
            first = false;
            member(8, "uuid");
            text(r.uuid);
            out_ += ",\n";
            member(8, "naturalKey");
            text(r.naturalKey);
            out_ += ",\n";
            member(8, "label");
            text(r.label);
            out_ += ",\n";
            if (r.recordedAt) {
                member(8, "recordedAt");
                integer(*r.recordedAt);
                out_ += ",\n";
            }
            member(8, "fields");
            // The last argument is the current indent: nested members come out at ten spaces and
            // the closing brace at eight, in line with the "fields" key. The false leaves
            // non-ASCII text as UTF-8 and not as escapes.
            if (r.fields.is_object())
                json_.dump(r.fields, true, false, 2, 8);
            else
                out_ += "{}";
            out_ += "\n      }";
        }
        out_ += "\n    ]";
    }

    // Writes the key as it is, without escaping, so it serves only for fixed, plain keys.
    void member(int indent, const char* key) {
        out_.append(std::size_t(indent), ' ');
        out_ += '"';
        out_ += key;
        out_ += "\": ";
    }
    // The texts here come from QString and are well-formed UTF-8, for which the canonical escapes are the ones the
    // library writes; anything else is left to the library.
    void string(std::string_view utf8) {
        if (wellFormedUtf8(utf8))
            appendCanonicalString(out_, utf8);
        else
            json_.dump(PackageJson(std::string(utf8)), true, false, 2, 0);
    }
    void text(const QString& text) { appendCanonicalText(out_, text); }
    void integer(qint64 value) { json_.dump(PackageJson(value), true, false, 2, 0); }

    // Declared before json_, which is built with a reference to it. The library's output and the
    // direct appends go into this one string, in the order of the calls.
    std::string out_;
    // With replace, invalid UTF-8 becomes a replacement character, where the library's default
    // would throw in the middle of writing.
    nlohmann::detail::serializer<PackageJson> json_{nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                                                   nlohmann::json::error_handler_t::replace};
};

}  // namespace

QString categoryKey(ImportCategory category) { return QString::fromLatin1(infoOf(category).key); }
QString categoryLabel(ImportCategory category) { return QString::fromLatin1(infoOf(category).label); }
bool categoryCarriesHealthInformation(ImportCategory category) { return infoOf(category).health; }

// The match is exact, including case. A key from outside the table gives nothing, which lets
// decode pass over sections it does not know.
std::optional<ImportCategory> categoryFromKey(const QString& key) {
    for (const CategoryInfo& info : kCategoryInfo)
        if (key == QLatin1String(info.key)) return info.category;
    return std::nullopt;
}

// Null means the package has no such section, which is not the same as a section with an empty
// list. The pointer is good until records is changed.
const QList<PackageRecord>* ProfilePayload::section(ImportCategory category) const {
    for (const auto& [c, list] : records)
        if (c == category) return &list;
    return nullptr;
}

void ProfilePayload::setSection(ImportCategory category, QList<PackageRecord> list) {
    for (auto& [c, existing] : records) {
        if (c == category) {
            // A replaced section keeps its place, and with it its place in the written file; a new
            // one goes to the end.
            existing = std::move(list);
            return;
        }
    }
    records.append({category, std::move(list)});
}

qsizetype ProfilePayload::countIn(ImportCategory category) const {
    const QList<PackageRecord>* list = section(category);
    return list ? list->size() : 0;
}

qsizetype ProfilePayload::totalRecords() const {
    qsizetype n = 0;
    for (const auto& [c, list] : records) n += list.size();
    return n;
}

// A health category with no records in it does not count.
bool ProfilePayload::carriesHealthInformation() const {
    for (const auto& [c, list] : records)
        if (categoryCarriesHealthInformation(c) && !list.isEmpty()) return true;
    return false;
}

// Throws before any text is built if the payload breaks a limit. Nothing here depends on the
// clock, so an unchanged payload encodes to the same bytes each time.
QByteArray ProfilePayload::encode() const {
    checkWritable(*this);
    // A payload without a valid time is dated 1970-01-01 in UTC, so that the member is a readable
    // time in every file.
    const QDateTime when = generatedAt.isValid() ? generatedAt.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    PackageDocument document(*this, packageUtf8(when.toString(Qt::ISODateWithMs)));
    PackageFileWriter file;
    file.write(document, document.checksum());
    const std::string& out = file.text();
    // The length is known only once the text is complete. The message divides by 1048576, so
    // 73400320 bytes are reported as 70.0 MB.
    if (qint64(out.size()) > kMaxBytes)
        throw ProfilePackageException(QStringLiteral("it would be ") + formatFixed(double(out.size()) / 1048576.0, 1) +
                                      QStringLiteral(" MB, past the 60 MB a package may be"));
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

ProfilePayload ProfilePayload::decode(const QByteArray& bytes, const QDateTime& readAt) {
    // Comes first so that an oversized input is not parsed at all.
    if (bytes.size() > kMaxBytes)
        throw ProfilePackageException(QStringLiteral("That file is ") +
                                      formatFixed(double(bytes.size()) / 1048576.0, 1) +
                                      QStringLiteral(" MB, past the 60 MB this build will read."));
    bool ok = false;
    // Not const, because the records' fields are moved out of it further down.
    PackageJson doc = parsePackage(bytes, &ok);
    if (!ok)
        throw ProfilePackageException(
            QStringLiteral("That file is not a profile package \u2014 it is not readable as text."));
    if (!doc.is_object()) throw ProfilePackageException(QStringLiteral("That file is not a profile package."));
    // Has to happen while the document is still whole, before readRecord takes the fields away.
    // Only a mismatch refuses the package; other results let it through.
    if (verifyChecksum(doc) == ChecksumResult::mismatch)
        throw ProfilePackageException(QStringLiteral(
            "That package does not match its own checksum, so it has been changed or damaged since it was made. "
            "Nothing was read from it. Ask for another copy."));
    const PackageJson* format = packageMember(doc, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        throw ProfilePackageException(
            QStringLiteral("That file does not say it is a Tarvolin profile package, so it was not opened."));
    const PackageJson* version = packageMember(doc, "formatVersion");
    if (!version || !version->is_number_integer())
        throw ProfilePackageException(QStringLiteral("That package does not say which version of the format it uses."));
    // Compared in the type it was read as: 18446744073709551615 converted to qint64 would be -1
    // and pass for an old version.
    const bool newer = version->is_number_unsigned() ? version->get<quint64>() > quint64{kFormatVersion}
                                                     : version->get<qint64>() > kFormatVersion;
    if (newer)
        throw ProfilePackageException(QStringLiteral("That package was written by a newer version of Tarvolin (format ") +
                                      QString::fromStdString(version->dump()) + QStringLiteral(", this build reads ") +
                                      QString::number(kFormatVersion) +
                                      QStringLiteral("). Update the application to open it."));
    // Points into doc and is used after the loop over the records. That works because the loop
    // empties field values but adds and removes no members.
    const PackageJson* person = packageMember(doc, "profile");
    if (!person || !person->is_object()) throw ProfilePackageException(QStringLiteral("That package has nobody in it."));
    const auto sections = doc.find("records");
    if (sections == doc.end() || !sections->is_object())
        throw ProfilePackageException(QStringLiteral("That package has no records section."));

    ProfilePayload payload;
    qsizetype total = 0;
    for (auto it = sections->begin(); it != sections->end(); ++it) {
        const std::optional<ImportCategory> category = categoryFromKey(textFromUtf8(it.key()));
        // A section of an unknown category is skipped, its records neither checked nor counted;
        // unreadCategories gives its key.
        if (!category) continue;
        PackageJson& list = it.value();
        if (!list.is_array())
            throw ProfilePackageException(QStringLiteral("The ") + lowerLabel(*category) +
                                          QStringLiteral(" section of that package is not a list of records."));
        // Added up over the known sections and tested before the section's records are read, so
        // the work stops early.
        total += qsizetype(list.size());
        if (total > kMaxRecords)
            throw ProfilePackageException(QStringLiteral("That package holds more than ") +
                                          QString::number(kMaxRecords) +
                                          QStringLiteral(" records, past what this build will read."));
        QList<PackageRecord> read;
        read.reserve(qsizetype(list.size()));
        // By non-const reference, so that readRecord moves the fields out of the document and does
        // not copy them.
        for (PackageJson& item : list) {
            if (!item.is_object())
                throw ProfilePackageException(QStringLiteral("One of the ") + lowerLabel(*category) +
                                              QStringLiteral(" records is not in the expected shape."));
            read.append(readRecord(item));
        }
        payload.setSection(*category, std::move(read));
    }
    // An exception up to here or below discards the local payload, so a caller gets a complete one
    // or none.
    payload.profile = readProfile(*person);
    payload.generatedAt = readPackageTime(packageMember(doc, "generatedAt"), readAt);
    payload.generatedBy = readPackageText(packageMember(doc, "generatedBy"), QStringLiteral("generated by"), false);
    return payload;
}

// Gives the section keys decode would skip, in file order. Bytes it cannot read give an empty list
// and no error, and the checksum is not looked at, so an empty list does not mean that decode will
// succeed.
QStringList ProfilePayload::unreadCategories(const QByteArray& bytes) {
    QStringList out;
    if (bytes.size() > kMaxBytes) return out;
    bool ok = false;
    const PackageJson doc = parsePackage(bytes, &ok);
    if (!ok || !doc.is_object()) return out;
    const PackageJson* sections = packageMember(doc, "records");
    if (!sections || !sections->is_object()) return out;
    for (auto it = sections->begin(); it != sections->end(); ++it) {
        const QString key = textFromUtf8(it.key());
        if (!categoryFromKey(key)) out << key;
    }
    return out;
}

QByteArray ProfilePayload::readFileBytes(const QString& path) {
    const QFileInfo info(path);
    auto tooBig = [](qint64 size) {
        return ProfilePackageException(QStringLiteral("That file is ") + formatFixed(double(size) / 1048576.0, 1) +
                                       QStringLiteral(" MB, past the 60 MB this build will read."));
    };
    // A missing file is let through, so that open() below fails and supplies the system's own
    // message.
    if (info.exists() && info.size() > kMaxBytes) throw tooBig(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(file.errorString());
    // At most one byte past the limit, in case the file grew after its length was read; decode refuses that.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    // A failed read still returns the bytes it got, so the error has to be asked for separately or
    // a short file would pass as a whole one.
    if (file.error() != QFileDevice::NoError) throw TvlError(file.errorString());
    return bytes;
}

void ProfilePayload::writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target on commit. If a step fails, the
    // temporary is discarded and an existing file at the path keeps its contents.
    QSaveFile file(path);
    // The order matters: commit is reached only after every byte has been accepted, so a partial
    // write cannot replace the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TvlError(file.errorString());
}

// Builds a lower-case ASCII name: "Zoë  Ann_1" on 5 March 2024 gives
// zo-ann_1-2024-03-05.tvlprofile.
QString profilePackageFileName(const QString& name, const QDate& date) {
    QString kept;
    for (QChar ch : name) {
        const char16_t u = ch.unicode();
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // Other characters are dropped, not replaced, among them letters outside ASCII, dots and
        // slashes. Tabs and line breaks are kept for now and become hyphens below.
        if (ascii || u == ' ' || u == '_' || u == '-' || (u < 0x80 && ch.isSpace())) kept += ch;
    }
    QString part;
    bool inSpace = false;
    for (QChar ch : kept.trimmed()) {
        if (ch.isSpace()) {
            // One hyphen stands for a whole run of blanks. Blanks at either end are already
            // trimmed, so they leave none.
            if (!inSpace) part += QLatin1Char('-');
            inSpace = true;
        } else {
            part += ch.toLower();
            inSpace = false;
        }
    }
    // Reached when nothing of the name was kept, as with one written wholly in another script.
    if (part.isEmpty()) part = QStringLiteral("profile");
    return part + QLatin1Char('-') + QStringLiteral("%1-%2-%3")
                                         .arg(date.year(), 4, 10, QLatin1Char('0'))
                                         .arg(date.month(), 2, 10, QLatin1Char('0'))
                                         .arg(date.day(), 2, 10, QLatin1Char('0')) +
           QStringLiteral(".tvlprofile");
}

}  // namespace tvl
