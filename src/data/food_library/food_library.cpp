#include "data/food_library/food_library.h"

#include "platform/files/private_files.h"
#include "platform/utf8_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <exception>
#include <limits>
#include <string>
#include <utility>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tvl {

namespace {

using Json = nlohmann::ordered_json;

// The manifest holds one object with one array; anything nested deeper is not a manifest, and refusing it before
// parsing keeps a crafted text from making the parser work through thousands of levels.
constexpr int maxManifestDepth = 16;

// Chunks are copied through a buffer of this size, so a large chunk is never held in memory whole.
constexpr qint64 copyBufferBytes = 1024 * 1024;

QString unreadableManifestMessage() {
    return QStringLiteral("The food library that should ship with this application is missing or unreadable.");
}

QString missingChunkMessage(const QString& chunk) {
    return QStringLiteral("The food library is not on this computer and could not be rebuilt: ") + chunk +
           QStringLiteral(" is missing. Reinstalling the application will restore it. Everything else works, and "
                          "foods you entered yourself are unaffected.");
}

QString wrongDigestMessage() {
    return QStringLiteral("The food library did not assemble correctly and was discarded. Reinstalling the "
                          "application will replace it.");
}

QString wrongLengthMessage(qint64 length, qint64 expected) {
    return QStringLiteral("The food library assembled to ") + QString::number(length) +
           QStringLiteral(" bytes rather than ") + QString::number(expected) +
           QStringLiteral(", so it was discarded.");
}

// The free space asked for is the library's size in whole MiB, halves rounded away from zero. Integer arithmetic
// keeps the figure exact for any length.
qint64 roundedMebibytes(qint64 bytes) {
    constexpr qint64 mebibyte = 1024 * 1024;
    qint64 whole = bytes / mebibyte;
    const qint64 rest = bytes % mebibyte;
    if (rest >= mebibyte / 2) {
        ++whole;
    } else if (rest <= -mebibyte / 2) {
        --whole;
    }
    return whole;
}

QString writeFailedMessage(qint64 bytes, const QString& cause) {
    return QStringLiteral("The food library could not be written. It needs ") + QString::number(roundedMebibytes(bytes)) +
           QStringLiteral(" MB of free space. The partly written file was removed. (") + cause + QStringLiteral(")");
}

QString shown(const QString& path) {
    return QStringLiteral("\"") + QDir::toNativeSeparators(path) + QStringLiteral("\"");
}

// Names from the manifest are joined to directories; only a bare name may be, so none can reach outside them.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && !name.contains(QStringLiteral("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QChar(u'\0'));
}

// The library file is written, replaced and deleted by name, so only a name of the library's own pattern is taken:
// no path, no hidden name, nothing SQLite keeps beside a database (-wal, -shm, -journal) and not the database. The
// pattern is a lower-case letter or a digit, then any of those, '_' and '-', then ".sqlite", and nothing after it.
// Checked by hand: every start checks the manifest on the UI thread, and compiling a regular expression for it cost
// more than the rest of reading the manifest.
bool isLibraryFileName(const QString& name) {
    constexpr QLatin1StringView suffix(".sqlite");
    if (name.size() > 255 || name.size() <= suffix.size() || !name.endsWith(suffix)) return false;
    const auto letterOrDigit = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); };
    const QStringView stem = QStringView(name).chopped(suffix.size());
    if (!letterOrDigit(stem.front())) return false;
    for (const QChar c : stem.sliced(1)) {
        if (!letterOrDigit(c) && c != u'_' && c != u'-') return false;
    }
    return name.compare(FoodLibrary::databaseFileName, Qt::CaseInsensitive) != 0;
}

bool nestingWithin(const QByteArray& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

QString textOf(const Json& value) {
    return textFromUtf8(value.get_ref<const std::string&>());
}

// Makes sure what was written reaches the disk before the file is renamed into place: a library file of the right
// length but unwritten content would otherwise be accepted by every later start.
bool syncToDisk(QFile& file) {
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void finishWriting(QFile& out) {
    if (!out.flush()) {
        throw TvlError(QStringLiteral("Cannot write ") + shown(out.fileName()) + QStringLiteral(": ") +
                       out.errorString());
    }
    if (!syncToDisk(out)) {
        throw TvlError(QStringLiteral("Cannot save ") + shown(out.fileName()) + QStringLiteral(" to disk"));
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        throw TvlError(QStringLiteral("Cannot close ") + shown(out.fileName()) + QStringLiteral(": ") +
                       out.errorString());
    }
}

void removeQuietly(const QString& path) {
    if (QFileInfo::exists(path)) {
        QFile::remove(path);
    }
}

}  // namespace

FoodLibraryManifest::FoodLibraryManifest(QString file, qint64 bytes, QString sha256, QStringList chunks)
    : file_(std::move(file)), bytes_(bytes), sha256_(std::move(sha256)), chunks_(std::move(chunks)) {}

FoodLibraryManifest FoodLibraryManifest::fromJson(const QByteArray& utf8Json) {
    if (utf8Json.size() > maxJsonBytes || !nestingWithin(utf8Json, maxManifestDepth)) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    // The parser refuses ill-formed UTF-8 inside strings as well as any syntax error.
    const Json root = Json::parse(utf8Json.constBegin(), utf8Json.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    const auto file = root.find("file");
    const auto bytes = root.find("bytes");
    const auto sha256 = root.find("sha256");
    const auto chunks = root.find("chunks");
    if (file == root.end() || !file->is_string() || bytes == root.end() || !bytes->is_number_integer() ||
        sha256 == root.end() || !sha256->is_string() || chunks == root.end() || !chunks->is_array()) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    // An integer beyond qint64 arrives as an unsigned number; no file has such a length.
    if (bytes->is_number_unsigned() &&
        bytes->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    QStringList chunkNames;
    for (const Json& chunk : *chunks) {
        if (!chunk.is_string()) {
            throw FoodLibraryException(unreadableManifestMessage());
        }
        chunkNames.append(textOf(chunk));
    }
    const QString fileName = textOf(*file);
    if (!isLibraryFileName(fileName)) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    for (const QString& name : chunkNames) {
        if (!isPlainFileName(name)) {
            throw FoodLibraryException(unreadableManifestMessage());
        }
    }
    return FoodLibraryManifest(fileName, bytes->get<qint64>(), textOf(*sha256), chunkNames);
}

FoodLibrary::FoodLibrary(QString assetRoot, QString supportDirectory)
    : assetRoot_(std::move(assetRoot)), supportDirectory_(std::move(supportDirectory)) {}

FoodLibraryManifest FoodLibrary::manifest() {
    if (manifest_) {
        return *manifest_;
    }
    QFile asset(assetRoot_ + QLatin1Char('/') + manifestAsset);
    if (!asset.open(QIODevice::ReadOnly) || asset.size() > FoodLibraryManifest::maxJsonBytes) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    // Reading one byte past the limit catches a file that grew after its size was checked.
    const QByteArray text = asset.read(FoodLibraryManifest::maxJsonBytes + 1);
    if (asset.error() != QFileDevice::NoError) {
        throw FoodLibraryException(unreadableManifestMessage());
    }
    manifest_ = FoodLibraryManifest::fromJson(text);
    return *manifest_;
}

QString FoodLibrary::directory() const { return supportDirectory_ + QLatin1Char('/') + libraryFolder; }

QString FoodLibrary::file() { return directory() + QLatin1Char('/') + manifest().file(); }

bool FoodLibrary::isAssembled() {
    const QFileInfo target(file());
    return target.isFile() && target.size() == manifest().bytes();
}

QString FoodLibrary::ensureAssembled(const std::function<void(double)>& onProgress) {
    const QString target = file();
    if (isAssembled()) {
        return target;
    }
    const FoodLibraryManifest pack = manifest();
    // The support directory is the user's data folder and gets the same owner-only access as when the database
    // creates it.
    if (!makePrivateFolder(supportDirectory_) || !makePrivateFolder(directory())) {
        throw TvlError(QStringLiteral("Cannot create the folder ") + shown(directory()));
    }
    if (adoptEarlierFile(target)) {
        return target;
    }
    const QString partial = target + partialSuffix;
    if (QFileInfo::exists(partial) && !QFile::remove(partial)) {
        throw TvlError(QStringLiteral("Cannot delete ") + shown(partial));
    }

    try {
        assembleInto(partial, pack, onProgress);
    } catch (const FoodLibraryException&) {
        removeQuietly(partial);
        throw;
    } catch (const TvlError& error) {
        removeQuietly(partial);
        throw FoodLibraryException(writeFailedMessage(pack.bytes(), error.message()));
    } catch (const std::exception& error) {
        removeQuietly(partial);
        throw FoodLibraryException(writeFailedMessage(pack.bytes(), QString::fromLocal8Bit(error.what())));
    } catch (...) {
        removeQuietly(partial);
        throw;
    }

    // The old file of the wrong length goes only now that its replacement has passed both checks.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        throw TvlError(QStringLiteral("Cannot delete ") + shown(target));
    }
    if (!QFile::rename(partial, target)) {
        throw TvlError(QStringLiteral("Cannot rename ") + shown(partial) + QStringLiteral(" to ") + shown(target));
    }
    removeEarlierVersions(target);
    return target;
}

void FoodLibrary::removeEarlierVersions(const QString& target) const {
    // Each pack names its file after its digest, so the files of earlier packs are left over once a new one is in
    // place; only names of the library's own pattern are removed, and a failure leaves the file for the next time.
    const QFileInfoList entries =
        QDir(directory()).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.absoluteFilePath() == QFileInfo(target).absoluteFilePath() || entry.isSymLink() ||
            !isLibraryFileName(entry.fileName())) {
            continue;
        }
        QFile::remove(entry.absoluteFilePath());
    }
}

bool FoodLibrary::adoptEarlierFile(const QString& target) {
    // Earlier versions assembled the library straight into the support directory. Such a file of the right length
    // is taken over by moving it (no copy of a large file, no new assembly); any other file there stays untouched.
    const QString earlier = supportDirectory_ + QLatin1Char('/') + manifest().file();
    const QFileInfo info(earlier);
    if (QFileInfo::exists(target) || info.isSymLink() || !info.isFile() || info.size() != manifest().bytes()) {
        return false;
    }
    if (!QFile::rename(earlier, target)) {
        return false;  // assembled anew instead; the earlier file stays where it was
    }
    restrictToOwner(target);
    return true;
}

void FoodLibrary::assembleInto(const QString& partialPath, const FoodLibraryManifest& pack,
                               const std::function<void(double)>& onProgress) const {
    QFile out(partialPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile)) {
        throw TvlError(QStringLiteral("Cannot open ") + shown(partialPath) + QStringLiteral(" for writing: ") +
                       out.errorString());
    }
    try {
        QByteArray buffer(copyBufferBytes, Qt::Uninitialized);
        const qsizetype count = pack.chunks().size();
        for (qsizetype i = 0; i < count; ++i) {
            const QString& name = pack.chunks().at(i);
            QFile chunk(assetRoot_ + QLatin1Char('/') + packDirectory + QLatin1Char('/') + name);
            if (!chunk.open(QIODevice::ReadOnly)) {
                throw FoodLibraryException(missingChunkMessage(name));
            }
            for (;;) {
                const qint64 read = chunk.read(buffer.data(), buffer.size());
                if (read < 0) {
                    throw FoodLibraryException(missingChunkMessage(name));
                }
                if (read == 0) {
                    break;
                }
                if (out.write(buffer.constData(), read) != read) {
                    throw TvlError(QStringLiteral("Cannot write ") + shown(partialPath) + QStringLiteral(": ") +
                                   out.errorString());
                }
            }
            if (onProgress) {
                onProgress(static_cast<double>(i + 1) / static_cast<double>(count));
            }
        }
        finishWriting(out);
    } catch (...) {
        out.close();
        throw;
    }

    QFile written(partialPath);
    if (!written.open(QIODevice::ReadOnly)) {
        throw TvlError(QStringLiteral("Cannot open ") + shown(partialPath) + QStringLiteral(": ") +
                       written.errorString());
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&written)) {
        throw TvlError(QStringLiteral("Cannot read ") + shown(partialPath) + QStringLiteral(": ") +
                       written.errorString());
    }
    written.close();
    if (QString::fromLatin1(digest.result().toHex()) != pack.sha256()) {
        throw FoodLibraryException(wrongDigestMessage());
    }
    const qint64 length = QFileInfo(partialPath).size();
    if (length != pack.bytes()) {
        throw FoodLibraryException(wrongLengthMessage(length, pack.bytes()));
    }
}

}  // namespace tvl
