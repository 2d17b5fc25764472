#pragma once

// The program's log of changes it makes on its own account ("audit_events"). Rows are only ever added; nothing in
// the program reads them back.

#include "data/database/tvl_database.h"

#include <optional>

namespace tvl {

struct AuditEntry {
    qint64 occurredAt = 0;  // also the row's created_at and updated_at
    QString eventKind;
    QString summary;
    std::optional<QString> entityTable;
    std::optional<qint64> affectedCount;
};

// Adds one event with a new random identifier; `succeeded` keeps its default (true). Returns the identifier.
QString recordAuditEvent(Connection& c, const TvlDatabase& db, const AuditEntry& entry);

}  // namespace tvl
