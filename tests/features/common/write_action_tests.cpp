/*
 * Checks runAction(), which holds a set of controls while an asynchronous write runs, gives them
 * back when it ends, and then either calls back or shows the error in a snack bar. The fixture
 * supplies a window with controls, and Pending supplies a write that the test ends by hand, so the
 * state can be looked at while the write is still running. Tests wait with waitUntil for a change
 * and use deliver() where nothing should change. Controls are held as soon as runAction() returns,
 * so those checks need no event loop.
 */
#include "features/common/write_action.h"

#include "platform/errors.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/ui_resources.h"
#include "support/temp_database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::waitUntil;

// A window with a panel of two buttons and a field, and writes the test finishes by hand.
class WriteAction : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initUiResources()); }
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        auto* layout = new QVBoxLayout(window_.get());
        // The panel holds both buttons and the field lies outside it, so disabling or deleting the
        // panel affects the buttons but not the field.
        panel_ = new QWidget(window_.get());
        auto* row = new QVBoxLayout(panel_);
        save_ = new QPushButton(QStringLiteral("Save"), panel_);
        other_ = new QPushButton(QStringLiteral("Other"), panel_);
        row->addWidget(save_);
        row->addWidget(other_);
        field_ = new QLineEdit(window_.get());
        layout->addWidget(panel_);
        layout->addWidget(field_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    // No snack bar gives nullopt, which is different from a bar with an empty text.
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    // A write that ends when the test says so.
    template <class T>
    struct Pending {
        // Shared with the function that start() returns, so the promise lives as long as the
        // longer lived of the two. When the last owner lets go of an unfinished promise, Qt
        // cancels its future.
        std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();
        Pending() { promise->start(); }
        auto start() const {
            // The promise is captured by value, so the function does not depend on the Pending
            // object itself.
            return [p = promise] { return p->future(); };
        }
        void fail(const QString& message) {
            promise->setException(std::make_exception_ptr(StateError(message)));
            // The exception alone does not end the write; the future counts as finished only after
            // this call.
            promise->finish();
        }
    };
    // Lets the finish of a future reach the UI thread.
    static void deliver() {
        // A fixed number of passes, because a test that expects no change has no condition to wait
        // for. Several are made since handling one event can queue another.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window_;
    // The window owns these widgets through their parents. A test may still delete one by hand: Qt
    // then takes it out of its parent, so it is not deleted twice.
    QWidget* panel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* other_ = nullptr;
    QLineEdit* field_ = nullptr;
};

TEST_F(WriteAction, ASucceedingWriteHoldsTheControlsUntilItEndsThenCallsBack) {
    Pending<int> write;
    std::optional<int> answered;
    runAction(host(), {save_, field_}, write.start(), [&](int value) { answered = value; });
    EXPECT_FALSE(save_->isEnabled());
    EXPECT_FALSE(field_->isEnabled());
    EXPECT_TRUE(other_->isEnabled());
    // Gives a release that came too early the chance to show itself before the check.
    deliver();
    EXPECT_FALSE(save_->isEnabled());  // still running

    write.promise->addResult(42);
    write.promise->finish();
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, 42);
    EXPECT_TRUE(save_->isEnabled());
    EXPECT_TRUE(field_->isEnabled());
    EXPECT_FALSE(snack().has_value());
}

TEST_F(WriteAction, AFailureShowsItsMessageAndGivesTheControlsBack) {
    const struct {
        const char* what;
        std::function<QFuture<void>()> start;
    } cases[] = {
        {"a failed future",
         [] {
             return QtFuture::makeExceptionalFuture(std::make_exception_ptr(StateError(QStringLiteral("disk full"))));
         }},
        {"a start that throws", []() -> QFuture<void> { throw ArgumentError(QStringLiteral("disk full")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases end with the same message, so a bar left by the first would satisfy the wait
        // of the second at once. Deleting null is allowed, as in the first round.
        delete host().currentSnackBar();
        bool calledBack = false;
        runAction(host(), {panel_}, c.start, [&] { calledBack = true; });
        ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("disk full"); }));
        EXPECT_FALSE(calledBack);
        EXPECT_TRUE(panel_->isEnabled());
        // Only the panel was handed over; its button is disabled and enabled along with it, as Qt
        // does for children.
        EXPECT_TRUE(save_->isEnabled());
    }
}

TEST_F(WriteAction, AThrowingSuccessCallbackIsReportedToo) {
    // The write itself succeeds here and the error comes from the callback, yet it takes the same
    // way to the snack bar and the button is still given back.
    runAction(host(), {save_}, [] { return QtFuture::makeReadyFuture(); },
              [] { throw StateError(QStringLiteral("could not show the result")); });
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("could not show the result"); }));
    EXPECT_TRUE(save_->isEnabled());
}

TEST_F(WriteAction, TheFailureIsShownAfterTheControlsAreGone) {
    Pending<void> write;
    QPointer<QWidget> panel = panel_;
    bool calledBack = false;
    runAction(host(), {panel_}, write.start(), [&] { calledBack = true; });
    // Takes both buttons with it, so save_ and other_ must not be used after this. The write
    // outlives its controls, and the message can still appear because the bar belongs to the
    // window's host.
    delete panel_;
    write.fail(QStringLiteral("the card was closed"));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("the card was closed"); }));
    EXPECT_TRUE(panel.isNull());
    EXPECT_FALSE(calledBack);
}

TEST_F(WriteAction, OverlappingWritesReleaseAControlWhenTheLastEnds) {
    other_->setEnabled(false);  // disabled before: no write enables it
    Pending<void> first, second;
    runAction(host(), {save_, other_}, first.start());
    runAction(host(), {save_}, second.start());
    // Two writes hold save_, so the end of the first leaves one still holding it. For other_ this
    // was the only write, but it goes back to the state it had before, which was disabled.
    first.promise->finish();
    deliver();
    EXPECT_FALSE(save_->isEnabled());
    EXPECT_FALSE(other_->isEnabled());
    second.promise->finish();
    ASSERT_TRUE(waitUntil([&] { return save_->isEnabled(); }));
    EXPECT_FALSE(other_->isEnabled());
}

// A sheet that shows its own busy mark: held from the start, given back at the end, or only after a failure when
// the sheet closes after a success.
TEST_F(WriteAction, ABusyMarkIsTakenAwayAsItsRuleSays) {
    const struct {
        const char* what;
        BusyUntil until;
        bool fails;
        bool busyAfter;
    } cases[] = {
        {"until the end, a success", BusyUntil::end, false, false},
        {"until the end, a failure", BusyUntil::end, true, false},
        {"until a failure, a success", BusyUntil::failure, false, true},
        {"until a failure, a failure", BusyUntil::failure, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delete host().currentSnackBar();
        bool busy = false;
        bool calledBack = false;
        Pending<void> write;
        // The third argument decides when the mark is taken away. With BusyUntil::failure a
        // success leaves it on, so the callback has run and busy is still true in the third row.
        runAction(host(), ActionControls::busy(panel_, [&busy](bool on) { busy = on; }, c.until), write.start(),
                  [&] { calledBack = true; });
        EXPECT_TRUE(busy);
        EXPECT_TRUE(save_->isEnabled());  // a busy mark disables nothing by itself
        if (c.fails) {
            write.fail(QStringLiteral("disk full"));
            ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("disk full"); }));
        } else {
            write.promise->finish();
            ASSERT_TRUE(waitUntil([&] { return calledBack; }));
        }
        EXPECT_EQ(busy, c.busyAfter);
    }
}

TEST_F(WriteAction, ACancelledWriteOnlyGivesTheControlsBack) {
    bool calledBack = false;
    {
        // The block ends the life of the Pending object. The cancellation comes only if
        // runAction() has not kept the start function, which owns the promise as well.
        Pending<int> write;
        runAction(host(), {save_}, write.start(), [&](int) { calledBack = true; });
        // The promise goes unfinished, as when its scope ends first: the future is cancelled.
    }
    ASSERT_TRUE(waitUntil([&] { return save_->isEnabled(); }));
    EXPECT_FALSE(calledBack);
    EXPECT_FALSE(snack().has_value());
}

TEST_F(WriteAction, TheKeyboardFocusComesBackToTheControlThatStartedTheWrite) {
    // A widget reports the focus only while its window is active, so the test has to wait for that
    // first.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    save_->setFocus();
    ASSERT_TRUE(save_->hasFocus());
    Pending<void> write;
    runAction(host(), {save_}, write.start());
    EXPECT_FALSE(save_->hasFocus());  // a disabled control cannot hold it
    write.promise->finish();
    ASSERT_TRUE(waitUntil([&] { return save_->isEnabled(); }));
    EXPECT_TRUE(save_->hasFocus());

    // Unless the user moved it meanwhile.
    Pending<void> again;
    runAction(host(), {save_}, again.start());
    // Moves the focus while the write runs, so giving it back to save_ at the end would take it
    // away from the field.
    field_->setFocus();
    again.promise->finish();
    ASSERT_TRUE(waitUntil([&] { return save_->isEnabled(); }));
    EXPECT_TRUE(field_->hasFocus());
}

}  // namespace
}  // namespace tvl
