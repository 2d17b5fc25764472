// Reads the input as a backup's manifest. Any input is either refused with the "damaged" message or read into a
// manifest that writes out and reads back with the same fields (the date aside: it is written without a zone).

#include "data/backup/backup_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tvl::BackupManifest read;
    try {
        read = tvl::BackupManifest::fromJson(tvl::fuzz::bytesOf(data, size));
    } catch (const tvl::BackupException& e) {
        tvl::fuzz::require(e.message().startsWith(QStringLiteral("The manifest in that backup is damaged: ")),
                           "a manifest was refused with another message");
        return 0;
    }
    tvl::BackupManifest again;
    try {
        again = tvl::BackupManifest::fromJson(read.toJson());
    } catch (const tvl::BackupException& e) {
        tvl::fuzz::fail("a written manifest was refused", e.message());
    }
    tvl::fuzz::require(again.checksums == read.checksums && again.formatVersion == read.formatVersion &&
                           again.appVersion == read.appVersion &&
                           again.schemaVersion == read.schemaVersion && again.encryption == read.encryption &&
                           again.mediaFileCount == read.mediaFileCount && again.databaseBytes == read.databaseBytes,
                       "a written manifest reads back as another");
    return 0;
}
