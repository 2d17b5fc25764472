#pragma once

// Data for backup tests: a database with a row in every table it can take one, pictures in the media folder, and
// a fingerprint of everything a restore may change (every table's rows, every media file by hash, the database's
// companion files), so a test can say "identical" or "untouched" in one comparison.

#include "data/database/tvl_database.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tvl::test {

// One row in every table of the main schema, with foreign keys off so that no table needs another filled first.
// Each value is derived from `seed`, so two fills with different seeds differ in every row. Answers the tables
// that refused a generic row (a CHECK that only a real value passes).
QStringList fillEveryTable(TvlDatabase& db, const QString& seed);

// Writes `count` small files of varied bytes below the media folder, in two-character subfolders as the store does.
void writeMediaFiles(const QString& mediaDirectory, int count, const QString& seed);

// Every table's rows (sorted text forms) of the database file, read through a read-only connection.
QMap<QString, QStringList> tableContents(const QString& databaseFile);

// Relative path -> SHA-256 of every file below `folder` (empty when it does not exist).
QMap<QString, QByteArray> fileHashes(const QString& folder);

// The bytes of the database file and its -wal and -shm files, and the hashes of the media files: what "the live
// data is byte-identical" compares.
struct LiveFingerprint {
    QMap<QString, QByteArray> databaseFiles;
    QMap<QString, QByteArray> media;
    bool operator==(const LiveFingerprint&) const = default;
};
LiveFingerprint fingerprint(const QString& databaseFile, const QString& mediaDirectory);

}  // namespace tvl::test
