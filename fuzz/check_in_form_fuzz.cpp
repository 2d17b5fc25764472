// Reads the input as a stored check-in text, both as a form's questions and as a client's answers. Neither reader
// may fail, and whatever either reads writes out and reads back as the same form or the same answers.

#include "domain/coaching/check_in_form.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(tvl::fuzz::bytesOf(data, size));
    const tvl::CheckInForm form = tvl::CheckInForm::decode(text);
    tvl::fuzz::require(tvl::CheckInForm::decode(form.encode()) == form, "a written form reads back as another");
    const tvl::CheckInAnswers answers = tvl::CheckInAnswers::decode(text);
    tvl::fuzz::require(tvl::CheckInAnswers::decode(answers.encode()) == answers,
                       "written answers read back as others");
    return 0;
}
