/*
 * Decodes pictures for display at close to the size a screen needs. Both readers go through
 * openReader, which checks the size on disk and the picture's dimensions before any pixels are
 * decoded, and then choose a scale. The load functions hand the same work to onPool.
 */
#include "features/common/picture_files.h"

#include "data/repositories/common/attachment_store.h"
#include "platform/futures.h"

#include <QFileInfo>
#include <QImageReader>

namespace tvl {

namespace {

// A reader for `file` within the store's limits, or none when the file is missing, too large or of no known size.
std::optional<QSize> openReader(QImageReader& reader, const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > AttachmentStore::kMaxPictureBytes) return std::nullopt;
    reader.setFileName(file);
    reader.setAllocationLimit(AttachmentStore::kDecodeAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return size;
}

}  // namespace

QImage readCoverSquare(const QString& file, int side) {
    if (side <= 0) return {};
    QImageReader reader;
    const std::optional<QSize> size = openReader(reader, file);
    if (!size) return {};
    reader.setScaledSize(size->scaled(side, side, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // Covering lets the longer side overhang the square: 800 x 400 with a side of 100 decodes to
    // 200 x 100, and the cut starts at x = 50. The offsets use the decoded image's own size, since
    // the automatic transform can swap width and height.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QImage readFitted(const QString& file, QSize bounds) {
    QImageReader reader;
    const std::optional<QSize> size = openReader(reader, file);
    if (!size) return {};
    if (bounds.isValid() && !bounds.isEmpty() && (size->width() > bounds.width() || size->height() > bounds.height())) {
        reader.setScaledSize(size->scaled(bounds, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QFuture<QImage> loadCoverSquare(QString file, int side) {
    return onPool([file = std::move(file), side] { return readCoverSquare(file, side); });
}

QFuture<QImage> loadFitted(QString file, QSize bounds) {
    return onPool([file = std::move(file), bounds] { return readFitted(file, bounds); });
}

QString photoAddFailureText(std::exception_ptr error) {
    // Rethrowing is how the type inside the pointer is reached, so the pointer must hold an
    // exception.
    try {
        std::rethrow_exception(error);
    } catch (const ImageFormatError&) {
        return QStringLiteral("That file could not be read as an image.");
    } catch (const TvlError& e) {
        return QStringLiteral("The photo could not be saved: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("The photo could not be saved: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace tvl
