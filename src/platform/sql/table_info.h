#pragma once

#include "platform/errors.h"
#include "platform/sql/expression.h"
#include "platform/sql/result_row.h"
#include "platform/sql/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <typeinfo>

namespace tvl {

enum class SqlType { text, integer, real, boolean };
enum class ColumnConverter { none, enumByName, stringSet, doubleList };

struct ColumnLength {
    int minimum;
    int maximum;
};

// What a declaration says about one column; generated, one static instance per column.
struct ColumnSpec {
    QString name;
    QString field;
    SqlType type;
    bool nullable;
    QString defaultSql;  // the SQL literal, or empty for none
    std::optional<ColumnLength> length;
    ColumnConverter converter;
    QList<QString> enumValues;  // the stored names of an enumerated column, in declaration order

    bool hasDefault() const { return !defaultSql.isEmpty(); }
    bool requiredOnInsert() const { return !nullable && !hasDefault(); }
    // The boolean CHECK text, or empty.
    QString checkSql() const;
    // The column as a table definition or ADD COLUMN writes it.
    QString definition() const;
};

struct TableSpec {
    QString name;
    QList<ColumnSpec> columns;
    QList<QString> customConstraints;
};

// A column object: its declaration and the aliased name of the table object it belongs to.
class ColumnInfo {
public:
    ColumnInfo(const ColumnSpec* spec, QString table) : spec_(spec), table_(std::move(table)) {}

    const QString& name() const { return spec_->name; }
    const QString& field() const { return spec_->field; }
    const QString& tableName() const { return table_; }
    const ColumnSpec& spec() const { return *spec_; }
    bool nullable() const { return spec_->nullable; }
    bool requiredOnInsert() const { return spec_->requiredOnInsert(); }
    // "table"."column"
    QString qualified() const;

    Expr isNull() const { return Expr{qualified() + QStringLiteral(" IS NULL"), {}}; }
    Expr isNotNull() const { return Expr{qualified() + QStringLiteral(" IS NOT NULL"), {}}; }
    Expr equalsColumn(const ColumnInfo& other) const {
        return Expr{qualified() + QStringLiteral(" = ") + other.qualified(), {}};
    }
    OrderingTerm asc() const { return OrderingTerm{qualified(), false}; }
    OrderingTerm desc() const { return OrderingTerm{qualified(), true}; }

protected:
    Expr compare(const char* op, SqlValue v) const {
        return Expr{qualified() + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?"), {std::move(v)}};
    }

private:
    const ColumnSpec* spec_;
    QString table_;
};

// A typed column handle: comparisons bind values of the column's own type.
template <class T>
class Column : public ColumnInfo {
public:
    using ColumnInfo::ColumnInfo;

    Expr equals(const T& v) const { return compare("=", SqlBind<T>::toSql(v)); }
    Expr notEquals(const T& v) const { return compare("<>", SqlBind<T>::toSql(v)); }
    Expr lessThan(const T& v) const { return compare("<", SqlBind<T>::toSql(v)); }
    Expr lessOrEqual(const T& v) const { return compare("<=", SqlBind<T>::toSql(v)); }
    Expr greaterThan(const T& v) const { return compare(">", SqlBind<T>::toSql(v)); }
    Expr greaterOrEqual(const T& v) const { return compare(">=", SqlBind<T>::toSql(v)); }
    Expr isIn(const QList<T>& values) const {
        if (values.isEmpty()) return Expr{QStringLiteral("0"), {}};
        Expr e{qualified() + QStringLiteral(" IN ("), {}};
        for (int i = 0; i < values.size(); ++i) {
            e.sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            e.args << SqlBind<T>::toSql(values.at(i));
        }
        e.sql += QLatin1Char(')');
        return e;
    }
    // Substring match of a text column; the needle is escaped, so % and _ match themselves.
    Expr contains(const QString& needle) const
        requires std::is_same_v<T, QString>
    {
        return Expr{qualified() + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                    {SqlValue(QLatin1Char('%') + escapeLike(needle) + QLatin1Char('%'))}};
    }
};

// The failures of one validation, by field, in column order.
struct VerificationResult {
    QList<std::pair<QString, QString>> failures;  // field name, reason
    bool isValid() const { return failures.isEmpty(); }
};

// The description of one table to the SQL layer. Generated subclasses add the typed column handles, row mapping
// and companion validation; everything that needs only the declaration lives here.
class TableInfo {
public:
    TableInfo(const TableSpec& spec, const void* owner, std::optional<QString> alias);
    virtual ~TableInfo();
    TableInfo(const TableInfo&) = default;
    TableInfo& operator=(const TableInfo&) = delete;

    // The SQL table name, whatever the alias.
    const QString& entityName() const { return spec_->name; }
    // The alias when there is one, else the SQL table name.
    const QString& aliasedName() const { return alias_ ? *alias_ : spec_->name; }
    bool isAliased() const { return alias_.has_value(); }
    // The database object this table object belongs to.
    const void* owner() const { return owner_; }

    QList<ColumnInfo> columns() const;
    QList<ColumnInfo> primaryKey() const;
    const QList<ColumnSpec>& columnSpecs() const { return spec_->columns; }
    const QList<QString>& customConstraints() const { return spec_->customConstraints; }
    const ColumnSpec* findColumn(const QString& name) const;

    // CREATE TABLE IF NOT EXISTS "name" (...);
    QString createTableStatement() const;
    // ALTER TABLE "name" ADD COLUMN <definition>;
    QString addColumnStatement(const QString& column) const;
    // "name" or "name" AS "alias", as FROM and JOIN write it.
    QString fromClause() const;

    // Validation of a column map, as inserts (isInserting) and updates run it before any SQL.
    VerificationResult validateColumns(const ColumnMap& columns, bool isInserting) const;
    // Throws InvalidDataException with the standard message when validation fails.
    void ensureValidColumns(const ColumnMap& columns, bool isInserting,
                            const std::function<QString()>& companionText) const;

    virtual const std::type_info& tableType() const = 0;
    // Maps a result row and returns the row record's text form; lets table-independent code read any table.
    virtual QString mapToText(const ResultRow& row, const QString& tablePrefix = QString()) const = 0;
    bool operator==(const TableInfo& other) const {
        return tableType() == other.tableType() && aliasedName() == other.aliasedName();
    }

protected:
    template <class T>
    Column<T> columnHandle(int index) const {
        return Column<T>(&spec_->columns.at(index), aliasedName());
    }
    // Result labels of the columns: the names, or prefix + "." + name.
    QList<QString> columnLabels(const QString& prefix) const;

private:
    const TableSpec* spec_;
    const void* owner_;
    std::optional<QString> alias_;
    QList<QString> plainLabels_;
};

size_t qHash(const TableInfo& table, size_t seed = 0) noexcept;

// Row-mapping helpers of the generated code.
template <class E>
std::optional<E> readOptionalEnum(const ResultRow& row, const QString& label) {
    const auto text = row.readOptionalText(label);
    if (!text) return std::nullopt;
    return enumFromName<E>(*text);
}
template <class F>
auto readOptionalConverted(const ResultRow& row, const QString& label, F convert)
    -> std::optional<decltype(convert(QString()))> {
    const auto text = row.readOptionalText(label);
    if (!text) return std::nullopt;
    return convert(*text);
}

}  // namespace tvl
