/*
 * Checks the text that errorText draws from an exception, whether it is passed as an object or as
 * an exception pointer.
 */
#include "platform/text/error_text.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tvl {
namespace {

TEST(ErrorText, OwnFailuresGiveTheirMessageAndOthersTheirWhat) {
    const QString accented = QString::fromUtf8("Caf\u00e9 could not be saved");
    EXPECT_EQ(errorText(std::make_exception_ptr(StateError(accented))), accented);
    EXPECT_EQ(errorText(StateError(accented)), accented);
    // Seen through the base class, the error must still give its own message.
    const std::exception& asBase = ArgumentError(QStringLiteral("bad"));
    EXPECT_EQ(errorText(asBase), QStringLiteral("bad"));
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("disk I/O error"))), QStringLiteral("disk I/O error"));
    // An int has no what(), and an empty pointer holds no exception to rethrow; both get the
    // fallback text.
    EXPECT_EQ(errorText(std::make_exception_ptr(42)), QStringLiteral("unknown error"));
    EXPECT_EQ(errorText(std::exception_ptr()), QStringLiteral("unknown error"));
}

}  // namespace
}  // namespace tvl
