/*
 * Tests how money amounts and billing frequencies are turned into text. Amounts go through Decimal
 * and come out with two decimals and grouped thousands; stored text that cannot be parsed becomes
 * a dash.
 */
#include "domain/coaching/money_format.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(MoneyFormat, WritesAmountsWithSymbolOrCode) {
    struct Case {
        const char* amount;
        const char* code;
        const char* text;
    };
    // Halves round away from zero, so -12.345 becomes 12.35 behind its minus sign, and a carry can
    // add a group, as 999.999 does. The sign survives rounding to zero. Codes are case-sensitive:
    // "usd" has no symbol and is written after the amount. 2.005 and the 24-digit amount would not
    // survive a trip through double.
    const Case cases[] = {
        {"1234.5", "USD", "$1,234.50"},
        {"1000000", "EUR", "\u20ac1,000,000.00"},
        {"999.999", "GBP", "\u00a31,000.00"},
        {"12", "CHF", "12.00 CHF"},
        {"12", "usd", "12.00 usd"},
        {"-12.345", "CAD", "-CA$12.35"},
        {"-0.001", "USD", "-$0.00"},
        {"-1234.5", "CHF", "-1,234.50 CHF"},
        {"5", "JPY", "\u00a55.00"},
        {"2.005", "AUD", "A$2.01"},
        {"0.5", "NZD", "NZ$0.50"},
        {"0", "ZAR", "R0.00"},
        {"999", "INR", "\u20b9999.00"},
        {"123456789012345678901234.5", "USD", "$123,456,789,012,345,678,901,234.50"},
    };
    for (const Case& c : cases) {
        const auto amount = Decimal::parse(QString::fromLatin1(c.amount));
        ASSERT_TRUE(amount) << c.amount;
        EXPECT_EQ(formatMoney(*amount, QString::fromLatin1(c.code)), QString::fromUtf8(c.text))
            << c.amount << " " << c.code;
    }
}

TEST(MoneyFormat, StoredTextThatIsNotAnAmountIsADash) {
    const QString dash = QStringLiteral("\u2014");
    EXPECT_EQ(formatMoneyString(std::nullopt), dash);
    // Grouped or prefixed text is rejected, so formatted output can't be read back as an amount.
    for (const char* text : {"", "   ", "abc", "1,000", "$5", "."})
        EXPECT_EQ(formatMoneyString(QString::fromLatin1(text)), dash) << '"' << text << '"';
    // Surrounding spaces are ignored, and the currency defaults to US dollars when no code is
    // given.
    EXPECT_EQ(formatMoneyString(QStringLiteral(" 7.5 ")), QStringLiteral("$7.50"));
    EXPECT_EQ(formatMoneyString(QStringLiteral("7.5"), QStringLiteral("AUD")), QStringLiteral("A$7.50"));
}

TEST(MoneyFormat, NamesBillingFrequencies) {
    EXPECT_EQ(billingFrequencyLabel(QStringLiteral("biweekly")), QStringLiteral("Fortnightly"));
    EXPECT_EQ(billingFrequencyLabel(QStringLiteral("oneTime")), QStringLiteral("One-off"));
    EXPECT_EQ(billingFrequencyLabel(QStringLiteral("perSession")), QStringLiteral("Per session"));
    EXPECT_EQ(billingFrequencyLabel(QStringLiteral("annual")), QStringLiteral("Yearly"));
    // The label of "biweekly" is not itself a key; unknown text comes back unchanged.
    EXPECT_EQ(billingFrequencyLabel(QStringLiteral("fortnightly")), QStringLiteral("fortnightly"));
}

}  // namespace
}  // namespace tvl
