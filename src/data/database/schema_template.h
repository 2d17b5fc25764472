#pragma once

#include <QByteArray>

namespace tvl {

// The bytes of an empty database file at the current schema version: TvlDatabase::createSchema run on a new file
// at build time. A new database starts as a copy of them (TvlDatabase::Options::schemaTemplate). Empty when the
// packed bytes cannot be unpacked.
QByteArray schemaTemplate();

}  // namespace tvl
