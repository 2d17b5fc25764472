#pragma once

#include "platform/sql/expression.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tvl {

// A new random (version 4) identifier in the stored form: 36 lower-case characters without braces.
QString newUuid();

// The folded form of a text used by every search column and query: lower-cased, the accented Latin letters of
// the folding table turned into their base letter (ß into s), every other character outside a-z and 0-9 turned
// into a space, trimmed, and runs of spaces collapsed.
QString normaliseForSearch(const QString& text);

// The program's full-text query for a search text: its terms, folded by normaliseForSearch as the search columns
// are, each in double quotes, the last one followed by "*" (a prefix), joined by " AND ". A text without any term
// gives the empty phrase "", which matches nothing. The folded terms hold only a-z and 0-9, so no piece of the
// text can carry full-text syntax; the query is always bound, never pasted into a statement.
QString fullTextQuery(const QString& text);

// A set of strings stored in one text column: items trimmed, empty ones dropped, first occurrence kept, joined
// by U+001F.
struct StringSetConverter {
    static QStringList fromSql(const QString& text);
    static QString toSql(const QStringList& items);
};

// A list of numbers stored as comma-separated text; unparsable pieces are dropped on read.
struct DoubleListConverter {
    static QList<double> fromSql(const QString& text);
    static QString toSql(const QList<double>& values);
};

template <>
struct SqlBind<QStringList> {
    static SqlValue toSql(const QStringList& v) { return SqlValue(StringSetConverter::toSql(v)); }
};
template <>
struct SqlBind<QList<double>> {
    static SqlValue toSql(const QList<double>& v) { return SqlValue(DoubleListConverter::toSql(v)); }
};

}  // namespace tvl
