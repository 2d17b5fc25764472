#pragma once

// The rows of "data_packs": one per packaged content library, telling the start-up whether that library still has
// to be (re)installed. A pack's row has a name-based uuid of "pack:" + its key, so one key never gets two rows.

#include "data/database/tvl_database.h"
#include "system_tables.g.h"

#include <optional>

namespace tvl {

// What a successful install records about its pack.
struct DataPackInstall {
    QString uuid;
    QString packKey;
    QString name;
    QString packKind;
    QString version;
    std::optional<QString> attribution;
    qint64 recordCount = 0;
    qint64 installedAt = 0;  // also the row's created_at and updated_at
    std::optional<QString> licence;  // written only when given
};

// The row of `packKey` (deleted rows included), or none. Should there ever be more than one, the oldest counts.
std::optional<DataPack> findDataPack(Connection& c, const TvlDatabase& db, const QString& packKey);

// True when `pack` says the library of `version` is in the database: the row is marked installed and its version
// text is exactly `version`.
bool isInstalledVersion(const std::optional<DataPack>& pack, const QString& version);

// Inserts the pack's row, or overwrites every column of the row with the same uuid (created_at included), marked
// installed and enabled. The byte size is not written, the licence only when the install names one.
void writeInstalledDataPack(Connection& c, const TvlDatabase& db, const DataPackInstall& install);

}  // namespace tvl
