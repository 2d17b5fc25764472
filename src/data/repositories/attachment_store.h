#pragma once

// The pictures kept in the media folder beside the database, one file per `attachments` row. This is the part the
// storage card needs: where the folder is, how much it holds, and the clean-up of pictures nothing refers to.

#include "data/database/tvl_database.h"

#include <QFuture>
#include <QString>

namespace tvl {

class AttachmentStore {
public:
    // `mediaDirectory` is the store's root; it need not exist yet.
    AttachmentStore(TvlDatabase& db, QString mediaDirectory);

    // The folder "media" beside the database file.
    static QString defaultMediaDirectory(const TvlDatabase& db);

    const QString& mediaDirectory() const { return mediaDirectory_; }

    // The file a row's `relative_path` names inside the media folder (it need not exist). A path that leads
    // outside the folder throws ArgumentError.
    QString fileFor(const QString& relativePath) const;

    // Deletes the file, both thumbnail variants and the row of every attachment whose count is 0 or less; answers
    // the number of picture files deleted (thumbnails and files already missing are not counted). The first
    // failure ends the sweep and reaches the caller; the rows handled before it stay deleted.
    QFuture<int> sweep();

    // The total size of every file under the media folder, subfolders included; 0 when the folder is missing.
    // A folder that cannot be read fails the future.
    QFuture<qint64> bytesOnDisk() const;

private:
    TvlDatabase& db_;
    QString mediaDirectory_;
};

}  // namespace tvl
