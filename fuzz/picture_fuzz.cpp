// Hands the input to the attachment store's picture reader as an import does: the picture is told from its bytes,
// decoded and stored re-encoded, and the stored bytes are read again for the thumbnail. What is stored must be a
// picture of the promised kind and size that this same reader takes back.

#include "data/repositories/common/attachment_store.h"
#include "fuzz_support.h"

#include <algorithm>

using tvl::AttachmentStore;
using tvl::EncodedImage;
using tvl::ImageFormatError;

namespace {

void requireStoredForm(const EncodedImage& image, int maxSide) {
    tvl::fuzz::require(image.width >= 1 && image.height >= 1 && std::max(image.width, image.height) <= maxSide,
                       "a stored picture outside its size");
    const bool png = image.mimeType == QStringLiteral("image/png") && image.extension == QStringLiteral("png") &&
                     image.bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = image.mimeType == QStringLiteral("image/jpeg") && image.extension == QStringLiteral("jpg") &&
                      image.bytes.startsWith("\xff\xd8\xff");
    tvl::fuzz::require(png || jpeg, "stored bytes that are not what their type says");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    tvl::fuzz::startQt(argv);  // the readers of JPEG, GIF, TIFF and WebP are plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EncodedImage stored;
    try {
        stored = tvl::encodeForStorage(
            {tvl::fuzz::bytesOf(data, size), AttachmentStore::kMaxSide, AttachmentStore::kQuality});
    } catch (const ImageFormatError&) {
        return 0;
    }
    requireStoredForm(stored, AttachmentStore::kMaxSide);
    try {
        const EncodedImage thumbnail =
            tvl::encodeForStorage({stored.bytes, AttachmentStore::kThumbnailSide, AttachmentStore::kThumbnailQuality});
        requireStoredForm(thumbnail, AttachmentStore::kThumbnailSide);
        const int longer = std::max(stored.width, stored.height);
        tvl::fuzz::require(std::max(thumbnail.width, thumbnail.height) ==
                               std::min(longer, AttachmentStore::kThumbnailSide),
                           "a thumbnail of another size");
    } catch (const ImageFormatError& e) {
        tvl::fuzz::fail("a stored picture was refused", e.message());
    }
    return 0;
}
