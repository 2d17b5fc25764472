#include "platform/text/decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace tvl {
namespace {

TEST(Decimal, ReadsPlainDecimalTextAndRefusesTheRest) {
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
        ASSERT_EQ(d.has_value(), c.value.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->toString(), QString::fromLatin1(*c.value)) << c.text;
        }
    }
    EXPECT_EQ(Decimal::parse(QString(401, QLatin1Char('1'))), std::nullopt);
}

TEST(Decimal, AddsAndMultipliesExactly) {
    const auto d = [](const char* t) { return *Decimal::parse(QString::fromLatin1(t)); };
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
        EXPECT_EQ((d(c.b) + d(c.a)).toString(), QString::fromLatin1(c.sum)) << c.b << " + " << c.a;
        EXPECT_EQ((d(c.a) * d(c.b)).toString(), QString::fromLatin1(c.product)) << c.a << " * " << c.b;
    }
    EXPECT_EQ(d("1.50") + d("0"), d("1.5"));
    EXPECT_FALSE((d("-1") * d("0")).isNegative());
}

TEST(Decimal, ADoubleCountsAsItsShortestText) {
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::fromDouble(2.0)->toString(), QStringLiteral("2"));
    EXPECT_EQ(Decimal::fromDouble(1e21)->toString(), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(Decimal::fromDouble(-2.5e-7)->toString(), QStringLiteral("-0.00000025"));
    EXPECT_EQ(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(Decimal::fromDouble(-std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace tvl
