#pragma once

// The one place where numbers become text for display. Every fixed-decimal text in the program comes from here so
// that rounding is the same everywhere: the C library rounds exact ties to even (printf("%.1f", 72.25) gives
// "72.2"), while we round them away from zero ("72.3").

#include <QString>

namespace tvl {

// U+2212 MINUS SIGN, used only in signed changes; plain numbers keep the ASCII hyphen-minus.
inline constexpr char16_t kMinusSign = u'\u2212';

// Fixed-point text with exactly `decimals` digits after the point (no point for 0 decimals), rounded from the
// exact binary value with halves away from zero: 72.25 gives "72.3", while 1.005 (stored as 1.00499999...) gives
// "1.00". Negative values start with "-", also when they round to zero (-0.04 gives "-0.0"); negative zero does
// not. No grouping separators. `decimals` is clamped to 0..1074 (a double has no digits beyond that). NaN and
// infinities give "NaN", "Infinity" and "-Infinity".
QString formatFixed(double value, int decimals);

// A whole number, halves away from zero: "143"; a value that rounds to zero is "0", never "-0".
QString wholeNumberText(double value);

// Removes trailing "0"s after a decimal point and then a bare point ("72.50" -> "72.5", "72.0" -> "72");
// a text without "." is returned as it is ("1500").
QString trimTrailingZeros(const QString& text);

// formatFixed followed by trimTrailingZeros: "72", "72.5", "-0".
QString formatTrimmed(double value, int decimals);

// A signed change: "+" or U+2212 before the trimmed magnitude; "0" without a sign when the magnitude shows as
// zero at `decimals`. NaN gives "NaN" (a sign would claim a direction it does not have).
QString formatSignedChange(double change, int decimals);

// The double nearest to `value` rounded to `decimals` places from its exact binary value, halves away from zero
// (agrees digit for digit with formatFixed). NaN and infinities come back unchanged.
double roundHalfAwayFromZero(double value, int decimals);

// Rounds the shortest round-trip decimal text of `value` instead of its binary value, halves away from zero:
// 0.15 (stored as 0.1499999...) gives 0.2 and -2.25 gives -2.3, as a person reading the number expects.
// NaN and infinities come back unchanged.
double roundShortestHalfAwayFromZero(double value, int decimals);

// The shortest text that reads back as the same double, in whichever of plain or exponent form is shorter
// ("72.25", "100", "1e+21", "1e-07", "-0"). NaN and infinities give "NaN", "Infinity" and "-Infinity".
QString shortestRoundTrip(double value);

// shortestRoundTrip, but a whole number in plain form reads as a real: "100.0", "9.0", "-0.0"; "10.9" and
// "1e+21" are unchanged.
QString shortestRealText(double value);

// ECMAScript's Number-to-String: the shortest digits that read back as the value, in plain notation from 1e-6 up
// to 1e21 and otherwise as a mantissa and a signed exponent with no padding ("100", "0.000001", "1e-7",
// "1.5e+21", "-2.5"). NaN and infinities give "NaN", "Infinity" and "-Infinity".
QString ecmaScriptNumber(double value);
// The same, with a whole number in plain notation written as a real ("5.0", "-0.0"; "3.5" and "1e+21" unchanged).
QString ecmaScriptReal(double value);

// A whole number with "," between groups of three digits: "1,234,567", "-1,000", "999".
QString formatGrouped(qint64 value);

// A size in bytes in binary steps, halves away from zero: "512 B", "1024 KB", "1.0 MB", "1.00 GB".
QString formatByteSize(qint64 bytes);

}  // namespace tvl
