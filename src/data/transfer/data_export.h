#pragma once

// One person's records as CSV spreadsheets in one ZIP with a short README, for reading in other software; nothing
// reads these files back. Every number is written in the unit it is stored in, named in the column heading.
// Deleted rows are never exported; every sheet is limited to the given profile.

#include "data/database/tvl_database.h"
#include "data/transfer/export_sheet.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QSet>
#include <QStringList>

#include <memory>

namespace tvl {

class DataExport {
public:
    // The sheet keys in the fixed order of the export (and of the ZIP's entries).
    static const QStringList& sheetKeys();

    explicit DataExport(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // The chosen sheets in the fixed order; unknown keys are ignored. Database errors reach the future unchanged.
    QFuture<QList<ExportSheet>> buildSheets(QString profileUuid, QSet<QString> keys) const;

    // The ZIP of `sheets` (each with its byte-order mark) followed by "README.txt" written at `now`. Throws
    // TvlError when the archive cannot be made.
    static QByteArray zipOf(const QList<ExportSheet>& sheets, const QDateTime& now);
    // The README's text for these sheets.
    static QString readme(const QList<ExportSheet>& sheets, const QDateTime& now);

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
