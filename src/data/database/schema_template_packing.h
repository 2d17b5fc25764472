#pragma once

#include <QByteArray>

class QIODevice;

namespace tvl {

// The packed form of the schema template. An empty database file is mostly zero bytes (each of its few hundred
// pages holds a header and little else), and inflating all of them took most of the making of a new database. The
// packed form leaves the longer runs of zeros out: it is a list of records, each the length of a run of zeros and
// the length of the bytes that follow it (four bytes each, little-endian), then those bytes, the whole compressed
// with qCompress.
QByteArray packSchemaTemplate(const QByteArray& file);

// Writes the file from its packed form and its length into `out`, open for writing at its start: each run of bytes
// at its place, the runs of zeros left out, and the device made the file's length. In a file the gaps read as zeros
// without being written (POSIX says so of a write past the end, and NTFS reads zeros past the data written); a
// buffer fills them with zeros. False when the packed bytes are not such a list, do not make a file of that length or
// `out` fails a write; what was written then is the caller's to discard.
bool writeUnpackedSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize,
                                 QIODevice& out);
// The file back from its packed form and its length, as bytes; empty where writeUnpackedSchemaTemplate fails.
QByteArray unpackSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize);

}  // namespace tvl
