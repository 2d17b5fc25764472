#include "platform/sql/result_row.h"

#include "platform/errors.h"

namespace tvl {

const SqlValue& ResultRow::at(const QString& label) const {
    const auto it = index_ ? index_->constFind(label) : Index::const_iterator();
    if (!index_ || it == index_->constEnd()) {
        throw StateError(QStringLiteral("The result has no column named ") + label);
    }
    return values_.at(it.value());
}

QList<QString> ResultRow::labels() const {
    QList<QString> out(values_.size());
    if (index_) {
        for (auto it = index_->cbegin(); it != index_->cend(); ++it) out[it.value()] = it.key();
    }
    return out;
}

const SqlValue& ResultRow::notNull(const QString& label) const {
    const SqlValue& v = at(label);
    if (v.isNull()) throw StateError(QStringLiteral("Null value in the non-nullable column ") + label);
    return v;
}

QString ResultRow::readText(const QString& label) const { return notNull(label).toText(); }
qint64 ResultRow::readInt(const QString& label) const { return notNull(label).toInteger(); }
double ResultRow::readReal(const QString& label) const { return notNull(label).toReal(); }
bool ResultRow::readBool(const QString& label) const { return notNull(label).toInteger() != 0; }

std::optional<QString> ResultRow::readOptionalText(const QString& label) const {
    const SqlValue& v = at(label);
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toText());
}
std::optional<qint64> ResultRow::readOptionalInt(const QString& label) const {
    const SqlValue& v = at(label);
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toInteger());
}
std::optional<double> ResultRow::readOptionalReal(const QString& label) const {
    const SqlValue& v = at(label);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toReal());
}
std::optional<bool> ResultRow::readOptionalBool(const QString& label) const {
    const SqlValue& v = at(label);
    return v.isNull() ? std::nullopt : std::optional<bool>(v.toInteger() != 0);
}

}  // namespace tvl
