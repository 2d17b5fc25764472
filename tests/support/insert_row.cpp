/*
 * Reads the table's columns from SQLite, fills in the required ones the caller left out, and
 * inserts the row with bound values.
 */
#include "support/insert_row.h"

#include "data/database/tables/common.h"

namespace tvl::test {

void insertRow(Connection& c, const QString& table, const QString& name, QVariantMap columns) {
    columns.insert(QStringLiteral("uuid"), columns.value(QStringLiteral("uuid"), newUuid()));
    // notnull is quoted because it is also an SQLite keyword.
    for (const ResultRow& col : c.customSelect(QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM "
                                                              "pragma_table_info(?)"),
                                               {SqlValue(table)})) {
        const QString column = col.readText(QStringLiteral("name"));
        // Set before the check below, so it replaces even a value given by the caller.
        if (column == QStringLiteral("search_text")) columns.insert(column, normaliseForSearch(name));
        // Skips columns that are given, nullable or have a default; a column given as null is
        // therefore bound as NULL.
        if (columns.contains(column) || col.readInt(QStringLiteral("notnull")) == 0 ||
            col.readOptionalText(QStringLiteral("dflt_value"))) {
            continue;
        }
        const QString type = col.readText(QStringLiteral("type")).toUpper();
        columns.insert(column, type.contains(QStringLiteral("INT"))    ? QVariant(qint64{1})
                               : type.contains(QStringLiteral("REAL")) ? QVariant(1.0)
                                                                       : QVariant(name));
    }
    QStringList names;
    QList<SqlValue> values;
    // Names and values are gathered in one pass, which keeps each placeholder in line with its
    // column.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        const QVariant& v = it.value();
        // Null is tested first; whatever is neither text nor double goes in as an integer, so true
        // becomes 1.
        values << (v.isNull() ? SqlValue()
                   : v.typeId() == QMetaType::QString ? SqlValue(v.toString())
                   : v.typeId() == QMetaType::Double  ? SqlValue(v.toDouble())
                                                      : SqlValue(v.toLongLong()));
    }
    c.customStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
                      values);
}

}  // namespace tvl::test
