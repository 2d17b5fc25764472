/*
 * Fills a database and a media folder with data derived from a seed, and reads both back in forms
 * that compare with ==. Table names come from the schema itself through one helper, so filling and
 * reading start from the same list. Filling runs on an open TvlDatabase, while reading opens the
 * file by path, read-only. The combined fingerprint takes the database files as raw bytes and the
 * media files as hashes.
 */
#include "data/backup/backup_fixture.h"

#include "platform/sql/connection.h"
#include "support/temp_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tvl::test {

namespace {

// The escape makes the underscore a literal character; unescaped, LIKE would take it for any one
// character and also drop a name such as sqliteX. Ordering by name keeps the visiting order fixed.
QStringList userTables(Connection& c) {
    QStringList out;
    for (const ResultRow& row : c.customSelect(QStringLiteral(
             "SELECT name AS name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
             "ORDER BY name")))
        out << row.readText(QStringLiteral("name"));
    return out;
}

// The declared type picks the value by substring, so INTEGER and BIGINT both count as INT. Such a
// column gets 1 on attempt 0 whatever the seed, and on attempt 1 a hash-derived number from 2 to
// 1001. Real columns get that number plus 0.25, and other types get text.
SqlValue valueFor(const QString& type, const QString& column, const QString& seed, int attempt) {
    const QString upper = type.toUpper();
    const qint64 number = qint64(qHash(seed + column) % 1000) + 2;
    if (upper.contains(QStringLiteral("INT"))) return attempt == 0 ? SqlValue(qint64(1)) : SqlValue(number);
    if (upper.contains(QStringLiteral("REAL")) || upper.contains(QStringLiteral("FLOA")) ||
        upper.contains(QStringLiteral("DOUB")))
        return SqlValue(double(number) + 0.25);
    // Texts carry a quote, a comma and letters outside ASCII, so nothing is lost in between.
    return SqlValue(seed + QStringLiteral("-") + column + QStringLiteral(" \u00e9\u00df, \"q\""));
}

}  // namespace

QStringList fillEveryTable(TvlDatabase& db, const QString& seed) {
    return await(db.run([seed](Connection& c) {
        QStringList refused;
        c.customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const QString& table : userTables(c)) {
            // Full-text index tables are kept by their triggers.
            const QString sql = c.selectValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {table}).toText();
            if (sql.contains(QStringLiteral("VIRTUAL TABLE"), Qt::CaseInsensitive) ||
                table.contains(QStringLiteral("_fts")))
                continue;
            const QList<ResultRow> columns =
                c.customSelect(QStringLiteral("SELECT name AS name, type AS type FROM pragma_table_info(?)"), {table});
            bool written = false;
            // A constraint may refuse the row with 1 in its integer columns, so a second try uses
            // the hashed numbers. A table that refuses both ends up in the returned list instead
            // of failing the fill.
            for (int attempt = 0; attempt < 2 && !written; ++attempt) {
                QStringList names, marks;
                QList<SqlValue> values;
                for (const ResultRow& col : columns) {
                    const QString name = col.readText(QStringLiteral("name"));
                    names << QLatin1Char('"') + name + QLatin1Char('"');
                    marks << QStringLiteral("?");
                    values << valueFor(col.readText(QStringLiteral("type")), name, seed, attempt);
                }
                try {
                    c.customStatement(QStringLiteral("INSERT INTO \"") + table + QStringLiteral("\" (") +
                                          names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') +
                                          QStringLiteral(")"),
                                      values);
                    written = true;
                } catch (const SqlError&) {
                }
            }
            if (!written) refused << table;
        }
        c.customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
        return refused;
    }));
}

void writeMediaFiles(const QString& mediaDirectory, int count, const QString& seed) {
    for (int i = 0; i < count; ++i) {
        // Each name is 64 hex digits, and the content repeats it 64 + i * 37 times: 4096 bytes for
        // file 0, 6464 for file 1, so the sizes differ too.
        const QByteArray name = QCryptographicHash::hash((seed + QString::number(i)).toUtf8(), QCryptographicHash::Sha256).toHex();
        const QString folder = QDir(mediaDirectory).filePath(QString::fromLatin1(name.left(2)));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")));
        if (!f.open(QIODevice::WriteOnly)) continue;
        QByteArray bytes;
        for (int k = 0; k < 64 + i * 37; ++k) bytes += name;
        f.write(bytes);
    }
}

QMap<QString, QStringList> tableContents(const QString& databaseFile) {
    std::unique_ptr<Connection> c = Connection::openReadOnly(databaseFile);
    QMap<QString, QStringList> out;
    for (const QString& table : userTables(*c)) {
        QStringList rows;
        for (const ResultRow& row : c->customSelect(QStringLiteral("SELECT * FROM \"") + table + QStringLiteral("\""))) {
            QStringList cells;
            for (const SqlValue& v : row.values()) cells << v.debugText();
            rows << cells.join(QStringLiteral(" | "));
        }
        // SQLite promises no row order without ORDER BY, so the text forms are sorted before they
        // are compared.
        std::sort(rows.begin(), rows.end());
        out.insert(table, rows);
    }
    return out;
}

QMap<QString, QByteArray> fileHashes(const QString& folder) {
    QMap<QString, QByteArray> out;
    if (!QFileInfo(folder).isDir()) return out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        out.insert(QDir(folder).relativeFilePath(file),
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

LiveFingerprint fingerprint(const QString& databaseFile, const QString& mediaDirectory) {
    LiveFingerprint out;
    // The suffix is the key, with the empty one for the database itself. A file that cannot be
    // opened gets no key, so a missing -wal differs from an empty one.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile f(databaseFile + suffix);
        if (f.open(QIODevice::ReadOnly)) out.databaseFiles.insert(suffix, f.readAll());
    }
    out.media = fileHashes(mediaDirectory);
    return out;
}

}  // namespace tvl::test
