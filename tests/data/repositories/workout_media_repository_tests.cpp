/*
 * Exercises WorkoutMediaRepository together with a real AttachmentStore, using pictures made in
 * memory. A photo is a link row that points to a stored picture, and the picture's reference count
 * has to follow the links as they are attached and removed. The tests check both sides: links
 * through the repository or the table, counts and files through the store. A switch in the fixture
 * withholds the store from the repository, which shows what still works without it and what is
 * rolled back.
 */
#include "data/repositories/training/workout_media_repository.h"
#include "data/database/tables/common.h"
#include "support/temp_database.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;


// Encodes a picture of one flat colour. Calls with the same colour and size stand for the same
// picture, calls with different colours for different ones. The save is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value.
QByteArray mediaJpeg(QColor colour, int width = 320, int height = 240) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "jpeg"));
    return bytes;
}

// The order of the members matters: db refers into temp, store and repo are built from temp, and
// the initializer of session already writes through db. A member moved above one it uses would
// read it before it exists.
class WorkoutPhotos : public ::testing::Test {
protected:
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    std::shared_ptr<AttachmentStore> store =
        std::make_shared<AttachmentStore>(temp.database(), AttachmentStore::defaultMediaDirectory(db));
    // The repository's callback reads this flag whenever it is called, so a test can take the
    // store away and give it back without building a new repository.
    bool storeKnown = true;
    WorkoutMediaRepository repo{temp.database(), randomUuids(), [this] { return storeKnown ? store : nullptr; }};
    QString session = startSession();

    qint64 now() const { return db.clock().nowMs(); }

    // Inserts the session row directly, under a random profile, so these tests do not depend on
    // the workout repository.
    QString startSession() {
        const QString uuid = newUuid();
        await(db.run([this, uuid](Connection& c) {
            c.insert(db.workoutSessions(),
                     WorkoutSessionsCompanion::insert(uuid, now(), now(), newUuid(), now()));
        }));
        return uuid;
    }
    // Gives -1 when the picture has no row, which keeps "row gone" apart from "row there with no
    // references".
    qint64 refCount(const QString& attachmentUuid) {
        const std::optional<Attachment> row = await(store->byUuid(attachmentUuid));
        return row ? row->refCount : -1;
    }
    // Reads the table without a filter, so soft-deleted links are included. The rollback check
    // needs that to look at deletedAt.
    QList<WorkoutAttachment> links() {
        return await(db.run([this](Connection& c) { return c.select(db.workoutAttachments()).get(); }));
    }
    QStringList uuidsOf(const QList<WorkoutPhoto>& photos) {
        QStringList out;
        for (const WorkoutPhoto& p : photos) out << p.attachment.uuid;
        return out;
    }
    // A link that another writer made to an exercise of the session.
    QString linkToExerciseOf(const QString& sessionUuid, const QString& attachmentUuid, qint64 createdAt) {
        const QString exerciseSession = newUuid();
        const QString link = newUuid();
        await(db.run([=, this](Connection& c) {
            c.insert(db.exerciseSessions(),
                     ExerciseSessionsCompanion::insert(exerciseSession, now(), now(), sessionUuid, newUuid()));
            // The session column stays unset, so the link can be found only by way of its
            // exercise. The row is written past the repository, and the picture's reference count
            // does not rise.
            WorkoutAttachmentsCompanion row =
                WorkoutAttachmentsCompanion::insert(link, createdAt, createdAt, attachmentUuid);
            row.exerciseSessionUuid = exerciseSession;
            c.insert(db.workoutAttachments(), row);
        }));
        return link;
    }
    // Turns the outcome into text for comparison. Only TvlError is caught, so another exception
    // fails the test, and success gives a text that matches none of the expected messages.
    template <class T>
    QString failure(QFuture<T> future) {
        try {
            await(future);
        } catch (const TvlError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }
};

TEST_F(WorkoutPhotos, TheSamePictureTwiceGivesTwoLinksToOneStoredPicture) {
    const QByteArray bytes = mediaJpeg(Qt::darkGreen);
    const WorkoutPhoto first = await(repo.attach(bytes, QStringLiteral("IMG_1.jpg"), session));
    const WorkoutPhoto second = await(repo.attach(bytes, QStringLiteral("IMG_1 copy.jpg"), session));
    EXPECT_NE(first.attachment.uuid, second.attachment.uuid);
    EXPECT_EQ(first.attachment.attachmentUuid, second.attachment.attachmentUuid);
    EXPECT_EQ(refCount(first.attachment.attachmentUuid), 2);
    EXPECT_EQ(first.attachment.sessionUuid, session);
    EXPECT_FALSE(first.attachment.exerciseSessionUuid.has_value());
    EXPECT_FALSE(first.attachment.caption.has_value());
    EXPECT_FALSE(first.attachment.isFavourite);
    // A copy of the row is kept because the file paths are still needed after the sweep has
    // removed the picture.
    const Attachment picture = *await(store->byUuid(first.attachment.attachmentUuid));
    EXPECT_EQ(first.file, store->thumbnailOf(picture));
    EXPECT_NE(first.file, store->fileOf(picture)) << "lists show the thumbnail";

    await(repo.remove(first.attachment.uuid));
    EXPECT_EQ(refCount(first.attachment.attachmentUuid), 1);
    EXPECT_EQ(uuidsOf(await(repo.forSession(session))), QStringList{second.attachment.uuid});
    // One link is left, so the sweep has nothing to collect and the file stays.
    EXPECT_EQ(await(store->sweep()), AttachmentSweep{});
    EXPECT_TRUE(QFileInfo::exists(store->fileOf(picture)));

    await(repo.remove(first.attachment.uuid));  // removed already: the other link keeps its reference
    EXPECT_EQ(refCount(first.attachment.attachmentUuid), 1);
    await(repo.remove(second.attachment.uuid));
    // The count is 0 and not -1: the picture's row outlives its last link until the sweep runs.
    EXPECT_EQ(refCount(first.attachment.attachmentUuid), 0);
    EXPECT_EQ(await(store->sweep()), (AttachmentSweep{1, 0}));
    EXPECT_FALSE(QFileInfo::exists(store->fileOf(picture)));
    EXPECT_TRUE(await(repo.forSession(session)).isEmpty()) << "links to a swept picture are left out";
}

TEST_F(WorkoutPhotos, ASessionListsItsOwnLinksAndThoseOfItsExercisesOldestFirst) {
    const WorkoutPhoto direct = await(repo.attach(mediaJpeg(Qt::red), QStringLiteral("a.jpg"), session));
    // Inserted second but dated 1000 ms earlier, this link must come first. That separates
    // ordering by creation time from ordering by insertion.
    const QString viaExercise =
        linkToExerciseOf(session, direct.attachment.attachmentUuid, direct.attachment.createdAt - 1000);
    const QString other = startSession();
    await(repo.attach(mediaJpeg(Qt::blue), QStringLiteral("b.jpg"), other));
    // The first session's picture is also linked to an exercise of the other session. Selecting by
    // picture instead of by session would list this link in the wrong place. The other session
    // ends up with two links, one direct and one through its exercise.
    linkToExerciseOf(other, direct.attachment.attachmentUuid, now());

    const QList<WorkoutPhoto> photos = await(repo.forSession(session));
    EXPECT_EQ(uuidsOf(photos), (QStringList{viaExercise, direct.attachment.uuid}));
    EXPECT_EQ(uuidsOf(await(repo.forSession(other))).size(), 2);
}

TEST_F(WorkoutPhotos, RemovingAnUnknownLinkChangesNothing) {
    const WorkoutPhoto photo = await(repo.attach(mediaJpeg(Qt::yellow), QStringLiteral("y.jpg"), session));
    // Whole rows are kept for comparison, so even a changed timestamp on the existing link would
    // show.
    const QList<WorkoutAttachment> before = links();
    await(repo.remove(newUuid()));
    EXPECT_EQ(links(), before);
    EXPECT_EQ(refCount(photo.attachment.attachmentUuid), 1);
}

TEST_F(WorkoutPhotos, AWatchedSessionDropsARemovedLink) {
    const WorkoutPhoto keep = await(repo.attach(mediaJpeg(Qt::cyan), QStringLiteral("c.jpg"), session));
    const WorkoutPhoto drop = await(repo.attach(mediaJpeg(Qt::magenta), QStringLiteral("m.jpg"), session));
    QList<WorkoutPhoto> latest;
    int emissions = 0;
    QObject context;
    WatchSubscription sub = repo.watchSession(session).listen(&context, [&](const QList<WorkoutPhoto>& photos) {
        latest = photos;
        ++emissions;
    });
    ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));
    EXPECT_EQ(latest.size(), 2);
    await(repo.remove(drop.attachment.uuid));
    // More than two emissions are accepted, since a removal changes both the link and the
    // picture's count. What matters is that the list settles at one photo.
    ASSERT_TRUE(waitUntil([&] { return emissions >= 2 && latest.size() == 1; }));
    EXPECT_EQ(latest.first().attachment.uuid, keep.attachment.uuid);
}

TEST_F(WorkoutPhotos, WithoutAStoreOnlyAnEmptySessionReads) {
    storeKnown = false;
    const QString message = WorkoutMediaRepository::noStoreMessage();
    EXPECT_EQ(message, QStringLiteral("This WorkoutMediaRepository was built without an attachment store, so it cannot "
                                      "handle photos."));
    // With no links there is no picture file to look up, so an empty session can be read without
    // the store.
    EXPECT_TRUE(await(repo.forSession(session)).isEmpty());
    EXPECT_EQ(failure(repo.attach(mediaJpeg(Qt::gray), QStringLiteral("g.jpg"), session)), message);
    // failure() gives only the message, so a second call checks the exception type.
    EXPECT_THROW(await(repo.attach(mediaJpeg(Qt::gray), QStringLiteral("g.jpg"), session)), StateError);
    EXPECT_TRUE(links().isEmpty());

    // The store comes back just long enough to create one link, so that reading and removing have
    // something to fail on.
    storeKnown = true;
    const WorkoutPhoto photo = await(repo.attach(mediaJpeg(Qt::gray), QStringLiteral("g.jpg"), session));
    storeKnown = false;
    EXPECT_EQ(failure(repo.forSession(session)), message);
    EXPECT_EQ(failure(repo.remove(photo.attachment.uuid)), message);
    EXPECT_FALSE(links().first().deletedAt.has_value()) << "the soft delete is rolled back with the failed release";
    // The fixture holds its own pointer to the store, so the count can be read although the
    // repository gets none.
    EXPECT_EQ(refCount(photo.attachment.attachmentUuid), 1);
}

TEST_F(WorkoutPhotos, APictureThatCannotBeReadLinksNothing) {
    EXPECT_EQ(failure(repo.attach(QByteArray("HEIC? no."), QStringLiteral("x.heic"), session)),
              QStringLiteral("The file is not an image this app can read."));
    EXPECT_THROW(await(repo.attach(QByteArray("nope"), QStringLiteral("x.heic"), session)), ImageFormatError);
    // Both refused pictures must have failed before a link row was kept.
    EXPECT_TRUE(links().isEmpty());
}

TEST_F(WorkoutPhotos, APickedFileIsSizeCheckedThenAttachedUnderItsName) {
    const QString big = QDir(temp.directory()).filePath(QStringLiteral("huge.jpg"));
    {
        // The inner block closes the file before the repository opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing gives the length without writing 50 MB of content. One byte over the limit is
        // the smallest size that must be refused, and the message still rounds it to 50.0 MB.
        ASSERT_TRUE(f.resize(AttachmentStore::kMaxPictureBytes + 1));
    }
    EXPECT_EQ(failure(repo.attachFile(big, session)),
              QStringLiteral("That picture is 50.0 MB, past the 50 MB this app will read."));
    EXPECT_TRUE(links().isEmpty());

    const QString picked = QDir(temp.directory()).filePath(QStringLiteral("front squat.jpg"));
    {
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Closing the file at the end of the block flushes these bytes, so attachFile finds the
        // complete picture.
        f.write(mediaJpeg(Qt::darkRed));
    }
    const WorkoutPhoto photo = await(repo.attachFile(picked, session));
    // The stored name is the file name without the directory it was picked from.
    EXPECT_EQ(await(store->byUuid(photo.attachment.attachmentUuid))->originalName, QStringLiteral("front squat.jpg"));
    EXPECT_EQ(refCount(photo.attachment.attachmentUuid), 1);
}

TEST_F(WorkoutPhotos, AStoredPathLeavingTheMediaFolderFailsTheWholeRead) {
    const WorkoutPhoto photo = await(repo.attach(mediaJpeg(Qt::black), QStringLiteral("k.jpg"), session));
    await(db.run([this, photo](Connection& c) {
        AttachmentsCompanion values;
        // The path is changed in the table itself, past the repository, to one that climbs out of
        // the media folder. The read must then fail as a whole and not just leave this photo out.
        values.relativePath = QStringLiteral("../../etc/passwd");
        c.update(db.attachments(), db.attachments().uuid.equals(photo.attachment.attachmentUuid), values);
    }));
    EXPECT_EQ(failure(repo.forSession(session)), QStringLiteral("Attachment paths must stay inside the media folder."));
}

}  // namespace
}  // namespace tvl
