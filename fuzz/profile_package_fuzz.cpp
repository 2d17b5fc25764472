// Reads the input as a profile package file. A package that is accepted must also survive being written again:
// the written file reads back as the same payload, so a package taken in can always be passed on. The sections the
// reader skips are listed without fail for any input.

#include "data/transfer/profile_package.h"
#include "fuzz_support.h"

using tvl::ProfilePackageException;
using tvl::ProfilePayload;

namespace {

// When the inputs are read: a package without a readable date is dated so.
const QDateTime kReadAt(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = tvl::fuzz::bytesOf(data, size);
    const QStringList unread = ProfilePayload::unreadCategories(bytes);
    ProfilePayload read;
    try {
        read = ProfilePayload::decode(bytes, kReadAt);
    } catch (const ProfilePackageException&) {
        return 0;
    }
    for (const QString& key : unread) tvl::fuzz::require(!tvl::categoryFromKey(key), "a known section was listed as unread");
    QByteArray written;
    try {
        written = read.encode();
    } catch (const ProfilePackageException& e) {
        tvl::fuzz::fail("an accepted package could not be written again", e.message());
    }
    ProfilePayload again;
    try {
        again = ProfilePayload::decode(written, kReadAt);
    } catch (const ProfilePackageException& e) {
        tvl::fuzz::fail("a written package was refused", e.message());
    }
    tvl::fuzz::require(again == read, "a written package reads back as another payload");
    return 0;
}
