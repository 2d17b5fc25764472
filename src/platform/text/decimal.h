#pragma once

// An exact decimal number for amounts of money: any number of digits, added and multiplied without rounding.
// Amounts are stored as text; parse refuses anything that is not a plain decimal number.

#include <QString>

#include <optional>
#include <vector>

namespace tvl {

class Decimal {
public:
    Decimal() = default;  // zero

    // "12.50", "-3", "+0.25", ".5", "1e-7", "2.5E3". Spaces, thousands separators, other signs or an exponent
    // beyond 400 are refused, as is a text over 400 characters.
    static std::optional<Decimal> parse(const QString& text);
    // The exact value of the shortest decimal text that reads back as `value`: 0.1 is exactly 0.1. None for NaN
    // and the infinities.
    static std::optional<Decimal> fromDouble(double value);

    Decimal operator+(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }

    bool isZero() const { return digits_.empty(); }
    bool isNegative() const { return negative_; }
    // Every significant digit, without trailing zeros after the point: "7.53", "-0.001", "120", "0".
    QString toString() const;

    friend bool operator==(const Decimal& a, const Decimal& b) = default;

private:
    // The value is (−1 if negative_) × digits_ × 10^(−scale_); digits_ holds base-10 digits, most significant
    // first, without leading zeros, and there is no trailing zero when scale_ > 0. Zero is no digits, not negative.
    bool negative_ = false;
    std::vector<int> digits_;
    int scale_ = 0;

    void normalise();
};

}  // namespace tvl
