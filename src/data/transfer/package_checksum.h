#pragma once

// The checksum profile and gym packages carry of their own content: SHA-256 over a canonical JSON text of the
// document (members sorted, no white space, whole reals written as integers), so neither the writer's
// indentation nor how a parser hands numbers back changes it. The top-level "checksum" member itself is left out.

#include "platform/crypto/sha256.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <string>
#include <string_view>

namespace tvl {

enum class ChecksumResult { matches, absent, mismatch };

// The canonical text of a JSON value: objects with their members sorted by key (compared by UTF-16 code units),
// lists in order, integers and whole finite reals as decimal integers, other reals in their shortest round-trip
// form as ECMAScript writes numbers, strings with only the JSON escapes that are needed.
QString canonicalJson(const nlohmann::ordered_json& value);

// SHA-256 of the UTF-8 canonical text of `document` without its top-level "checksum" member, as 64 lower-case
// hexadecimal digits.
QString checksumOf(const nlohmann::ordered_json& document);

// `absent` for a missing or null "checksum", `mismatch` for one that is not text or differs (upper-case digits
// match; anything else, blanks included, does not), `matches` otherwise. Never throws on a parsed document.
ChecksumResult verifyChecksum(const nlohmann::ordered_json& document);

// Whether `utf8` is well-formed UTF-8: no stray continuation byte, no overlong form, no encoded surrogate,
// nothing past U+10FFFF, no sequence cut short.
bool wellFormedUtf8(std::string_view utf8);
// Appends `utf8` as a JSON string with the canonical escapes (for well-formed UTF-8 the same ones a JSON writer
// that keeps non-ASCII characters uses); an ill-formed text goes through UTF-16, its bad bytes becoming U+FFFD.
void appendCanonicalString(std::string& out, std::string_view utf8);
// Appends `text` as appendCanonicalString appends its UTF-8 form, without making that form when it is ASCII.
void appendCanonicalText(std::string& out, QStringView text);

// The checksum of a canonical text written piece by piece, in the canonical order, and hashed as it goes without
// the whole text being kept: how a writer checksums a document it never builds. The caller writes the punctuation
// and sorts the members it writes itself; values handed over whole are written canonically here.
class CanonicalDigest {
public:
    // Canonical as it stands: punctuation, or a key known to need no escapes, with its quotes.
    void raw(std::string_view text);
    // As a JSON string.
    void string(std::string_view utf8);
    void text(QStringView text);
    void integer(qint64 value);
    void real(double value);
    void value(const nlohmann::ordered_json& value);
    // The 64 lower-case hexadecimal digits; the object is spent after this.
    QString hex();

private:
    void handOver();

    std::string pending_;
    Sha256 hash_;
};

}  // namespace tvl
