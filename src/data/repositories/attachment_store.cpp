#include "data/repositories/attachment_store.h"

#include "platform/errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tvl {

namespace {

// "ab/abcd.jpg" -> "ab/abcd_thumb.<extension>"
QString thumbPathFor(const QString& relativePath, const QString& extension) {
    const QFileInfo info(relativePath);
    const QString folder = info.path();
    const QString name = info.completeBaseName() + QStringLiteral("_thumb.") + extension;
    return folder == QStringLiteral(".") ? name : folder + QLatin1Char('/') + name;
}

void removeFile(const QString& path) {
    QFile file(path);
    if (!file.remove())
        throw TvlError(QStringLiteral("Could not delete %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace

AttachmentStore::AttachmentStore(TvlDatabase& db, QString mediaDirectory)
    : db_(db), mediaDirectory_(QDir::cleanPath(mediaDirectory)) {}

QString AttachmentStore::defaultMediaDirectory(const TvlDatabase& db) {
    return QDir(db.databaseDirectory()).filePath(QStringLiteral("media"));
}

QString AttachmentStore::fileFor(const QString& relativePath) const {
    // Rows are data from disk (a restored backup, a hand-edited file); a path stepping out of the folder must never
    // reach a file operation, least of all a delete.
    QString relative = relativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::cleanPath(QDir(mediaDirectory_).absolutePath());
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (QDir::isAbsolutePath(relative) || !joined.startsWith(root + QLatin1Char('/')))
        throw ArgumentError(QStringLiteral("Attachment paths must stay inside the media folder."));
    return joined;
}

QFuture<int> AttachmentStore::sweep() {
    // One job on the database worker: the file deletes stay off the UI thread and run in row order with the row
    // deletes, each row's delete committed on its own so an error leaves the earlier rows removed.
    TvlDatabase* db = &db_;
    const AttachmentStore store = *this;
    return db_.run([db, store](Connection& c) {
        const AttachmentsTable& t = db->attachments();
        const QList<Attachment> unused = c.select(t).where(t.refCount.lessOrEqual(qint64{0})).get();
        int removed = 0;
        for (const Attachment& row : unused) {
            const QString file = store.fileFor(row.relativePath);
            if (QFileInfo::exists(file)) {
                removeFile(file);
                ++removed;
            }
            for (const QString& extension : {QStringLiteral("jpg"), QStringLiteral("png")}) {
                const QString thumb = store.fileFor(thumbPathFor(row.relativePath, extension));
                if (QFileInfo::exists(thumb)) removeFile(thumb);
            }
            c.deleteWhere(t, t.uuid.equals(row.uuid));
        }
        return removed;
    });
}

QFuture<qint64> AttachmentStore::bytesOnDisk() const {
    // The walk runs on the database worker, the data layer's one background thread, so a large folder does not
    // hold up the window.
    const QString root = mediaDirectory_;
    return db_.run([root](Connection&) {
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
