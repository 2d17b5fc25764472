/*
 * Turns a caught exception into text by rethrowing it; TvlError is caught before std::exception,
 * from which it derives, to keep its QString message.
 */
#include "platform/errors.h"

namespace tvl {

QString describeError(std::exception_ptr error) {
    if (!error) return QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const TvlError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace tvl
