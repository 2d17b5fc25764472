// Reads the input as the text of a feedback package. A refusal is the format's own exception; whatever is read
// writes out and reads back as the same package.

#include "data/transfer/feedback_package.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(tvl::fuzz::bytesOf(data, size));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1773480600000);
    try {
        const tvl::FeedbackPayload payload = tvl::FeedbackPayload::decode(text, now);
        tvl::fuzz::require(tvl::FeedbackPayload::decode(payload.encode(), now) == payload,
                           "a written package reads back as another");
    } catch (const tvl::FeedbackFormatException&) {
    }
    return 0;
}
