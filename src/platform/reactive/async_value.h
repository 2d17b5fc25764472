#pragma once

#include "platform/errors.h"
#include "platform/text/error_text.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tvl {

// The state of an asynchronous value: loading, data, or an error with its message. Exactly one of the three holds.
template <class T>
class AsyncValue {
public:
    using ValueType = T;
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue a;
        a.data_ = std::move(value);
        return a;
    }
    static AsyncValue error(std::exception_ptr e) {
        AsyncValue a;
        a.error_ = e ? e : std::make_exception_ptr(StateError(QStringLiteral("Unknown error")));
        a.errorText_ = ::tvl::errorText(a.error_);
        return a;
    }

    bool isLoading() const { return !data_ && !error_; }
    bool hasData() const { return data_.has_value(); }
    bool hasError() const { return error_ != nullptr; }
    // The data. Without data it throws: the error itself when there is one, a StateError while loading. Callers
    // that may see another state check hasData() first or use valueOrNull().
    const T& value() const {
        if (data_) return *data_;
        if (error_) std::rethrow_exception(error_);
        throw StateError(QStringLiteral("The value is still loading"));
    }
    const std::optional<T>& valueOrNull() const { return data_; }
    std::exception_ptr exception() const { return error_; }
    const QString& errorText() const { return errorText_; }

    bool operator==(const AsyncValue& o) const {
        return data_ == o.data_ && hasError() == o.hasError() && errorText_ == o.errorText_;
    }

private:
    std::optional<T> data_;
    std::exception_ptr error_;
    QString errorText_;
};

}  // namespace tvl
