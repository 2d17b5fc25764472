// Reads the input as the food library's pack manifest. The names an accepted manifest gives are joined to folders
// and then written, replaced and deleted, so each must name a file directly inside its folder, on any system.

#include "data/food_library/food_library.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFileInfo>

using tvl::FoodLibrary;
using tvl::FoodLibraryException;
using tvl::FoodLibraryManifest;

namespace {

bool staysInFolder(const QString& name) {
    const QString folder = QStringLiteral("/support/food_library");
    const QFileInfo joined(QDir::cleanPath(folder + QLatin1Char('/') + name));
    // A backslash, a drive colon or a NUL would change what the name means on some system.
    return joined.path() == folder && joined.fileName() == name && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(u'\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<FoodLibraryManifest> manifest;
    try {
        manifest = FoodLibraryManifest::fromJson(tvl::fuzz::bytesOf(data, size));
    } catch (const FoodLibraryException&) {
        return 0;
    }
    const QString& file = manifest->file();
    tvl::fuzz::require(staysInFolder(file), "the library file leaves its folder");
    tvl::fuzz::require(file.compare(FoodLibrary::databaseFileName, Qt::CaseInsensitive) != 0,
                       "the library file is the database");
    for (const QString& chunk : manifest->chunks())
        tvl::fuzz::require(staysInFolder(chunk), "a chunk leaves the pack folder");
    return 0;
}
