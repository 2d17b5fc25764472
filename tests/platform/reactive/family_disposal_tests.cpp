#include "platform/reactive/provider_scope.h"
#include "support/temp_database.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <chrono>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// A family of streams, one per key, recording what happens to each member: how often it subscribed, ended its
// subscription and ran its end action.
struct Members {
    std::map<int, int> subscribed, ended, disposed;
    ProviderFamily<int, StreamProvider<int>> family{[this](const int& key) {
        return std::make_unique<StreamProvider<int>>("member", [this, key](Ref& ref) {
            ref.onDispose([this, key] { ++disposed[key]; });
            return Stream<int>{[this, key](QObject*, std::function<void(const int&)> onData,
                                           std::function<void(std::exception_ptr)>) {
                ++subscribed[key];
                onData(key);
                return std::shared_ptr<void>(nullptr, [this, key](void*) { ++ended[key]; });
            }};
        });
    }};
    const StreamProvider<int>& operator()(int key) const { return family(key); }
    bool gone(int key) { return disposed[key] == 1 && ended[key] == 1; }
};

TEST(FamilyDisposal, AMemberGoesOnceNothingListensToItOrWatchesIt) {
    Members members;
    // A family member that watches another, and an ordinary provider that watches a member.
    const ProviderFamily<int, Provider<int>> doubled([&members](const int& key) {
        return std::make_unique<Provider<int>>(
            "doubled", [&members, key](Ref& ref) { return ref.watch(members(key)).valueOrNull().value_or(0) * 2; });
    });
    const Provider<int> pinned("pinned",
                               [&members](Ref& ref) { return ref.watch(members(5)).valueOrNull().value_or(0); });

    ProviderScope scope;
    scope.setDisposeDelay(0ms);
    const int listened = scope.listen(members(1), [] {});
    EXPECT_EQ(scope.read(members(2)).value(), 2);  // read once, for an action
    const int viaDoubled = scope.listen(doubled(3), [] {});
    EXPECT_EQ(scope.read(doubled(3)), 6);
    EXPECT_EQ(scope.read(pinned), 5);

    ASSERT_TRUE(test::waitUntil([&] { return members.gone(2); }));
    EXPECT_EQ(scope.computations(members(2)), 0);
    for (int kept : {1, 3, 5}) {
        EXPECT_EQ(members.disposed[kept], 0) << kept;
        EXPECT_EQ(scope.computations(members(kept)), 1) << kept;
    }

    // Without its listener the outer member goes, and with it the member it watched.
    scope.unlisten(doubled(3), viaDoubled);
    ASSERT_TRUE(test::waitUntil([&] { return members.gone(3); }));
    EXPECT_EQ(scope.computations(doubled(3)), 0);
    scope.unlisten(members(1), listened);
    ASSERT_TRUE(test::waitUntil([&] { return members.gone(1); }));
    EXPECT_EQ(scope.computations(pinned), 1);
    EXPECT_EQ(members.disposed[5], 0);

    // Read again, a member starts afresh.
    EXPECT_EQ(scope.read(members(2)).value(), 2);
    EXPECT_EQ(members.subscribed[2], 2);
    EXPECT_EQ(scope.computations(members(2)), 1);
}

TEST(FamilyDisposal, AMemberUsedAgainWithinTheGracePeriodStays) {
    Members members;
    ProviderScope scope;
    EXPECT_EQ(scope.disposeDelay(), ProviderScope::defaultDisposeDelay);
    scope.read(members(1));
    test::pumpUntil([n = 0]() mutable { return ++n > 20; });
    EXPECT_EQ(members.disposed[1], 0);

    // A screen that lets go and takes the member again at once keeps the same one.
    scope.setDisposeDelay(0ms);
    const int first = scope.listen(members(2), [] {});
    scope.unlisten(members(2), first);
    scope.listen(members(2), [] {});
    ASSERT_TRUE(test::waitUntil([&] { return members.gone(1); }));
    EXPECT_EQ(members.disposed[2], 0);
    EXPECT_EQ(members.subscribed[2], 1);
}

TEST(FamilyDisposal, AResultArrivingAfterDisposalIsDropped) {
    std::vector<std::shared_ptr<QPromise<int>>> promises;
    const ProviderFamily<int, FutureProvider<int>> lookup([&promises](const int&) {
        return std::make_unique<FutureProvider<int>>("lookup", [&promises](Ref&) {
            auto promise = std::make_shared<QPromise<int>>();
            promise->start();
            promises.push_back(promise);
            return promise->future();
        });
    });
    ProviderScope scope;
    scope.setDisposeDelay(0ms);
    EXPECT_TRUE(scope.read(lookup(1)).isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return scope.computations(lookup(1)) == 0; }));

    promises[0]->addResult(7);
    promises[0]->finish();
    test::pumpUntil([n = 0]() mutable { return ++n > 20; });
    EXPECT_TRUE(scope.read(lookup(1)).isLoading());
    ASSERT_EQ(promises.size(), 2u);
}

}  // namespace
}  // namespace tvl
