/*
 * Checks how the shipped food library is put together from a pack, which is a manifest giving file
 * name, length, SHA-256 and chunk list, plus the chunk files. The tests arrange pack and leftovers
 * on disk through the fixture, run ensureAssembled, and compare the files, progress reports and
 * error texts that result. The expected path reads the manifest, keeps a file that already has the
 * right length, and otherwise joins the chunks in a partial file that becomes the target only on
 * success. FoodLibrary objects share their state through the disk, so cases run in a loop must
 * first undo what the previous case left there.
 */
#include "data/food_library/food_library.h"
#include "support/food_pack.h"
#include "support/temp_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace tvl {
namespace {

// Expected both when the manifest cannot be read and when it is well formed but names a file or
// chunk that is refused. The texts are spelled out here so that a change in wording fails the
// tests.
const QString unreadableMessage =
    QStringLiteral("The food library that should ship with this application is missing or unreadable.");
// Expected when the joined chunks have the promised length but another digest. A wrong length has
// a message of its own that gives both byte counts.
const QString digestMessage = QStringLiteral(
    "The food library did not assemble correctly and was discarded. Reinstalling the application will replace it.");

// The chunk's name goes into the text unchanged, so comparing the whole message also proves which
// chunk stopped the assembly.
QString missingChunkMessage(const QString& chunk) {
    return QStringLiteral("The food library is not on this computer and could not be rebuilt: ") + chunk +
           QStringLiteral(" is missing. Reinstalling the application will restore it. Everything else works, and "
                          "foods you entered yourself are unaffected.");
}

using namespace test;

// The shared pack files, as a test fixture.
class FoodLibraryPack : public ::testing::Test, protected FoodPackFiles {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on pack files
    // that are not valid.
    void SetUp() override { ASSERT_TRUE(isValid()); }
    // Returns a new object that has not read the manifest yet, which is how the tests stand in for
    // another start of the application. What a previous object did can reach it only through the
    // disk.
    FoodLibrary makeLibrary() const { return FoodLibrary(assetRoot(), supportDirectory()); }
};

TEST_F(FoodLibraryPack, AssemblesOnceThenUsesTheFileOfTheRightLengthAsItIs) {
    FoodLibrary first = makeLibrary();
    EXPECT_EQ(first.file(), target());
    EXPECT_FALSE(first.isAssembled());

    std::vector<double> progress;
    EXPECT_EQ(first.ensureAssembled([&](double fraction) { progress.push_back(fraction); }), target());
    EXPECT_EQ(readAll(target()), library);
    // One report follows each of the three chunks: 1/3, 2/3, then 1. The count is asserted fatally
    // because the next lines index the vector. The last value is compared exactly, since 3/3 has
    // no rounding error.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_DOUBLE_EQ(progress[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(progress[1], 2.0 / 3.0);
    EXPECT_EQ(progress[2], 1.0);
    // The folder holds the target alone, so the partial file is gone after a success.
    EXPECT_EQ(libraryFiles(), QStringList{fileName});
    EXPECT_TRUE(first.isAssembled());

    // A later start finds the file by its length alone: different content of the same length is kept, untouched.
    const QByteArray sameLength(library.size(), 'x');
    writeFile(target(), sameLength);
    FoodLibrary second = makeLibrary();
    EXPECT_TRUE(second.isAssembled());
    // Emptied so that the check after the second run speaks for that run alone: no report means no
    // chunk was joined.
    progress.clear();
    EXPECT_EQ(second.ensureAssembled([&](double fraction) { progress.push_back(fraction); }), target());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(readAll(target()), sameLength);
}

TEST_F(FoodLibraryPack, ANewPackReplacesTheFilesOfEarlierPacksAndNothingElse) {
    // Leaves a finished file under the first pack's name, which is the one the next pack has to
    // clear away.
    ASSERT_EQ(makeLibrary().ensureAssembled([](double) {}), target());
    writeFile(libraryDirectory() + QStringLiteral("/notes.txt"), "kept");
    // A manifest may not name a file with capitals, so this cannot be the library of an earlier
    // pack, and the cleanup has to pass over it despite its ending.
    writeFile(libraryDirectory() + QStringLiteral("/Upper.sqlite"), "not a library name, kept");

    // The next version's pack names its file after its own digest.
    const QString next = QStringLiteral("food_library-2.sqlite");
    // Content, digest and chunks stay the same and only the name changes. The new name alone must
    // therefore make the library count as not assembled.
    writeManifest(manifestJson(next, library.size(), sha256Hex(library), chunkNames));
    FoodLibrary updated = makeLibrary();
    EXPECT_FALSE(updated.isAssembled());
    EXPECT_EQ(updated.ensureAssembled([](double) {}), libraryDirectory() + QLatin1Char('/') + next);
    QStringList files = libraryFiles();
    // The order in which a folder is listed is not fixed. Sorting compares character codes, which
    // puts the capital U before the lower-case names.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Upper.sqlite"), next, QStringLiteral("notes.txt")}));
}

TEST_F(FoodLibraryPack, AssemblesOnAWorkerThread) {
    FoodLibrary foodLibrary = makeLibrary();
    const std::thread::id caller = std::this_thread::get_id();
    QString path;
    std::vector<std::thread::id> progressThreads;
    // The callback runs on the thread that called ensureAssembled, not on the one that created the
    // object. Code that updates a window from it has to hand the value over to the window's own
    // thread.
    std::thread worker([&] {
        path = foodLibrary.ensureAssembled([&](double) { progressThreads.push_back(std::this_thread::get_id()); });
    });
    // Path and progressThreads are written by the worker without a lock. Joining first is what
    // makes reading them below well defined.
    worker.join();
    EXPECT_EQ(path, target());
    EXPECT_EQ(readAll(target()), library);
    ASSERT_EQ(progressThreads.size(), 3u);
    for (const std::thread::id id : progressThreads) {
        EXPECT_NE(id, caller);
    }
}

TEST_F(FoodLibraryPack, ReplacesAFileOfAnotherLengthAndKeepsItWhenTheRebuildFails) {
    // Three bytes where the manifest promises 16, so the file does not count as assembled and a
    // rebuild is due.
    writeFile(target(), "old");
    writeFile(partial(), QByteArray(64, 'z'));  // left behind by an assembly that was cut off

    // With the third chunk gone the run fails after two chunks have been joined. The old file must
    // still be there afterwards, which holds only if the target is left alone until the new file
    // is complete.
    ASSERT_TRUE(QFile::remove(chunkPath(chunkNames.at(2))));
    EXPECT_FALSE(makeLibrary().isAssembled());
    EXPECT_THROW(makeLibrary().ensureAssembled([](double) {}), FoodLibraryException);
    EXPECT_EQ(readAll(target()), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(partial()));

    // The same leftover is put back for a run that can succeed. At 64 bytes it is longer than the
    // 16-byte library, so appending to it, or overwriting it without cutting it short, would give
    // a wrong length.
    writeFile(chunkPath(chunkNames.at(2)), chunkData.at(2));
    writeFile(partial(), QByteArray(64, 'z'));
    int calls = 0;
    makeLibrary().ensureAssembled([&](double) { ++calls; });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(readAll(target()), library);
    EXPECT_EQ(libraryFiles(), QStringList{fileName});
}

// The library shares the support directory with the user's database. A pack naming the database (or the files
// SQLite keeps beside it) must neither replace nor delete it, whatever its digest and length say.
TEST_F(FoodLibraryPack, APackNamingTheDatabaseLeavesItAndEveryFileBesideTheFolderAlone) {
    const QByteArray userData = "SQLite format 3\0the user's own data";
    for (const char* name : {"tarvolin.sqlite", "tarvolin.sqlite-wal", "tarvolin.sqlite-shm"}) {
        SCOPED_TRACE(name);
        const QString beside = supportDirectory() + QLatin1Char('/') + QLatin1String(name);
        writeFile(beside, userData);
        // A run that took the name from the manifest and added the partial suffix would write
        // here, so this neighbour needs guarding as much as the file itself.
        writeFile(beside + QStringLiteral(".partial"), userData);
        // Digest and length of the library are right, so only the name can keep the file safe.
        writeManifest(manifestJson(QLatin1String(name), library.size(), sha256Hex(library), chunkNames));
        FoodLibrary foodLibrary = makeLibrary();
        // Caught by hand rather than with EXPECT_THROW because the message matters too: the pack
        // has to be refused as unreadable, before any check of length or digest.
        try {
            foodLibrary.ensureAssembled([](double) {});
            ADD_FAILURE() << "the pack was assembled";
        } catch (const FoodLibraryException& error) {
            EXPECT_EQ(error.message(), unreadableMessage);
        }
        EXPECT_EQ(readAll(beside), userData);
        EXPECT_EQ(readAll(beside + QStringLiteral(".partial")), userData);
    }
}

TEST_F(FoodLibraryPack, AssemblesIntoAFolderOfItsOwn) {
    // This is where the partial file would lie if the assembly worked directly in the support
    // directory. Its content must survive, which shows that only the folder below is written to.
    const QString elsewhere = supportDirectory() + QLatin1Char('/') + fileName + FoodLibrary::partialSuffix;
    writeFile(elsewhere, "an earlier version's partial file");
    EXPECT_EQ(makeLibrary().ensureAssembled([](double) {}), target());
    EXPECT_EQ(QFileInfo(target()).absolutePath(), QFileInfo(libraryDirectory()).absoluteFilePath());
    EXPECT_EQ(readAll(target()), library);
    EXPECT_EQ(readAll(elsewhere), QByteArray("an earlier version's partial file"));
}

// An earlier version assembled the library straight into the support directory: a file there of the manifest's
// length is moved into the folder instead of assembling again; one of another length is not touched.
TEST_F(FoodLibraryPack, AnEarlierVersionsLibraryFileIsMovedInOnlyWhenItHasTheRightLength) {
    const QString earlier = supportDirectory() + QLatin1Char('/') + fileName;
    // Five bytes instead of 16, so the file is not taken over and all three chunks are joined as
    // usual.
    writeFile(earlier, "short");
    int calls = 0;
    EXPECT_EQ(makeLibrary().ensureAssembled([&](double) { ++calls; }), target());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(readAll(earlier), QByteArray("short"));
    EXPECT_EQ(readAll(target()), library);

    // Without this the target from the first half would already satisfy the length check, and the
    // file in the support directory would not be looked at.
    ASSERT_TRUE(QFile::remove(target()));
    // The length is right but the content is not the library's. Finding these bytes in the target
    // later proves that the file was moved and not assembled afresh.
    const QByteArray assembledBefore(library.size(), 'e');
    writeFile(earlier, assembledBefore);
    calls = 0;
    FoodLibrary foodLibrary = makeLibrary();
    // Only a file inside the folder counts as assembled. The earlier file becomes usable through
    // ensureAssembled, which moves it without any progress report.
    EXPECT_FALSE(foodLibrary.isAssembled());
    EXPECT_EQ(foodLibrary.ensureAssembled([&](double) { ++calls; }), target());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(readAll(target()), assembledBefore);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(makeLibrary().isAssembled());
}

#if defined(Q_OS_UNIX)
// Links inside the folder are replaced as links: the files they point to, outside the folder, stay as they were.
TEST_F(FoodLibraryPack, LinksInTheFolderNeverLeadTheAssemblyOutsideIt) {
    const QString outsideTarget = supportDirectory() + QStringLiteral("/precious.sqlite");
    const QString outsidePartial = supportDirectory() + QStringLiteral("/precious.partial");
    // Seven bytes, so even when the link is followed the target has the wrong length and the run
    // below really assembles.
    writeFile(outsideTarget, "keep me");
    writeFile(outsidePartial, "keep me too");
    // The links are placed before the first assembly, so the folder has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(libraryDirectory()));
    ASSERT_TRUE(QFile::link(outsideTarget, target()));
    ASSERT_TRUE(QFile::link(outsidePartial, partial()));

    EXPECT_EQ(makeLibrary().ensureAssembled([](double) {}), target());
    // Reading follows links, so the content check below would also pass if the library had been
    // written through the link. This check, and the untouched outside files, rule that out.
    EXPECT_FALSE(QFileInfo(target()).isSymLink());
    EXPECT_EQ(readAll(target()), library);
    EXPECT_EQ(readAll(outsideTarget), QByteArray("keep me"));
    EXPECT_EQ(readAll(outsidePartial), QByteArray("keep me too"));
}

TEST_F(FoodLibraryPack, TheFolderAndTheLibraryAreTheOwnersAlone) {
    makeLibrary().ensureAssembled([](double) {});
    // The support directory does not exist until something is written, so the assembly makes it
    // too, and its permissions are checked along with those of the folder and the file.
    for (const QString& path : {supportDirectory(), libraryDirectory(), target()})
        EXPECT_FALSE(openToOthers(path)) << path.toStdString();
}
#endif

TEST_F(FoodLibraryPack, AnEmptyChunkListGivesAnEmptyFileThatTheDigestDecides) {
    // An empty error means the assembly has to succeed; otherwise it holds the message to expect.
    struct Case {
        const char* name;
        QByteArray sha256;
        std::optional<QString> error;
    };
    const std::vector<Case> cases{
        {"digest of nothing", sha256Hex(QByteArray()), std::nullopt},
        {"digest of something else", sha256Hex(library), digestMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves an empty file, which has exactly the length of zero that the
        // second manifest promises. Left in place it would be accepted by length, and the wrong
        // digest would go unnoticed.
        QFile::remove(target());
        writeManifest(manifestJson(fileName, 0, c.sha256, {}));
        int calls = 0;
        FoodLibrary foodLibrary = makeLibrary();
        if (c.error) {
            try {
                foodLibrary.ensureAssembled([&](double) { ++calls; });
                ADD_FAILURE() << "assembly succeeded";
            } catch (const FoodLibraryException& error) {
                EXPECT_EQ(error.message(), *c.error);
            }
            EXPECT_TRUE(libraryFiles().isEmpty());
        } else {
            EXPECT_EQ(foodLibrary.ensureAssembled([&](double) { ++calls; }), target());
            EXPECT_EQ(QFileInfo(target()).size(), 0);
            EXPECT_TRUE(foodLibrary.isAssembled());
        }
        // Progress is tied to chunks, so a pack without any reports nothing, not even a final 1.0.
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(FoodLibraryPack, FailedAssembliesLeaveNoFileAndSayWhy) {
    struct Case {
        const char* name;
        QByteArray manifest;
        QString missingChunk;  // removed before the run when not empty
        QString message;
        // Tells how far the run came, one call per chunk joined: 0 when the first chunk is
        // missing, 1 when the middle one is, and 3 when the fault shows only after all of them.
        int progressCalls;
    };
    const QByteArray goodDigest = sha256Hex(library);
    // An upper-case digest is not refused with the manifest but fails the final comparison, which
    // expects lower case. The two length cases carry the right digest, so the length alone is at
    // fault: 16 bytes assembled against 17 or 15 promised. The chunk named "extra" comes fourth,
    // after three successful reports.
    const std::vector<Case> cases{
        {"digest of other content", manifestJson(fileName, library.size(), sha256Hex("alpha-beta-gammA"), chunkNames),
         {}, digestMessage, 3},
        {"digest in upper case", manifestJson(fileName, library.size(), goodDigest.toUpper(), chunkNames), {},
         digestMessage, 3},
        {"missing middle chunk", manifestJson(fileName, library.size(), goodDigest, chunkNames), chunkNames.at(1),
         missingChunkMessage(chunkNames.at(1)), 1},
        {"missing first chunk", manifestJson(fileName, library.size(), goodDigest, chunkNames), chunkNames.at(0),
         missingChunkMessage(chunkNames.at(0)), 0},
        {"chunk not in the pack", manifestJson(fileName, library.size(), goodDigest, chunkNames + QStringList{"extra"}),
         {}, missingChunkMessage(QStringLiteral("extra")), 3},
        {"length one byte more", manifestJson(fileName, library.size() + 1, goodDigest, chunkNames), {},
         QStringLiteral("The food library assembled to 16 bytes rather than 17, so it was discarded."), 3},
        {"length one byte less", manifestJson(fileName, library.size() - 1, goodDigest, chunkNames), {},
         QStringLiteral("The food library assembled to 16 bytes rather than 15, so it was discarded."), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeManifest(c.manifest);
        // An earlier case may have removed a chunk, so all of them are written again before this
        // case removes its own.
        for (qsizetype i = 0; i < chunkNames.size(); ++i) {
            writeFile(chunkPath(chunkNames.at(i)), chunkData.at(i));
        }
        if (!c.missingChunk.isEmpty()) {
            ASSERT_TRUE(QFile::remove(chunkPath(c.missingChunk)));
        }
        int calls = 0;
        try {
            makeLibrary().ensureAssembled([&](double) { ++calls; });
            ADD_FAILURE() << "assembly succeeded";
        } catch (const FoodLibraryException& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(calls, c.progressCalls);
        // Covers the partial file as well as the target. The names found are printed on failure to
        // show which of the two was left.
        EXPECT_TRUE(libraryFiles().isEmpty()) << libraryFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(FoodLibraryPack, UnreadableManifestsAreRefusedBeforeAnythingIsWritten) {
    const QByteArray digest = sha256Hex(library);
    const QByteArray chunks = "[\"foods.part0\", \"foods.part1\", \"foods.part2\"]";
    // Takes raw JSON fragments, with their quotes, instead of typed values. A case can then spoil
    // one value in a way a JSON writer would not produce, such as 16.0 or a stray byte, and keep
    // the others valid.
    const auto with = [&](const QByteArray& file, const QByteArray& bytes, const QByteArray& sha,
                          const QByteArray& chunkList) {
        return "{\"file\": " + file + ", \"bytes\": " + bytes + ", \"sha256\": " + sha + ", \"chunks\": " +
               chunkList + "}";
    };
    const QByteArray file = quoted(fileName);
    const QByteArray bytes = QByteArray::number(library.size());
    const QByteArray sha = "\"" + digest + "\"";
    struct Case {
        const char* name;
        std::optional<QByteArray> manifest;  // no manifest asset at all when empty
    };
    // Each entry departs from a valid manifest in one respect. Cutting one character off the end
    // drops the closing brace, and mid(1) drops the opening one so that another key can be put in
    // front. The overlong name has 249 + 7 = 256 characters, one more than the 255 a file name may
    // have. The padding alone fills maxJsonBytes, so the text around it exceeds the limit.
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer.
    const std::vector<Case> cases{
        {"manifest asset missing", std::nullopt},
        {"not JSON", "file = food_library.sqlite"},
        {"truncated JSON", with(file, bytes, sha, chunks).chopped(1)},
        {"an array at the top", "[" + with(file, bytes, sha, chunks) + "]"},
        {"key missing", "{\"file\": " + file + ", \"bytes\": " + bytes + ", \"chunks\": " + chunks + "}"},
        {"bytes with a fraction", with(file, "16.5", sha, chunks)},
        {"bytes written as a real", with(file, "16.0", sha, chunks)},
        {"bytes as text", with(file, "\"16\"", sha, chunks)},
        {"bytes beyond 64 bits", with(file, "18446744073709551615", sha, chunks)},
        {"file as a number", with("7", bytes, sha, chunks)},
        {"sha256 as null", with(file, bytes, "null", chunks)},
        {"chunks holding a number", with(file, bytes, sha, "[\"foods.part0\", 1]")},
        {"chunks as text", with(file, bytes, sha, "\"foods.part0\"")},
        {"file reaching up", with("\"../food_library.sqlite\"", bytes, sha, chunks)},
        {"file named as the database", with("\"tarvolin.sqlite\"", bytes, sha, chunks)},
        {"file named as the database in capitals", with("\"TARVOLIN.SQLITE\"", bytes, sha, chunks)},
        {"file named as the database's log", with("\"tarvolin.sqlite-wal\"", bytes, sha, chunks)},
        {"file named as the database's shared memory", with("\"tarvolin.sqlite-shm\"", bytes, sha, chunks)},
        {"file named as a journal", with("\"tarvolin.sqlite-journal\"", bytes, sha, chunks)},
        {"file named as a partial file", with("\"food_library.sqlite.partial\"", bytes, sha, chunks)},
        {"file hidden", with("\".food_library.sqlite\"", bytes, sha, chunks)},
        {"file of another kind", with("\"food_library.json\"", bytes, sha, chunks)},
        {"file with a space", with("\"food library.sqlite\"", bytes, sha, chunks)},
        {"file with a line feed after its ending", with("\"food_library.sqlite\\n\"", bytes, sha, chunks)},
        {"file in capitals", with("\"Food_Library.sqlite\"", bytes, sha, chunks)},
        {"file starting with an underscore", with("\"_food_library.sqlite\"", bytes, sha, chunks)},
        {"file with a dot before its ending", with("\"food.library.sqlite\"", bytes, sha, chunks)},
        {"file that is only the ending", with("\".sqlite\"", bytes, sha, chunks)},
        {"file longer than a name may be", with(quoted(QString(249, QLatin1Char('f')) + QStringLiteral(".sqlite")),
                                                bytes, sha, chunks)},
        {"file in a subfolder", with("\"library/food_library.sqlite\"", bytes, sha, chunks)},
        {"file with a backslash", with("\"library\\\\food_library.sqlite\"", bytes, sha, chunks)},
        {"file as dot dot", with("\"..\"", bytes, sha, chunks)},
        {"file empty", with("\"\"", bytes, sha, chunks)},
        {"chunk reaching up", with(file, bytes, sha, "[\"foods.part0\", \"../foods.part1\"]")},
        {"chunk in a subfolder", with(file, bytes, sha, "[\"food_packs/foods.part0\"]")},
        {"chunk with a drive", with(file, bytes, sha, "[\"C:foods.part0\"]")},
        {"ill-formed UTF-8", with("\"food\xff.sqlite\"", bytes, sha, chunks)},
        {"nested too deep", "{\"extra\": " + QByteArray(500, '[') + QByteArray(500, ']') + ", " +
                                with(file, bytes, sha, chunks).mid(1)},
        {"longer than a manifest may be", "{\"padding\": \"" + QByteArray(FoodLibraryManifest::maxJsonBytes, 'p') +
                                              "\", " + with(file, bytes, sha, chunks).mid(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's manifest; otherwise the case without one would read that.
        QFile::remove(manifestPath());
        if (c.manifest) {
            writeManifest(*c.manifest);
        }
        FoodLibrary foodLibrary = makeLibrary();
        // The same object is asked twice, first for the manifest and then for the assembly. Both
        // must refuse with the same message, so a failed read may not leave a half-read manifest
        // behind for the second call.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0) {
                    foodLibrary.manifest();
                } else {
                    foodLibrary.ensureAssembled([](double) { ADD_FAILURE() << "progress reported"; });
                }
                ADD_FAILURE() << "manifest accepted";
            } catch (const FoodLibraryException& error) {
                EXPECT_EQ(error.message(), unreadableMessage);
            }
        }
        // The support directory is made on the first write, so its absence shows that the refusal
        // came before anything was written.
        EXPECT_FALSE(QFileInfo::exists(supportDirectory()));
    }

    // The same texts without the fault are accepted, so the cases above fail for their fault alone.
    writeManifest(with(file, bytes, sha, chunks));
    const FoodLibraryManifest manifest = makeLibrary().manifest();
    EXPECT_EQ(manifest, FoodLibraryManifest(fileName, library.size(), QString::fromLatin1(digest), chunkNames));
}

TEST_F(FoodLibraryPack, KeepsTheManifestOnceReadButRetriesAFailedRead) {
    FoodLibrary reader = makeLibrary();
    const FoodLibraryManifest manifest = reader.manifest();
    EXPECT_EQ(manifest.file(), fileName);
    EXPECT_EQ(manifest.bytes(), library.size());
    EXPECT_EQ(manifest.chunks(), chunkNames);

    const QByteArray text = readAll(manifestPath());
    // With the asset gone a second read would fail, so the equal answers below must come from the
    // manifest kept in the object. The file path is derived from it as well.
    ASSERT_TRUE(QFile::remove(manifestPath()));
    EXPECT_EQ(reader.manifest(), manifest);
    EXPECT_EQ(reader.file(), target());

    // A new object has nothing kept and fails. Once the asset is back the same object succeeds, so
    // a failure is not remembered.
    FoodLibrary later = makeLibrary();
    EXPECT_THROW(later.manifest(), FoodLibraryException);
    writeManifest(text);
    EXPECT_EQ(later.manifest(), manifest);
}

#if defined(Q_OS_LINUX)
// A partial file name longer than the file system allows cannot be opened: the failure is reported with the free
// space the library needs, in MiB rounded half away from zero, and the file system's own reason.
TEST_F(FoodLibraryPack, WriteFailuresAskForTheLibrarysSizeInFreeSpace) {
    // 250 characters: the partial file's name, 8 more, is past the 255 a file name may have.
    const QString longName = QString(243, QLatin1Char('f')) + QStringLiteral(".sqlite");
    struct Case {
        qint64 bytes;
        const char* megabytes;
    };
    // Bytes are divided by 1048576. 524287 lies just under a half and gives 0, while 524288 is
    // exactly a half and gives 1. 2621440 is 2.5 and must give 3, where rounding halves to the
    // even number would give 2.
    const std::vector<Case> cases{
        {0, "0"},           {524287, "0"},        {524288, "1"},        {1048575, "1"},
        {1048576, "1"},     {1572864, "2"},       {2621440, "3"},       {2621439, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Most of these lengths do not fit the chunks, which does not matter: opening the partial
        // file fails before length or digest can be compared.
        writeManifest(manifestJson(longName, c.bytes, sha256Hex(library), chunkNames));
        FoodLibrary foodLibrary = makeLibrary();
        try {
            foodLibrary.ensureAssembled([](double) {});
            ADD_FAILURE() << "assembly succeeded";
        } catch (const FoodLibraryException& error) {
            const QString prefix = QStringLiteral("The food library could not be written. It needs ") +
                                   QLatin1String(c.megabytes) +
                                   QStringLiteral(" MB of free space. The partly written file was removed. (");
            EXPECT_TRUE(error.message().startsWith(prefix)) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(QLatin1Char(')')));
            // The reason in the parentheses comes from the system and may vary, so the test only
            // asks that at least one character stands between them.
            EXPECT_GT(error.message().size(), prefix.size() + 1);
        }
        EXPECT_TRUE(libraryFiles().isEmpty());
    }
}
#endif

}  // namespace
}  // namespace tvl
