#include "data/database/schema_template_packing.h"

#include <QtEndian>

#include <cstring>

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

QByteArray unpackSchemaTemplate(const unsigned char* packed, qsizetype packedSize, qsizetype fileSize) {
    const QByteArray records = qUncompress(packed, packedSize);
    if (records.isEmpty() || fileSize <= 0) return {};
    QByteArray file(fileSize, '\0');
    qsizetype at = 0;
    qsizetype in = 0;
    while (in < records.size()) {
        if (records.size() - in < 8) return {};
        const auto zeros = static_cast<qsizetype>(qFromLittleEndian<quint32>(records.constData() + in));
        const auto bytes = static_cast<qsizetype>(qFromLittleEndian<quint32>(records.constData() + in + 4));
        in += 8;
        if (zeros > fileSize - at || bytes > fileSize - at - zeros || bytes > records.size() - in) return {};
        at += zeros;
        std::memcpy(file.data() + at, records.constData() + in, size_t(bytes));
        at += bytes;
        in += bytes;
    }
    return at == fileSize ? file : QByteArray();
}

}  // namespace tvl
