#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <variant>

namespace tvl {

// One value as SQLite binds or returns it: NULL, a 64-bit integer, a real or a text.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(qint64 v) : v_(v) {}
    SqlValue(int v) : v_(qint64(v)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(const QString& v) : v_(v) {}
    SqlValue(QString&& v) : v_(std::move(v)) {}
    SqlValue(const char*) = delete;  // say QStringLiteral; a bare char* would silently pick an overload

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<qint64>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }

    qint64 integer() const { return std::get<qint64>(v_); }
    double real() const { return std::get<double>(v_); }
    const QString& text() const { return std::get<QString>(v_); }

    // Conversions as SQLite applies them when a column is read as another type.
    qint64 toInteger() const;
    double toReal() const;
    QString toText() const;

    // A readable form for messages and tests: NULL, 12, 1.5, 'text'.
    QString debugText() const;

    bool operator==(const SqlValue&) const = default;

private:
    std::variant<std::monostate, qint64, double, QString> v_;
};

// Column name to value, in column order: what a companion binds.
using ColumnMap = QList<std::pair<QString, SqlValue>>;

// Field name to value, in column order: the JSON form of a row record.
using FieldList = QList<std::pair<QString, QVariant>>;

}  // namespace tvl
