#pragma once

#include "platform/sql/sql_value.h"

#include <QHash>

#include <memory>
#include <optional>

namespace tvl {

// One row of a result: values by column label ("name", or "alias.name" in a join).
class ResultRow {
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

    // Readers for non-nullable columns fail the read on NULL; the Optional forms return nullopt.
    QString readText(const QString& label) const;
    qint64 readInt(const QString& label) const;
    double readReal(const QString& label) const;
    bool readBool(const QString& label) const;
    std::optional<QString> readOptionalText(const QString& label) const;
    std::optional<qint64> readOptionalInt(const QString& label) const;
    std::optional<double> readOptionalReal(const QString& label) const;
    std::optional<bool> readOptionalBool(const QString& label) const;

private:
    const SqlValue& notNull(const QString& label) const;

    std::shared_ptr<const Index> index_;
    QList<SqlValue> values_;
};

}  // namespace tvl
