/*
 * Does exact decimal arithmetic digit by digit on lists with the most significant digit first,
 * next to a sign and a scale. Parsing, conversions and arithmetic first build raw digits and a raw
 * scale, then normalise() brings them to the one form each value has. The memberwise equality,
 * isZero() and toString() depend on that form, so a new operation must end there too. Subtraction
 * and ordering run through addition of the negated value, and fixed-width text through rounded()
 * and toString().
 */
#include "platform/text/decimal.h"

#include "platform/text/number_format.h"

#include <algorithm>

namespace tvl {

namespace {

// Magnitudes with the same scale, as digit lists; -1, 0 or 1.
int compareDigits(const std::vector<int>& a, const std::vector<int>& b) {
    // A longer list is the larger number only when neither has leading zeros, so operator+ strips
    // both before comparing.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::vector<int> addDigits(const std::vector<int>& a, const std::vector<int>& b) {
    // The extra front cell takes the last carry, as in 99 + 1 = 100; without a carry it stays 0
    // and normalise() strips it.
    std::vector<int> out(std::max(a.size(), b.size()) + 1, 0);
    int carry = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        int sum = carry;
        if (i < a.size()) sum += a[a.size() - 1 - i];
        if (i < b.size()) sum += b[b.size() - 1 - i];
        out[out.size() - 1 - i] = sum % 10;
        carry = sum / 10;
    }
    return out;
}

// a − b for a ≥ b.
std::vector<int> subtractDigits(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out(a.size(), 0);
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // For 12 − 5 the last place gives 2 − 5 = −3, stored as 7 with a borrow of 1. With a ≥ b
        // no borrow is left at the end.
        int d = a[a.size() - 1 - i] - borrow - (i < b.size() ? b[b.size() - 1 - i] : 0);
        borrow = d < 0 ? 1 : 0;
        out[out.size() - 1 - i] = d + 10 * borrow;
    }
    return out;
}

void stripLeadingZeros(std::vector<int>& d) {
    const auto first = std::find_if(d.begin(), d.end(), [](int x) { return x != 0; });
    d.erase(d.begin(), first);
}

}  // namespace

void Decimal::normalise() {
    stripLeadingZeros(digits_);
    // 12.50 arrives as digits 1250 with scale 2 and leaves as 125 with scale 1. Zeros of a whole
    // number stay, as scale 0 ends the loop.
    while (scale_ > 0 && !digits_.empty() && digits_.back() == 0) {
        digits_.pop_back();
        --scale_;
    }
    // Zero must be settled before the padding below, or "0e5" would gain five zero digits and no
    // longer count as zero. Clearing the sign makes "-0" equal "0".
    if (digits_.empty()) {
        negative_ = false;
        scale_ = 0;
    }
    if (scale_ < 0) {  // whole numbers keep scale 0 with their zeros written out
        // "2.5E3" comes here as digits 25 with scale −2 and becomes 2500.
        digits_.insert(digits_.end(), static_cast<size_t>(-scale_), 0);
        scale_ = 0;
    }
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxTextLength) return std::nullopt;
    Decimal d;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        d.negative_ = text[0] == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            d.digits_.push_back(c.unicode() - '0');
            if (point) ++d.scale_;
            anyDigit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            // A second point also stops here, and the exponent check below then refuses it.
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E')) return std::nullopt;
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            minus = text[i] == QLatin1Char('-');
            ++i;
        }
        if (i == text.size()) return std::nullopt;
        int exponent = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            exponent = exponent * 10 + (c.unicode() - '0');
            // Checking after each digit keeps a long exponent from overflowing the int.
            if (exponent > kMaxExponent) return std::nullopt;
        }
        // A positive exponent lowers the scale, possibly below zero: "2.5E3" gives 1 − 3 = −2,
        // while "1e-7" gives 7.
        d.scale_ -= minus ? -exponent : exponent;
    }
    d.normalise();
    return d;
}

Decimal Decimal::parseOrZero(const QString& text) { return parse(text).value_or(Decimal()); }

Decimal Decimal::parseOrZero(const std::optional<QString>& text) { return text ? parseOrZero(*text) : Decimal(); }

Decimal Decimal::fromInteger(qint64 value) {
    Decimal d;
    d.negative_ = value < 0;
    // Through the unsigned magnitude, so the most negative value has one too.
    quint64 magnitude = d.negative_ ? quint64(0) - quint64(value) : quint64(value);
    // Digits come out lowest first, so each goes in at the front. Zero skips the loop and keeps no
    // digits.
    while (magnitude > 0) {
        d.digits_.insert(d.digits_.begin(), int(magnitude % 10));
        magnitude /= 10;
    }
    d.normalise();
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (value != value || value - value != 0) return std::nullopt;  // NaN or an infinity
    return parse(shortestRoundTrip(value));
}

Decimal Decimal::operator+(const Decimal& other) const {
    if (isZero()) return other;
    if (other.isZero()) return *this;
    const int scale = std::max(scale_, other.scale_);
    std::vector<int> a = digits_;
    std::vector<int> b = other.digits_;
    // Padding brings both to the same scale so that digits line up: 1.5 + 0.25 becomes 150 + 25 at
    // scale 2, giving 1.75.
    a.insert(a.end(), static_cast<size_t>(scale - scale_), 0);
    b.insert(b.end(), static_cast<size_t>(scale - other.scale_), 0);
    stripLeadingZeros(a);
    stripLeadingZeros(b);
    Decimal out;
    out.scale_ = scale;
    if (negative_ == other.negative_) {
        out.digits_ = addDigits(a, b);
        out.negative_ = negative_;
    } else if (compareDigits(a, b) >= 0) {
        out.digits_ = subtractDigits(a, b);
        out.negative_ = negative_;
    } else {
        // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: 1 +
        // (−3) is −(3 − 1).
        out.digits_ = subtractDigits(b, a);
        out.negative_ = other.negative_;
    }
    out.normalise();
    return out;
}

Decimal Decimal::operator*(const Decimal& other) const {
    if (isZero() || other.isZero()) return {};
    std::vector<int> product(digits_.size() + other.digits_.size(), 0);
    for (size_t i = digits_.size(); i-- > 0;) {
        int carry = 0;
        for (size_t j = other.digits_.size(); j-- > 0;) {
            int& cell = product[i + j + 1];
            // At most 9 + 81 + 9 = 99, so the carry stays a single digit.
            const int sum = cell + digits_[i] * other.digits_[j] + carry;
            cell = sum % 10;
            carry = sum / 10;
        }
        // Rows processed earlier wrote only to cells right of this one, so it is still 0 and ends
        // as one digit.
        product[i] += carry;
    }
    Decimal out;
    out.digits_ = std::move(product);
    out.scale_ = scale_ + other.scale_;
    out.negative_ = negative_ != other.negative_;
    out.normalise();
    return out;
}

Decimal Decimal::operator-() const {
    Decimal out = *this;
    // Zero must stay non-negative, because equality compares the sign as well.
    if (!out.isZero()) out.negative_ = !negative_;
    return out;
}

Decimal Decimal::shifted(int places) const {
    if (isZero() || places == 0) return *this;
    Decimal out = *this;
    // Only the point moves: 8.25 shifted by 3 has scale −1, which normalise() writes out as 8250.
    out.scale_ -= places;
    out.normalise();
    return out;
}

Decimal Decimal::rounded(int places) const {
    places = std::max(places, 0);
    if (scale_ <= places) return *this;
    Decimal out = *this;
    const size_t drop = static_cast<size_t>(scale_ - places);
    // The magnitude is below one unit of the last kept place when every digit is dropped.
    const bool roundUp = drop <= digits_.size() && digits_[digits_.size() - drop] >= 5;
    // 2.345 at two places drops one digit and keeps 234; 0.004 at one place would drop two of its
    // single digit, so nothing remains.
    out.digits_.resize(drop <= digits_.size() ? digits_.size() - drop : 0);
    out.scale_ = places;
    if (roundUp) {
        Decimal unit;
        unit.digits_ = {1};
        unit.scale_ = places;
        // The unit has the value's sign, so halves move away from zero, and the addition carries
        // across nines: 9.995 becomes 9.99 + 0.01 = 10.
        unit.negative_ = negative_;
        out.negative_ = negative_;
        out.normalise();
        return out + unit;
    }
    out.normalise();
    return out;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const Decimal difference = a - b;
    if (difference.isZero()) return std::strong_ordering::equal;
    return difference.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
}

QString Decimal::toFixedText(int places) const {
    places = std::max(places, 0);
    const Decimal r = rounded(places);
    QString out = r.toString();
    if (places == 0) return out;
    const qsizetype point = out.indexOf(QLatin1Char('.'));
    const qsizetype have = point < 0 ? 0 : out.size() - point - 1;
    if (point < 0) out += QLatin1Char('.');
    // toString() leaves out trailing zeros, so they are put back: 2.5 at two places has one digit
    // and gets one more.
    out += QString(places - have, QLatin1Char('0'));
    return out;
}

QString Decimal::toString() const {
    if (isZero()) return QStringLiteral("0");
    QString out;
    if (negative_) out += QLatin1Char('-');
    // Count of digits before the point. 0.0825 is 825 with scale 4, so −1: "0." is followed by one
    // zero, then the digits.
    const int whole = static_cast<int>(digits_.size()) - scale_;
    if (whole <= 0) {
        out += QStringLiteral("0.");
        out += QString(-whole, QLatin1Char('0'));
    }
    for (int i = 0; i < static_cast<int>(digits_.size()); ++i) {
        if (i == whole && whole > 0) out += QLatin1Char('.');
        out += QLatin1Char(static_cast<char>('0' + digits_[static_cast<size_t>(i)]));
    }
    return out;
}

}  // namespace tvl
