#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace tvl::test {

QByteArray sha256Hex(const QByteArray& data);
QByteArray readAll(const QString& path);
// Writes `data` to `path`, creating its folder; a failed write fails the test.
void writeFile(const QString& path, const QByteArray& data);
QByteArray quoted(const QString& text);
QByteArray manifestJson(const QString& file, qint64 bytes, const QByteArray& sha256, const QStringList& chunks);

// A food library pack in a temporary directory: three chunk assets and their manifest below the asset root, and a
// support directory that does not exist yet (the assembler has to create it with its parent and the library's
// own folder inside it).
class FoodPackFiles {
public:
    FoodPackFiles();

    const QStringList chunkNames{QStringLiteral("foods.part0"), QStringLiteral("foods.part1"),
                                 QStringLiteral("foods.part2")};
    const QList<QByteArray> chunkData{"alpha-", "beta-", "gamma"};
    const QByteArray library = "alpha-beta-gamma";
    const QString fileName = QStringLiteral("food_library.sqlite");

    bool isValid() const { return dir_.isValid(); }
    QString assetRoot() const { return dir_.path() + QStringLiteral("/app"); }
    QString supportDirectory() const { return dir_.path() + QStringLiteral("/support/tarvolin"); }
    QString libraryDirectory() const { return supportDirectory() + QStringLiteral("/food_library"); }
    QString target() const { return libraryDirectory() + QLatin1Char('/') + fileName; }
    QString partial() const { return target() + QStringLiteral(".partial"); }
    QString manifestPath() const;
    QString chunkPath(const QString& name) const;
    void writeManifest(const QByteArray& text) const { writeFile(manifestPath(), text); }
    // The files in the library's folder.
    QStringList libraryFiles() const;

private:
    QTemporaryDir dir_;
};

}  // namespace tvl::test
