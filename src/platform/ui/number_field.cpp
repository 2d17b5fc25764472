/*
 * Filters what is typed into a number field and converts between its text and a double: the
 * validator NumberField creates holds the mode and limits, so the settings that filter typing are
 * also the ones setValue() formats by.
 */
#include "platform/ui/number_field.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

bool isIncomplete(const QString& s) {
    return s.isEmpty() || s == QLatin1String("-") || s == QLatin1String(".") || s == QLatin1String("-.");
}

}  // namespace

QValidator::State NumberValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);  // "," becomes "." in place, so the cursor stays where it was
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    bool separator = false;
    int decimals = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char16_t c = input.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            if (separator) ++decimals;
        } else if (c == u'.') {
            if (mode == Mode::integer || maxDecimals <= 0 || separator) return Invalid;
            separator = true;
        } else if (c == u'-') {
            if (!allowNegative || i != 0) return Invalid;
        } else {
            return Invalid;
        }
    }
    // With maxDecimals 2, "3,14" has become "3.14" and passes, while "3.141" counts three decimals
    // and is refused.
    if (decimals > maxDecimals) return Invalid;
    return isIncomplete(input) ? Intermediate : Acceptable;
}

NumberField::NumberField(Mode mode, QWidget* parent) : QLineEdit(parent), validator_(new NumberValidator(this)) {
    validator_->mode = mode;
    setValidator(validator_);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setObjectName(QStringLiteral("numberField"));
}

void NumberField::setMode(Mode mode) { validator_->mode = mode; }

void NumberField::setMaxDecimals(int decimals) { validator_->maxDecimals = std::max(0, decimals); }

void NumberField::setAllowNegative(bool allow) { validator_->allowNegative = allow; }

std::optional<double> NumberField::value() const {
    const QString t = text();
    if (isIncomplete(t)) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);  // QString::toDouble always reads the C locale
    // A run of digits too large for a double gives no value rather than infinity.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void NumberField::setValue(std::optional<double> value, int decimals) {
    if (!value || !std::isfinite(*value)) {
        clear();
        return;
    }
    // With maxDecimals 2, asking for 5 decimals of 3.14159 still shows "3.14", a text the
    // validator accepts.
    const int d = mode() == Mode::integer ? 0 : std::clamp(decimals, 0, maxDecimals());
    QString s = QString::number(*value, 'f', d);
    // At two decimals -0.001 formats as "-0.00", which reads back as zero and loses its sign;
    // "-0.01" keeps it.
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0.0) s.remove(0, 1);  // no "-0"
    setText(s);
}

}  // namespace tvl
