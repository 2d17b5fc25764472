/*
 * Exercises the helpers that run a step on a context object's thread (thenOn), report how a future
 * ended (whenDone) and run work on a thread pool (onPool). Most tests hang watch() at the end of a
 * chain, pump events until its Outcome is done, then compare the value or error text. The contexts
 * live on the test's own thread, so their callbacks need that pumping to run.
 */
#include "platform/errors.h"
#include "platform/text/error_text.h"
#include "platform/futures.h"
#include "support/temp_database.h"

#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

// What reached the end of a chain: a value, or the text of its failure.
struct Outcome {
    bool done = false;
    std::optional<int> value;
    QString error;
};

template <class T>
std::shared_ptr<Outcome> watch(QFuture<T> future, QObject* context) {
    // Both handlers hold the Outcome by shared pointer, so it outlives this call and the test can
    // poll it while the future is still running.
    auto outcome = std::make_shared<Outcome>();
    whenDone(
        std::move(future), context,
        [outcome](auto... value) {
            // The pack is empty for a QFuture<void>, so value stays nullopt and done alone marks
            // success. For a QFuture<int> the fold yields the single value.
            if constexpr (sizeof...(value) == 1) outcome->value = (value, ...);
            outcome->done = true;
        },
        [outcome](std::exception_ptr error) {
            outcome->error = errorText(error);
            outcome->done = true;
        });
    return outcome;
}

TEST(ThenOn, RunsOnTheContextsThreadAndCarriesFailuresDownTheChain) {
    QThread* const ui = QThread::currentThread();
    QObject context;
    struct Case {
        const char* name;
        bool sourceFails;
        bool stepFails;
        std::optional<int> value;
        QString error;
    };
    const Case cases[] = {
        {"both succeed", false, false, 42, {}},
        {"the source fails", true, false, std::nullopt, QStringLiteral("source broke")},
        {"the step fails", false, true, std::nullopt, QStringLiteral("step broke")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QThread* ranOn = nullptr;
        QFuture<int> source = QtConcurrent::run([fails = c.sourceFails] {
            if (fails) throw StateError(QStringLiteral("source broke"));
            return 21;
        });
        // The source's 21 becomes 42 here. When the source fails this step is skipped, so ranOn
        // stays null and the source's own error reaches the watcher.
        QFuture<int> doubled = thenOn(std::move(source), &context, [&ranOn, fails = c.stepFails](int v) {
            ranOn = QThread::currentThread();
            if (fails) throw ArgumentError(QStringLiteral("step broke"));
            return v * 2;
        });
        const std::shared_ptr<Outcome> outcome = watch(doubled, &context);
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
        EXPECT_EQ(outcome->value, c.value);
        EXPECT_EQ(outcome->error, c.error);
        EXPECT_EQ(ranOn, c.sourceFails ? nullptr : ui);
    }
}

TEST(ThenOn, AContextGoneBeforeTheFutureEndsDropsTheStepAndCancelsTheRest) {
    // The watcher needs a context of its own: were it tied to the one destroyed below, it could
    // not be relied on to hear of the cancellation.
    QObject keeper;
    auto context = std::make_unique<QObject>();
    QPromise<void> work;
    work.start();
    bool ran = false;
    // A step that would chain further work: the chain must stop where the context went.
    QFuture<int> next = thenOn(work.future(), context.get(), [&ran] {
                            ran = true;
                            return QtFuture::makeReadyFuture(1);
                        }).unwrap();
    const std::shared_ptr<Outcome> outcome = watch(next, &keeper);
    // The context must go before finish(), while the step is still waiting; the other way round
    // the step could already be on its way to run.
    context.reset();
    work.finish();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(next.isCanceled());
    EXPECT_EQ(outcome->value, std::nullopt);
    EXPECT_EQ(outcome->error, QStringLiteral("The work was cancelled."));
}

TEST(WhenDone, ACancelledFutureIsAFailureNotASuccess) {
    QObject context;
    QPromise<void> work;
    work.start();
    const std::shared_ptr<Outcome> outcome = watch(work.future(), &context);
    // work.future() returns another handle on the same shared state, so cancelling it cancels the
    // future being watched.
    work.future().cancel();
    work.finish();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->error, QStringLiteral("The work was cancelled."));
}

// A worker that stops on request finishes its future without a result: that is a cancellation, not a value.
TEST(WhenDone, AFutureFinishedWithoutAResultIsACancellation) {
    QObject context;
    QPromise<int> work;
    work.start();
    const std::shared_ptr<Outcome> outcome = watch(work.future(), &context);
    work.finish();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->value, std::nullopt);
    EXPECT_EQ(outcome->error, QStringLiteral("The work was cancelled."));
}

// Work on the pool keeps its failure's own type and message, which QtConcurrent::run would wrap.
TEST(OnPool, RunsOffTheCallersThreadAndKeepsTheFailureAsThrown) {
    QThread* const caller = QThread::currentThread();
    QThread* ranOn = nullptr;
    // ranOn is written on the pool thread through a reference; awaiting the result first orders
    // that write before the comparison below.
    EXPECT_EQ(test::await(onPool([&ranOn] {
                  ranOn = QThread::currentThread();
                  return 7;
              })),
              7);
    EXPECT_NE(ranOn, caller);
    QFuture<void> failing = onPool([] { throw ArgumentError(QStringLiteral("no room on the disk")); });
    EXPECT_THROW(test::await(failing), ArgumentError);
    try {
        // The await above has already finished this future, so resultOf reads a settled failure,
        // which a second read still rethrows.
        resultOf(failing);
        ADD_FAILURE() << "resultOf gave no failure";
    } catch (const ArgumentError&) {
        EXPECT_EQ(errorText(std::current_exception()), QStringLiteral("no room on the disk"));
    }
}

}  // namespace
}  // namespace tvl
