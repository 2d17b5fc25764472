/*
 * Builds a small food pack on disk: the constructor writes the chunk files, then a manifest whose
 * size and hash come from the joined library bytes.
 */
#include "support/food_pack.h"

#include "data/food_library/food_library.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tvl::test {

QByteArray sha256Hex(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Returns void because the ASSERT macros leave the function with a plain return.
void writeFile(const QString& path, const QByteArray& data) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

// Adds quotes without escaping, so the text must not contain quotes or backslashes.
QByteArray quoted(const QString& text) { return "\"" + text.toUtf8() + "\""; }

QByteArray manifestJson(const QString& file, qint64 bytes, const QByteArray& sha256, const QStringList& chunks) {
    QByteArray names;
    for (const QString& chunk : chunks) names += (names.isEmpty() ? "" : ",") + quoted(chunk);
    return "{\"format\": 2, \"file\": " + quoted(file) + ", \"bytes\": " + QByteArray::number(bytes) +
           ", \"sha256\": \"" + sha256 + "\", \"chunks\": [" + names + "]}";
}

FoodPackFiles::FoodPackFiles() {
    // Names and data are paired by index, so both lists need the same length and order. Joined
    // they give the 16 bytes of library (6 + 5 + 5).
    for (qsizetype i = 0; i < chunkNames.size(); ++i) writeFile(chunkPath(chunkNames.at(i)), chunkData.at(i));
    writeManifest(manifestJson(fileName, library.size(), sha256Hex(library), chunkNames));
}

QString FoodPackFiles::manifestPath() const { return assetRoot() + QLatin1Char('/') + FoodLibrary::manifestAsset; }

QString FoodPackFiles::chunkPath(const QString& name) const {
    return assetRoot() + QLatin1Char('/') + FoodLibrary::packDirectory + QLatin1Char('/') + name;
}

QStringList FoodPackFiles::libraryFiles() const {
    // Hidden and system entries are listed too, so a leftover file cannot go unnoticed.
    return QDir(libraryDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace tvl::test
