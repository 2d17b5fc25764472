#pragma once

#include <QByteArray>

namespace tvl {

// The packed form of the schema template. An empty database file is mostly zero bytes (each of its few hundred
// pages holds a header and little else), and inflating all of them took most of the making of a new database. The
// packed form leaves the longer runs of zeros out: it is a list of records, each the length of a run of zeros and
// the length of the bytes that follow it (four bytes each, little-endian), then those bytes, the whole compressed
// with qCompress.
QByteArray packSchemaTemplate(const QByteArray& file);

// The file back from its packed form and its length; empty when the packed bytes are not such a list or do not
// make a file of that length.
QByteArray unpackSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize);

}  // namespace tvl
