/*
 * Turns numbers into display text and rounds doubles on their decimal digits instead of with
 * binary arithmetic. The fixed-decimal path writes out the value's full expansion, rounds those
 * characters by hand, then either wraps them in a QString or parses them back to a double, so both
 * results come from the same digits. The shortest forms start from std::to_chars and differ in how
 * they lay the digits out. The rounding helpers see magnitudes alone: the public functions settle
 * NaN and infinities first and put the sign back last. Nothing is kept between calls.
 */
#include "platform/text/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {
namespace {

// A double has at most 1074 binary fraction digits, and each needs exactly one decimal digit.
constexpr int kMaxDecimals = 1074;

QString nonFiniteText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// How many decimal digits the exact value of a finite double has after the point: x = m * 2^k with m odd has
// -k of them when k < 0 (2^-k = 5^k / 10^k), none otherwise.
int exactFractionDigits(double value) {
    if (value == 0) return 0;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction * 2^exponent
    // The fraction lies in [0.5, 1) and a double has at most 53 significant bits, so scaling by
    // 2^53 gives a whole number and the cast loses nothing.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    // For 0.75 the exponent is 0 and the mantissa 3 * 2^51, so k = 0 - 53 + 51 = -2: two digits.
    const int k = exponent - 53 + std::countr_zero(mantissa);
    return k >= 0 ? 0 : -k;
}

// The exact decimal expansion of |value| (finite) without a sign, e.g. "0.1000000000000000055511151231257827...".
std::string exactMagnitude(double value) {
    // Integer part up to 309 digits, the point, up to 1074 fraction digits.
    std::array<char, 1400> buffer{};
    // With this precision to_chars has nothing left to round. Rounding here as well as in
    // roundDecimalText could lift a value just under a half to a half, and then up.
    const int precision = exactFractionDigits(value);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr);
}

// The shortest round-trip text of |value| (finite) in plain notation without a sign.
std::string shortestMagnitude(double value) {
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

// Rounds an unsigned plain decimal text ("123.4567", "12") to `decimals` fraction digits, halves up. The text is
// taken as the exact number, so a first dropped digit of 5 or more means "at least half": round up.
std::string roundDecimalText(std::string_view text, int decimals) {
    const std::size_t point = text.find('.');
    // Integer and kept fraction digits sit together without the point, so a carry can run from one
    // into the other. Without a point, `point` is npos and substr takes the whole text.
    std::string digits(text.substr(0, point));
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Callers clamp `decimals` first: a negative one would wrap to a huge count here.
    const auto wanted = static_cast<std::size_t>(decimals);
    const std::size_t kept = std::min(fraction.size(), wanted);
    digits.append(fraction.substr(0, kept));
    digits.append(wanted - kept, '0');
    if (fraction.size() > wanted && fraction[wanted] >= '5') {
        auto it = digits.rbegin();
        // The carry turns trailing nines to zeros and may need a new leading digit: "9.96" to one
        // decimal is "99", then "00", then "100", and with the point "10.0".
        for (; it != digits.rend() && *it == '9'; ++it) *it = '0';
        if (it == digits.rend()) {
            digits.insert(digits.begin(), '1');
        } else {
            ++*it;
        }
    }
    if (decimals > 0) digits.insert(digits.end() - decimals, '.');
    return digits;
}

double parseDecimal(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and expects the "." that the helpers write. If it cannot
    // convert the text, `value` stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int clampDecimals(int decimals) { return std::clamp(decimals, 0, kMaxDecimals); }

}  // namespace

QString formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const std::string digits = roundDecimalText(exactMagnitude(value), clampDecimals(decimals));
    const QString text = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
    // Negative zero is not less than zero, so it gets no sign.
    return value < 0 ? QLatin1Char('-') + text : text;
}

// Rounding first turns -0.4 into negative zero, which formatFixed writes without a sign;
// formatFixed alone would give "-0".
QString wholeNumberText(double value) { return formatFixed(roundHalfAwayFromZero(value, 0), 0); }

QString trimTrailingZeros(const QString& text) {
    // Without this check the loop would eat the zeros of a whole number, making "1500" into "15".
    if (!text.contains(QLatin1Char('.'))) return text;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('0')) --end;
    if (end > 0 && text.at(end - 1) == QLatin1Char('.')) --end;
    return text.left(end);
}

QString formatTrimmed(double value, int decimals) { return trimTrailingZeros(formatFixed(value, decimals)); }

QString formatSignedChange(double change, int decimals) {
    if (std::isnan(change)) return nonFiniteText(change);
    const QString magnitude = formatTrimmed(std::fabs(change), decimals);
    // The test is on the rounded text, so 0.04 at one decimal gives "0.0", then "0", and gets no
    // sign.
    if (magnitude == QLatin1String("0")) return magnitude;
    return (change > 0 ? QString(QLatin1Char('+')) : QString(QChar(kMinusSign))) + magnitude;
}

double roundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double magnitude = parseDecimal(roundDecimalText(exactMagnitude(value), clampDecimals(decimals)));
    // signbit, unlike a comparison with 0, also keeps the sign of negative zero.
    return std::signbit(value) ? -magnitude : magnitude;
}

double roundShortestHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // At two decimals 1.005 is read as "1.005" and gives 1.01, where roundHalfAwayFromZero sees
    // 1.00499... and gives 1.
    const double magnitude = parseDecimal(roundDecimalText(shortestMagnitude(value), clampDecimals(decimals)));
    return std::signbit(value) ? -magnitude : magnitude;
}

QString shortestRoundTrip(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString shortestRealText(double value) {
    QString text = shortestRoundTrip(value);
    // The finite check keeps ".0" off "NaN" and "Infinity", which have neither a point nor an "e".
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QLatin1String(".0");
    }
    return text;
}

namespace {

// The digits of a finite, positive double in ECMAScript's form.
std::string ecmaScriptMagnitude(double v) {
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    const std::string sci(buf.data(), res.ptr);
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // stoi takes the sign and drops the padding, so "-07" becomes -7.
    const int exponent = std::stoi(sci.substr(e + 1));
    const int k = static_cast<int>(digits.size());
    // The value is 0.DIGITS * 10^n, so n says where the point falls among the k digits.
    const int n = exponent + 1;
    // 1500 is "1.5e+03": digits "15", k = 2, n = 4, so two zeros are appended.
    if (k <= n && n <= 21) return digits + std::string(static_cast<size_t>(n - k), '0');
    if (0 < n && n <= 21) return digits.substr(0, static_cast<size_t>(n)) + '.' + digits.substr(static_cast<size_t>(n));
    // 0.00015 has digits "15" and n = -3, so three zeros go between the point and the digits.
    if (-6 < n && n <= 0) return "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    // Here n is above 21 or below -5: 1e-7 has n = -6 and shows the exponent -7.
    const int shown = n - 1;
    std::string out = digits.substr(0, 1);
    if (k > 1) out += '.' + digits.substr(1);
    out += 'e';
    out += shown < 0 ? '-' : '+';
    out += std::to_string(std::abs(shown));
    return out;
}

}  // namespace

QString ecmaScriptNumber(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return QStringLiteral("0");
    const std::string text = ecmaScriptMagnitude(std::fabs(value));
    return (value < 0 ? QStringLiteral("-") : QString()) + QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString ecmaScriptReal(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    // Zero is settled here because ecmaScriptNumber drops its sign.
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    QString text = ecmaScriptNumber(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
    return text;
}

QString formatGrouped(qint64 value) {
    // The magnitude as unsigned, so that the smallest qint64 has one too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString digits = QString::number(magnitude);
    // Working from the right keeps the positions still to come valid: 1234567 gets commas at 4 and
    // then 1. Stopping at 0 keeps a comma from leading "999".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatByteSize(qint64 bytes) {
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    const double n = static_cast<double>(bytes);
    // The unit is chosen from the byte count before rounding, so 1048575 bytes show as "1024 KB".
    // Negative counts end here too.
    if (bytes < kb) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mb) return formatFixed(n / kb, 0) + QStringLiteral(" KB");
    if (bytes >= gb) return formatFixed(n / gb, 2) + QStringLiteral(" GB");
    return formatFixed(n / mb, 1) + QStringLiteral(" MB");
}

}  // namespace tvl
