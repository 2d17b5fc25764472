// Opens the input as a ZIP archive and reads every entry the way a restore does: the declared facts first, then
// each entry as a stream held to its declared size. Nothing may crash, hang or read outside its buffers; every
// entry name that the backup's name check accepts stays inside the staging folder.

#include "data/backup/backup_service.h"
#include "fuzz_support.h"
#include "platform/zip/zip_archive.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<tvl::ZipReader> zip;
    try {
        zip = tvl::ZipReader::openBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const tvl::ZipError&) {
        return 0;
    }
    const qint64 count = std::min<qint64>(zip->count(), 64);
    for (qint64 i = 0; i < count; ++i) {
        tvl::ZipEntryInfo info;
        try {
            info = zip->entry(i);
        } catch (const tvl::ZipError&) {
            continue;
        }
        try {
            const QString path = tvl::safeEntryPath(info.name);
            const QString root = QStringLiteral("/staging");
            const QString target = QDir::cleanPath(root + QLatin1Char('/') + path);
            tvl::fuzz::require(target.startsWith(root + QLatin1Char('/')), "an accepted name leaves the folder");
        } catch (const tvl::BackupException&) {
        }
        qint64 total = 0;
        try {
            zip->read(i, std::min<qint64>(info.size, 1 << 20), [&total](const char*, qint64 n) { total += n; });
        } catch (const tvl::ZipError&) {
        }
        tvl::fuzz::require(total <= std::min<qint64>(info.size, 1 << 20), "a read went past its limit");
    }
    return 0;
}
