/*
 * Turns amounts and billing keys into display text. An amount passes from stored text to a
 * decimal, then to fixed two-place digits, which are grouped and joined with a symbol or code; the
 * sign is set aside at the start and put back last.
 */
#include "domain/coaching/money_format.h"

namespace tvl {
namespace {

QString moneySymbol(const QString& code) {
    struct Entry {
        const char* code;
        const char* symbol;
    };
    static const Entry symbols[] = {
        {"USD", "$"},   {"CAD", "CA$"}, {"AUD", "A$"}, {"EUR", "\u20ac"}, {"GBP", "\u00a3"},
        {"NZD", "NZ$"}, {"ZAR", "R"},   {"JPY", "\u00a5"}, {"INR", "\u20b9"},
    };
    // Codes match exactly, case included; an empty result tells the caller to write the code after
    // the number instead.
    for (const Entry& e : symbols)
        if (code == QLatin1String(e.code)) return QString::fromUtf8(e.symbol);
    return {};
}

// "1234567.50" as "1,234,567.50": the digits before the point in groups of three.
QString moneyGroupedDigits(const QString& fixed) {
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const qsizetype whole = point < 0 ? fixed.size() : point;
    QString out;
    out.reserve(fixed.size() + whole / 3);
    for (qsizetype i = 0; i < whole; ++i) {
        // A comma goes in wherever a multiple of three digits remains: in "1234567.50" that is
        // before the 2 and before the 5. A leading minus would be counted as a digit, turning
        // "-123" into "-,123", so callers pass an unsigned number.
        if (i > 0 && (whole - i) % 3 == 0) out += QLatin1Char(',');
        out += fixed.at(i);
    }
    out += fixed.mid(whole);
    return out;
}

}  // namespace

QString formatMoney(const Decimal& amount, const QString& currencyCode) {
    // Taken off here so that the minus ends up before the symbol and not between symbol and
    // digits.
    const bool negative = amount.isNegative();
    const QString number = moneyGroupedDigits((negative ? -amount : amount).toFixedText(2));
    const QString symbol = moneySymbol(currencyCode);
    const QString text = symbol.isEmpty() ? number + QLatin1Char(' ') + currencyCode : symbol + number;
    return negative ? QLatin1Char('-') + text : text;
}

QString formatMoneyString(const std::optional<QString>& storedText, const QString& currencyCode) {
    static const QString dash = QStringLiteral("\u2014");
    if (!storedText) return dash;
    const QString trimmed = storedText->trimmed();
    if (trimmed.isEmpty()) return dash;
    // Text that does not parse shows the dash, not a zero amount, so it cannot be mistaken for a
    // real "$0.00".
    const std::optional<Decimal> value = Decimal::parse(trimmed);
    return value ? formatMoney(*value, currencyCode) : dash;
}

QString billingFrequencyLabel(const QString& key) {
    struct Entry {
        const char* key;
        const char* label;
    };
    static const Entry labels[] = {
        {"oneTime", "One-off"},     {"weekly", "Weekly"},       {"biweekly", "Fortnightly"},
        {"monthly", "Monthly"},     {"quarterly", "Quarterly"}, {"annual", "Yearly"},
        {"perSession", "Per session"},
    };
    for (const Entry& e : labels)
        if (key == QLatin1String(e.key)) return QString::fromLatin1(e.label);
    return key;
}

}  // namespace tvl
