#pragma once

// An exact decimal number for amounts of money: any number of digits, added, subtracted and multiplied without
// rounding. Amounts are stored as text; parse refuses anything that is not a plain decimal number, and toString
// writes the one canonical text of a value. The only rounding is rounded(), halves away from zero.

#include <QString>

#include <compare>
#include <optional>
#include <vector>

namespace tvl {

class Decimal {
public:
    // The caps on what parse reads: a text longer than this, or an exponent above this, is not a number.
    static constexpr qsizetype kMaxTextLength = 400;
    static constexpr int kMaxExponent = 400;

    Decimal() = default;  // zero

    // The whole text must be `[+-]? (D+ ("." D*)? | "." D+) ([eE] [+-]? D+)?` with ASCII digits: "12.50", "-3",
    // "+0.25", ".5", "5.", "1e-7", "2.5E3". Spaces, grouping commas, currency signs, "." alone and "e3" are not
    // numbers; neither is a text over kMaxTextLength characters or one whose exponent passes kMaxExponent.
    static std::optional<Decimal> parse(const QString& text);
    // parse, with anything that is not a number counting as zero: how stored amounts enter sums.
    static Decimal parseOrZero(const QString& text);
    static Decimal parseOrZero(const std::optional<QString>& text);
    // The exact value of the shortest decimal text that reads back as `value`: 0.1 is exactly 0.1. None for NaN
    // and the infinities.
    static std::optional<Decimal> fromDouble(double value);
    static Decimal fromInteger(qint64 value);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const { return *this + -other; }
    Decimal operator*(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

    // The value times 10^places (negative places divide): 8.25 shifted by -2 is 0.0825. Exact.
    Decimal shifted(int places) const;
    // Rounded to `places` digits after the point, halves away from zero: 0.005 gives 0.01 and -0.005 gives -0.01
    // at two places; a value with no more digits than that is returned unchanged.
    Decimal rounded(int places = 2) const;

    bool isZero() const { return digits_.empty(); }
    bool isNegative() const { return negative_; }
    bool isPositive() const { return !negative_ && !digits_.empty(); }
    // Digits after the point in the canonical text: 0 for 120, 3 for 0.125.
    int decimalPlaces() const { return scale_; }

    // The canonical text: no exponent, no trailing fraction zeros, no leading zeros but the one before a point,
    // "-" only below zero: "7.53", "-0.001", "120", "0".
    QString toString() const;
    // Rounded to `places` (as rounded()) and written with exactly that many digits after the point: 4 at two
    // places is "4.00", 2.005 is "2.01". The sign is the rounded value's: -0.001 is "0.00".
    QString toFixedText(int places) const;

    friend bool operator==(const Decimal& a, const Decimal& b) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    // The value is (−1 if negative_) × digits_ × 10^(−scale_); digits_ holds base-10 digits, most significant
    // first, without leading zeros, and there is no trailing zero when scale_ > 0. Zero is no digits, not negative.
    bool negative_ = false;
    std::vector<int> digits_;
    int scale_ = 0;

    void normalise();
};

}  // namespace tvl
