/*
 * Checks a widget that keeps pages stacked over a permanent base and shows the top one. Popping
 * takes the page off, shows what lies beneath and then calls the handler given to push, with the
 * result as a QVariant. The page object itself is deleted later through Qt's deferred deletion, so
 * the tests flush those deletions by hand and watch QPointers turn null. Other tests cover finding
 * the nearest stack from a widget, handlers that push or throw, and the focus.
 */
#include "platform/ui/page_stack.h"

#include "platform/errors.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace tvl {
namespace {

class PageStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        stack_ = std::make_unique<PageStack>();
        base_ = new QWidget;
        // The stack becomes the parent of the base and deletes it, so the fixture keeps a QPointer
        // that shows whether it is still alive.
        stack_->setBase(base_);
        stack_->resize(400, 300);
        stack_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack_.get()));
    }

    // deleteLater takes effect when a DeferredDelete event is delivered, and a plain processEvents
    // call in a test body does not do that. A null receiver means the events of all objects.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<PageStack> stack_;
    QPointer<QWidget> base_;
};

TEST_F(PageStackTest, PushShowsThePageOverALiveBase) {
    EXPECT_EQ(stack_->depth(), 0);
    EXPECT_EQ(stack_->top(), base_.data());
    QPointer<QWidget> page = new QWidget;
    stack_->push(page);
    EXPECT_EQ(stack_->depth(), 1);
    EXPECT_EQ(stack_->top(), page.data());
    EXPECT_TRUE(page->isVisible());
    // The page is stretched over the whole stack. The base is hidden but stays alive as a child,
    // so a pop can bring it back as it was.
    EXPECT_EQ(page->geometry(), stack_->rect());
    EXPECT_FALSE(base_.isNull());
    EXPECT_FALSE(base_->isVisible());
    EXPECT_EQ(base_->parentWidget(), stack_.get());
}

TEST_F(PageStackTest, PopHandsTheResultBackAfterRemovingThePage) {
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    QVariant firstResult;
    // The starting values -1 and "untouched" cannot come from the pop below, so a handler that
    // never ran is not mistaken for one that got an empty result.
    int depthSeen = -1;
    QWidget* topSeen = nullptr;
    bool secondCalled = false;
    QVariant secondResult = QStringLiteral("untouched");
    stack_->push(first, [&](QVariant r) { firstResult = std::move(r); });
    stack_->push(second, [&](QVariant r) {
        secondCalled = true;
        secondResult = std::move(r);
        depthSeen = stack_->depth();
        topSeen = stack_->top();
    });
    ASSERT_EQ(stack_->depth(), 2);

    // The depth goes from 2 to 1 before the handler runs, so it already sees the first page on
    // top.
    stack_->pop();
    EXPECT_TRUE(secondCalled);
    EXPECT_FALSE(secondResult.isValid()) << "popping without a value hands back an invalid QVariant";
    EXPECT_EQ(depthSeen, 1) << "the handler runs after the page left the stack";
    EXPECT_EQ(topSeen, first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second.isNull()) << "deleted later, not under the caller's feet";
    flushDeletes();
    EXPECT_TRUE(second.isNull());

    stack_->pop(42);
    EXPECT_EQ(firstResult, QVariant(42));
    EXPECT_EQ(stack_->depth(), 0);
    EXPECT_EQ(stack_->top(), base_.data());
    EXPECT_TRUE(base_->isVisible());

    stack_->pop(7);  // nothing pushed: nothing happens
    EXPECT_EQ(stack_->depth(), 0);
    // The result is still 42 and not 7, so the handler of a popped page is not called again.
    EXPECT_EQ(firstResult, QVariant(42));
    flushDeletes();
    EXPECT_FALSE(base_.isNull()) << "pop never removes the base";
}

TEST_F(PageStackTest, APageFindsItsStackAndPopsItselfWithAValue) {
    auto* page = new QWidget;
    auto* inner = new QWidget(page);
    auto* done = new QPushButton(QStringLiteral("Done"), inner);
    // The lookup climbs from the button through inner and the page to the stack. The page is
    // popped while its own button is still handling the click, which works because the page is
    // deleted later.
    QObject::connect(done, &QPushButton::clicked, done, [done] { PageStack::of(done)->pop(QStringLiteral("saved")); });
    QVariant result;
    stack_->push(page, [&](QVariant r) { result = std::move(r); });
    EXPECT_EQ(PageStack::of(done), stack_.get());
    EXPECT_EQ(PageStack::of(page), stack_.get());

    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(result, QVariant(QStringLiteral("saved")));
    EXPECT_EQ(stack_->depth(), 0);
}

TEST_F(PageStackTest, OfFindsTheNearestStack) {
    QWidget loose;
    EXPECT_EQ(PageStack::of(&loose), nullptr);
    EXPECT_EQ(PageStack::of(nullptr), nullptr);
    EXPECT_EQ(PageStack::of(stack_.get()), nullptr) << "a stack is not its own ancestor";

    // A stack can itself be a page of another one. A widget then gets the closest stack above it,
    // while the inner stack gets the outer one.
    auto* inner = new PageStack;
    stack_->push(inner);
    auto* page = new QWidget;
    inner->push(page);
    auto* child = new QWidget(page);
    EXPECT_EQ(PageStack::of(child), inner);
    EXPECT_EQ(PageStack::of(inner), stack_.get());
}

TEST_F(PageStackTest, HandlersMayPushAndMayThrow) {
    auto* first = new QWidget;
    QPointer<QWidget> followUp = new QWidget;
    // Pushing from a handler works because the old page has left by then: the depth goes from 1 to
    // 0 and back to 1.
    stack_->push(first, [&](QVariant) { stack_->push(followUp); });
    stack_->pop();
    EXPECT_EQ(stack_->depth(), 1);
    EXPECT_EQ(stack_->top(), followUp.data());

    stack_->push(new QWidget, [](QVariant) { throw std::runtime_error("handler failed"); });
    stack_->pop();  // must not throw
    EXPECT_EQ(stack_->depth(), 1);
    EXPECT_EQ(stack_->top(), followUp.data());

    // The log names the failure and its class, never the exception's text, which may carry a user's data.
    test::LogCapture log;
    stack_->push(new QWidget, [](QVariant) {
        throw SqlError(QStringLiteral("UNIQUE constraint failed: 'Ana Lucia'"), 19, QStringLiteral("INSERT ..."));
    });
    stack_->pop();
    // An int is not a std::exception and has no message or class to report, so this reaches the
    // fallback for unknown exceptions.
    stack_->push(new QWidget, [](QVariant) { throw 7; });
    stack_->pop();
    EXPECT_EQ(log.messages(), (QStringList{QStringLiteral("Page result handler failed (tvl::SqlError code 19)"),
                                           QStringLiteral("Page result handler failed (unknown exception)")}));
}

// Deleting a page directly is not a pop: the stack drops its entry and shows the page below, but
// the result handler is not called, as there is no result.
TEST_F(PageStackTest, APageDeletedElsewhereLeavesTheStackQuietly) {
    auto* below = new QWidget;
    stack_->push(below);
    bool called = false;
    auto* page = new QWidget;
    stack_->push(page, [&](QVariant) { called = true; });
    delete page;
    EXPECT_EQ(stack_->depth(), 1);
    EXPECT_EQ(stack_->top(), below);
    EXPECT_TRUE(below->isVisible());
    EXPECT_FALSE(called);
}

TEST_F(PageStackTest, PushMovesTheFocusInAndPopGivesItBack) {
    auto* layout = new QVBoxLayout(base_);
    auto* opener = new QPushButton(QStringLiteral("Open"));
    layout->addWidget(opener);
    QCoreApplication::processEvents();  // a widget added to a shown layout is shown from the event loop
    // Qt gives out keyboard focus only in the active window, so the focus checks need the
    // activation first.
    stack_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack_.get()));
    opener->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), opener);

    auto* page = new QWidget;
    auto* field = new QPushButton(QStringLiteral("Field"), page);
    stack_->push(page);
    EXPECT_EQ(QApplication::focusWidget(), field);
    stack_->pop();
    // The stack has to remember the opener from the time of the push, because hiding the base
    // takes the focus away from it.
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

TEST_F(PageStackTest, ReplacingTheBaseDeletesTheOldOne) {
    auto* next = new QWidget;
    stack_->setBase(next);
    flushDeletes();
    // The old base goes through deferred deletion too, so the pointer is null only after the
    // flush.
    EXPECT_TRUE(base_.isNull());
    EXPECT_EQ(stack_->base(), next);
    EXPECT_EQ(stack_->top(), next);
    EXPECT_TRUE(next->isVisible());
}

}  // namespace
}  // namespace tvl
