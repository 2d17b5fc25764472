#pragma once

#include "platform/sql/enum_names.h"
#include "platform/sql/sql_value.h"

#include <QString>

namespace tvl {

// How a value of a row field is bound. Stored enums bind their name; sets and lists are specialised beside their
// converters.
template <class T>
struct SqlBind;

template <>
struct SqlBind<QString> {
    static SqlValue toSql(const QString& v) { return SqlValue(v); }
};
template <>
struct SqlBind<qint64> {
    static SqlValue toSql(qint64 v) { return SqlValue(v); }
};
template <>
struct SqlBind<double> {
    static SqlValue toSql(double v) { return SqlValue(v); }
};
template <>
struct SqlBind<bool> {
    static SqlValue toSql(bool v) { return SqlValue(qint64(v ? 1 : 0)); }
};
template <StoredEnum E>
struct SqlBind<E> {
    static SqlValue toSql(E v) { return SqlValue(EnumNames<E>::names().at(static_cast<int>(v))); }
};

// A piece of SQL with the values it binds, in placeholder order. Built only from column handles, operators and
// bound values, so no outside text ever becomes SQL.
struct Expr {
    QString sql;
    QList<SqlValue> args;

    // A trusted SQL fragment written in the program's own code, with its bound values.
    static Expr raw(const QString& sql, QList<SqlValue> args = {}) { return Expr{sql, std::move(args)}; }
    bool isEmpty() const { return sql.isEmpty(); }
};

Expr operator&&(const Expr& a, const Expr& b);
Expr operator||(const Expr& a, const Expr& b);
Expr operator!(const Expr& a);

// Escapes %, _ and the escape character itself for a LIKE pattern written with ESCAPE '\'.
QString escapeLike(const QString& text);

struct OrderingTerm {
    QString sql;
    bool descending = false;
};

}  // namespace tvl
