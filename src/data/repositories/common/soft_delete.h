#pragma once

// The soft deletion every record table shares: the row with the uuid, deleted or not, gets deleted_at and
// updated_at set to one reading of the database's clock. An unknown uuid changes nothing.

#include "data/database/tvl_database.h"

namespace tvl {

template <class Table>
int softDeleteByUuid(Connection& c, const TvlDatabase& db, const Table& table, const QString& uuid) {
    typename Table::Companion write;
    const qint64 now = db.clock().nowMs();
    write.deletedAt = now;
    write.updatedAt = now;
    return c.update(table, table.uuid.equals(uuid), write);
}

}  // namespace tvl
