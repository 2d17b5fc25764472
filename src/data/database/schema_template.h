#pragma once

class QIODevice;

namespace tvl {

// Writes an empty database file at the current schema version, as TvlDatabase::createSchema made it on a new file at
// build time, into `out` (a new file, open for writing at its start). A new database starts as such a copy
// (TvlDatabase::Options::schemaTemplate). False when the packed bytes cannot be unpacked or a write fails.
bool writeSchemaTemplate(QIODevice& out);

}  // namespace tvl
