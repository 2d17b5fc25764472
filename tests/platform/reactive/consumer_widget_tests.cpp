#include "platform/ui/consumer_widget.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tvl {
namespace {

using namespace std::chrono_literals;

class WidthSource final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int v) { setState(v); }
};

const NotifierProvider<WidthSource> wideProvider("wide");
const NotifierProvider<WidthSource> inputProvider("input");
// The input times the key; throws for the input 99.
const ProviderFamily<int, Provider<int>> scaledProvider([](const int& key) {
    return std::make_unique<Provider<int>>("scaled", [key](Ref& ref) {
        const int input = ref.watch(inputProvider);
        if (input == 99) throw StateError(QStringLiteral("Out of range"));
        return input * key;
    });
});

// Shows the input scaled by its key, or by ten while `wide` is set. showKey() changes the key and rebuilds at once,
// as a screen does after an action of its own.
class ScaledLabel final : public ConsumerWidget {
public:
    explicit ScaledLabel(ProviderScope& scope) : ConsumerWidget(scope) { rebuild(); }
    void showKey(int key) {
        key_ = key;
        rebuild();
    }
    int rebuilds = 0;
    int shown = 0;

protected:
    void rebuild() override {
        ++rebuilds;
        shown = watch(scaledProvider(watch(wideProvider) ? 10 : key_));
    }

private:
    int key_ = 1;
};

void pumpTurns() { test::pumpUntil([n = 0]() mutable { return ++n > 20; }); }

TEST(ConsumerWidgetSubscriptions, FollowTheLatestRebuild) {
    ProviderScope scope;
    scope.setDisposeDelay(0ms);
    ScaledLabel label(scope);
    scope.notifier(inputProvider).set(3);
    ASSERT_TRUE(test::waitUntil([&] { return label.shown == 3; }));

    // A rebuild after a change: the member it stopped watching is let go.
    scope.notifier(wideProvider).set(1);
    ASSERT_TRUE(test::waitUntil([&] { return label.shown == 30; }));
    ASSERT_TRUE(test::waitUntil([&] { return scope.computations(scaledProvider(1)) == 0; }));

    scope.notifier(wideProvider).set(0);
    ASSERT_TRUE(test::waitUntil([&] { return scope.computations(scaledProvider(10)) == 0; }));
    EXPECT_EQ(label.shown, 3);

    // A rebuild the widget ran itself.
    label.showKey(2);
    EXPECT_EQ(label.shown, 6);
    ASSERT_TRUE(test::waitUntil([&] { return scope.computations(scaledProvider(1)) == 0; }));

    // Only what it still watches rebuilds it, once per change.
    const int before = label.rebuilds;
    scope.notifier(inputProvider).set(4);
    pumpTurns();
    EXPECT_EQ(label.rebuilds, before + 1);
    EXPECT_EQ(label.shown, 8);
}

TEST(ConsumerWidgetSubscriptions, ARebuildThatThrowsKeepsTheWidgetSubscribed) {
    ProviderScope scope;
    ScaledLabel label(scope);
    const int before = label.rebuilds;
    scope.notifier(inputProvider).set(99);
    ASSERT_TRUE(test::waitUntil([&] { return label.rebuilds == before + 1; }));
    EXPECT_EQ(label.shown, 0);
    scope.notifier(inputProvider).set(5);
    ASSERT_TRUE(test::waitUntil([&] { return label.shown == 5; }));
}

}  // namespace
}  // namespace tvl
