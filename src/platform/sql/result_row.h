#pragma once

#include "platform/sql/sql_value.h"

#include <QHash>

#include <memory>
#include <optional>

namespace tvl {

// The failure of reading NULL from a column read as non-nullable.
[[noreturn]] void throwNullValue(const QString& label);

// The readers of a row over the value its `valueAt(label)` gives: the plain forms fail on NULL, the optional forms
// return nothing for it; other values are converted as SqlValue converts them.
template <class Row>
class RowReaders {
public:
    QString readText(const QString& label) const { return notNull(label).toText(); }
    qint64 readInt(const QString& label) const { return notNull(label).toInteger(); }
    double readReal(const QString& label) const { return notNull(label).toReal(); }
    bool readBool(const QString& label) const { return notNull(label).toInteger() != 0; }
    std::optional<QString> readOptionalText(const QString& label) const {
        return optional<QString>(label, [](const SqlValue& v) { return v.toText(); });
    }
    std::optional<qint64> readOptionalInt(const QString& label) const {
        return optional<qint64>(label, [](const SqlValue& v) { return v.toInteger(); });
    }
    std::optional<double> readOptionalReal(const QString& label) const {
        return optional<double>(label, [](const SqlValue& v) { return v.toReal(); });
    }
    std::optional<bool> readOptionalBool(const QString& label) const {
        return optional<bool>(label, [](const SqlValue& v) { return v.toInteger() != 0; });
    }

private:
    decltype(auto) valueOf(const QString& label) const { return static_cast<const Row&>(*this).valueAt(label); }
    decltype(auto) notNull(const QString& label) const {
        decltype(auto) v = valueOf(label);
        if (v.isNull()) throwNullValue(label);
        return v;
    }
    template <class T, class F>
    std::optional<T> optional(const QString& label, F convert) const {
        decltype(auto) v = valueOf(label);
        return v.isNull() ? std::nullopt : std::optional<T>(convert(v));
    }
};

// One row of a result: values by column label ("name", or "alias.name" in a join).
class ResultRow : public RowReaders<ResultRow> {
public:
    using Index = QHash<QString, int>;

    ResultRow() = default;
    ResultRow(std::shared_ptr<const Index> index, QList<SqlValue> values)
        : index_(std::move(index)), values_(std::move(values)) {}

    bool contains(const QString& label) const { return index_ && index_->contains(label); }
    // The value under `label`; a label the statement did not return fails the read.
    const SqlValue& at(const QString& label) const;
    const QList<SqlValue>& values() const { return values_; }
    QList<QString> labels() const;

    // For the readers of RowReaders.
    const SqlValue& valueAt(const QString& label) const { return at(label); }

private:

    std::shared_ptr<const Index> index_;
    QList<SqlValue> values_;
};

}  // namespace tvl
