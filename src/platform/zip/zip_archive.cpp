/*
 * Reads ZIP archives and writes new ones, leaving the format work to libzip, which is reached
 * through function pointers resolved at run time. A reader also walks the central directory on its
 * own, because libzip hands out names as C strings, which end at the first NUL byte. A writer
 * queues entries as they are added; the archive is written in close(), and a writer destroyed
 * before that discards what it queued. Bytes handed to libzip from memory are not copied, so the
 * reader and the writer hold on to them as long as the archive may use them.
 */
#include "platform/zip/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringDecoder>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <functional>

namespace tvl {

namespace {

// libzip is opened at the first use of an archive, not by the loader at start: the window is shown without it and
// without what it brings along (a crypto library, bzip2). zip.h still declares every function used here, so each
// pointer has the exact type of the function it stands for.
#define TVL_ZIP_FUNCTIONS(X)                                                                                         \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code)                      \
    X(zip_error_code_system) X(zip_error_code_zip) X(zip_get_error) X(zip_error_strerror) X(zip_fclose) X(zip_file_add) X(zip_file_get_error) X(zip_file_get_external_attributes)    \
    X(zip_file_set_external_attributes) X(zip_file_set_mtime) X(zip_fopen_index) X(zip_fread) X(zip_get_name)        \
    X(zip_get_num_entries) X(zip_name_locate) X(zip_open) X(zip_open_from_source)                                    \
    X(zip_register_cancel_callback_with_state) X(zip_register_progress_callback_with_state)                          \
    X(zip_set_file_compression) X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_file)                  \
    X(zip_source_free) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)

// Each member bears the name of the function it points to, so a call reads like the plain C one:
// libzip().zip_open(...).
struct ZipFunctions {
// The leading :: matters: inside the struct the member being declared has the same name as the
// function in zip.h.
#define TVL_ZIP_POINTER(name) decltype(&::name) name = nullptr;
    TVL_ZIP_FUNCTIONS(TVL_ZIP_POINTER)
#undef TVL_ZIP_POINTER
};

// The names the shared library goes by, tried in turn. Where the build found the shared object's versioned name,
// only that: a libzip of another major version may have other signatures.
#if defined(TVL_LIBZIP_FILE)
constexpr const char* kLibraryNames[] = {TVL_LIBZIP_FILE};
#elif defined(Q_OS_WIN)
// QLibrary adds the platform's suffix, but Windows has no "lib" prefix for it to add, so both
// spellings are listed.
constexpr const char* kLibraryNames[] = {"zip", "libzip"};
#else
// QLibrary completes the bare name with the platform's own prefix and suffix, such as libzip.so on
// Linux.
constexpr const char* kLibraryNames[] = {"zip"};
#endif

// Does its whole work in the constructor and leaves the outcome in loaded_ and error_; libzip()
// turns a failure into an exception for its caller.
class ZipLibrary {
public:
    ZipLibrary() {
        for (const char* name : kLibraryNames) {
            library_.setFileName(QString::fromLatin1(name));
            if (library_.load()) break;
            // The first name is the one that should be there, so its failure says most.
            if (error_.isEmpty()) error_ = library_.errorString();
        }
        // error_ still holds the message of the first name tried.
        if (!library_.isLoaded()) return;
// Expands to one lookup per listed function. The return leaves the constructor at the first
// missing symbol, with loaded_ still false, so a partly filled table is not handed out.
#define TVL_ZIP_RESOLVE(name)                                                                                        \
    functions_.name = reinterpret_cast<decltype(&::name)>(library_.resolve(#name));                                  \
    if (!functions_.name) {                                                                                          \
        error_ = library_.errorString();                                                                             \
        return;                                                                                                      \
    }
        TVL_ZIP_FUNCTIONS(TVL_ZIP_RESOLVE)
#undef TVL_ZIP_RESOLVE
        error_.clear();
        // Reached only after every listed function was found. The error cleared above may stem
        // from a first name that failed before a later one loaded.
        loaded_ = true;
    }

    bool loaded() const { return loaded_; }
    const QString& error() const { return error_; }
    const ZipFunctions& functions() const { return functions_; }

private:
    QLibrary library_;  // never unloaded: the functions stay valid for the life of the process
    ZipFunctions functions_;
    QString error_;
    bool loaded_ = false;
};

#undef TVL_ZIP_FUNCTIONS

// libzip's functions, loaded by the first caller on any thread. Throws ZipError when the library cannot be loaded;
// an archive object exists only once it has been.
const ZipFunctions& libzip() {
    // The static is built once, even when several threads arrive together. A failed load is
    // remembered as well: construction still completes, so later calls throw the same error
    // without trying again.
    static const ZipLibrary library;
    if (!library.loaded())
        throw ZipError(QStringLiteral("The ZIP library could not be loaded: ") + library.error());
    return library.functions();
}

// The message belongs to the error object, so it is copied into a QString before the caller
// finalizes that object.
QString errorOf(zip_error_t* error) { return QString::fromUtf8(libzip().zip_error_strerror(error)); }

QString errorOf(zip_t* archive) { return QString::fromUtf8(libzip().zip_strerror(archive)); }

// For zip_open, which reports a bare number: a temporary error object is built around the code to
// get its message, then finalized.
QString codeText(int code) {
    zip_error_t error;
    libzip().zip_error_init_with_code(&error, code);
    QString text = errorOf(&error);
    libzip().zip_error_fini(&error);
    return text;
}

// Prefers the Unix mode kept with the entry and falls back on the name. Without a Unix file type,
// "docs/" counts as a directory and "docs" as a file.
ZipEntryInfo::Kind kindOf(zip_t* archive, zip_uint64_t index, const QString& name) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (libzip().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // The Unix mode sits in the upper 16 bits: attributes 0x81800000 give mode 0x8180, octal
        // 100600, a regular file. A type of 0 says nothing, so it goes on to the name check below.
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK) return ZipEntryInfo::Kind::symlink;
        if (type == S_IFDIR) return ZipEntryInfo::Kind::directory;
        if (type != 0 && type != S_IFREG) return ZipEntryInfo::Kind::other;
    }
    return name.endsWith(u'/') ? ZipEntryInfo::Kind::directory : ZipEntryInfo::Kind::file;
}

constexpr qint64 kChunk = 256 * 1024;

// Does not check bounds: the caller makes sure that at + 4 bytes exist. The bytes 50 4b 01 02
// (hex) give 0x02014b50, whatever the machine's byte order.
quint32 le32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}
quint64 le64(const QByteArray& b, qsizetype at) { return quint64(le32(b, at)) | quint64(le32(b, at + 4)) << 32; }

// For each entry of the central directory, in its order (which is libzip's order of indexes), whether its stored
// name holds a NUL byte. `read` gives `length` bytes from `offset` of the archive of `size` bytes (fewer at its
// end). Empty when the directory cannot be found where the end records say: the caller then knows nothing more
// than libzip says.
QList<bool> namesWithNul(qint64 size, const std::function<QByteArray(qint64 offset, qint64 length)>& read) {
    constexpr qint64 kEndRecord = 22;
    constexpr qint64 kMaxDirectory = 512LL * 1024 * 1024;
    // The end record is 22 bytes plus a comment of up to 65535, so it starts within the last 65557
    // bytes. An archive of 100000 bytes is read from offset 34443, a shorter one than that limit
    // from 0.
    const qint64 tailStart = std::max<qint64>(0, size - (kEndRecord + 65535));
    const QByteArray tail = read(tailStart, size - tailStart);
    // Searches backwards from the last place where a whole record fits. A tail under 22 bytes
    // makes `end` negative at once, and the answer is empty.
    qsizetype end = tail.size() - kEndRecord;
    while (end >= 0 && !(tail.at(end) == 'P' && tail.at(end + 1) == 'K' && tail.at(end + 2) == 5 && tail.at(end + 3) == 6))
        --end;
    if (end < 0) return {};
    quint64 entries = le16(tail, end + 10);
    quint64 directorySize = le32(tail, end + 12);
    quint64 directoryOffset = le32(tail, end + 16);
    // A field at its maximum means the real value did not fit and stands in the ZIP64 record. The
    // 20-byte locator just before the end record gives that record's offset, and all three values
    // are then taken from there.
    if (entries == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff) {
        if (end < 20 || le32(tail, end - 20) != 0x07064b50) return {};
        const QByteArray record = read(qint64(le64(tail, end - 20 + 8)), 56);
        if (record.size() < 56 || le32(record, 0) != 0x06064b50) return {};
        entries = le64(record, 32);
        directorySize = le64(record, 40);
        directoryOffset = le64(record, 48);
    }
    // Both values come from the archive, so they are bounded before they decide how much is read
    // into memory.
    if (directorySize > quint64(kMaxDirectory) || directoryOffset > quint64(size)) return {};
    const QByteArray directory = read(qint64(directoryOffset), qint64(directorySize));
    QList<bool> out;
    qsizetype at = 0;
    for (quint64 i = 0; i < entries; ++i) {
        // A short read or a wrong entry count ends here or at the check below. The answer is then
        // empty rather than partial, so that list positions keep matching libzip's indexes.
        if (at + 46 > directory.size() || le32(directory, at) != 0x02014b50) return {};
        const qsizetype nameLength = le16(directory, at + 28);
        // The name, the extra field and the comment follow the 46 fixed bytes. A 9-byte name with
        // neither of the others puts the next header 55 bytes on.
        const qsizetype next = at + 46 + nameLength + le16(directory, at + 30) + le16(directory, at + 32);
        if (next > directory.size()) return {};
        out.append(QByteArrayView(directory.constData() + at + 46, nameLength).contains('\0'));
        at = next;
    }
    return out;
}

}  // namespace

// --- reading ---------------------------------------------------------------------------------------------------

ZipReader::ZipReader(zip* archive, QByteArray held) : archive_(archive), held_(std::move(held)) {}

// Discarding closes the archive without writing. It runs before the members are destroyed, so
// held_ is still there while libzip lets go of its source.
ZipReader::~ZipReader() { libzip().zip_discard(archive_); }

std::unique_ptr<ZipReader> ZipReader::openFile(const QString& path) {
    int code = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_t* archive = libzip().zip_open(file.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) throw ZipError(codeText(code), code);
    std::unique_ptr<ZipReader> reader(new ZipReader(archive, {}));
    // Opened a second time for the NUL scan alone. If that fails, nulNames_ stays empty and
    // entry() reports nameHasNul as false.
    QFile raw(path);
    if (raw.open(QIODevice::ReadOnly)) {
        reader->nulNames_ = namesWithNul(raw.size(), [&raw](qint64 offset, qint64 length) {
            return raw.seek(offset) ? raw.read(length) : QByteArray();
        });
    }
    return reader;
}

std::unique_ptr<ZipReader> ZipReader::openBytes(QByteArray bytes) {
    zip_error_t error;
    libzip().zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays ours and must outlive the archive.
    zip_source_t* source = libzip().zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = errorOf(&error);
        libzip().zip_error_fini(&error);
        throw ZipError(text);
    }
    zip_t* archive = libzip().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // A failed open does not take over the source, so it is freed here; after a successful one
        // it belongs to the archive.
        libzip().zip_source_free(source);
        const QString text = errorOf(&error);
        libzip().zip_error_fini(&error);
        throw ZipError(text);
    }
    libzip().zip_error_fini(&error);
    // Moving the QByteArray keeps its heap block, so the address libzip was given stays valid
    // inside held_.
    std::unique_ptr<ZipReader> reader(new ZipReader(archive, std::move(bytes)));
    const QByteArray& held = reader->held_;
    reader->nulNames_ = namesWithNul(held.size(), [&held](qint64 offset, qint64 length) {
        return offset >= held.size() ? QByteArray() : held.mid(offset, length);
    });
    return reader;
}

qint64 ZipReader::count() const { return libzip().zip_get_num_entries(archive_, 0); }

// Throws ZipError for an index outside the archive. A size that libzip does not know is reported
// as 0.
ZipEntryInfo ZipReader::entry(qint64 index) const {
    zip_stat_t st;
    libzip().zip_stat_init(&st);
    if (libzip().zip_stat_index(archive_, zip_uint64_t(index), 0, &st) != 0) throw ZipError(errorOf(archive_));
    ZipEntryInfo info;
    info.index = index;
    info.name = (st.valid & ZIP_STAT_NAME) && st.name ? QString::fromUtf8(st.name) : QString();
    // libzip reads a name without the UTF-8 flag as CP 437, which shows control bytes as symbols; a name that is
    // valid UTF-8 is taken as it is stored, so that what it really holds can be judged.
    if (const char* raw = libzip().zip_get_name(archive_, zip_uint64_t(index), ZIP_FL_ENC_RAW)) {
        // Stateless makes a sequence cut off at the end of the name count as an error, instead of
        // being kept for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(QByteArrayView(raw));
        if (!utf8.hasError()) info.name = decoded;
    }
    info.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    // Comes after the name is settled, since kindOf() may judge by its last character.
    info.kind = kindOf(archive_, zip_uint64_t(index), info.name);
    info.nameHasNul = index >= 0 && index < nulNames_.size() && nulNames_.at(index);
    return info;
}

// Any negative answer from libzip counts as not found; nothing is thrown for it.
std::optional<qint64> ZipReader::find(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = libzip().zip_name_locate(archive_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) return std::nullopt;
    return qint64(index);
}

// Passes the unpacked data to `sink` in pieces of at most kChunk bytes. A negative limit means
// none. The sink may already have received pieces when an error is thrown, so the caller must be
// ready to drop them.
void ZipReader::read(qint64 index, qint64 limit,
                     const std::function<void(const char* data, qint64 size)>& sink) const {
    zip_file_t* file = libzip().zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!file) throw ZipError(errorOf(archive_));
    // Closes the entry on every way out, including an exception thrown by the sink.
    struct Closer {
        zip_file_t* f;
        ~Closer() { libzip().zip_fclose(f); }
    } closer{file};
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = libzip().zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) throw ZipError(QString::fromUtf8(libzip().zip_error_strerror(libzip().zip_file_get_error(file))));
        if (n == 0) return;
        total += n;
        // Counts bytes really unpacked, not the size the entry states, and checks before handing
        // them on. With a limit of 300000 and full pieces of 262144, the first is delivered and
        // the second, making 524288, throws.
        if (limit >= 0 && total > limit) throw ZipLimitError(QStringLiteral("The entry is larger than it may be."));
        sink(buffer.constData(), n);
    }
}

QByteArray ZipReader::readAll(qint64 index, qint64 limit) const {
    QByteArray out;
    read(index, limit, [&out](const char* data, qint64 size) { out.append(data, size); });
    return out;
}

// --- writing ---------------------------------------------------------------------------------------------------

ZipWriter::ZipWriter(const QString& path) {
    int code = 0;
    const QByteArray file = QFile::encodeName(path);
    archive_ = libzip().zip_open(file.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) throw ZipError(codeText(code), code);
}

ZipWriter::~ZipWriter() {
    if (archive_) libzip().zip_discard(archive_);
}

namespace {

// Sets the method, time and mode of an entry just added. The mode is a regular file that its owner
// may read and write, so kindOf() finds a file when the archive is read back.
void finishEntry(zip_t* archive, zip_int64_t index, time_t modified, ZipWriter::Compression compression) {
    const zip_uint64_t entry = zip_uint64_t(index);
    const zip_int32_t method = compression == ZipWriter::Compression::store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (libzip().zip_set_file_compression(archive, entry, method, 0) != 0 ||
        libzip().zip_file_set_mtime(archive, entry, modified, 0) != 0 ||
        libzip().zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                                  zip_uint32_t(S_IFREG | S_IRUSR | S_IWUSR) << 16) != 0)
        throw ZipError(errorOf(archive));
}

// Adds `source` under `name` (libzip owns the source from then on) and answers the entry's index.
zip_int64_t addSource(zip_t* archive, const QString& name, zip_source_t* source) {
    // The source is made in the caller's argument list, so its failure is caught here, where the
    // archive still holds the error.
    if (!source) throw ZipError(errorOf(archive));
    const QByteArray entry = name.toUtf8();
    // Without the overwrite flag, libzip refuses a name the archive already has, so a duplicate
    // ends in ZipError.
    const zip_int64_t index = libzip().zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Ownership passes only when the add succeeds; after a failure the source is still ours to
        // free.
        libzip().zip_source_free(source);
        throw ZipError(errorOf(archive));
    }
    return index;
}

}  // namespace

// The content is read when close() runs, so the file has to stay in place until then. The time
// stored is the one it has now.
void ZipWriter::addFile(const QString& name, const QString& file, Compression compression) {
    if (!archive_) throw ZipError(QStringLiteral("The archive is closed."));
    const QByteArray path = QFile::encodeName(file);
    const zip_int64_t index = addSource(archive_, name, libzip().zip_source_file(archive_, path.constData(), 0, -1));
    finishEntry(archive_, index, QFileInfo(file).lastModified().toSecsSinceEpoch(), compression);
}

void ZipWriter::addBytes(const QString& name, QByteArray bytes, const QDateTime& modified, Compression compression) {
    if (!archive_) throw ZipError(QStringLiteral("The archive is closed."));
    // Kept in buffers_ because libzip reads the bytes only in close(). Growing the list moves the
    // QByteArray objects but not their heap data, so pointers given out earlier stay valid.
    buffers_.append(std::move(bytes));
    const QByteArray& held = buffers_.constLast();
    const zip_int64_t index =
        addSource(archive_, name, libzip().zip_source_buffer(archive_, held.constData(), zip_uint64_t(held.size()), 0));
    finishEntry(archive_, index, modified.toSecsSinceEpoch(), compression);
}

// Writes the archive and ends the writer's use, whether it succeeds or throws: archive_ is null
// afterwards, and further adds or closes throw. Without a progress function no callbacks are
// registered, so nothing can cancel it.
void ZipWriter::close(const std::function<bool(double)>& progress) {
    if (!archive_) throw ZipError(QStringLiteral("The archive is closed."));
    progress_ = progress;
    cancelled_ = false;
    if (progress_) {
        libzip().zip_register_progress_callback_with_state(
            archive_, 0.01,
            [](zip_t*, double done, void* self) {
                auto* writer = static_cast<ZipWriter*>(self);
                // Only notes the wish to stop. libzip asks the cancel callback below, which
                // answers from this flag, and zip_close then fails.
                if (!writer->progress_(done)) writer->cancelled_ = true;
            },
            nullptr, this);
        libzip().zip_register_cancel_callback_with_state(
            archive_, [](zip_t*, void* self) { return static_cast<ZipWriter*>(self)->cancelled_ ? 1 : 0; }, nullptr,
            this);
    }
    if (libzip().zip_close(archive_) != 0) {
        // Message and codes are taken before the discard, which frees the archive together with
        // its error.
        const QString text = cancelled_ ? QStringLiteral("Cancelled.") : errorOf(archive_);
        zip_error_t* error = libzip().zip_get_error(archive_);
        const int zipCode = libzip().zip_error_code_zip(error);
        const int systemCode = libzip().zip_error_code_system(error);
        // A failed zip_close leaves the archive open, so it must be discarded; clearing the
        // pointer keeps the destructor from doing that again.
        libzip().zip_discard(archive_);
        archive_ = nullptr;
        if (cancelled_) throw ZipCancelled(text);
        throw ZipError(text, zipCode, systemCode);
    }
    // A successful zip_close has already freed the archive.
    archive_ = nullptr;
}

}  // namespace tvl
