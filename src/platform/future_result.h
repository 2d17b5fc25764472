#pragma once

// A blocking read of a future, for code that already runs on a worker thread and may wait.

#include <QFuture>

namespace tvl {

// The result of `future` once it has finished, or its failure rethrown. QFuture::result() alone is not safe on a
// future that can fail: Qt 6.4 looks for a failure before it takes its lock, and when the failure and the finish
// land in between it goes on to read a result that was never added (an assertion in a debug build, undefined
// behaviour otherwise). waitForFinished() looks for a failure again after waiting.
template <class T>
T resultOf(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

}  // namespace tvl
