/*
 * Pins down a decimal number that is read from text, calculated with exactly and written back in
 * one canonical form. The tests mostly parse a text, apply an operation and compare the text of
 * the result, so a row checks the reading and writing along with the operation. Text that is
 * refused gives an empty optional from parse, while parseOrZero turns it into zero. Sums,
 * differences, products and shifts are expected to keep their digits, and rounding is a step of
 * its own.
 */
#include "platform/text/decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace tvl {
namespace {

TEST(Decimal, ReadsPlainDecimalTextAndRefusesTheRest) {
    // An empty expected value means that the text is refused. A point needs a digit on at least
    // one side, so ".5" and "5." are read but "." is not, and surrounding spaces are not skipped.
    const struct {
        const char* text;
        std::optional<const char*> value;
    } cases[] = {
        {"12.50", "12.5"},      {"-3", "-3"},       {"+0.25", "0.25"},  {".5", "0.5"},    {"5.", "5"},
        {"007.100", "7.1"},     {"-0.00", "0"},     {"1e-7", "0.0000001"}, {"2.5E3", "2500"}, {"1e+2", "100"},
        {"abc", std::nullopt},  {"", std::nullopt}, {"1,5", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"--1", std::nullopt},  {".", std::nullopt}, {"1.2.3", std::nullopt}, {"1e", std::nullopt},
        {"1e401", std::nullopt}, {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> d = Decimal::parse(QString::fromLatin1(c.text));
        // This has to be fatal: if d held a number where none was expected, the comparison below
        // would read an empty optional.
        ASSERT_EQ(d.has_value(), c.value.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->toString(), QString::fromLatin1(*c.value)) << c.text;
        }
    }
    // One digit over the limit; the next test shows that 400 are still read.
    EXPECT_EQ(Decimal::parse(QString(401, QLatin1Char('1'))), std::nullopt);
}

TEST(Decimal, ReadsTheWholeGrammarAndKeepsItsCaps) {
    // An exponent needs a digit before it and a whole number after it, so "5.e1" is 50, but "e3",
    // ".e3", "1e+" and "1e3.5" are refused. U+0663 is a digit in Unicode, yet only the ASCII
    // digits count.
    const struct {
        const char* text;
        std::optional<const char*> value;
    } cases[] = {
        {"+.5", "0.5"},          {"-.5", "-0.5"},          {"5.e1", "50"},          {".5e-1", "0.05"},
        {"1E-0", "1"},           {"e3", std::nullopt},     {".e3", std::nullopt},   {"+", std::nullopt},
        {"-.", std::nullopt},    {"1e+", std::nullopt},    {"1e3.5", std::nullopt}, {"1e-3e1", std::nullopt},
        {"$5", std::nullopt},    {"5\u00a0", std::nullopt}, {"\u0663", std::nullopt}, {"1\u0663", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& c : cases) {
        // The table holds characters outside ASCII, which fromLatin1 would break up into one
        // character per byte.
        const std::optional<Decimal> d = Decimal::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(d.has_value(), c.value.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->toString(), QString::fromUtf8(*c.value)) << c.text;
        }
    }
    // The limits include 400 itself. The limit on digits applies to those written in the input:
    // "1e400" is accepted although its value takes 401 digits to write out.
    EXPECT_TRUE(Decimal::parse(QString(400, QLatin1Char('1'))));
    EXPECT_EQ(Decimal::parse(QStringLiteral("1e400"))->toString(), QLatin1Char('1') + QString(400, QLatin1Char('0')));
    EXPECT_EQ(Decimal::parse(QStringLiteral("1e-400"))->decimalPlaces(), 400);
    EXPECT_EQ(Decimal::parseOrZero(QStringLiteral("abc")), Decimal());
    // A missing text counts as zero, just as an unreadable one does.
    EXPECT_EQ(Decimal::parseOrZero(std::optional<QString>()), Decimal());
    EXPECT_EQ(Decimal::parseOrZero(QStringLiteral("2.5")).toString(), QStringLiteral("2.5"));
}

TEST(Decimal, WritesOneCanonicalTextForEachValue) {
    // Exponents are written out, needless zeros and the plus sign are dropped, and zero has no
    // sign. "1200e-2" is 12.00 and so becomes "12"; the zeros of "100" stay, as they carry the
    // value.
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"25.00", "25"},     {"-0.50", "-0.5"}, {"1e3", "1000"},
        {"0", "0"},          {"-0", "0"},       {"+0.000", "0"},
        {"00012", "12"},     {"0.10", "0.1"},   {"012.0300", "12.03"},
        {"-1e-3", "-0.001"}, {"1200e-2", "12"}, {"0.5", "0.5"},
        {"12.50", "12.5"},   {"100", "100"},    {"-000.0001000", "-0.0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::parse(QString::fromLatin1(c.text))->toString(), QString::fromLatin1(c.canonical)) << c.text;
        // The canonical text reads back as the same value and writes itself again.
        EXPECT_EQ(Decimal::parse(QString::fromLatin1(c.canonical))->toString(), QString::fromLatin1(c.canonical));
    }
    // The smallest 64-bit integer has no literal of its own, because the minus would apply to a
    // number that is already too large. It also has no positive counterpart, so code that simply
    // negated it would overflow.
    EXPECT_EQ(Decimal::fromInteger(-9223372036854775807LL - 1).toString(), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(Decimal::fromInteger(0).toString(), QStringLiteral("0"));
    EXPECT_EQ(Decimal::fromInteger(4200).toString(), QStringLiteral("4200"));
}

TEST(Decimal, RoundsToPlacesWithHalvesAwayFromZero) {
    // The last two columns differ only in trailing zeros: 999.995 at two places is "1000" when
    // rounded and "1000.00" as fixed text. 0.45 at no places gives 0, which shows that the
    // rounding happens in one step and does not pass through 0.5. A negative value that rounds to
    // zero loses its sign.
    const struct {
        const char* value;
        int places;
        const char* rounded;
        const char* fixed;
    } cases[] = {
        {"0.005", 2, "0.01", "0.01"},
        {"-0.005", 2, "-0.01", "-0.01"},
        {"2.475", 2, "2.48", "2.48"},
        {"-2.475", 2, "-2.48", "-2.48"},
        {"2.4749", 2, "2.47", "2.47"},
        {"14.985", 2, "14.99", "14.99"},
        {"0.0049", 2, "0", "0.00"},
        {"-0.0049", 2, "0", "0.00"},
        {"0.00001", 2, "0", "0.00"},
        {"12.5", 2, "12.5", "12.50"},
        {"4", 2, "4", "4.00"},
        {"999.995", 2, "1000", "1000.00"},
        {"-999.999", 2, "-1000", "-1000.00"},
        {"0.5", 0, "1", "1"},
        {"-0.5", 0, "-1", "-1"},
        {"0.45", 0, "0", "0"},
        {"1.2345", 3, "1.235", "1.235"},
        {"1.2", 3, "1.2", "1.200"},
        {"0", 2, "0", "0.00"},
        {"9.994999", 2, "9.99", "9.99"},
    };
    for (const auto& c : cases) {
        const Decimal d = *Decimal::parse(QString::fromLatin1(c.value));
        EXPECT_EQ(d.rounded(c.places).toString(), QString::fromLatin1(c.rounded)) << c.value << " at " << c.places;
        EXPECT_EQ(d.toFixedText(c.places), QString::fromLatin1(c.fixed)) << c.value << " at " << c.places;
    }
    // Two places is the default.
    EXPECT_EQ(Decimal::parse(QStringLiteral("1.115"))->rounded().toString(), QStringLiteral("1.12"));
}

TEST(Decimal, SubtractsNegatesComparesAndShifts) {
    // Takes the value out of the optional unchecked, so the tables below may hold readable numbers
    // only.
    const auto d = [](const char* t) { return *Decimal::parse(QString::fromLatin1(t)); };
    // The last row lies beyond the range of 64-bit integers, so neither the difference nor the
    // order may depend on one.
    const struct {
        const char* a;
        const char* b;
        const char* difference;
        int order;  // sign of a compared with b
    } cases[] = {
        {"25", "12.5", "12.5", 1},   {"12.5", "25", "-12.5", -1},
        {"25", "25.00", "0", 0},     {"-1", "-2", "1", 1},
        {"-2", "1", "-3", -1},       {"0.1", "0.09", "0.01", 1},
        {"0", "-0.001", "0.001", 1}, {"100", "99.999", "0.001", 1},
        {"-0.5", "-0.50", "0", 0},   {"99999999999999999999", "100000000000000000000", "-1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((d(c.a) - d(c.b)).toString(), QString::fromLatin1(c.difference)) << c.a << " - " << c.b;
        const std::strong_ordering order = d(c.a) <=> d(c.b);
        // Turns the ordering into -1, 0 or 1 to match the table. Equality is checked against the
        // same column, so 25 and 25.00 have to be equal in both senses.
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " <=> " << c.b;
        EXPECT_EQ(d(c.a) == d(c.b), c.order == 0) << c.a << " == " << c.b;
    }
    EXPECT_EQ((-d("2.5")).toString(), QStringLiteral("-2.5"));
    EXPECT_EQ((-d("-2.5")).toString(), QStringLiteral("2.5"));
    // Negating zero must not produce a negative zero.
    EXPECT_FALSE((-Decimal()).isNegative());
    EXPECT_TRUE(d("0.001").isPositive());
    EXPECT_FALSE(Decimal().isPositive());

    // A shift moves the decimal point: -2 divides by 100, taking 8.25 to 0.0825, and 3 multiplies
    // by 1000, taking -3 to -3000. No digit is rounded away, however small the result.
    const struct {
        const char* value;
        int places;
        const char* shifted;
    } shifts[] = {
        {"8.25", -2, "0.0825"}, {"247.5", -2, "2.475"}, {"120", -1, "12"}, {"0.0825", 2, "8.25"},
        {"-3", 3, "-3000"},     {"0", -5, "0"},         {"1.5", 0, "1.5"},
    };
    for (const auto& s : shifts)
        EXPECT_EQ(d(s.value).shifted(s.places).toString(), QString::fromLatin1(s.shifted))
            << s.value << " " << s.places;
}

TEST(Decimal, AddsAndMultipliesExactly) {
    const auto d = [](const char* t) { return *Decimal::parse(QString::fromLatin1(t)); };
    // 0.1 and 0.2 make exactly 0.3 here, which they don't as doubles. Products keep the places of
    // both factors: -1.25 times 1.25 is -1.5625.
    const struct {
        const char* a;
        const char* b;
        const char* sum;
        const char* product;
    } cases[] = {
        {"2.50", "3", "5.5", "7.5"},
        {"0.1", "0.2", "0.3", "0.02"},
        {"-1.25", "1.25", "0", "-1.5625"},
        {"-5", "2.001", "-2.999", "-10.005"},
        {"0.001", "-1000", "-999.999", "-1"},
        {"99999999999999999999", "1", "100000000000000000000", "99999999999999999999"},
        {"0", "-7.5", "-7.5", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((d(c.a) + d(c.b)).toString(), QString::fromLatin1(c.sum)) << c.a << " + " << c.b;
        // The sum is taken both ways round, since the operands may differ in sign and in number of
        // places.
        EXPECT_EQ((d(c.b) + d(c.a)).toString(), QString::fromLatin1(c.sum)) << c.b << " + " << c.a;
        EXPECT_EQ((d(c.a) * d(c.b)).toString(), QString::fromLatin1(c.product)) << c.a << " * " << c.b;
    }
    // Compares values and not texts: a result that came from two decimal places must equal one
    // read with a single place.
    EXPECT_EQ(d("1.50") + d("0"), d("1.5"));
    // A negative factor must not leave its sign on a zero product.
    EXPECT_FALSE((d("-1") * d("0")).isNegative());
}

TEST(Decimal, ADoubleCountsAsItsShortestText) {
    // The double nearest to 0.1 is slightly larger than a tenth. What counts is the shortest text
    // that reads back as the same double, so the result is exactly 0.1. Where that text has an
    // exponent, as for 1e21, it is written out.
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::fromDouble(2.0)->toString(), QStringLiteral("2"));
    EXPECT_EQ(Decimal::fromDouble(1e21)->toString(), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(Decimal::fromDouble(-2.5e-7)->toString(), QStringLiteral("-0.00000025"));
    // NaN and the infinities have no decimal value, so they give an empty optional.
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(Decimal::fromDouble(-std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace tvl
