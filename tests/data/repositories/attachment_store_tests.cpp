#include "data/repositories/attachment_store.h"
#include "data/database/tables/common.h"
#include "platform/errors.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

class AttachmentStoreTest : public ::testing::Test {
protected:
    TempDatabase temp;
    AttachmentStore store{temp.db(), AttachmentStore::defaultMediaDirectory(temp.db())};

    QString media(const QString& relative) const { return QDir(store.mediaDirectory()).filePath(relative); }

    void writeFile(const QString& relative, int bytes) {
        const QString path = media(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(bytes, 'x')), bytes);
    }

    // An attachment row as an import would leave it, with the given reference count.
    QString addRow(const QString& relativePath, qint64 refCount) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString hash = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()).repeated(2);
        TvlDatabase& db = temp.db();
        await(db.run([&db, uuid, hash, relativePath, refCount](Connection& c) {
            AttachmentsCompanion row = AttachmentsCompanion::insert(uuid, nowMs(), nowMs(), hash, relativePath,
                                                                    QStringLiteral("image/jpeg"), 10,
                                                                    QStringLiteral("image"));
            row.refCount = refCount;
            c.insert(db.attachments(), row);
        }));
        return uuid;
    }

    QStringList remainingUuids() {
        TvlDatabase& db = temp.db();
        return await(db.run([&db](Connection& c) {
            QStringList uuids;
            for (const Attachment& a : c.select(db.attachments()).get()) uuids << a.uuid;
            return uuids;
        }));
    }
};

TEST_F(AttachmentStoreTest, MediaFolderSitsBesideTheDatabase) {
    EXPECT_EQ(QDir::cleanPath(store.mediaDirectory()),
              QDir::cleanPath(QDir(temp.db().databaseDirectory()).filePath(QStringLiteral("media"))));
}

TEST_F(AttachmentStoreTest, BytesOnDiskIsZeroWithoutAFolderAndSumsEveryFileBelowIt) {
    ASSERT_FALSE(QFileInfo::exists(store.mediaDirectory()));
    EXPECT_EQ(await(store.bytesOnDisk()), 0);

    writeFile(QStringLiteral("ab/abc.jpg"), 1000);
    writeFile(QStringLiteral("ab/abc_thumb.jpg"), 200);
    writeFile(QStringLiteral("before_after.png"), 30);
    writeFile(QStringLiteral("cd/deeper/x.bin"), 7);
    ASSERT_TRUE(QDir().mkpath(media(QStringLiteral("empty/folder"))));
    EXPECT_EQ(await(store.bytesOnDisk()), 1237);
}

TEST_F(AttachmentStoreTest, SweepRemovesUnreferencedRowsWithTheirFilesAndCountsOnlyPictures) {
    addRow(QStringLiteral("aa/aaaa.jpg"), 0);
    writeFile(QStringLiteral("aa/aaaa.jpg"), 10);
    writeFile(QStringLiteral("aa/aaaa_thumb.jpg"), 5);
    writeFile(QStringLiteral("aa/aaaa_thumb.png"), 5);
    addRow(QStringLiteral("bb/bbbb.png"), -1);
    writeFile(QStringLiteral("bb/bbbb.png"), 10);
    addRow(QStringLiteral("cc/cccc.jpg"), 0);
    const QString kept = addRow(QStringLiteral("dd/dddd.jpg"), 1);
    writeFile(QStringLiteral("dd/dddd.jpg"), 10);
    writeFile(QStringLiteral("dd/dddd_thumb.jpg"), 5);
    writeFile(QStringLiteral("loose.png"), 3);

    EXPECT_EQ(await(store.sweep()), 2);

    EXPECT_EQ(remainingUuids(), QStringList{kept});
    for (const char* gone : {"aa/aaaa.jpg", "aa/aaaa_thumb.jpg", "aa/aaaa_thumb.png", "bb/bbbb.png"})
        EXPECT_FALSE(QFileInfo::exists(media(QString::fromLatin1(gone)))) << gone;
    for (const char* stays : {"dd/dddd.jpg", "dd/dddd_thumb.jpg", "loose.png"})
        EXPECT_TRUE(QFileInfo::exists(media(QString::fromLatin1(stays)))) << stays;
    EXPECT_EQ(await(store.sweep()), 0);
}

TEST_F(AttachmentStoreTest, SweepStopsAtAPathLeavingTheMediaFolderAndKeepsEarlierDeletions) {
    addRow(QStringLiteral("aa/aaaa.jpg"), 0);
    writeFile(QStringLiteral("aa/aaaa.jpg"), 10);
    const QString evil = addRow(QStringLiteral("../tarvolin.sqlite"), 0);
    const QString after = addRow(QStringLiteral("cc/cccc.jpg"), 0);
    writeFile(QStringLiteral("cc/cccc.jpg"), 10);

    try {
        await(store.sweep());
        FAIL() << "the sweep should have refused the path";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Attachment paths must stay inside the media folder."));
    }
    EXPECT_TRUE(QFileInfo::exists(temp.db().databaseFile()));
    EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("aa/aaaa.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(media(QStringLiteral("cc/cccc.jpg"))));
    EXPECT_EQ(remainingUuids(), (QStringList{evil, after}));
}

TEST_F(AttachmentStoreTest, FileForRefusesEveryPathOutsideTheFolder) {
    EXPECT_EQ(store.fileFor(QStringLiteral("ab/abc.jpg")), QDir::cleanPath(media(QStringLiteral("ab/abc.jpg"))));
    EXPECT_EQ(store.fileFor(QStringLiteral("ab\\abc.jpg")), QDir::cleanPath(media(QStringLiteral("ab/abc.jpg"))));
    for (const char* outside : {"../x.jpg", "ab/../../x.jpg", "/etc/passwd", "", ".", "ab/.."})
        EXPECT_THROW(store.fileFor(QString::fromLatin1(outside)), ArgumentError) << outside;
}

}  // namespace
}  // namespace tvl
