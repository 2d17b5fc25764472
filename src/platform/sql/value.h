#pragma once

#include <QList>

#include <cmath>
#include <optional>
#include <utility>

namespace tvl {

// Equality of stored values in which a NaN equals a NaN, so that every record is equal to itself (plain == on
// doubles makes a record holding NaN unequal to its own copy, and a watched query would report it as changed).
inline bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}
template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || sameValue(*a, *b));
}
template <class T>
bool sameValue(const QList<T>& a, const QList<T>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a.at(i), b.at(i))) return false;
    return true;
}

// One value of a companion: absent (not written), present null, or present with a value. Absent on insert lets
// the SQL default apply; absent on update leaves the stored value as it is.
template <class T>
class Value {
public:
    Value() = default;
    Value(const T& v) : state_(State::value), value_(v) {}
    Value(T&& v) : state_(State::value), value_(std::move(v)) {}
    Value(std::nullopt_t) : state_(State::null) {}
    Value(const std::optional<T>& v) : state_(v ? State::value : State::null), value_(v) {}
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
                 !std::is_same_v<std::decay_t<U>, std::nullopt_t> && !std::is_same_v<std::decay_t<U>, Value>)
    Value(U&& v) : state_(State::value), value_(T(std::forward<U>(v))) {}

    static Value absent() { return Value(); }

    bool isPresent() const { return state_ != State::absent; }
    bool isNull() const { return state_ == State::null; }
    bool hasValue() const { return state_ == State::value; }
    // The present value; only valid when hasValue().
    const T& value() const { return *value_; }
    // The present value as an optional: nullopt for present null (and for absent).
    const std::optional<T>& optional() const { return value_; }

    bool operator==(const Value& o) const { return state_ == o.state_ && sameValue(value_, o.value_); }

private:
    enum class State { absent, null, value };
    State state_ = State::absent;
    std::optional<T> value_;
};

}  // namespace tvl
