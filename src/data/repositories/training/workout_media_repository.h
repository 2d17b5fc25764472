#pragma once

// The photos a user adds to a workout session. The pictures live once in the attachment store, shared by
// reference count; this repository links them to sessions in `workout_attachments` and takes and gives back the
// references, each in the same transaction as the link it belongs to.

#include "data/database/tvl_database.h"
#include "data/repositories/common/attachment_store.h"
#include "data/repositories/profile/profile_repository.h"
#include "training_tables.g.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

namespace tvl {

// One photo link with the image file to show: the thumbnail when there is one beside the picture, else the
// picture itself.
struct WorkoutPhoto {
    WorkoutAttachment attachment;
    QString file;

    bool operator==(const WorkoutPhoto&) const = default;
};

class WorkoutMediaRepository {
public:
    // `attachmentStore` is asked for the store at each call (on the calling thread), never at construction; while
    // it answers null, operations that need the store fail with StateError.
    WorkoutMediaRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids, AttachmentStoreReader attachmentStore)
        : db_(std::move(db)), uuids_(std::move(uuids)), attachmentStore_(std::move(attachmentStore)) {}

    // Imports the picture into the store and links it to the session, taking one reference. Import failures
    // (ImageFormatError, a file that cannot be written) reach the caller and nothing is linked.
    QFuture<WorkoutPhoto> attach(QByteArray bytes, QString originalName, QString sessionUuid) const;
    // attach for a picked file, read off the UI thread once its size passed the store's cap.
    QFuture<WorkoutPhoto> attachFile(QString path, QString sessionUuid) const;
    // The session's live links, directly or through one of its exercise sessions, oldest first; links whose
    // attachment row is gone are left out. Without a store only a session without links reads (as empty).
    QFuture<QList<WorkoutPhoto>> forSession(QString sessionUuid) const;
    // forSession now and after every write to the links or the exercise sessions.
    Watched<QList<WorkoutPhoto>> watchSession(QString sessionUuid) const;
    // Soft-deletes the link and gives back its reference; an unknown or already removed link changes nothing.
    QFuture<void> remove(QString workoutAttachmentUuid) const;

    static QString noStoreMessage();

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
    AttachmentStoreReader attachmentStore_;
};

}  // namespace tvl
