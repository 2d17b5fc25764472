/*
 * Builds one audit row from the caller's entry and inserts it on the caller's connection, leaving
 * the row's optional columns unset where the entry has no value for them.
 */
#include "data/repositories/common/audit_log.h"
#include "system_tables.g.h"


namespace tvl {

QString recordAuditEvent(Connection& c, const TvlDatabase& db, const AuditEntry& entry) {
    const QString uuid = newUuid();
    AuditEventsCompanion row = AuditEventsCompanion::insert(uuid, entry.occurredAt, entry.occurredAt,
                                                            entry.occurredAt, entry.eventKind, entry.summary);
    if (entry.entityTable) row.entityTable = *entry.entityTable;
    if (entry.affectedCount) row.affectedCount = *entry.affectedCount;
    c.insert(db.auditEvents(), row);
    return uuid;
}

}  // namespace tvl
