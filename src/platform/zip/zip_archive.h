#pragma once

// ZIP archives through libzip, behind types that mention only Qt. The reader looks at an archive from outside the
// program and so reports everything a caller needs to refuse it (the kind of each entry, its declared sizes) and
// reads an entry as a stream that stops at a byte limit. The writer adds files and byte buffers and writes the
// archive when it is closed: libzip writes into a temporary file beside the destination and renames it over the
// destination only once everything is written, so a failed or cancelled close leaves any earlier file as it was.
//
// Thread: one object is used by one thread at a time; different objects may be used on different threads.

#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct zip;

namespace tvl {

// A failure of libzip or of the file beneath it; the message is libzip's own text. `zipCode` is libzip's error
// (ZIP_ER_*, 0 when none applies) and `systemCode` the errno beneath it (ENOSPC for a full disk), 0 when none.
class ZipError : public TvlError {
public:
    explicit ZipError(const QString& message, int zipCode = 0, int systemCode = 0)
        : TvlError(message), zipCode_(zipCode), systemCode_(systemCode) {}
    int zipCode() const noexcept { return zipCode_; }
    int systemCode() const noexcept { return systemCode_; }

private:
    int zipCode_;
    int systemCode_;
};

// What the archive's central directory says of one entry. Nothing here is checked: a hostile archive may declare
// any sizes and any name.
struct ZipEntryInfo {
    enum class Kind { file, directory, symlink, other };

    qint64 index = 0;
    QString name;              // as stored, decoded as UTF-8 (or CP 437 when the entry is not flagged UTF-8)
    qint64 size = 0;           // the declared uncompressed size
    qint64 compressedSize = 0; // the declared stored size
    Kind kind = Kind::file;
    // The stored name holds a NUL byte. libzip hands such a name on cut or with the NUL changed, so `name` cannot
    // show it; the central directory is read for it.
    bool nameHasNul = false;
};

class ZipReader {
public:
    // Opens an archive file (read-only, with libzip's consistency checks of the headers). Throws ZipError.
    static std::unique_ptr<ZipReader> openFile(const QString& path);
    // Opens an archive held in memory. Throws ZipError.
    static std::unique_ptr<ZipReader> openBytes(QByteArray bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    qint64 count() const;
    ZipEntryInfo entry(qint64 index) const;
    // The index of the entry with exactly that stored name.
    std::optional<qint64> find(const QString& name) const;

    // Streams the entry's uncompressed bytes to `sink` in chunks. Throws ZipError when libzip fails (a damaged
    // stream, a CRC that does not match) and ZipLimitError as soon as more than `limit` bytes come out.
    void read(qint64 index, qint64 limit, const std::function<void(const char* data, qint64 size)>& sink) const;
    // The whole entry, read with the same limit.
    QByteArray readAll(qint64 index, qint64 limit) const;

private:
    ZipReader(zip* archive, QByteArray held);
    zip* archive_;
    QByteArray held_;  // the bytes of an archive opened from memory
    QList<bool> nulNames_;  // by entry index, from the central directory; empty when it could not be read
};

// An entry produced more bytes than its reader allowed.
class ZipLimitError : public ZipError {
public:
    using ZipError::ZipError;
};

class ZipWriter {
public:
    enum class Compression { deflate, store };

    // Starts a new archive at `path` (an existing file there is replaced only by a successful close()). Throws
    // ZipError.
    explicit ZipWriter(const QString& path);
    // Discards everything not written by close().
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds the file at `file` under `name`; its bytes are read at close(). The entry carries the file's
    // modification time and owner-only permissions. Throws ZipError.
    void addFile(const QString& name, const QString& file, Compression compression = Compression::deflate);
    // Adds `bytes` under `name`, stamped `modified`. Throws ZipError.
    void addBytes(const QString& name, QByteArray bytes, const QDateTime& modified,
                  Compression compression = Compression::deflate);

    // Writes the archive. `progress` is called now and then with the share done (0 to 1) and answers false to
    // cancel; a cancelled close throws ZipCancelled and leaves no archive behind. Throws ZipError on failure.
    void close(const std::function<bool(double)>& progress = {});

private:
    zip* archive_;
    QList<QByteArray> buffers_;  // libzip reads added buffers only at close()
    std::function<bool(double)> progress_;
    bool cancelled_ = false;
};

// close() was cancelled by its progress callback.
class ZipCancelled : public ZipError {
public:
    using ZipError::ZipError;
};

}  // namespace tvl
