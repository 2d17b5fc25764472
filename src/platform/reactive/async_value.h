#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tvl {

// The state of an asynchronous value: loading, data, or an error with its message.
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
        a.error_ = e;
        a.errorText_ = describe(e);
        return a;
    }

    bool isLoading() const { return !data_ && !error_; }
    bool hasData() const { return data_.has_value(); }
    bool hasError() const { return error_ != nullptr; }
    const T& value() const { return *data_; }
    const std::optional<T>& valueOrNull() const { return data_; }
    std::exception_ptr exception() const { return error_; }
    const QString& errorText() const { return errorText_; }

    bool operator==(const AsyncValue& o) const {
        return data_ == o.data_ && hasError() == o.hasError() && errorText_ == o.errorText_;
    }

private:
    static QString describe(std::exception_ptr e) {
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            return QString::fromUtf8(ex.what());
        } catch (...) {
            return QStringLiteral("Unknown error");
        }
        return QString();
    }

    std::optional<T> data_;
    std::exception_ptr error_;
    QString errorText_;
};

}  // namespace tvl
