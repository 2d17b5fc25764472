/*
 * Tests the progress photos of ProgressRepository together with the AttachmentStore that holds
 * their pictures. A photo is a database row that points at an attachment, and the attachment
 * counts its users, so adding and deleting are checked on both sides. The fixture makes two
 * profiles to show that lists and before marks do not cross from one to the other. The repository
 * gets its store from a function, which lets one test hand over a null store and see which calls
 * can do without it.
 */
#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "profile_tables.g.h"
#include "support/local_time.h"
#include "support/temp_database.h"
#include "system_tables.g.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::TempDatabase;
using test::waitUntil;

// Encodes a small one-colour picture in memory. The colour is what tells pictures apart: the same
// colour gives the same bytes, which the store keeps as one attachment, so tests that need
// separate pictures pass different colours.
QByteArray photoJpeg(QColor colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

class ProgressPhotos : public ::testing::Test {
protected:
    // The same request is used twice, so the profiles share a display name and differ by uuid.
    // Each temporary repository lives until the end of its statement, after await has returned.
    void SetUp() override {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Kim");
        profile = await(ProfileRepository(temp.database(), randomUuids()).createProfile(request));
        other = await(ProfileRepository(temp.database(), randomUuids()).createProfile(request));
    }
    // An empty owner stands for the fixture's own profile, since a default argument cannot name a
    // non-static member.
    ProgressPhoto add(const QString& pose, const QDateTime& at, QColor colour = QColor(10, 120, 200),
                      const QString& owner = QString()) {
        return await(
            repo.addPhoto(photoJpeg(colour), QStringLiteral("photo.jpg"), pose, owner.isEmpty() ? profile : owner, at));
    }
    // Returns -1 when there is no attachment row, which keeps that case apart from a count of 0.
    qint64 refCount(const QString& attachment) {
        const std::optional<Attachment> row = await(store->byUuid(attachment));
        return row ? row->refCount : -1;
    }
    // Reads the table without filtering on deletion, so deleted photos can still be examined. An
    // unknown uuid gives an empty optional.
    std::optional<MeasurementPhoto> row(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return await(db->run([db, uuid](Connection& c) {
            const MeasurementPhotosTable& t = db->measurementPhotos();
            return c.select(t).where(t.uuid.equals(uuid)).getSingleOrNull();
        }));
    }
    // Poses of the photos marked as before, in the order the repository lists them, newest first.
    QStringList befores(const QString& owner) {
        QStringList out;
        for (const ProgressPhoto& p : await(repo.photos(owner)))
            if (p.row.isBefore) out.append(p.row.pose);
        return out;
    }

    // The order of these members matters: the store needs the database and the directory path, and
    // the repository's function hands out the store.
    TempDatabase temp;
    QTemporaryDir media;
    std::shared_ptr<AttachmentStore> store =
        std::make_shared<AttachmentStore>(temp.database(), media.path(), randomUuids());
    ProgressRepository repo{temp.database(), randomUuids(), [this] { return store; }};
    QString profile, other;
};

TEST_F(ProgressPhotos, AddedPhotosAreListedNewestFirstWithTheirPictures) {
    const ProgressPhoto first = add(QStringLiteral("front"), localTime(2026, 1, 5, 8));
    const ProgressPhoto second = add(QStringLiteral("side"), localTime(2026, 2, 5, 8), QColor(200, 30, 30));
    // This photo is added last but dated between the other two, so the list has to be sorted by
    // the time taken, not by the order of adding.
    add(QStringLiteral("Back"), localTime(2026, 1, 20, 8), QColor(30, 200, 30));
    // Newer than all the rest, so it would head the list if photos of another profile were let in.
    add(QStringLiteral("front"), localTime(2026, 3, 1, 8), QColor(0, 0, 0), other);

    EXPECT_EQ(first.row.profileUuid, profile);
    EXPECT_EQ(first.takenAt(), localTime(2026, 1, 5, 8));
    EXPECT_EQ(first.row.revision, 1);
    EXPECT_FALSE(first.row.isBefore);
    EXPECT_FALSE(first.row.notes);
    EXPECT_TRUE(QFile::exists(first.file));
    EXPECT_TRUE(QFile::exists(first.thumbnail));
    EXPECT_EQ(refCount(first.row.attachmentUuid), 1);

    QStringList dates;
    for (const ProgressPhoto& p : await(repo.photos(profile))) dates.append(p.takenAt().date().toString(Qt::ISODate));
    EXPECT_EQ(dates, (QStringList{"2026-02-05", "2026-01-20", "2026-01-05"}));
    const QList<ProgressPhoto> side = await(repo.photos(profile, QStringLiteral("side")));
    ASSERT_EQ(side.size(), 1);
    EXPECT_EQ(side[0], second);
    EXPECT_TRUE(await(repo.photos(profile, QStringLiteral("Side"))).isEmpty());  // poses match exactly

    // Poses come sorted by name, not by date, which would have put the February side photo at one
    // end and the January front photo at the other.
    EXPECT_EQ(await(repo.posesUsed(profile)), (QStringList{"Back", "front", "side"}));
    EXPECT_TRUE(await(repo.posesUsed(QStringLiteral("00000000-0000-4000-8000-000000000000"))).isEmpty());
}

TEST_F(ProgressPhotos, OnePictureTwiceIsSharedAndADoubleDeleteReleasesItOnce) {
    // Both calls use the default colour, so two photo rows end up sharing one attachment with a
    // count of 2.
    const ProgressPhoto a = add(QStringLiteral("front"), localTime(2026, 1, 5, 8));
    const ProgressPhoto b = add(QStringLiteral("front"), localTime(2026, 1, 6, 8));
    ASSERT_EQ(a.row.attachmentUuid, b.row.attachmentUuid);
    EXPECT_EQ(refCount(a.row.attachmentUuid), 2);

    // Deleting keeps the row, marks it deleted with a new revision, and gives back one of the two
    // references.
    await(repo.deletePhoto(a.row.uuid));
    EXPECT_EQ(refCount(a.row.attachmentUuid), 1);
    const std::optional<MeasurementPhoto> deleted = row(a.row.uuid);
    ASSERT_TRUE(deleted && deleted->deletedAt);
    EXPECT_EQ(deleted->revision, 2);

    // Again: the other photo still holds the picture, so the count and the row stay as they are.
    await(repo.deletePhoto(a.row.uuid));
    EXPECT_EQ(refCount(a.row.attachmentUuid), 1);
    // Comparing whole rows shows that the deletion time and revision were left alone too. A goal
    // behaves differently: deleting it again writes it again.
    EXPECT_EQ(row(a.row.uuid), deleted);
    const QList<ProgressPhoto> left = await(repo.photos(profile));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].row.uuid, b.row.uuid);
    EXPECT_TRUE(QFile::exists(left[0].file));

    await(repo.deletePhoto(QStringLiteral("00000000-0000-4000-8000-000000000000")));  // unknown: nothing happens
}

TEST_F(ProgressPhotos, OneBeforePerPoseAndProfile) {
    const ProgressPhoto front1 = add(QStringLiteral("front"), localTime(2026, 1, 5, 8));
    const ProgressPhoto front2 = add(QStringLiteral("front"), localTime(2026, 2, 5, 8), QColor(1, 2, 3));
    const ProgressPhoto back = add(QStringLiteral("back"), localTime(2026, 1, 5, 8), QColor(9, 9, 9));
    const ProgressPhoto theirs = add(QStringLiteral("front"), localTime(2026, 1, 5, 8), QColor(7, 7, 7), other);
    // The order is deliberate. The marks on the back photo and on the other profile's photo are
    // set first, so marking a front photo would wipe them if it cleared more than its own pose and
    // profile.
    await(repo.setPhotoIsBefore(back.row.uuid, true));
    await(repo.setPhotoIsBefore(theirs.row.uuid, true));
    await(repo.setPhotoIsBefore(front1.row.uuid, true));
    await(repo.setPhotoIsBefore(front2.row.uuid, true));

    EXPECT_FALSE(row(front1.row.uuid)->isBefore);
    EXPECT_TRUE(row(front2.row.uuid)->isBefore);
    // The front photo comes first because it is from February and the back photo from January.
    EXPECT_EQ(befores(profile), (QStringList{"front", "back"}));
    EXPECT_EQ(befores(other), QStringList{"front"});
    EXPECT_EQ(row(front2.row.uuid)->revision, 1);  // marking is no edit of the photo

    // Taking the mark away does not pass it back to the earlier front photo, so that pose is left
    // with none.
    await(repo.setPhotoIsBefore(front2.row.uuid, false));
    EXPECT_EQ(befores(profile), QStringList{"back"});
}

TEST_F(ProgressPhotos, AWatchOfOnePoseEmitsWhenAnyPhotoOfTheProfileChanges) {
    add(QStringLiteral("back"), localTime(2026, 1, 5, 8));
    QList<QList<ProgressPhoto>> emissions;
    QObject context;
    const WatchSubscription sub = repo.watchPhotos(profile, QStringLiteral("back"))
                                      .listen(&context, [&](const QList<ProgressPhoto>& l) { emissions.append(l); });
    // Waits for the initial list before adding anything, so that the second emission can be put
    // down to the front photo.
    ASSERT_TRUE(waitUntil([&] { return emissions.size() == 1; }));
    add(QStringLiteral("front"), localTime(2026, 1, 6, 8), QColor(50, 50, 50));
    ASSERT_TRUE(waitUntil([&] { return emissions.size() == 2; }));
    // The new photo has another pose, so the filtered list is unchanged, yet it is emitted again.
    // Listeners must cope with receiving equal lists in a row.
    EXPECT_EQ(emissions[1], emissions[0]);
    EXPECT_EQ(emissions[1].size(), 1);
}

TEST_F(ProgressPhotos, WithoutAStoreNothingIsWrittenAndAnEmptyListNeedsNone) {
    // Added through the complete repository on the same database, so the one without a store has a
    // photo to list and to delete.
    const ProgressPhoto kept = add(QStringLiteral("front"), localTime(2026, 1, 5, 8));
    const ProgressRepository bare(temp.database(), randomUuids(), [] { return std::shared_ptr<AttachmentStore>(); });
    const QString message =
        QStringLiteral("This ProgressRepository was built without an attachment store, so it cannot handle photos.");
    // Takes any future, since the calls below return different types. The error surfaces in await,
    // and an exception of another type would leave the lambda and fail the test.
    const auto failsWithMessage = [&](auto future) {
        try {
            await(future);
            ADD_FAILURE() << "succeeded";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), message);
        }
    };
    failsWithMessage(bare.addPhoto(photoJpeg(Qt::red), QStringLiteral("a.jpg"), QStringLiteral("front"), profile,
                                   localTime(2026, 1, 1)));
    // This profile has a photo, and listing it needs the store. The other profile has none, so the
    // same call further down returns an empty list without one.
    failsWithMessage(bare.photos(profile));
    failsWithMessage(bare.deletePhoto(kept.row.uuid));
    EXPECT_FALSE(row(kept.row.uuid)->deletedAt);  // rolled back with the failed release
    EXPECT_EQ(refCount(kept.row.attachmentUuid), 1);
    EXPECT_TRUE(await(bare.photos(other)).isEmpty());
    // Throws straight from the call, with no future to wait for.
    EXPECT_THROW(bare.attachments(), StateError);
}

TEST_F(ProgressPhotos, BytesThatAreNoPictureAddNoRow) {
    // The name ends in .jpg but the content decides, and the call fails before any photo row is
    // kept.
    EXPECT_THROW(await(repo.addPhoto(QByteArray("not a picture"), QStringLiteral("x.jpg"), QStringLiteral("front"),
                                     profile, localTime(2026, 1, 1))),
                 ImageFormatError);
    EXPECT_TRUE(await(repo.photos(profile)).isEmpty());
}

}  // namespace
}  // namespace tvl
