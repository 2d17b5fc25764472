/*
 * Writes archives into a temporary directory and reads them back, then tries input that is
 * refused. Entries are queued with addBytes or addFile, and close finishes the archive while
 * reporting progress to a callback, which returns true to go on or false to cancel. A cancelled
 * close has to throw and leave an earlier file at that path untouched.
 */
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

class ZipArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

TEST_F(ZipArchiveTest, WritesFilesAndBuffersAndReadsThemBackInOrder) {
    const QString source = path("source.bin");
    QByteArray big;
    // Casting to char keeps the low byte of i * 7, so the content runs through all 256 byte values
    // and then repeats.
    for (int i = 0; i < 300000; ++i) big.append(char(i * 7));
    {
        // The block closes the file, which flushes the buffered bytes to disk before addFile is
        // given its path.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    const QString archive = path("a.zip");
    {
        ZipWriter w(archive);
        w.addBytes(QStringLiteral("first.txt"), "hello", QDateTime::currentDateTime());
        w.addFile(QStringLiteral("media/ab/file.bin"), source, ZipWriter::Compression::store);
        double last = 0;
        w.close([&last](double done) {
            last = done;
            return true;
        });
        EXPECT_GT(last, 0.5);
    }
    std::unique_ptr<ZipReader> r = ZipReader::openFile(archive);
    ASSERT_EQ(r->count(), 2);
    EXPECT_EQ(r->entry(0).name, QStringLiteral("first.txt"));
    EXPECT_EQ(r->readAll(0, -1), QByteArray("hello"));
    const ZipEntryInfo stored = r->entry(1);
    EXPECT_EQ(stored.kind, ZipEntryInfo::Kind::file);
    EXPECT_EQ(stored.size, big.size());
    // The entry was added with Compression::store, so both sizes must be the 300000 bytes of the
    // source.
    EXPECT_EQ(stored.compressedSize, big.size());
    EXPECT_EQ(r->readAll(1, -1), big);
    EXPECT_EQ(r->find(QStringLiteral("media/ab/file.bin")), 1);
    EXPECT_FALSE(r->find(QStringLiteral("missing")).has_value());
    // Reading stops as soon as an entry gives more than its limit.
    EXPECT_THROW(r->readAll(1, 1000), ZipLimitError);
}

TEST_F(ZipArchiveTest, CancelledCloseLeavesTheEarlierFile) {
    const QString archive = path("b.zip");
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    ZipWriter w(archive);
    w.addBytes(QStringLiteral("x"), QByteArray(1 << 20, 'x'), QDateTime::currentDateTime());
    EXPECT_THROW(w.close([](double) { return false; }), ZipCancelled);
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    // Hidden files are counted too, so a partly written temporary file left behind would make this
    // 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ZipArchiveTest, RefusesWhatIsNoArchive) {
    EXPECT_THROW(ZipReader::openBytes("PK\x03\x04 not really"), ZipError);
    // No bytes at all read as an archive without entries, which a restore refuses for its missing manifest.
    EXPECT_EQ(ZipReader::openBytes(QByteArray())->count(), 0);
    EXPECT_THROW(ZipReader::openFile(path("none.zip")), ZipError);
}

}  // namespace
}  // namespace tvl
