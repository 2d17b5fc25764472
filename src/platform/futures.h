#pragma once

// Helpers for operations that answer with a QFuture: a failure of any kind reaches the caller through the future,
// never as an exception thrown at the call.

#include <QFuture>

#include <exception>
#include <type_traits>
#include <utility>

namespace tvl {

// The T of a QFuture<T>.
template <class>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
    using type = T;
};
template <class F>
using FutureValueOf = typename FutureValue<F>::type;

// Calls `start` (which returns a QFuture) and returns its future; when `start` throws, a future already failed with
// that exception instead.
template <class F>
auto futureFrom(F&& start) -> std::invoke_result_t<F> {
    using Future = std::invoke_result_t<F>;
    try {
        return std::forward<F>(start)();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<FutureValueOf<Future>>(std::current_exception());
    }
}

}  // namespace tvl
