/*
 * Checks the store that keeps pictures as files in a media folder with one database row for each.
 * An import decodes the picked bytes, shrinks and re-encodes them, and names the result by its
 * hash, so equal pictures share a row. Callers then retain and release that row, and a separate
 * sweep deletes rows whose count is not above zero, together with their files. Paths read from
 * rows are checked before use, so that nothing outside the folder is read or removed. The first
 * fixture plants rows and files by hand; the second adds real imports.
 */
#include "data/repositories/common/attachment_store.h"
#include "data/database/tables/common.h"
#include "platform/errors.h"
#include "support/temp_database.h"
#include "system_tables.g.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

// The store is built on the temporary database and its default media folder, so the database has
// to be declared first. The folder does not exist until a test or an import makes it.
class AttachmentStoreTest : public ::testing::Test {
protected:
    TempDatabase temp;
    AttachmentStore store{temp.database(), AttachmentStore::defaultMediaDirectory(temp.db())};

    QString media(const QString& relative) const { return QDir(store.mediaDirectory()).filePath(relative); }

    // Returns void because gtest's ASSERT macros need it. A failure leaves only this helper; the
    // calling test goes on with the failure recorded.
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
        // 16 random bytes make 32 hex digits, and doubling them gives 64, the length of a SHA-256
        // in hex. Each row thus gets a hash of its own that matches no file.
        const QString hash = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()).repeated(2);
        TvlDatabase& db = temp.db();
        await(db.run([&db, uuid, hash, relativePath, refCount](Connection& c) {
            const qint64 now = db.clock().nowMs();
            AttachmentsCompanion row = AttachmentsCompanion::insert(
                uuid, now, now, hash, relativePath, QStringLiteral("image/jpeg"), 10, QStringLiteral("image"));
            // Set directly, so a test can plant counts that retain and release would not leave
            // behind, such as -1.
            row.refCount = refCount;
            c.insert(db.attachments(), row);
        }));
        return uuid;
    }

    // Reads the whole table without a filter or an order; tests with more than one survivor sort
    // before they compare.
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

// 1000 + 200 + 30 + 7 = 1237: thumbnails, loose files, deeper folders and files that are no
// pictures count alike, and empty folders add nothing.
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

// In the result, the first number is pictures deleted and the second is rows skipped. Three rows
// go, but the count is 2, because one of them had no file on disk and thumbnails are not counted.
TEST_F(AttachmentStoreTest, SweepRemovesUnreferencedRowsWithTheirFilesAndCountsOnlyPictures) {
    addRow(QStringLiteral("aa/aaaa.jpg"), 0);
    writeFile(QStringLiteral("aa/aaaa.jpg"), 10);
    writeFile(QStringLiteral("aa/aaaa_thumb.jpg"), 5);
    // Thumbnails under both extensions are planted, since the sweep has to remove either kind
    // beside a picture.
    writeFile(QStringLiteral("aa/aaaa_thumb.png"), 5);
    // A count below zero is treated as unreferenced, just like zero.
    addRow(QStringLiteral("bb/bbbb.png"), -1);
    writeFile(QStringLiteral("bb/bbbb.png"), 10);
    addRow(QStringLiteral("cc/cccc.jpg"), 0);
    const QString kept = addRow(QStringLiteral("dd/dddd.jpg"), 1);
    writeFile(QStringLiteral("dd/dddd.jpg"), 10);
    writeFile(QStringLiteral("dd/dddd_thumb.jpg"), 5);
    // No row names this file. The sweep works from rows and not from a folder listing, so it
    // stays.
    writeFile(QStringLiteral("loose.png"), 3);

    EXPECT_EQ(await(store.sweep()), (AttachmentSweep{2, 0}));

    EXPECT_EQ(remainingUuids(), QStringList{kept});
    for (const char* gone : {"aa/aaaa.jpg", "aa/aaaa_thumb.jpg", "aa/aaaa_thumb.png", "bb/bbbb.png"})
        EXPECT_FALSE(QFileInfo::exists(media(QString::fromLatin1(gone)))) << gone;
    for (const char* stays : {"dd/dddd.jpg", "dd/dddd_thumb.jpg", "loose.png"})
        EXPECT_TRUE(QFileInfo::exists(media(QString::fromLatin1(stays)))) << stays;
    EXPECT_EQ(await(store.sweep()), AttachmentSweep{});
}

// A damaged or hand-edited row must not stop the clean-up for every other row, nor reach a file outside the
// folder: by its text ("../"), or through a folder or file inside the media folder that links elsewhere.
TEST_F(AttachmentStoreTest, SweepSkipsAndCountsRowsLeadingOutsideTheFolderAndCleansTheRest) {
    addRow(QStringLiteral("aa/aaaa.jpg"), 0);
    writeFile(QStringLiteral("aa/aaaa.jpg"), 10);
    // The media folder sits beside the database, so this path points into the folder that holds
    // the database file. The row must be skipped, and it must survive.
    const QString escaping = addRow(QStringLiteral("../tarvolin.sqlite"), 0);
    QStringList kept{escaping};
#if defined(Q_OS_UNIX)
    // Outside the media folder: a picture that looks like one of the store's.
    const QString outside = QDir(temp.directory()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile precious(QDir(outside).filePath(QStringLiteral("eeee.jpg")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    ASSERT_TRUE(QDir().mkpath(store.mediaDirectory()));
    // The text "ee/eeee.jpg" looks harmless; only following the folder link shows that the file
    // lies elsewhere. A check of the path's text alone would miss it.
    ASSERT_TRUE(QFile::link(outside, media(QStringLiteral("ee"))));
    kept << addRow(QStringLiteral("ee/eeee.jpg"), 0);
    ASSERT_TRUE(QDir().mkpath(media(QStringLiteral("ff"))));
    // Here the folder is real and the picture itself is the link.
    ASSERT_TRUE(QFile::link(precious.fileName(), media(QStringLiteral("ff/ffff.jpg"))));
    kept << addRow(QStringLiteral("ff/ffff.jpg"), 0);
    // A thumbnail that links outside keeps its whole row, the picture included.
    writeFile(QStringLiteral("gg/gggg.jpg"), 10);
    ASSERT_TRUE(QFile::link(precious.fileName(), media(QStringLiteral("gg/gggg_thumb.png"))));
    kept << addRow(QStringLiteral("gg/gggg.jpg"), 0);
#endif
    addRow(QStringLiteral("cc/cccc.jpg"), 0);
    writeFile(QStringLiteral("cc/cccc.jpg"), 10);

    const AttachmentSweep result = await(store.sweep());
    // Two ordinary rows are cleaned, one planted before and one after the bad rows, so a sweep
    // that stopped at the first bad row would fall short. Skipped are four rows on Unix and one
    // elsewhere, where the links are not made.
    EXPECT_EQ(result, (AttachmentSweep{2, int(kept.size())}));
    EXPECT_TRUE(QFileInfo::exists(temp.db().databaseFile()));
    EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("aa/aaaa.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(media(QStringLiteral("cc/cccc.jpg"))));
    QStringList remaining = remainingUuids();
    remaining.sort();
    kept.sort();
    EXPECT_EQ(remaining, kept);
#if defined(Q_OS_UNIX)
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    // The linked file still has its content, so it was neither deleted nor overwritten through the
    // links.
    EXPECT_EQ(precious.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo::exists(media(QStringLiteral("gg/gggg.jpg"))));
#endif
    // The same rows are skipped again, and nothing else happens.
    EXPECT_EQ(await(store.sweep()), (AttachmentSweep{0, int(kept.size())}));
}

// Backslashes count as separators, so a path written on Windows finds the same file. The path is
// resolved before it is judged: "ab/../../x.jpg" starts inside and ends outside. The empty path,
// "." and "ab/.." lead to the folder itself, which is no file and is refused too.
TEST_F(AttachmentStoreTest, FileForRefusesEveryPathOutsideTheFolder) {
    EXPECT_EQ(store.fileFor(QStringLiteral("ab/abc.jpg")), QDir::cleanPath(media(QStringLiteral("ab/abc.jpg"))));
    EXPECT_EQ(store.fileFor(QStringLiteral("ab\\abc.jpg")), QDir::cleanPath(media(QStringLiteral("ab/abc.jpg"))));
    for (const char* outside : {"../x.jpg", "ab/../../x.jpg", "/etc/passwd", "", ".", "ab/.."})
        EXPECT_THROW(store.fileFor(QString::fromLatin1(outside)), ArgumentError) << outside;
}

// --- pictures ------------------------------------------------------------------------------------------------

// A picture with some structure, so different sizes and colours never encode to the same bytes.
QImage picture(int width, int height, QColor base = QColor(40, 120, 200),
               QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(base);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 90, 30, 255));
    // The ellipse fills the middle half of each side and leaves the corners in the base colour, so
    // tests can change a corner pixel without touching it.
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}

// Uses EXPECT and not ASSERT because it returns a value; on failure the caller gets whatever bytes
// were written.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Asks the image reader for the size instead of loading the picture into a QImage.
QSize sizeOf(const QString& file) { return QImageReader(file).size(); }

QByteArray contents(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

// Gives back the text of the error the callable throws. If nothing is thrown, it returns a marker
// that matches no expected message, so a comparison fails with a readable reason. Errors of other
// types pass through to gtest.
QString message(const std::function<void()>& fails) {
    try {
        fails();
    } catch (const TvlError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Adds shortcuts for the full import, which goes through decoding, encoding, files and the row,
// and waits for its end. An exception from the import comes out of the call.
class AttachmentImportTest : public AttachmentStoreTest {
protected:
    Attachment import(const QByteArray& bytes, const QString& name = QStringLiteral("photo.jpg")) {
        return await(store.importImage(bytes, name));
    }
    // -1 stands for no row at all, which keeps a swept attachment apart from one whose count is 0.
    qint64 countOf(const QString& uuid) {
        const std::optional<Attachment> row = await(store.byUuid(uuid));
        return row ? row->refCount : -1;
    }
};

// The longer side is limited to 2048 for the picture and 480 for the thumbnail, and the other side
// follows in proportion: 4000 x 3000 shrinks by 2048/4000 to 2048 x 1536, and to 480 x 360. A 300
// x 200 picture is within both limits and keeps its size twice.
TEST_F(AttachmentImportTest, PicturesAreShrunkToTheirLongerSideAndNeverEnlarged) {
    struct Case {
        QSize source;
        QSize stored;
        QSize thumbnail;
    };
    const Case cases[] = {
        {{4000, 3000}, {2048, 1536}, {480, 360}},
        {{1000, 4000}, {512, 2048}, {120, 480}},
        {{2048, 2048}, {2048, 2048}, {480, 480}},
        {{300, 200}, {300, 200}, {300, 200}},
    };
    for (const Case& c : cases) {
        const Attachment row = import(encoded(picture(c.source.width(), c.source.height()), "jpeg"));
        const QString label = QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height());
        EXPECT_EQ(QSize(int(row.widthPx.value_or(0)), int(row.heightPx.value_or(0))), c.stored) << label.toStdString();
        EXPECT_EQ(sizeOf(store.fileOf(row)), c.stored) << label.toStdString();
        // The path is compared as well as the size, because thumbnailOf falls back to the picture
        // when there is no thumbnail. For the smallest case the sizes alone could not tell the two
        // apart.
        EXPECT_EQ(store.thumbnailOf(row),
                  store.fileFor(AttachmentStore::thumbPathFor(row.relativePath, QStringLiteral("jpg"))));
        EXPECT_EQ(sizeOf(store.thumbnailOf(row)), c.thumbnail) << label.toStdString();
    }
}

// The hash is taken over the re-encoded bytes, not over the picked file, so it can be checked
// against what lies on disk. Its first two digits name the subfolder, which spreads the files over
// many folders.
TEST_F(AttachmentImportTest, TheRowNamesTheStoredBytesByTheirHash) {
    const Attachment row =
        import(encoded(picture(640, 480), "png"), QStringLiteral("C:\\Users\\kim\\Pictures\\squat.png"));
    const QByteArray stored = contents(store.fileOf(row));
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(row.contentHash, hash);
    EXPECT_EQ(row.relativePath, hash.left(2) + QLatin1Char('/') + hash + QStringLiteral(".jpg"));
    EXPECT_EQ(row.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(row.mediaKind, QStringLiteral("image"));
    EXPECT_EQ(row.byteSize, stored.size());
    // The Windows path is cut down to its last piece, so the user's folder names do not reach the
    // database.
    EXPECT_EQ(row.originalName, QStringLiteral("squat.png"));
    // An import does not count as a reference. Until someone retains the row, a sweep would remove
    // it.
    EXPECT_EQ(row.refCount, 0);
    EXPECT_EQ(row.revision, 1);
    EXPECT_FALSE(row.deletedAt.has_value());
    EXPECT_EQ(QImageReader(store.fileOf(row)).format(), QByteArray("jpeg"));
}

TEST_F(AttachmentImportTest, OnlyAPictureWithATransparentPixelIsKeptAsPng) {
    // This format has an alpha channel, but every pixel is opaque. The choice of JPEG must
    // therefore come from the pixels and not from the format.
    QImage opaque = picture(64, 48, QColor(10, 200, 10), QImage::Format_ARGB32);
    const Attachment jpeg = import(encoded(opaque, "png"));
    EXPECT_EQ(jpeg.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(jpeg.relativePath.endsWith(QStringLiteral(".jpg")));

    QImage holed = opaque;
    // The single transparent pixel is the last one of the last row, so a scan that stops early
    // would miss it and lose the transparency to JPEG.
    holed.setPixelColor(63, 47, QColor(0, 0, 0, 0));
    const Attachment png = import(encoded(holed, "png"));
    EXPECT_EQ(png.mimeType, QStringLiteral("image/png"));
    EXPECT_TRUE(png.relativePath.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(store.thumbnailOf(png),
              store.fileFor(AttachmentStore::thumbPathFor(png.relativePath, QStringLiteral("png"))));
    QImage back(store.fileOf(png));
    EXPECT_EQ(back.pixelColor(63, 47).alpha(), 0);
}

TEST_F(AttachmentImportTest, TextChunksOfThePickedFileDoNotReachTheStoredCopy) {
    QImage tagged = picture(32, 32, QColor(1, 2, 3), QImage::Format_ARGB32);
    tagged.setPixelColor(0, 0, QColor(0, 0, 0, 10));  // stays PNG, which would carry text chunks along
    tagged.setText(QStringLiteral("Location"), QStringLiteral("52.52, 13.40"));
    // Proves that the source really carries the text; without this, the check on the stored copy
    // could pass for the wrong reason.
    ASSERT_FALSE(QImage::fromData(encoded(tagged, "png")).text(QStringLiteral("Location")).isEmpty());
    const Attachment row = import(encoded(tagged, "png"));
    EXPECT_EQ(row.mimeType, QStringLiteral("image/png"));
    EXPECT_TRUE(QImage(store.fileOf(row)).textKeys().isEmpty());
}

// A PNG with an XMP packet in an iTXt chunk, inserted before IEND as a camera or editor writes it.
QByteArray withXmp(const QByteArray& png, const QByteArray& packet) {
    // The zeros end the keyword, mark the text as uncompressed (flag and method), and close an
    // empty language tag and an empty translated keyword. They are added one by one because a
    // string literal would end at its first zero.
    QByteArray data = QByteArray("XML:com.adobe.xmp") + '\0' + '\0' + '\0' + '\0' + '\0' + packet;
    QByteArray chunk = QByteArray("iTXt") + data;
    // CRC-32 of the chunk type and data (ISO 3309, as PNG specifies).
    quint32 crc = 0xffffffffu;
    for (char ch : chunk) {
        crc ^= quint8(ch);
        // Handles one bit per round. The term 0 - (crc & 1) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    const auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        // PNG stores numbers with the high byte first: 0x00000102 becomes 00 00 01 02.
        for (int i = 0; i < 4; ++i) out[i] = char((v >> (24 - 8 * i)) & 0xffu);
        return out;
    };
    // The search finds the chunk's type, and the four bytes before it are its length; the new
    // chunk has to go in before that length.
    const qsizetype iend = png.lastIndexOf("IEND") - 4;
    // The length counts the data alone, while the checksum covers type and data. Mixing the two up
    // would give a chunk that readers reject.
    return png.left(iend) + be32(quint32(data.size())) + chunk + be32(crc) + png.mid(iend);
}

// Runs once with an opaque picture and once with a see-through pixel, because the two are stored
// in different formats and metadata could survive in either.
TEST_F(AttachmentImportTest, AnXmpPacketOfThePickedFileDoesNotReachTheStoredCopy) {
    const QByteArray packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description exif:GPSLatitude=\"52,31.2N\"/>"
        "</rdf:RDF></x:xmpmeta>";
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "kept as PNG" : "stored as JPEG");
        QImage image = picture(40, 30, QColor(9, 8, 7), QImage::Format_ARGB32);
        if (alpha) image.setPixelColor(0, 0, QColor(0, 0, 0, 10));
        const QByteArray tagged = withXmp(encoded(image, "png"), packet);
        // The packet must be readable from the crafted source, or its absence from the stored copy
        // would prove nothing.
        ASSERT_EQ(QImage::fromData(tagged).text(QStringLiteral("XML:com.adobe.xmp")), QString::fromLatin1(packet));
        const Attachment row = import(tagged, QStringLiteral("tagged.png"));
        QFile stored(store.fileOf(row));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        // Searches the raw bytes and not the text keys Qt reports, so a packet copied into some
        // other part of the file would be found as well.
        EXPECT_FALSE(bytes.contains("xmpmeta"));
        EXPECT_FALSE(bytes.contains("GPSLatitude"));
        EXPECT_FALSE(bytes.contains("com.adobe.xmp"));
        QFile thumb(store.thumbnailOf(row));
        ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
        EXPECT_FALSE(thumb.readAll().contains("xmpmeta"));
    }
}

// Follows one row through its life: two imports, two references, releases, the sweep that deletes
// it, and a fresh import afterwards.
TEST_F(AttachmentImportTest, TheSamePictureTwiceIsStoredOnceAndCountedPerReference) {
    const QByteArray bytes = encoded(picture(800, 600), "jpeg");
    const Attachment first = import(bytes, QStringLiteral("a.jpg"));
    const Attachment second = import(bytes, QStringLiteral("b.jpg"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(remainingUuids(), QStringList{first.uuid});

    // The two uuids are the same, so this row now counts 2, one for each place that would show the
    // picture.
    await(store.retain(first.uuid));
    await(store.retain(second.uuid));
    EXPECT_EQ(countOf(first.uuid), 2);

    const QString file = store.fileOf(first);
    const QString thumb = store.thumbnailOf(first);
    // If both paths were the same, the checks on the thumbnail below would only repeat those on
    // the picture.
    ASSERT_NE(file, thumb);
    await(store.release(first.uuid));
    EXPECT_EQ(countOf(first.uuid), 1);
    EXPECT_EQ(await(store.sweep()), AttachmentSweep{});
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(thumb));

    await(store.release(first.uuid));
    // The count goes from 1 to 0 and stays there. Were it to reach -1, the next retain would bring
    // it to 0 and the sweep would delete a picture in use.
    await(store.release(first.uuid));  // never below zero
    EXPECT_EQ(countOf(first.uuid), 0);
    EXPECT_TRUE(QFileInfo::exists(file)) << "a release alone removes nothing";
    EXPECT_EQ(await(store.sweep()), (AttachmentSweep{1, 0}));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(thumb));
    EXPECT_TRUE(remainingUuids().isEmpty());

    const Attachment again = import(bytes);
    // The deleted row is not revived: the picture gets a new uuid, while the same bytes encode to
    // the same hash.
    EXPECT_NE(again.uuid, first.uuid);
    EXPECT_EQ(again.contentHash, first.contentHash);
}

// Unknown uuids are ignored without an error, no row is created for them, and the count of an
// existing row stays as it was.
TEST_F(AttachmentImportTest, RetainAndReleaseOfAnUnknownUuidDoNothing) {
    const Attachment row = import(encoded(picture(50, 50), "png"));
    const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(store.retain(unknown));
    await(store.release(unknown));
    EXPECT_EQ(countOf(row.uuid), 0);
    EXPECT_EQ(await(store.byUuid(unknown)), std::nullopt);
}

TEST_F(AttachmentImportTest, AReimportRestoresALostPictureButNotItsThumbnail) {
    const QByteArray bytes = encoded(picture(900, 700), "jpeg");
    const Attachment row = import(bytes);
    const QString file = store.fileOf(row);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::remove(store.thumbnailOf(row)));

    // The hash leads to the existing row, which is returned unchanged, and the missing picture is
    // written again under its old path.
    EXPECT_EQ(import(bytes), row);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(contents(file).size(), row.byteSize);
    // Without a thumbnail file, the picture itself is handed out, so a caller still gets something
    // to show.
    EXPECT_EQ(store.thumbnailOf(row), file);
}

// The last input keeps 40 bytes of a PNG. Signature and header chunk take 33 of them, so the size
// can still be read and only the pixel data is missing.
TEST_F(AttachmentImportTest, BytesThatAreNoPictureFailAndWriteNothing) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("not a picture at all"), encoded(picture(20, 20), "png").left(40)}) {
        const QString text = message([&] { import(bytes); });
        EXPECT_EQ(text, QStringLiteral("The file is not an image this app can read."));
        // The message helper accepts any TvlError, so the exact type is checked with a second
        // attempt.
        EXPECT_THROW(import(bytes), ImageFormatError);
    }
    EXPECT_TRUE(remainingUuids().isEmpty());
    // Zero bytes means that no partial or temporary file was left behind in the media folder.
    EXPECT_EQ(await(store.bytesOnDisk()), 0);
}

// The JPEG decoder paints a file cut short grey where its end is missing and calls that a picture; it is refused
// instead. A whole one with bytes after its end (as some cameras write) and a progressive one are still stored.
TEST_F(AttachmentImportTest, AJpegCutShortIsRefusedAndWritesNothing) {
    const QByteArray whole = encoded(picture(640, 480), "jpeg");
    QByteArray progressive;
    {
        // The block ends the writer and closes the buffer before the bytes are used.
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // A progressive JPEG holds several passes over the whole picture, so half a file can still
        // decode to a complete but coarse image. That makes its cut harder to notice.
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(picture(320, 240)));
    }
    const QString cutShort = QStringLiteral(
        "That picture is cut short: its file ends before the picture does, so it was not stored. Copy the picture "
        "again and choose the new copy.");
    struct Case {
        const char* what;
        QByteArray bytes;
        bool stored;
    };
    // A JPEG ends with a marker of two bytes, so dropping the last two leaves the pixel data
    // complete and tests the marker alone.
    const Case cases[] = {
        {"cut at two thirds", whole.left(whole.size() * 2 / 3), false},
        {"only its end marker missing", whole.left(whole.size() - 2), false},
        {"a progressive one cut short", progressive.left(progressive.size() / 2), false},
        {"whole", whole, true},
        {"whole, with bytes after its end", whole + QByteArray(64, 'x'), true},
        {"progressive and whole", progressive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) {
            EXPECT_EQ(import(c.bytes).mimeType, QStringLiteral("image/jpeg"));
        } else {
            EXPECT_EQ(message([&] { import(c.bytes); }), cutShort);
        }
    }
    // Three imports succeed but two rows remain: the bytes after the end do not change the decoded
    // picture, so it encodes to the same hash as the whole one.
    EXPECT_EQ(remainingUuids().size(), 2) << "the two whole pictures, each once";
}

// Only raster pictures are decoded, and their bytes decide, never the file's name. An SVG would be drawn with the
// pictures it names, any file of the computer among them, into the stored copy; XPM and XBM are text formats no
// camera writes.
TEST_F(AttachmentImportTest, OnlyRasterPicturesAreTakenWhateverTheFileIsCalled) {
    const QString local = QDir(temp.directory()).filePath(QStringLiteral("private.png"));
    // The file the SVG points to exists and can be read, so a refusal cannot come from a dead
    // reference.
    ASSERT_TRUE(picture(40, 40).save(local, "png"));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"40\" height=\"40\"><image width=\"40\" height=\"40\" xlink:href=\"" +
                           local.toUtf8() + "\"/></svg>";
    const QByteArray xpm = "/* XPM */\nstatic char *dot[] = {\"2 2 1 1\", \"a c #FF0000\", \"aa\", \"aa\"};\n";
    const QByteArray xbm = "#define dot_width 8\n#define dot_height 1\nstatic char dot_bits[] = {0xff};\n";
    for (const QByteArray& bytes : {svg, xpm, xbm}) {
        SCOPED_TRACE(bytes.left(20).toStdString());
        EXPECT_EQ(message([&] { import(bytes, QStringLiteral("photo.jpg")); }),
                  QStringLiteral("The file is not an image this app can read."));
        // Calls the encoder directly as well, so the refusal is shown to hold there and not just
        // in the import around it.
        EXPECT_THROW(encodeForStorage({bytes, 100, 80}), ImageFormatError);
    }
    const QString disguised = QDir(temp.directory()).filePath(QStringLiteral("holiday.jpg"));
    {
        QFile f(disguised);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    // The same SVG as a file with a .jpg name, to cover the path that reads from disk.
    EXPECT_THROW(await(store.importImageFile(disguised)), ImageFormatError);
    EXPECT_TRUE(remainingUuids().isEmpty());
    EXPECT_EQ(await(store.bytesOnDisk()), 0);

    // A real picture is taken whatever its name says.
    const QString named = QDir(temp.directory()).filePath(QStringLiteral("drawing.svg"));
    // The format is passed explicitly because Qt would otherwise choose one by the .svg suffix.
    ASSERT_TRUE(picture(30, 20).save(named, "png"));
    EXPECT_EQ(sizeOf(store.fileOf(await(store.importImageFile(named)))), QSize(30, 20));
}

#if defined(Q_OS_UNIX)
// Covers the media folder, the subfolder named by the hash, the picture and its thumbnail, since
// one open level would be enough to show that a picture exists.
TEST_F(AttachmentImportTest, StoredPicturesAndTheirFoldersAreTheOwnersAlone) {
    const Attachment row = import(encoded(picture(64, 48), "png"));
    const QString file = store.fileOf(row);
    for (const QString& path :
         {store.mediaDirectory(), QFileInfo(file).path(), file, store.thumbnailOf(row)})
        EXPECT_FALSE(test::openToOthers(path)) << path.toStdString();
}
#endif

TEST_F(AttachmentImportTest, EveryAcceptedFormatThisQtCanWriteIsRead) {
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    int width = 20;
    for (const QByteArray& format : acceptedPictureFormats()) {
        // The accepted formats may include some this Qt can read but not write, and no sample can
        // be made for those here.
        if (!writable.contains(format)) continue;
        SCOPED_TRACE(format.toStdString());
        ++width;  // a new size for each, so no two are the same stored picture
        const Attachment row = import(encoded(picture(width, 16), format.constData()));
        EXPECT_EQ(row.widthPx, width);
    }
}

// An uncompressed TGA picture of `width` x `height` pixels in one colour, with the TrueVision footer Qt's reader
// asks for: its first bytes (two zeros, then type 2) are also what the ICO reader looks for.
QByteArray tgaPicture(quint8 width, quint8 height, bool alpha) {
    const quint8 depth = alpha ? 32 : 24;
    // No id or colour map, type 2, origin at 0,0; width, height, bits per pixel, then the descriptor (alpha bits,
    // rows top to bottom).
    QByteArray tga("\0\0\x02\0\0\0\0\0\0\0\0\0", 12);
    // Width and height take two bytes with the low one first. The high byte is written as zero,
    // which is why the parameters are limited to 255.
    tga += char(width);
    tga += '\0';
    tga += char(height);
    tga += '\0';
    tga += char(depth);
    // 0x20 says that the rows run from top to bottom; the 8 in 0x28 is the number of alpha bits
    // per pixel.
    tga += char(alpha ? 0x28 : 0x20);
    // TGA stores blue, green, red and then alpha, so this is a strong red, half transparent at
    // 0x80.
    for (int i = 0; i < width * height; ++i) tga += alpha ? QByteArray("\x10\x20\xf0\x80", 4) : QByteArray("\x10\x20\xf0");
    // The eight zeros are two empty offsets. The length of 18 takes in the 17 visible characters
    // and the literal's closing zero, which belongs to the signature.
    tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
    return tga;
}

// Formats this Qt only reads never pass through the round trip above.
TEST_F(AttachmentImportTest, PicturesOfFormatsQtOnlyReadsAreToldByTheirBytes) {
    const struct {
        const char* what;
        QByteArray bytes;
        QSize size;
        const char* mimeType;
    } cases[] = {
        {"a GIF with a transparent colour",
         QByteArray::fromHex("47494638396102000200810000ff000000ff000000ffffffff21f90401000003002c000000000200020000"
                             "0203443405003b"),
         QSize(2, 2), "image/png"},
        {"an opaque TGA", tgaPicture(3, 2, false), QSize(3, 2), "image/jpeg"},
        {"a TGA with half-transparent pixels", tgaPicture(2, 5, true), QSize(2, 5), "image/png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the encoder without the store. The limit of 100 is above every size in the table,
        // so the pictures keep their dimensions.
        const EncodedImage stored = encodeForStorage({c.bytes, 100, 80});
        EXPECT_EQ(QSize(stored.width, stored.height), c.size);
        EXPECT_EQ(stored.mimeType, QString::fromLatin1(c.mimeType));
    }
}

// Only the reader of the bytes' own format looks at them, so no other reader writes its doubts to the console.
QStringList& consoleLines() {
    // Lives outside the test because Qt takes a plain function pointer as message handler, and a
    // lambda that captures a local list cannot become one.
    static QStringList lines;
    return lines;
}

TEST_F(AttachmentImportTest, TellingTheFormatLeavesTheConsoleQuiet) {
    consoleLines().clear();
    // The handler applies to the whole process, so the previous one has to be put back. The checks
    // in between use EXPECT, which does not leave the test before that happens.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { consoleLines().append(text); });
    for (const char* format : {"jpeg", "png"}) import(encoded(picture(24, 18), format));
    import(tgaPicture(4, 3, false));
    EXPECT_THROW(import(QByteArray("not a picture at all")), ImageFormatError);
    qInstallMessageHandler(previous);
    EXPECT_EQ(consoleLines(), QStringList());
}

// A PNG whose header claims `width` x `height` pixels; the pixel data stays that of a 1 x 1 picture.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded(picture(1, 1), "png");
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height big-endian, then the CRC of type + data.
    auto put = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFFu;
    // Covers bytes 12 to 28, the four of the type and the 13 of the header data; the checksum
    // itself starts at 29.
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= quint8(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The checksum must fit the changed size, or the reader would reject the header as damaged and
    // the limit on pixels would never be tested. The inversion is the last step of CRC-32.
    put(29, ~crc);
    return png;
}

// 30000 x 30000 are 900 million pixels, about 3.6 GB at four bytes each. The size has to be judged
// from the header, before memory for the pixels is asked for.
TEST_F(AttachmentImportTest, APictureClaimingTooManyPixelsIsRefusedBeforeDecoding) {
    const QByteArray bytes = pngClaiming(30000, 30000);
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_EQ(QImageReader(&buffer).size(), QSize(30000, 30000)) << "the crafted header should read";
    }
    EXPECT_EQ(message([&] { import(bytes); }),
              QStringLiteral("That picture has too many pixels for this app to open."));
    EXPECT_TRUE(remainingUuids().isEmpty());
}

TEST_F(AttachmentImportTest, PicturesOverTheSizeCapAreRefusedUnread) {
    // One byte over the cap. The message still shows 50.0 MB, because the size is rounded to one
    // decimal.
    QByteArray huge(int(AttachmentStore::kMaxPictureBytes) + 1, 'x');
    EXPECT_EQ(message([&] { import(huge); }),
              QStringLiteral("That picture is 50.0 MB, past the 50 MB this app will read."));

    // A sparse file of 60 MB: refused on its length, so the test never reads 60 MB either.
    const QString path = QDir(temp.directory()).filePath(QStringLiteral("big.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing content; 60 x 1024 x 1024 bytes are shown as 60.0 MB.
        ASSERT_TRUE(f.resize(60LL * 1024 * 1024));
    }
    EXPECT_EQ(message([&] { await(store.importImageFile(path)); }),
              QStringLiteral("That picture is 60.0 MB, past the 50 MB this app will read."));
    EXPECT_TRUE(remainingUuids().isEmpty());

    const QString small = QDir(temp.directory()).filePath(QStringLiteral("deadlift.png"));
    ASSERT_TRUE(picture(120, 90).save(small, "png"));
    // A small file takes the same path and succeeds, so the refusal above came from the size.
    const Attachment row = await(store.importImageFile(small));
    EXPECT_EQ(row.originalName, QStringLiteral("deadlift.png"));
    EXPECT_EQ(sizeOf(store.fileOf(row)), QSize(120, 90));
}

TEST_F(AttachmentImportTest, EncodingRunsOffTheCallingThread) {
    const QByteArray bytes = encoded(picture(4000, 3000), "jpeg");
    QFuture<Attachment> pending = store.importImage(bytes, QStringLiteral("big.jpg"));
    // Must be checked before the await, which blocks until the future is done.
    EXPECT_FALSE(pending.isFinished()) << "a 12-megapixel re-encode cannot have finished inside the call";
    EXPECT_EQ(await(pending).widthPx, 2048);
}

TEST_F(AttachmentImportTest, EncodeForStorageResizesWithRoundingAndTheQualityGiven) {
    const QByteArray source = encoded(picture(1001, 333), "png");
    const EncodedImage low = encodeForStorage({source, 100, 20});
    const EncodedImage high = encodeForStorage({source, 100, 95});
    // The longer side goes from 1001 to 100, so the height is 333 x 100 / 1001 = 33.27, rounded to
    // 33.
    EXPECT_EQ(QSize(low.width, low.height), QSize(100, 33));
    EXPECT_EQ(low.extension, QStringLiteral("jpg"));
    // The pixels are the same in both, so the difference in bytes comes from the quality, 20
    // against 95.
    EXPECT_LT(low.bytes.size(), high.bytes.size());
    // These six bytes are a valid GIF signature with nothing after it: recognising a format is not
    // enough, the picture must decode.
    EXPECT_THROW(encodeForStorage({QByteArray("GIF89a"), 100, 80}), ImageFormatError);
}

// The name is cut after the last slash or backslash, trimmed and limited to 120 characters. What
// is left empty or is just "." or ".." gives no label, so "folder/" yields none. No database is
// needed, as the function is static.
TEST(AttachmentLabels, OnlyTheLastPieceOfTheNameIsKept) {
    const QString long200(200, QLatin1Char('a'));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("squat.jpg"), QStringLiteral("squat.jpg")},
        {QStringLiteral("C:\\Users\\kim\\Pictures\\front.jpg"), QStringLiteral("front.jpg")},
        {QStringLiteral("/home/kim/Bilder/ side view.png "), QStringLiteral("side view.png")},
        {QStringLiteral("mixed\\path/last.jpg"), QStringLiteral("last.jpg")},
        {long200, QString(120, QLatin1Char('a'))},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("folder/"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(AttachmentStore::safeLabel(given), stored) << given.toStdString();
}

TEST_F(AttachmentStoreTest, RowsWhosePathLeavesTheFolderAreRefusedEverywhere) {
    // The count of 1 marks the row as in use, so this covers reading it and not the sweep.
    const QString uuid = addRow(QStringLiteral("../tarvolin.sqlite"), 1);
    const std::optional<Attachment> row = await(store.byUuid(uuid));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(message([&] { store.fileOf(*row); }),
              QStringLiteral("Attachment paths must stay inside the media folder."));
    // The thumbnail lookup has to throw as well; its fallback to the picture must not hand out a
    // path outside the folder.
    EXPECT_THROW(store.thumbnailOf(*row), ArgumentError);
}

}  // namespace
}  // namespace tvl
