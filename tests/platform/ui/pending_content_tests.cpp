#include "platform/ui/pending_content.h"

#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

// The window waits for every view that is waiting; it is told once the last of them has its value or is gone, and
// not for a view that says twice what it already said.
TEST(PendingContent, SettlesOnceTheLastWaitingViewHasItsValueOrIsGone) {
    PendingContent& pending = PendingContent::instance();
    ASSERT_TRUE(pending.isEmpty());
    QSignalSpy settled(&pending, &PendingContent::settled);
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();

    pending.setWaiting(first.get(), true);
    pending.setWaiting(second.get(), true);
    pending.setWaiting(first.get(), true);
    pending.setWaiting(first.get(), false);
    EXPECT_FALSE(pending.isEmpty()) << "the second view still waits";
    EXPECT_EQ(settled.count(), 0);
    pending.setWaiting(first.get(), false);
    second.reset();
    EXPECT_TRUE(pending.isEmpty()) << "a destroyed view waits no longer";
    EXPECT_EQ(settled.count(), 1);

    pending.setWaiting(first.get(), true);
    pending.setWaiting(first.get(), false);
    EXPECT_EQ(settled.count(), 2);
    pending.setWaiting(first.get(), false);
    EXPECT_EQ(settled.count(), 2) << "a view that was not waiting changes nothing";
}

}  // namespace
}  // namespace tvl
