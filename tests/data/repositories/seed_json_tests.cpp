/*
 * Runs parseSeedDocument against SeedJson::parse on the same text, so the JSON library itself is
 * the expected result. Accepted inputs are compared value by value with same(), which is stricter
 * than the library's own equality. Refused inputs must fail in both parsers, and the message in
 * SeedFormatError must be the library's text behind a prefix that names the seed library. A new
 * input goes into one of the two tables, and no expected value has to be written for it.
 */
#include "data/seed/seed_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tvl {
namespace {

// The refusal test expects this name inside the message, as in "The test library is not valid
// JSON: ...", so the two texts must change together.
const QString kSeedLibrary = QStringLiteral("test library");

// The same value down to the kind of every number (3, 3.0 and an unsigned 3 differ) and the order of every key.
testing::AssertionResult same(const SeedJson& got, const SeedJson& want, const std::string& path = "$") {
    // The library's == converts between number kinds and finds 3 equal to 3.0, so the kind is
    // settled before any value is compared.
    if (got.type() != want.type() || got.is_number_unsigned() != want.is_number_unsigned())
        return testing::AssertionFailure() << path << ": " << got.dump() << " is not " << want.dump();
    if (got.is_object()) {
        if (got.size() != want.size()) return testing::AssertionFailure() << path << ": " << got.size() << " members";
        // Both iterators move in step and only g is tested for the end. The size check above keeps
        // w from running past its own.
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            if (g.key() != w.key()) return testing::AssertionFailure() << path << ": key " << g.key() << " for " << w.key();
            if (auto r = same(g.value(), w.value(), path + "." + g.key()); !r) return r;
        }
        return testing::AssertionSuccess();
    }
    if (got.is_array()) {
        if (got.size() != want.size()) return testing::AssertionFailure() << path << ": " << got.size() << " items";
        for (std::size_t i = 0; i < got.size(); ++i)
            if (auto r = same(got[i], want[i], path + "[" + std::to_string(i) + "]"); !r) return r;
        return testing::AssertionSuccess();
    }
    // -0.0 == 0.0 is true for doubles, so the comparison below would let a lost minus sign
    // through.
    if (got.is_number_float() && std::signbit(got.get<double>()) != std::signbit(want.get<double>()))
        return testing::AssertionFailure() << path << ": the sign of zero differs";
    if (got != want) return testing::AssertionFailure() << path << ": " << got.dump() << " is not " << want.dump();
    return testing::AssertionSuccess();
}

// For depth 2 this gives {"a": [[1]]}.
std::string nested(int depth) { return "{\"a\": " + std::string(depth, '[') + "1" + std::string(depth, ']') + "}"; }

TEST(SeedDocument, ReadsEveryValueAsTheJsonLibraryDoes) {
    const std::string cases[] = {
        "{}",
        " \t\r\n{ \"a\" : [ ] , \"b\" : { } } \n",
        R"({"t": true, "f": false, "n": null, "list": [true, null, "x", [], [[1]], {"k": {}}]})",
        // Integers are unsigned unless negative, a number with fraction or exponent is a double, and an integer
        // past 64 bits is a double too.
        R"({"n": [0, -0, 3, -3, 3.0, -0.0, 1e2, 1E-2, 2.5e+3, 0.1, 1.7976931348623157e308, 5e-324, 1e-400]})",
        R"({"n": [18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]})",
        R"({"n": 3.14159265358979323846264338327950288419716939937510582097494459230781640628620899})",
        R"({"s": ["", "plain", "\"\\\/\b\f\n\r\t", "\u00e9\u2019\u0041\u0000end", "\uD83D\uDE00 pair"]})",
        "{\"s\": \"\xc3\xa9 \xe2\x80\x99 \xf0\x9f\x98\x80 \xef\xbb\xbf inside\", \"\xc3\xa9\": 1}",
        // A repeated key keeps its first place and its last value.
        R"({"a": 1, "b": 2, "a": {"x": [1]}, "c": {"d": 1, "d": [2]}, "b": 3})",
        "\xef\xbb\xbf{\"after a byte-order mark\": 1}",
        // The library takes a zero byte for the end of its input.
        std::string("{\"a\": 1}\0 ignored", 17),
        nested(60),
        nested(200),
    };
    for (const std::string& text : cases) {
        // The cut keeps a failure readable: nested(200) alone is over 400 characters long.
        SCOPED_TRACE(text.substr(0, 120));
        // The conversion goes by length, so the zero byte in one of the cases and the text behind
        // it reach the parser.
        const QByteArray bytes = QByteArray::fromStdString(text);
        EXPECT_TRUE(same(parseSeedDocument(bytes, kSeedLibrary), SeedJson::parse(text)));
    }
}

TEST(SeedDocument, RefusesMalformedTextWithTheJsonLibrarysMessage) {
    const std::string cases[] = {
        "",
        "   ",
        "{\"muscles\": [",
        "{\"a\": 1} x",
        "{\"a\": 1,}",
        "{\"a\": [1,]}",
        "{'a': 1}",
        "{a: 1}",
        "{\"a\" 1}",
        "{\"a\": 1 \"b\": 2}",
        "{\"a\": 01}",
        "{\"a\": 1.}",
        "{\"a\": .5}",
        "{\"a\": -}",
        "{\"a\": 1e}",
        "{\"a\": +1}",
        "{\"a\": 1e400}",
        "{\"a\": -1e400}",
        "{\"a\": tru}",
        "{\"a\": nul}",
        "{\"a\": True}",
        "{\"a\": \"open}",
        "{\"a\": \"\\x\"}",
        "{\"a\": \"\\u12G4\"}",
        "{\"a\": \"\\u12\"}",
        "{\"a\": \"\\ud800\"}",
        "{\"a\": \"\\udc00\"}",
        "{\"a\": \"\\ud800\\u0041\"}",
        "{\"a\": \"tab\there\"}",
        std::string("{\"a\": \"nul\0byte\"}", 17),
        "{\"name\": \"\xff\"}",
        "{\"a\": \"\xc0\xaf\"}",
        "{\"a\": \"\xed\xa0\x80\"}",
        "{\"a\": \"\xe2\x82\"}",
        "{\"a\": \"\xf4\x90\x80\x80\"}",
        "{\"a\": \"\xe0\x80\x80\"}",
        "{\"a\": \"\xf0\x80\x80\x80\"}",
        "{\"\xff\": 1}",
        "{\"a\": [1, 2}",
        "{\"a\": {\"b\": 1]}",
        "[1, 2",
        "/* note */ {}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string libraryMessage;
        // The parse throws before the failure is recorded, so ADD_FAILURE takes effect only when
        // the library accepts the text. The base exception class is caught because 1e400 is
        // refused as out of range, not as a syntax error.
        try {
            ADD_FAILURE() << "the JSON library reads this as " << SeedJson::parse(text).dump();
            // Without a library message there is nothing to compare with, so the second parse is
            // skipped.
            continue;
        } catch (const SeedJson::exception& e) {
            libraryMessage = e.what();
        }
        // An exception of another type than SeedFormatError is not caught here and fails the test.
        try {
            ADD_FAILURE() << "read as " << parseSeedDocument(QByteArray::fromStdString(text), kSeedLibrary).dump();
        } catch (const SeedFormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The test library is not valid JSON: ") +
                                       QString::fromStdString(libraryMessage));
        }
    }
}

}  // namespace
}  // namespace tvl
