/*
 * Turns table descriptions into SQL and checks column values against them. A column writes its own
 * definition, which CREATE TABLE and ADD COLUMN both use, so the two cannot drift apart. A
 * TableInfo keeps a pointer to its spec, not a copy, so the spec must outlive it. For checking,
 * ensureValidColumns calls validateColumns and turns the failures it collected into one exception.
 */
#include "platform/sql/table_info.h"

namespace tvl {

namespace {
// Adds the quotes and nothing else, so a name must not contain a double quote itself.
QString quotedIdentifier(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

const char* typeName(SqlType t) {
    switch (t) {
        case SqlType::text: return "TEXT";
        case SqlType::integer: return "INTEGER";
        case SqlType::real: return "REAL";
        // SQLite has no boolean storage type; checkSql narrows the integer to 0 or 1.
        case SqlType::boolean: return "INTEGER";
    }
    return "TEXT";
}
}  // namespace

// NULL in a nullable boolean still passes, because SQLite counts a CHECK that evaluates to NULL as
// satisfied.
QString ColumnSpec::checkSql() const {
    if (type != SqlType::boolean) return QString();
    return QStringLiteral("CHECK (") + quotedIdentifier(name) + QStringLiteral(" IN (0, 1))");
}

// A non-nullable boolean done with default 0 gives "done" INTEGER NOT NULL DEFAULT 0 CHECK ("done"
// IN (0, 1)).
QString ColumnSpec::definition() const {
    QString def = quotedIdentifier(name) + QLatin1Char(' ') + QLatin1String(typeName(type)) +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (hasDefault()) def += QStringLiteral(" DEFAULT ") + defaultSql;
    if (type == SqlType::boolean) def += QLatin1Char(' ') + checkSql();
    return def;
}

QString ColumnInfo::qualified() const { return quotedIdentifier(table_) + QLatin1Char('.') + quotedIdentifier(name()); }

TableInfo::TableInfo(const TableSpec& spec, const void* owner, std::optional<QString> alias)
    : spec_(&spec), owner_(owner), alias_(std::move(alias)) {
    // Built once here so that columnLabels can return the unprefixed list without rebuilding it.
    plainLabels_.reserve(spec.columns.size());
    for (const ColumnSpec& c : spec.columns) plainLabels_ << c.name;
}

TableInfo::~TableInfo() = default;

QList<ColumnInfo> TableInfo::columns() const {
    QList<ColumnInfo> out;
    out.reserve(spec_->columns.size());
    for (const ColumnSpec& c : spec_->columns) out.append(ColumnInfo(&c, aliasedName()));
    return out;
}

// The key is fixed to uuid, here and in createTableStatement, so the spec must have a column of
// that name; without it the handle would be built on a null pointer.
QList<ColumnInfo> TableInfo::primaryKey() const {
    return {ColumnInfo(findColumn(QStringLiteral("uuid")), aliasedName())};
}

const ColumnSpec* TableInfo::findColumn(const QString& name) const {
    for (const ColumnSpec& c : spec_->columns) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

QString TableInfo::createTableStatement() const {
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedIdentifier(entityName()) + QStringLiteral(" (");
    for (int i = 0; i < spec_->columns.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += spec_->columns.at(i).definition();
    }
    sql += QStringLiteral(", PRIMARY KEY (\"uuid\")");
    // SQLite expects table constraints after all column definitions, so these must stay behind the
    // loop above.
    for (const QString& c : spec_->customConstraints) sql += QStringLiteral(", ") + c;
    sql += QStringLiteral(");");
    return sql;
}

// SQLite adds a NOT NULL column only when it has a non-NULL default, so a column meant for this
// statement must have one or be nullable.
QString TableInfo::addColumnStatement(const QString& column) const {
    const ColumnSpec* c = findColumn(column);
    if (!c) throw ArgumentError(QStringLiteral("No column ") + column + QStringLiteral(" in ") + entityName());
    return QStringLiteral("ALTER TABLE ") + quotedIdentifier(entityName()) + QStringLiteral(" ADD COLUMN ") +
           c->definition() + QLatin1Char(';');
}

QString TableInfo::fromClause() const {
    if (!alias_) return quotedIdentifier(entityName());
    return quotedIdentifier(entityName()) + QStringLiteral(" AS ") + quotedIdentifier(*alias_);
}

// With the prefix t, the column uuid is labelled t.uuid, the form a join's rows are read by.
QList<QString> TableInfo::columnLabels(const QString& prefix) const {
    if (prefix.isEmpty()) return plainLabels_;
    QList<QString> out;
    out.reserve(plainLabels_.size());
    for (const QString& name : plainLabels_) out << prefix + QLatin1Char('.') + name;
    return out;
}

// Gathers the failures of all columns instead of stopping at the first, so one message can report
// them together.
VerificationResult TableInfo::validateColumns(const ColumnMap& columns, bool isInserting) const {
    VerificationResult result;
    // A companion lists its columns in the table's order, so a cursor finds each in one step; a map made in any
    // other order falls back to a search.
    qsizetype next = 0;
    // With columns uuid, name, age and a map of uuid, age: uuid matches at 0, name is searched for
    // in vain and leaves the cursor at 1, and age then matches there directly.
    const auto find = [&](const QString& column) -> const SqlValue* {
        if (next < columns.size() && columns.at(next).first == column) return &columns.at(next++).second;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).first == column) {
                next = i + 1;
                return &columns.at(i).second;
            }
        }
        return nullptr;
    };
    for (const ColumnSpec& c : spec_->columns) {
        // Looked up before converted columns are skipped, so that the cursor still moves past
        // their entries.
        const SqlValue* bound = find(c.name);
        if (c.converter != ColumnConverter::none) continue;  // converted columns are left to SQLite
        if (bound) {
            if (bound->isNull()) {
                if (!c.nullable) {
                    result.failures.append(
                        {c.field, QStringLiteral("This column is not nullable and doesn't have a default value. "
                                                 "Null fields thus can't be inserted.")});
                }
                // NULL has no length to check, and in a nullable column it is valid.
                continue;
            }
            if (c.length && bound->isText()) {
                // A character outside the basic plane, such as most emoji, counts as two. Both
                // limits are inclusive.
                const qsizetype length = bound->text().size();  // UTF-16 code units
                if (length < c.length->minimum) {
                    result.failures.append({c.field, QStringLiteral("Must at least be %1 characters long.")
                                                         .arg(c.length->minimum)});
                } else if (length > c.length->maximum) {
                    result.failures.append({c.field, QStringLiteral("Must at most be %1 characters long.")
                                                         .arg(c.length->maximum)});
                }
            }
        } else if (isInserting && c.requiredOnInsert()) {
            // An update may leave columns out, since they keep their stored values; only an insert
            // has to supply the required ones.
            result.failures.append({c.field, QStringLiteral("This value was required, but isn't present")});
        }
    }
    return result;
}

// The description comes as a function so that its text is built only when the check has failed.
void TableInfo::ensureValidColumns(const ColumnMap& columns, bool isInserting,
                                   const std::function<QString()>& companionText) const {
    const VerificationResult result = validateColumns(columns, isInserting);
    if (result.isValid()) return;
    QString message = QStringLiteral("Sorry, ") + companionText() +
                      QStringLiteral(" cannot be used for that because: \n");
    for (const auto& [field, reason] : result.failures) {
        message += QStringLiteral("\u2022 ") + field + QStringLiteral(": ") + reason + QLatin1Char('\n');
    }
    throw InvalidDataException(message);
}

// Only the two names enter the hash, not the owner or the columns, so tables that compare equal
// must agree on both names.
size_t qHash(const TableInfo& table, size_t seed) noexcept {
    return qHashMulti(seed, table.aliasedName(), table.entityName());
}

}  // namespace tvl
