/*
 * Turns a caught exception into readable text; the pointer form rethrows it to find its type, then
 * hands over to the reference form.
 */
#include "platform/text/error_text.h"

#include "platform/errors.h"

#include <QUnhandledException>

namespace tvl {

QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TvlError*>(&error)) return own->message();
    return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error) {
    if (!error) return QStringLiteral("unknown error");
    try {
        // QUnhandledException derives from std::exception, so its handler must come first to reach
        // the wrapped error.
        std::rethrow_exception(error);
    } catch (const QUnhandledException& wrapped) {
        // Qt Concurrent wraps what a task threw unless it was a QException.
        if (wrapped.exception()) return errorText(wrapped.exception());
        return QStringLiteral("unknown error");
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace tvl
