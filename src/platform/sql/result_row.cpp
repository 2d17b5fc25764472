/*
 * Finds a row's values through a label-to-position index, which may be absent, and raises the
 * errors for unknown labels and unexpected NULLs.
 */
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

// Inverts the index into value order; a position without a label keeps an empty string.
QList<QString> ResultRow::labels() const {
    QList<QString> out(values_.size());
    if (index_) {
        for (auto it = index_->cbegin(); it != index_->cend(); ++it) out[it.value()] = it.key();
    }
    return out;
}

void throwNullValue(const QString& label) {
    throw StateError(QStringLiteral("Null value in the non-nullable column ") + label);
}

}  // namespace tvl
