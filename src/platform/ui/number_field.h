#pragma once

// A text field for a number, filtered key by key. The decimal separator is always stored as "." whatever the
// user typed ("," is taken too), so reading the value does not depend on the locale.

#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace tvl {

// Accepts digits, one separator (decimal mode, at most maxDecimals after it) and a leading "-" when allowed.
// Turns "," into "." in place.
class NumberValidator final : public QValidator {
    Q_OBJECT
public:
    enum class Mode { integer, decimal };

    explicit NumberValidator(QObject* parent = nullptr) : QValidator(parent) {}

    Mode mode = Mode::decimal;
    int maxDecimals = 2;
    bool allowNegative = false;

    State validate(QString& input, int& pos) const override;
};

class NumberField final : public QLineEdit {
    Q_OBJECT
public:
    using Mode = NumberValidator::Mode;

    explicit NumberField(Mode mode = Mode::decimal, QWidget* parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return validator_->mode; }
    // Digits allowed after the separator in decimal mode (0 refuses the separator).
    void setMaxDecimals(int decimals);
    int maxDecimals() const { return validator_->maxDecimals; }
    void setAllowNegative(bool allow);
    bool allowNegative() const { return validator_->allowNegative; }

    // The number shown; none while empty or only "-" / "." / "-." is typed.
    std::optional<double> value() const;
    // Shows `value` with `decimals` digits after the separator (none in integer mode, at most maxDecimals);
    // none clears the field.
    void setValue(std::optional<double> value, int decimals = 2);

private:
    NumberValidator* validator_;
};

}  // namespace tvl
