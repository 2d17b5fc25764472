// Reads the input as a gym package file. A package that is accepted must also survive being exported again: the
// written file reads back as the same gym, so a gym taken in from someone else can always be passed on.

#include "data/transfer/gym_package.h"
#include "fuzz_support.h"

#include <algorithm>

using tvl::GymPackageException;
using tvl::GymPayload;

namespace {

// When the inputs are read: a package without a readable date is dated so.
const QDateTime kReadAt(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);

// The writer lists amenities and tags sorted; everything else it keeps as read.
GymPayload withSortedSets(GymPayload payload) {
    std::sort(payload.amenities.begin(), payload.amenities.end());
    std::sort(payload.tags.begin(), payload.tags.end());
    return payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GymPayload read;
    try {
        read = GymPayload::decode(tvl::fuzz::bytesOf(data, size), kReadAt);
    } catch (const GymPackageException&) {
        return 0;
    }
    const QByteArray written = read.encode();
    GymPayload again;
    try {
        again = GymPayload::decode(written, kReadAt);
    } catch (const GymPackageException& e) {
        tvl::fuzz::fail("an exported package was refused", e.message());
    }
    tvl::fuzz::require(again == withSortedSets(read), "an exported package reads back as another gym");
    return 0;
}
