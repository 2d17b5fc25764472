/*
 * Turns a caught exception into one warning line naming its run-time class, demangled where the
 * C++ ABI header exists.
 */
#include "platform/log_failure.h"

#include "platform/errors.h"

#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TVL_HAS_CXXABI 1
#endif

namespace tvl {

namespace {

QString readableTypeName(const std::type_info& type) {
#if defined(TVL_HAS_CXXABI)
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it, not delete.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    if (status == 0 && name) return QString::fromLatin1(name.get());
#endif
    return QString::fromLatin1(type.name());
}

}  // namespace

QString errorClassOf(const std::exception& error) {
    // Through a polymorphic reference typeid gives the object's dynamic class, not std::exception.
    QString name = readableTypeName(typeid(error));
    if (const auto* sql = dynamic_cast<const SqlError*>(&error)) name += QStringLiteral(" code ") + QString::number(sql->code());
    return name;
}

void logFailure(const char* what, const std::exception& error) {
    // The printable pointer lasts only until this statement ends, so it must not be stored.
    qWarning("%s failed (%s)", what, qUtf8Printable(errorClassOf(error)));
}

void logFailure(const char* what) { qWarning("%s failed (unknown exception)", what); }

}  // namespace tvl
