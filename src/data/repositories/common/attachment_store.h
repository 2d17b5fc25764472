#pragma once

// The pictures kept in the media folder beside the database, one file per `attachments` row, named by the SHA-256
// of the stored bytes under a two-character subfolder, with a smaller thumbnail beside it. Every picture is
// re-encoded (JPEG, or PNG when a pixel is not fully opaque, at most 2048 pixels on its longer side) before it is
// hashed, so the same picture imported twice is stored once. Rows carry a reference count that the features using
// a picture raise and lower; the sweep the user starts from the storage card removes pictures at count 0.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "platform/errors.h"
#include "system_tables.g.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

// Bytes that are not a picture this program can read, or a picture too large to take in. The message is shown
// as it is.
class ImageFormatError : public TvlError {
public:
    using TvlError::TvlError;
};

// One encoding: the picture's bytes, the longest side allowed and the JPEG quality (1 to 100).
struct EncodeRequest {
    QByteArray bytes;
    int maxSide = 2048;
    int quality = 88;
};

// The result of one encoding.
struct EncodedImage {
    QByteArray bytes;
    int width = 0;
    int height = 0;
    QString mimeType;   // "image/jpeg" or "image/png"
    QString extension;  // "jpg" or "png"
};

// Decodes a raster picture of one of the accepted formats, turns it upright from its orientation tag, shrinks it
// so the longer side is at most `maxSide` (never enlarging), and encodes it as PNG when some pixel is not fully
// opaque, otherwise as JPEG at `quality`; text chunks, comments and colour profiles are not carried over (the
// pixels are converted to sRGB first). The format is told from the bytes alone, never from a file name, and only
// the raster formats of kAcceptedPictureFormats are decoded: a vector or text format (SVG, XPM, XBM) could draw
// in other files of the computer or is no photo, and is refused as not an image. Pure and thread-safe; the store
// runs it on a worker thread. Throws ImageFormatError for bytes over the size cap, bytes of any other format,
// undecodable bytes and pictures whose pixels would not fit the decoding limit.
EncodedImage encodeForStorage(const EncodeRequest& request);

// The image reader's format names of the pictures encodeForStorage decodes: JPEG, PNG, GIF, BMP, TIFF, WebP, TGA,
// ICO and the three PNM kinds, where this Qt has a reader for them.
const QList<QByteArray>& acceptedPictureFormats();

// What one clean-up did: picture files deleted (thumbnails and files already missing not counted) and rows left
// in place because one of their paths leads outside the media folder, really (through a linked folder) or by its
// text, or because a file of theirs could not be deleted.
struct AttachmentSweep {
    int removed = 0;
    int skipped = 0;

    bool operator==(const AttachmentSweep&) const = default;
};

class AttachmentStore {
public:
    // Pictures larger than this are refused before they are read or decoded.
    static constexpr qint64 kMaxPictureBytes = 50LL * 1024 * 1024;
    // What one decoded picture may allocate (QImageReader::setAllocationLimit), in megabytes: 64 megapixels at
    // four bytes a pixel.
    static constexpr int kDecodeAllocationLimitMb = 256;
    static constexpr int kMaxSide = 2048;
    static constexpr int kQuality = 88;
    static constexpr int kThumbnailSide = 480;
    static constexpr int kThumbnailQuality = 78;

    // `mediaDirectory` is the store's root; it need not exist yet. Without a generator rows get random UUIDs.
    AttachmentStore(std::shared_ptr<TvlDatabase> db, QString mediaDirectory, UuidGenerator uuids = {});

    // The folder "media" beside the database file.
    static QString defaultMediaDirectory(const TvlDatabase& db);

    const QString& mediaDirectory() const { return mediaDirectory_; }

    // The file a row's `relative_path` names inside the media folder (it need not exist). A path that leads
    // outside the folder throws ArgumentError "Attachment paths must stay inside the media folder.".
    QString fileFor(const QString& relativePath) const;
    // True when `file` (from fileFor), or for a file not there yet the nearest folder above it that exists, lies
    // inside the media folder after every link is resolved. The store writes and deletes only such files.
    bool staysInsideOnDisk(const QString& file) const;

    // Re-encodes the picture and its thumbnail on worker threads and answers its row: the existing row when the
    // encoded bytes are already stored (its file written again when it went missing), else a new row at count 0.
    // `originalName` may be a bare name or a path; only its last piece is kept. Fails with ImageFormatError for a
    // picture that cannot be read (nothing is written) and with TvlError for a file that cannot be written.
    QFuture<Attachment> importImage(QByteArray bytes, QString originalName) const;
    // importImage of a picked file, read on a worker thread after its size was checked against the cap.
    QFuture<Attachment> importImageFile(QString path) const;

    // The row with that uuid, whether or not it is marked deleted.
    QFuture<std::optional<Attachment>> byUuid(QString uuid) const;
    static std::optional<Attachment> byUuidIn(Connection& c, const TvlDatabase& db, const QString& uuid);

    // The stored picture of a row (it need not exist); throws ArgumentError for a path leaving the folder.
    QString fileOf(const Attachment& attachment) const;
    // Its thumbnail ("_thumb.jpg", else "_thumb.png" beside it) when one exists, else fileOf.
    QString thumbnailOf(const Attachment& attachment) const;

    // One reference more or less (never below 0) and a new `updated_at`; an unknown uuid does nothing. The
    // `In` forms run inside a caller's job, so the count changes in the same transaction as the link row.
    QFuture<void> retain(QString uuid) const;
    QFuture<void> release(QString uuid) const;
    static void retainIn(Connection& c, const TvlDatabase& db, const QString& uuid);
    static void releaseIn(Connection& c, const TvlDatabase& db, const QString& uuid);

    // Deletes the file, both thumbnail variants and the row of every attachment whose count is 0 or less. A row
    // whose file or thumbnail would lie outside the media folder once links are resolved is never acted on: it
    // is kept, counted as skipped, and the sweep goes on with the next row; so is a row whose file cannot be
    // deleted. Only a failure of the database itself ends the sweep early.
    QFuture<AttachmentSweep> sweep();

    // The total size of every file under the media folder, subfolders included; 0 when the folder is missing.
    // A folder that cannot be read fails the future.
    QFuture<qint64> bytesOnDisk() const;

    // The name stored in `original_name`: the last piece after "/" or "\", trimmed, cut to 120 characters;
    // none for an empty piece, "." and "..".
    static std::optional<QString> safeLabel(const QString& name);
    // "ab/abcd.jpg" with "png" -> "ab/abcd_thumb.png".
    static QString thumbPathFor(const QString& relativePath, const QString& extension);

private:
    std::shared_ptr<TvlDatabase> db_;
    QString mediaDirectory_;
    UuidGenerator uuids_;
};

// Returns the current attachment store, or null while the media folder is not yet known. Asked afresh on every
// photo operation and never kept, so a store that appears later is picked up.
using AttachmentStoreReader = std::function<std::shared_ptr<AttachmentStore>()>;

}  // namespace tvl
