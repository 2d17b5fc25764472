#include "data/repositories/common/attachment_store.h"

#include "data/database/tables/common.h"
#include "platform/text/number_format.h"
#include "platform/text/text_cut.h"
#include "platform/files/private_files.h"
#include "system_tables.g.h"
#include "platform/futures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QtGui/QColorSpace>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tvl {

namespace {

const QString& notAnImage() {
    static const QString text = QStringLiteral("The file is not an image this app can read.");
    return text;
}

QString tooLarge(qint64 bytes) {
    return QStringLiteral("That picture is ") + formatFixed(static_cast<double>(bytes) / 1048576.0, 1) +
           QStringLiteral(" MB, past the 50 MB this app will read.");
}

// Whether JPEG bytes hold a whole picture: the segments from the start marker on, and the entropy-coded data of
// every scan, up to the end marker. libjpeg decodes a file cut short without an error, painting what is missing
// grey, so the end is looked for here. A thumbnail inside a metadata segment is skipped with its segment and so
// cannot stand in for the picture's own end.
bool jpegIsWhole(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    qsizetype at = 2;
    while (at + 1 < n) {
        if (b[at] != 0xFF) return false;
        const uchar marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            at += 2;
            continue;
        }
        if (at + 3 >= n) return false;
        const qsizetype length = (qsizetype(b[at + 2]) << 8) | b[at + 3];
        if (length < 2) return false;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // A scan: its data runs to the next marker that is neither a stuffed zero nor a restart marker.
        while (at + 1 < n && !(b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7))) ++at;
    }
    return false;
}

// Whether any pixel is less than fully opaque; the scan stops at the first one. Expects ARGB32.
bool usesAlpha(const QImage& image) {
    if (!image.hasAlphaChannel()) return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) < 255) return true;
    }
    return false;
}

// The same pixels in a new image: QImage carries PNG text chunks, JPEG comments and the colour profile along
// when it is re-encoded, and a picture's metadata (a camera's comment, a location written as text) must not
// reach the stored copy.
QImage freshCopy(const QImage& image) {
    QImage fresh(image.width(), image.height(), image.format());
    if (fresh.isNull()) throw ImageFormatError(notAnImage());
    const auto lineBytes = static_cast<size_t>(std::min(image.bytesPerLine(), fresh.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y) std::memcpy(fresh.scanLine(y), image.constScanLine(y), lineBytes);
    return fresh;
}

QByteArray encodePicture(const QImage& image, const char* format, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image))
        throw TvlError(QStringLiteral("The picture could not be encoded: ") + writer.errorString());
    return out;
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Writes the whole file or nothing: a picture cut short by a full disk must not be taken for the stored copy. The
// folders and the file are the owner's alone, and a folder inside the media folder that links elsewhere is not
// written through.
void writeFile(const AttachmentStore& store, const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).path();
    if (!makePrivateFolder(store.mediaDirectory()) || !makePrivateFolder(folder))
        throw TvlError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));
    if (!store.staysInsideOnDisk(path))
        throw ArgumentError(QStringLiteral("Attachment paths must stay inside the media folder."));
    QSaveFile file(path);
    // The permissions are set on the temporary file, so the picture is never visible to others under its name.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw TvlError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Reads a picked file, refusing it on its length before anything is read; the read itself is capped too, in
// case the file grows in between.
QByteArray readPicture(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.size() > AttachmentStore::kMaxPictureBytes) throw ImageFormatError(tooLarge(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TvlError(QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.read(AttachmentStore::kMaxPictureBytes + 1);
    if (bytes.size() > AttachmentStore::kMaxPictureBytes) throw ImageFormatError(tooLarge(bytes.size()));
    if (file.error() != QFileDevice::NoError)
        throw TvlError(QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

// The accepted format the bytes are written in, told by their first bytes, or none. Only the reader of that format
// ever sees them: asking every installed reader instead lets each one that does not know the bytes complain about
// them on the console (the TGA reader does, on every other picture), and the ICO reader's look at four bytes would
// take an uncompressed TGA picture (two zero bytes, then type 2) that it then cannot decode.
std::optional<QByteArray> pictureFormatOf(const QByteArray& bytes) {
    const auto starts = [&bytes](const char* magic, qsizetype length, qsizetype at = 0) {
        return bytes.size() >= at + length && bytes.mid(at, length) == QByteArray(magic, length);
    };
    if (starts("\xFF\xD8\xFF", 3)) return QByteArrayLiteral("jpeg");
    if (starts("\x89PNG\r\n\x1A\n", 8)) return QByteArrayLiteral("png");
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return QByteArrayLiteral("gif");
    if (starts("BM", 2)) return QByteArrayLiteral("bmp");
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return QByteArrayLiteral("tiff");
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return QByteArrayLiteral("webp");
    // A Netpbm header: P1 to P6, then white space.
    if (bytes.size() >= 3 && bytes.at(0) == 'P' && bytes.at(1) >= '1' && bytes.at(1) <= '6' &&
        QChar::fromLatin1(bytes.at(2)).isSpace()) {
        const char kind = bytes.at(1);
        if (kind == '1' || kind == '4') return QByteArrayLiteral("pbm");
        if (kind == '2' || kind == '5') return QByteArrayLiteral("pgm");
        return QByteArrayLiteral("ppm");
    }
    // An icon directory: reserved 0, type 1, then the count. (A TGA picture of type 1 needs a colour map.)
    if (starts("\0\0\x01\0", 4)) return QByteArrayLiteral("ico");
    // TGA has no magic at its start: its footer names it, else its header must be that of a picture the TGA
    // reader decodes (colour-mapped with a map, true-colour or grey; raw or run-length coded).
    static const QByteArray footer("TRUEVISION-XFILE.", 18);
    if (bytes.size() >= 18) {
        if (bytes.endsWith(footer)) return QByteArrayLiteral("tga");
        const auto map = static_cast<quint8>(bytes.at(1));
        const auto type = static_cast<quint8>(bytes.at(2));
        const bool mapped = type == 1 || type == 9;
        const bool plain = type == 2 || type == 3 || type == 10 || type == 11;
        if ((mapped && map == 1) || (plain && map <= 1)) return QByteArrayLiteral("tga");
    }
    return std::nullopt;
}

// The reader of the bytes' own format alone, or none when they are of no accepted format.
void openReader(std::optional<QImageReader>& reader, QBuffer& buffer) {
    const std::optional<QByteArray> format = pictureFormatOf(buffer.data());
    if (!format) return;
    reader.emplace(&buffer, *format);
    reader->setAutoDetectImageFormat(false);
}

// Everything one import needs, copied so the work owns nothing of the caller.
struct ImportJob {
    TvlDatabase* db;
    AttachmentStore store;
    UuidGenerator uuids;

    Attachment run(const QByteArray& bytes, const QString& originalName) const {
        const EncodedImage stored = encodeForStorage({bytes, AttachmentStore::kMaxSide, AttachmentStore::kQuality});
        const QString hash = sha256Hex(stored.bytes);
        TvlDatabase* database = db;

        const std::optional<Attachment> existing = resultOf(db->run([database, hash](Connection& c) {
            const AttachmentsTable& t = database->attachments();
            return c.select(t).where(t.contentHash.equals(hash)).limit(1).getSingleOrNull();
        }));
        if (existing) {
            const QString file = store.fileFor(existing->relativePath);
            if (!QFileInfo::exists(file)) writeFile(store, file, stored.bytes);
            return *existing;
        }

        const QString relative = hash.left(2) + QLatin1Char('/') + hash + QLatin1Char('.') + stored.extension;
        writeFile(store, store.fileFor(relative), stored.bytes);
        // The thumbnail is made from the stored picture, so it matches what is on disk.
        const EncodedImage thumb =
            encodeForStorage({stored.bytes, AttachmentStore::kThumbnailSide, AttachmentStore::kThumbnailQuality});
        writeFile(store, store.fileFor(AttachmentStore::thumbPathFor(relative, thumb.extension)), thumb.bytes);

        const QString uuid = uuids();
        const std::optional<QString> label = AttachmentStore::safeLabel(originalName);
        return resultOf(db->run([database, uuid, hash, relative, label, stored](Connection& c) {
            const AttachmentsTable& t = database->attachments();
            const qint64 now = database->clock().nowMs();
            AttachmentsCompanion row = AttachmentsCompanion::insert(uuid, now, now, hash, relative, stored.mimeType,
                                                                    stored.bytes.size(), QStringLiteral("image"));
            row.originalName = Value<QString>(label);
            row.widthPx = qint64{stored.width};
            row.heightPx = qint64{stored.height};
            // Two imports of one new picture may overlap; the unique index on the hash keeps one row, and both
            // callers get that row.
            c.insertOrIgnore(t, row);
            return c.select(t).where(t.contentHash.equals(hash)).getSingle();
        }));
    }
};

}  // namespace

const QList<QByteArray>& acceptedPictureFormats() {
    static const QList<QByteArray> formats{"jpeg", "png", "gif", "bmp", "tiff", "webp",
                                           "tga",  "ico", "pbm", "pgm", "ppm"};
    return formats;
}

EncodedImage encodeForStorage(const EncodeRequest& request) {
    if (request.bytes.size() > AttachmentStore::kMaxPictureBytes)
        throw ImageFormatError(tooLarge(request.bytes.size()));
    QBuffer buffer;
    buffer.setData(request.bytes);
    buffer.open(QIODevice::ReadOnly);
    std::optional<QImageReader> chosen;
    openReader(chosen, buffer);
    if (!chosen) throw ImageFormatError(notAnImage());
    QImageReader& reader = *chosen;
    reader.setAutoTransform(true);
    reader.setAllocationLimit(AttachmentStore::kDecodeAllocationLimitMb);
    // The reader that recognised the bytes is the one that decodes them; only raster formats may. An SVG would
    // be drawn with the pictures it names, files of this computer among them, into the stored copy.
    if (!acceptedPictureFormats().contains(reader.format())) throw ImageFormatError(notAnImage());
    // The header says how large the picture is before any pixel is decoded; a small file can claim a huge one.
    const QSize declared = reader.size();
    if (declared.isValid() && static_cast<qint64>(declared.width()) * declared.height() * 4 >
                                  qint64{AttachmentStore::kDecodeAllocationLimitMb} * 1024 * 1024)
        throw ImageFormatError(QStringLiteral("That picture has too many pixels for this app to open."));
    if (reader.format() == QByteArrayLiteral("jpeg") && !jpegIsWhole(request.bytes))
        throw ImageFormatError(QStringLiteral("That picture is cut short: its file ends before the picture does, so "
                                              "it was not stored. Copy the picture again and choose the new copy."));
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw ImageFormatError(notAnImage());

    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));

    const int width = image.width();
    const int height = image.height();
    const int longer = std::max(width, height);
    if (longer > request.maxSide) {
        int w = request.maxSide;
        int h = request.maxSide;
        if (width >= height)
            h = std::max(1, qRound(static_cast<double>(height) * request.maxSide / width));
        else
            w = std::max(1, qRound(static_cast<double>(width) * request.maxSide / height));
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    const bool alpha = usesAlpha(image);
    const QImage clean = freshCopy(alpha ? image : image.convertToFormat(QImage::Format_RGB32));
    EncodedImage out;
    out.width = clean.width();
    out.height = clean.height();
    if (alpha) {
        out.bytes = encodePicture(clean, "png", -1);
        out.mimeType = QStringLiteral("image/png");
        out.extension = QStringLiteral("png");
    } else {
        out.bytes = encodePicture(clean, "jpeg", std::clamp(request.quality, 1, 100));
        out.mimeType = QStringLiteral("image/jpeg");
        out.extension = QStringLiteral("jpg");
    }
    return out;
}

AttachmentStore::AttachmentStore(std::shared_ptr<TvlDatabase> db, QString mediaDirectory, UuidGenerator uuids)
    : db_(std::move(db)),
      mediaDirectory_(QDir::cleanPath(mediaDirectory)),
      uuids_(uuids ? std::move(uuids) : randomUuids()) {}

QString AttachmentStore::defaultMediaDirectory(const TvlDatabase& db) {
    return QDir(db.databaseDirectory()).filePath(QStringLiteral("media"));
}

bool AttachmentStore::staysInsideOnDisk(const QString& file) const {
    const QString root = QFileInfo(mediaDirectory_).canonicalFilePath();
    if (root.isEmpty()) return false;
    // The nearest entry that exists decides: the file itself, or the folder it would be written into.
    QString level = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    for (;;) {
        const QFileInfo info(level);
        if (info.exists()) {
            const QString real = info.canonicalFilePath();
            return real.startsWith(root + QLatin1Char('/')) || (real == root && level != QDir::cleanPath(file));
        }
        if (info.isSymLink()) return false;  // a dangling link: where it leads cannot be checked
        const QString parent = info.absolutePath();
        if (parent == level) return false;
        level = parent;
    }
}

QString AttachmentStore::fileFor(const QString& relativePath) const {
    // Rows are data from disk (a restored backup, a hand-edited file); a path stepping out of the folder must never
    // reach a file operation, least of all a delete.
    QString relative = relativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::cleanPath(QDir(mediaDirectory_).absolutePath());
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (QDir::isAbsolutePath(relative) || relative.contains(QChar(u'\0')) ||
        !joined.startsWith(root + QLatin1Char('/')))
        throw ArgumentError(QStringLiteral("Attachment paths must stay inside the media folder."));
    return joined;
}

std::optional<QString> AttachmentStore::safeLabel(const QString& name) {
    QString piece = name;
    piece.replace(QLatin1Char('\\'), QLatin1Char('/'));
    piece = piece.mid(piece.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    if (piece.isEmpty() || piece == QStringLiteral(".") || piece == QStringLiteral("..")) return std::nullopt;
    return leftWithoutSplitting(piece, 120);
}

QString AttachmentStore::thumbPathFor(const QString& relativePath, const QString& extension) {
    const QFileInfo info(relativePath);
    const QString folder = info.path();
    const QString name = info.completeBaseName() + QStringLiteral("_thumb.") + extension;
    return folder == QStringLiteral(".") ? name : folder + QLatin1Char('/') + name;
}

QFuture<Attachment> AttachmentStore::importImage(QByteArray bytes, QString originalName) const {
    const ImportJob job{db_.get(), *this, uuids_};
    return onPool([job, bytes = std::move(bytes), originalName = std::move(originalName)] {
        return job.run(bytes, originalName);
    });
}

QFuture<Attachment> AttachmentStore::importImageFile(QString path) const {
    const ImportJob job{db_.get(), *this, uuids_};
    return onPool([job, path = std::move(path)] { return job.run(readPicture(path), path); });
}

std::optional<Attachment> AttachmentStore::byUuidIn(Connection& c, const TvlDatabase& db, const QString& uuid) {
    const AttachmentsTable& t = db.attachments();
    return c.select(t).where(t.uuid.equals(uuid)).getSingleOrNull();
}

QFuture<std::optional<Attachment>> AttachmentStore::byUuid(QString uuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = std::move(uuid)](Connection& c) { return byUuidIn(c, *db, uuid); });
}

QString AttachmentStore::fileOf(const Attachment& attachment) const { return fileFor(attachment.relativePath); }

QString AttachmentStore::thumbnailOf(const Attachment& attachment) const {
    for (const QString& extension : {QStringLiteral("jpg"), QStringLiteral("png")}) {
        const QString thumb = fileFor(thumbPathFor(attachment.relativePath, extension));
        if (QFileInfo::exists(thumb)) return thumb;
    }
    return fileOf(attachment);
}

namespace {

void adjustCount(Connection& c, const TvlDatabase& db, const QString& uuid, qint64 delta) {
    const std::optional<Attachment> row = AttachmentStore::byUuidIn(c, db, uuid);
    if (!row) return;
    AttachmentsCompanion values;
    values.refCount = std::max<qint64>(row->refCount + delta, 0);
    values.updatedAt = db.clock().nowMs();
    c.update(db.attachments(), db.attachments().uuid.equals(uuid), values);
}

}  // namespace

void AttachmentStore::retainIn(Connection& c, const TvlDatabase& db, const QString& uuid) {
    adjustCount(c, db, uuid, 1);
}

void AttachmentStore::releaseIn(Connection& c, const TvlDatabase& db, const QString& uuid) {
    adjustCount(c, db, uuid, -1);
}

QFuture<void> AttachmentStore::retain(QString uuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = std::move(uuid)](Connection& c) { retainIn(c, *db, uuid); });
}

QFuture<void> AttachmentStore::release(QString uuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = std::move(uuid)](Connection& c) { releaseIn(c, *db, uuid); });
}

namespace {

// The files of one row the sweep would delete, each resolved through fileFor; none when a path of the row leads
// outside the media folder by its text or, through a link, on disk.
std::optional<QStringList> filesToSweep(const AttachmentStore& store, const Attachment& row) {
    QStringList files;
    try {
        files << store.fileFor(row.relativePath);
        for (const QString& extension : {QStringLiteral("jpg"), QStringLiteral("png")})
            files << store.fileFor(AttachmentStore::thumbPathFor(row.relativePath, extension));
    } catch (const ArgumentError&) {
        return std::nullopt;
    }
    for (const QString& file : files)
        if (QFileInfo::exists(file) && !store.staysInsideOnDisk(file)) return std::nullopt;
    return files;
}

}  // namespace

QFuture<AttachmentSweep> AttachmentStore::sweep() {
    // One job on the database worker: the file deletes stay off the UI thread and run in row order with the row
    // deletes, each row's delete committed on its own so a later failure leaves the earlier rows removed. A bad
    // row (a damaged or hand-edited path, a linked folder) is skipped rather than ending the clean-up for all.
    TvlDatabase* db = db_.get();
    const AttachmentStore store = *this;
    return db_->run([db, store](Connection& c) {
        const AttachmentsTable& t = db->attachments();
        const QList<Attachment> unused = c.select(t).where(t.refCount.lessOrEqual(qint64{0})).get();
        AttachmentSweep result;
        for (const Attachment& row : unused) {
            const std::optional<QStringList> files = filesToSweep(store, row);
            if (!files) {
                ++result.skipped;
                continue;
            }
            bool allGone = true;
            for (qsizetype i = 0; i < files->size(); ++i) {
                const QString& file = files->at(i);
                if (!QFileInfo::exists(file)) continue;
                if (!QFile::remove(file)) {
                    allGone = false;  // kept with its row, so a later clean-up tries again
                    continue;
                }
                if (i == 0) ++result.removed;  // the picture itself; thumbnails are not counted
            }
            if (!allGone) {
                ++result.skipped;
                continue;
            }
            c.deleteWhere(t, t.uuid.equals(row.uuid));
        }
        return result;
    });
}

QFuture<qint64> AttachmentStore::bytesOnDisk() const {
    // The walk runs on the database worker, the data layer's one background thread, so a large folder does not
    // hold up the window.
    const QString root = mediaDirectory_;
    return db_->run([root](Connection&) {
        const QFileInfo rootInfo(root);
        if (!rootInfo.exists()) return qint64{0};
        if (!rootInfo.isDir() || !rootInfo.isReadable())
            throw TvlError(QStringLiteral("Could not read %1").arg(QDir::toNativeSeparators(root)));
        qint64 total = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    });
}

}  // namespace tvl
