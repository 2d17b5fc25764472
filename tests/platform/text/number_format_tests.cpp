/*
 * Pins down how numbers are rounded and turned into text. Two readings of a double run through the
 * tests: its exact binary value, which formatFixed and roundHalfAwayFromZero go by, and its
 * shortest text that reads back unchanged, which roundShortestHalfAwayFromZero goes by. Both send
 * halves away from zero but disagree on what a half is, so 1.005 at two places gives 1.00 one way
 * and 1.01 the other. The remaining tests cover trimming, signed changes, the spellings of the
 * shortest text, byte sizes and grouping.
 */
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace tvl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds expected texts with kMinusSign, which formatSignedChange writes in place of the hyphen
// that formatFixed uses.
QString minus(const char* rest) { return QChar(kMinusSign) + QString::fromLatin1(rest); }

TEST(NumberFormat, FixedRoundsTheExactBinaryValueHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // A negative number of decimals counts as none, so 72.6 at -1 gives "73". At 20 decimals 0.1
    // shows the true digits of its binary value instead of being padded with zeros.
    const Case cases[] = {
        // Exact binary ties, which printf rounds to even.
        {72.25, 1, "72.3"},
        {-72.25, 1, "-72.3"},
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        // Decimal-looking halves whose binary value lies below the half round down...
        {1.005, 2, "1.00"},
        {2.675, 2, "2.67"},
        {0.15, 1, "0.1"},
        {9.995, 2, "9.99"},
        // ...and those above it round up.
        {0.45, 1, "0.5"},
        {0.05, 1, "0.1"},
        // Carries through every digit.
        {9.96, 1, "10.0"},
        {999.95, 1, "1000.0"},
        {-99.5, 0, "-100"},
        // Negative values keep their sign when they round to zero; negative zero has none.
        {-0.04, 1, "-0.0"},
        {-0.0, 1, "0.0"},
        {0.04, 1, "0.0"},
        {0, 0, "0"},
        {1500, 0, "1500"},
        {1e21, 0, "1000000000000000000000"},
        {72.6, -1, "73"},
        {0.1, 20, "0.10000000000000000555"},
        {5e-324, 2, "0.00"},
        {kNaN, 1, "NaN"},
        {kInf, 1, "Infinity"},
        {-kInf, 0, "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << " / " << c.decimals;
    }
}

// The C library's printf is exact too and differs from us only on exact ties, which it sends to even. Comparing
// the two over many values checks that no digit is lost to an inexact conversion on the way.
TEST(NumberFormat, FixedAgreesWithPrintfExceptThatTiesGoAwayFromZero) {
    // The fixed seed repeats the same values on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> scale(-8, 12);
    std::uniform_int_distribution<int> places(0, 6);
    int ties = 0;
    int others = 0;
    for (int i = 0; i < 20000; ++i) {
        double value = mantissa(random) * std::pow(10.0, scale(random));
        const int decimals = places(random);
        // Half of the values keep all their digits, a quarter are cut to thousandths and a quarter
        // to eighths. Small ones can become zero on the way: 0.0001 times 1000 rounds to 0.
        if (i % 4 == 0) value = std::round(value * 1000) / 1000;  // many short decimals like 2.675 or 1.005
        if (i % 4 == 1) value = std::round(value * 8) / 8;  // exact binary ties such as 0.125, 72.25 or 2.5
        if (value == 0) continue;  // printf writes "-0.000" for negative zero, which is not a negative value
        char exact[1400];
        // No double needs more than 1074 decimals, as the smallest one is 2 to the power of -1074,
        // so this text is the exact value. The values stay within 10 to the power of 13, which
        // fits the buffer with room to spare.
        std::snprintf(exact, sizeof exact, "%.1074f", value);
        const std::string digits(exact);
        // The digits that rounding drops, starting after the point and the kept decimals. 72.25 at
        // one decimal leaves a 5 followed by zeros, which is a tie; 2.675 at two leaves 4999 and
        // so on, which is not.
        const std::string rest = digits.substr(digits.find('.') + 1 + static_cast<std::size_t>(decimals));
        const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        // glibc's printf follows the rounding mode: rounding away from zero a tie is rounding up for positive
        // values and down for negative ones.
        char expected[400];
        if (tie) std::fesetround(value > 0 ? FE_UPWARD : FE_DOWNWARD);
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        // Set back before formatFixed runs and before the next value is calculated, so that both
        // work in the usual rounding mode.
        std::fesetround(FE_TONEAREST);
        ASSERT_EQ(formatFixed(value, decimals).toStdString(), std::string(expected)) << exact << " / " << decimals;
        // The conditional picks the counter itself, not a copy, so the increment reaches ties or
        // others.
        ++(tie ? ties : others);
    }
    // Without these minimums the test could pass while hardly meeting a tie, or hardly anything
    // else.
    EXPECT_GT(ties, 100);
    EXPECT_GT(others, 15000);
}

TEST(NumberFormat, TrimmingDropsTrailingZerosAndABarePointOnly) {
    // Zeros are dropped only behind a decimal point, so "1500" and "100" keep theirs. The sign
    // stays, which turns "-0.0" into "-0".
    const std::pair<const char*, const char*> texts[] = {
        {"72.50", "72.5"}, {"72.0", "72"}, {"72.00", "72"}, {"10.10", "10.1"}, {"1500", "1500"},
        {"100", "100"},    {"-0.0", "-0"}, {"0.0", "0"},    {"0.05", "0.05"},  {"", ""},
    };
    for (const auto& [text, trimmed] : texts) {
        EXPECT_EQ(trimTrailingZeros(QString::fromLatin1(text)), QString::fromLatin1(trimmed)) << text;
    }
    // The value is rounded before the zeros go: 100.004 at two decimals is 100.00 and ends up as
    // "100".
    const std::tuple<double, int, const char*> values[] = {
        {72.0, 1, "72"}, {72.5, 1, "72.5"}, {72.25, 1, "72.3"}, {0.04, 1, "0"},
        {-0.04, 1, "-0"}, {1500, 0, "1500"}, {100.004, 2, "100"}, {3.1069, 2, "3.11"},
    };
    for (const auto& [value, decimals, text] : values) {
        EXPECT_EQ(formatTrimmed(value, decimals), QString::fromLatin1(text)) << value;
    }
}

TEST(NumberFormat, SignedChangeUsesPlusOrTheMinusSignAndNoSignForZero) {
    // The sign follows the rounded value: 0.05 becomes 0.1 and gets a plus, while 0.04 becomes
    // zero and gets none. A small negative change gives "0" here, where formatTrimmed gives "-0".
    const std::tuple<double, int, QString> cases[] = {
        {-1.26, 1, minus("1.3")},
        {1.8, 1, QStringLiteral("+1.8")},
        {0.05, 1, QStringLiteral("+0.1")},
        {-0.05, 1, minus("0.1")},
        {2.5, 0, QStringLiteral("+3")},
        {0.04, 1, QStringLiteral("0")},
        {-0.04, 1, QStringLiteral("0")},
        {0.0, 1, QStringLiteral("0")},
        {-0.0, 1, QStringLiteral("0")},
        {kInf, 1, QStringLiteral("+Infinity")},
        {-kInf, 1, minus("Infinity")},
        {kNaN, 1, QStringLiteral("NaN")},
    };
    for (const auto& [change, decimals, text] : cases) {
        EXPECT_EQ(formatSignedChange(change, decimals), text) << change;
    }
    // The rows above compare with kMinusSign whatever character it holds; this makes sure that it
    // is not the plain hyphen.
    EXPECT_FALSE(formatSignedChange(-3, 0).contains(QLatin1Char('-')));
}

TEST(NumberFormat, BinaryAndShortestTextRoundingDifferWhereTheDecimalLooksLikeAHalf) {
    struct Case {
        double value;
        int decimals;
        double binary;    // from the exact binary value
        double shortest;  // from the shortest round-trip text
    };
    // 0.15 is stored slightly below its decimal value, so the binary reading gives 0.1, while its
    // text is a true half and gives 0.2. 72.25 is exact in binary, so both agree. The largest and
    // smallest rows check that scaling neither overflows nor leaves a remnant.
    const Case cases[] = {
        {72.25, 1, 72.3, 72.3},  {0.15, 1, 0.1, 0.2},      {1.005, 2, 1.0, 1.01},   {2.675, 2, 2.67, 2.68},
        {-2.25, 1, -2.3, -2.3},  {-2.5, 0, -3, -3},         {9.95, 1, 9.9, 10.0},    {0.45, 1, 0.5, 0.5},
        {123.456, 0, 123, 123},  {0.04, 1, 0, 0},           {1e300, 1, 1e300, 1e300}, {5e-324, 1, 0, 0},
        {10.866141732283467, 1, 10.9, 10.9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfAwayFromZero(c.value, c.decimals), c.binary) << c.value;
        EXPECT_EQ(roundShortestHalfAwayFromZero(c.value, c.decimals), c.shortest) << c.value;
    }
    // Zero and negative zero compare equal, so the kept sign needs a check of its own.
    EXPECT_TRUE(std::signbit(roundShortestHalfAwayFromZero(-0.04, 1)));
    for (const double special : {kInf, -kInf}) {
        EXPECT_EQ(roundHalfAwayFromZero(special, 1), special);
        EXPECT_EQ(roundShortestHalfAwayFromZero(special, 1), special);
    }
    // NaN is unequal even to itself, so it cannot go through EXPECT_EQ like the infinities.
    EXPECT_TRUE(std::isnan(roundHalfAwayFromZero(kNaN, 1)));
    EXPECT_TRUE(std::isnan(roundShortestHalfAwayFromZero(kNaN, 1)));
}

TEST(NumberFormat, ShortestRoundTripText) {
    // The third column differs from the second only for whole numbers written without an exponent,
    // which gain ".0": 100 becomes "100.0", but "1e+21" stays as it is. The sum of 0.1 and 0.2
    // needs all 17 digits to be told apart from 0.3.
    const std::tuple<double, const char*, const char*> cases[] = {
        {72.25, "72.25", "72.25"},
        {0.1, "0.1", "0.1"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {100, "100", "100.0"},
        {9, "9", "9.0"},
        {-0.0, "-0", "-0.0"},
        {1e21, "1e+21", "1e+21"},
        {1e-7, "1e-07", "1e-07"},
        {5e-324, "5e-324", "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {kNaN, "NaN", "NaN"},
        {-kInf, "-Infinity", "-Infinity"},
    };
    for (const auto& [value, shortest, real] : cases) {
        EXPECT_EQ(shortestRoundTrip(value), QString::fromLatin1(shortest));
        EXPECT_EQ(shortestRealText(value), QString::fromLatin1(real));
        // Reading back is checked for finite values only, since NaN would not equal itself.
        if (std::isfinite(value)) {
            EXPECT_EQ(shortestRoundTrip(value).toDouble(), value) << shortest;
        }
    }
}

// The plain range ends at 1e21 and starts at 1e-6; outside it the exponent carries its sign and no padding.
TEST(NumberFormat, EcmaScriptNumberText) {
    // The exponent sets this apart from shortestRoundTrip, which pads 1e-7 to "1e-07". The second
    // text again adds ".0" to whole numbers in the plain range, so 1e20 gets it and 1e21 does not.
    const std::tuple<double, const char*, const char*> cases[] = {
        {5, "5", "5.0"},
        {3.5, "3.5", "3.5"},
        {-2.5, "-2.5", "-2.5"},
        {0.0, "0", "0.0"},
        {1e20, "100000000000000000000", "100000000000000000000.0"},
        {1e21, "1e+21", "1e+21"},
        {1.5e21, "1.5e+21", "1.5e+21"},
        {0.000001, "0.000001", "0.000001"},
        {1e-7, "1e-7", "1e-7"},
        {-1.25e-8, "-1.25e-8", "-1.25e-8"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {kNaN, "NaN", "NaN"},
    };
    for (const auto& [value, number, real] : cases) {
        EXPECT_EQ(ecmaScriptNumber(value), QString::fromLatin1(number));
        EXPECT_EQ(ecmaScriptReal(value), QString::fromLatin1(real));
    }
}

TEST(NumberFormat, ByteSizesStepAtBinaryBoundaries) {
    // KB is shown without decimals, MB with one and GB with two. 1535 bytes are just under 1.5 KB
    // and give "1 KB", 1536 are exactly 1.5 and give "2 KB". The unit is chosen by the byte count
    // before rounding, so 1048575 shows as "1024 KB" and not as "1.0 MB".
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},          {1023, "1023 B"},       {1024, "1 KB"},          {1535, "1 KB"},
        {1536, "2 KB"},      {1048575, "1024 KB"},   {1048576, "1.0 MB"},     {1572864, "1.5 MB"},
        {1073741823, "1024.0 MB"}, {1073741824, "1.00 GB"}, {5905580032, "5.50 GB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(formatByteSize(bytes), QString::fromLatin1(expected)) << bytes;
}

TEST(NumberFormat, GroupedPutsCommasBetweenThousands) {
    // Groups are counted from the right and the sign is no digit, so -999999 has no comma straight
    // after the minus. The smallest value is included because it cannot be negated within 64 bits.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {1234567, "1,234,567"}, {-999999, "-999,999"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(formatGrouped(value), QString::fromLatin1(expected)) << value;
}

}  // namespace
}  // namespace tvl
