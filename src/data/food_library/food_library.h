#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tvl {

// A failure of the food library with a finished sentence for the user; start-up shows message() unchanged.
class FoodLibraryException : public TvlError {
public:
    using TvlError::TvlError;
};

// The pack manifest: the name of the assembled library file, its exact length and SHA-256 digest, and the chunk
// assets that are concatenated, in order, to make it.
//
// The library's file name must look like one: a lower-case stem of letters, digits, "_" and "-" followed by
// ".sqlite" (at most 255 characters), and not the database's own name. Anything else (a path, a -wal or -shm name,
// a name with a dot in its stem) makes the manifest unreadable.
class FoodLibraryManifest {
public:
    // Largest manifest text accepted; a longer one is refused before it is parsed.
    static constexpr qint64 maxJsonBytes = 1024 * 1024;

    FoodLibraryManifest(QString file, qint64 bytes, QString sha256, QStringList chunks);

    // Parses the UTF-8 JSON manifest. Throws FoodLibraryException when the text is too long, not JSON, not an
    // object, when a key is missing or of another type, when the file name is not a library file name (above) or
    // a chunk name is not a plain file name.
    static FoodLibraryManifest fromJson(const QByteArray& utf8Json);

    const QString& file() const noexcept { return file_; }
    qint64 bytes() const noexcept { return bytes_; }
    const QString& sha256() const noexcept { return sha256_; }
    const QStringList& chunks() const noexcept { return chunks_; }

    bool operator==(const FoodLibraryManifest&) const = default;

private:
    QString file_;
    qint64 bytes_;
    QString sha256_;
    QStringList chunks_;
};

// Assembles the packaged food library into one file in a folder of its own, "food_library" in the support
// directory (the folder that also holds the user's database). Nothing outside that folder is ever written,
// replaced or removed, whatever the manifest says: a library file left directly in the support directory by an
// earlier version is moved into the folder when it has the manifest's length, and left alone otherwise. The
// folder is owner-only (0700) and so are the files in it (0600).
//
// Every operation is synchronous and touches only files, so the caller runs it on a worker thread (for example
// with QtConcurrent::run) and no QApplication is needed. The progress callback is called on that same thread; a
// caller that shows progress in a widget must pass the value on to the UI thread itself. One object is used by one
// thread at a time, and only one assembly may run at once for a support directory, since two would write the same
// partial file.
//
// Assets are read from files below `assetRoot`: the asset "assets/food_packs/x" is `assetRoot` + "/" + that path,
// so a Qt resource root (":") works as well as an installed directory.
class FoodLibrary {
public:
    static inline const QString packDirectory = QStringLiteral("assets/food_packs");
    static inline const QString manifestAsset =
        QStringLiteral("assets/food_packs/usda_complete.tvlfoodpack.manifest.json");
    static inline const QString partialSuffix = QStringLiteral(".partial");
    static inline const QString libraryFolder = QStringLiteral("food_library");
    // The database's file name in the support directory; a manifest may not give the library that name.
    static inline const QString databaseFileName = QStringLiteral("tarvolin.sqlite");

    FoodLibrary(QString assetRoot, QString supportDirectory);

    // The manifest, read once and then kept for the object's life. A failed read is not kept, so the next call
    // reads again. Throws FoodLibraryException.
    FoodLibraryManifest manifest();

    // The folder the library is assembled in: support directory + "/food_library".
    QString directory() const;

    // The library file's path (directory() + "/" + manifest file); whether it exists is not tested.
    QString file();

    // True when the library file exists with the manifest's length. The digest is not computed here.
    bool isAssembled();

    // Returns the library file's path, assembling it first when isAssembled() is false and no earlier version's
    // file of the right length could be moved into the folder instead. Progress is reported once
    // per chunk as a fraction, the last call passing 1.0. The file is written under a temporary name and renamed
    // into place only after its digest and length have been checked, so a failure leaves the old state (no file, or
    // the old file of the wrong length). Throws FoodLibraryException for a missing manifest or chunk, a wrong digest
    // or length and any failure while writing; a failure to create the directory or to put the file in place is a
    // TvlError. Once a new file is in place, the library files of earlier packs in the folder are removed.
    QString ensureAssembled(const std::function<void(double)>& onProgress);

private:
    bool adoptEarlierFile(const QString& target);
    void removeEarlierVersions(const QString& target) const;
    void assembleInto(const QString& partialPath, const FoodLibraryManifest& manifest,
                      const std::function<void(double)>& onProgress) const;

    QString assetRoot_;
    QString supportDirectory_;
    std::optional<FoodLibraryManifest> manifest_;
};

}  // namespace tvl
