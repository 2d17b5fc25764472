#include "data/database/schema_template_packing.h"

#include <QBuffer>
#include <QtEndian>

namespace tvl {

namespace {

// Shorter runs of zeros stay in the bytes: a record costs eight.
constexpr qsizetype kShortestLeftOut = 16;

void appendLength(QByteArray& out, qsizetype length) {
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(length), bytes);
    out.append(bytes, 4);
}

// Where the next run of at least kShortestLeftOut zeros starts at or after `from`, else the end of `file`.
qsizetype nextLongZeroRun(const QByteArray& file, qsizetype from) {
    qsizetype run = 0;
    for (qsizetype i = from; i < file.size(); ++i) {
        run = file[i] == '\0' ? run + 1 : 0;
        if (run == kShortestLeftOut) return i + 1 - kShortestLeftOut;
    }
    return file.size();
}

}  // namespace

QByteArray packSchemaTemplate(const QByteArray& file) {
    QByteArray records;
    qsizetype at = 0;
    while (at < file.size()) {
        qsizetype zeros = 0;
        while (at + zeros < file.size() && file[at + zeros] == '\0') ++zeros;
        const qsizetype start = at + zeros;
        const qsizetype end = nextLongZeroRun(file, start);
        appendLength(records, zeros);
        appendLength(records, end - start);
        records.append(file.constData() + start, end - start);
        at = end;
    }
    return qCompress(records, 9);
}

bool writeUnpackedSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize,
                                 QIODevice& out) {
    const QByteArray records = qUncompress(packed, packedSize);
    if (records.isEmpty() || fileSize <= 0) return false;
    qsizetype at = 0;       // the file's length so far, the zeros left out included
    qsizetype written = 0;  // where the bytes written so far end
    qsizetype in = 0;
    while (in < records.size()) {
        if (records.size() - in < 8) return false;
        const auto zeros = static_cast<qsizetype>(qFromLittleEndian<quint32>(records.constData() + in));
        const auto bytes = static_cast<qsizetype>(qFromLittleEndian<quint32>(records.constData() + in + 4));
        in += 8;
        if (zeros > fileSize - at || bytes > fileSize - at - zeros || bytes > records.size() - in) return false;
        at += zeros;
        if (bytes > 0) {
            if (!out.seek(at) || out.write(records.constData() + in, bytes) != bytes) return false;
            written = at + bytes;
        }
        at += bytes;
        in += bytes;
    }
    if (at != fileSize) return false;
    // A file that ends in zeros gets its last byte written, so that it has its whole length.
    return written == fileSize || (out.seek(fileSize - 1) && out.write("", 1) == 1);
}

QByteArray unpackSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize) {
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!writeUnpackedSchemaTemplate(packed, packedSize, fileSize, file)) return {};
    return file.data();
}

}  // namespace tvl
