/*
 * Reads, judges and writes the record of one content library, working on the caller's connection
 * throughout.
 */
#include "data/repositories/common/data_packs.h"
#include "system_tables.g.h"

namespace tvl {

std::optional<DataPack> findDataPack(Connection& c, const TvlDatabase& db, const QString& packKey) {
    const DataPacksTable& t = db.dataPacks();
    // The uuid settles ties between equal creation times, so repeated lookups pick the same row.
    const QList<DataPack> rows =
        c.select(t).where(t.packKey.equals(packKey)).orderBy({t.createdAt.asc(), t.uuid.asc()}).get();
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// No row, a row not marked installed, or any difference in the text gives false. Versions are not
// ranked: a stored "1.10" does not satisfy "1.9".
bool isInstalledVersion(const std::optional<DataPack>& pack, const QString& version) {
    return pack && pack->installed && pack->version == version;
}

void writeInstalledDataPack(Connection& c, const TvlDatabase& db, const DataPackInstall& install) {
    DataPacksCompanion row = DataPacksCompanion::insert(install.uuid, install.installedAt, install.installedAt,
                                                        install.packKey, install.name, install.packKind,
                                                        install.version);
    row.attribution = install.attribution;  // present null when the file has none, so a reinstall clears it
    if (install.licence) row.licence = *install.licence;
    row.recordCount = install.recordCount;
    row.installedAt = install.installedAt;
    row.installed = true;
    row.enabled = true;
    c.upsert(db.dataPacks(), row);
}

}  // namespace tvl
