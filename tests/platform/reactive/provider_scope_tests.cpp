/*
 * Tests how a ProviderScope computes, stores and refreshes providers, which are constant
 * descriptions whose values live in the scope. A computation calls ref.watch to get an input and
 * record the dependency; a later change to that input, through a pushed row or a notifier's
 * setState, makes the scope compute the dependents again. The tests observe this through read,
 * listener counts and computations(). The fixture tests share a settings stream fed by hand
 * through the global source, while the later tests build small local graphs, mostly around
 * CountingSource.
 */
#include "platform/reactive/provider_scope.h"
#include "support/temp_database.h"
#include "system_tables.g.h"

#include <QPromise>

#include <gtest/gtest.h>

namespace tvl {
namespace {

struct Settings {
    QString theme = QStringLiteral("graphite");
    double textScale = 1.0;
    bool operator==(const Settings&) const = default;
};

// A settings source the tests can push new rows into, like a watched query.
struct SettingsSource {
    // Empty until settingsProvider is first computed and its stream subscribed. A test must
    // therefore read or listen to something that depends on the settings before it pushes, because
    // calling an empty std::function throws.
    std::function<void(const Settings&)> push;
};
// The providers below are namespace-level constants and cannot capture a fixture member, so their
// stream finds the current test's SettingsSource through this pointer. SetUp and TearDown keep it
// valid for the length of one test.
SettingsSource* source = nullptr;

// Subscribing only stores the callback and emits nothing, so the provider stays without data until
// a test pushes a row. The null handle means there is nothing to release when the subscription
// ends.
const StreamProvider<Settings> settingsProvider("settings", [](Ref&) {
    return Stream<Settings>{[](QObject*, std::function<void(const Settings&)> onData, std::function<void(std::exception_ptr)>) {
        source->push = onData;
        return std::shared_ptr<void>();
    }};
});
// Narrows the settings to the theme name. A row that changes only textScale gives the same string
// here, so providers watching the name need not compute again.
const Provider<QString> themeNameProvider("themeName", [](Ref& ref) {
    const auto& s = ref.watch(settingsProvider);
    return s.hasData() ? s.value().theme : QStringLiteral("graphite");
});
const Provider<QString> themeProvider("theme", [](Ref& ref) { return QStringLiteral("theme:") + ref.watch(themeNameProvider); });
const Provider<bool> needsRowProvider("needsRow", [](Ref& ref) { return !ref.watch(settingsProvider).hasData(); });
const Provider<int> pathProvider("path", [](Ref&) { return 1; });

// The starting state follows the settings: 1 for the theme "coach", otherwise 0. toggle()
// overwrites that state without touching the settings, so the next build replaces whatever was
// toggled.
class Workspace final : public Notifier<int> {
public:
    int build(Ref& ref) override {
        const auto& s = ref.watch(settingsProvider);
        return s.hasData() && s.value().theme == QStringLiteral("coach") ? 1 : 0;
    }
    void toggle() { setState(1 - state()); }
};
const NotifierProvider<Workspace> workspaceProvider("workspace");

class ProviderScopeTest : public ::testing::Test {
protected:
    SettingsSource settings;
    void SetUp() override { source = &settings; }
    void TearDown() override { source = nullptr; }
};

TEST_F(ProviderScopeTest, DerivedValuesRecomputeOnlyWhenWhatTheyWatchChanges) {
    ProviderScope scope;
    int themeChanges = 0;
    // Listening computes the chain from the theme through its name down to the settings, which is
    // what fills settings.push for the calls below.
    scope.listen(themeProvider, [&] { ++themeChanges; });
    EXPECT_EQ(scope.read(themeProvider), QStringLiteral("theme:graphite"));
    EXPECT_TRUE(scope.read(needsRowProvider));
    settings.push(Settings{});
    EXPECT_FALSE(scope.read(needsRowProvider));
    // The name was already "graphite" by default while no row had arrived, so the first row
    // changes needsRow but not the theme.
    EXPECT_EQ(themeChanges, 0);  // same theme name: the theme is not computed again
    EXPECT_EQ(scope.computations(themeProvider), 1);
    settings.push(Settings{QStringLiteral("graphite"), 1.5});
    EXPECT_EQ(scope.computations(themeProvider), 1);
    settings.push(Settings{QStringLiteral("ocean"), 1.5});
    EXPECT_EQ(scope.read(themeProvider), QStringLiteral("theme:ocean"));
    EXPECT_EQ(themeChanges, 1);
    EXPECT_EQ(scope.computations(themeProvider), 2);
}

TEST_F(ProviderScopeTest, OverridesReplaceValueProvidersAndElementsAreKept) {
    ProviderScope scope;
    // The override belongs to this scope alone and comes before the first read; the second scope
    // below still computes the original 1.
    scope.override(pathProvider.overrideWithValue(7));
    EXPECT_EQ(scope.read(pathProvider), 7);
    // Comparing addresses shows that read returns a reference to the stored value and not to a
    // fresh copy.
    EXPECT_EQ(&scope.read(themeProvider), &scope.read(themeProvider));
    ProviderScope other;
    EXPECT_EQ(other.read(pathProvider), 1);
}

TEST_F(ProviderScopeTest, NotifierStateIsRebuiltWhenItsStartingStateChanges) {
    ProviderScope scope;
    EXPECT_EQ(scope.read(workspaceProvider), 0);
    scope.notifier(workspaceProvider).toggle();
    EXPECT_EQ(scope.read(workspaceProvider), 1);
    // The "coach" row makes build return 1, the same number the toggle had left. Only the next row
    // tells the two apart: a rebuild gives 0, whereas a surviving toggle would still read 1.
    settings.push(Settings{QStringLiteral("coach"), 1.0});
    EXPECT_EQ(scope.read(workspaceProvider), 1);
    settings.push(Settings{QStringLiteral("graphite"), 1.0});
    EXPECT_EQ(scope.read(workspaceProvider), 0);
}

TEST_F(ProviderScopeTest, FutureProvidersGoFromLoadingToDataOrError) {
    QPromise<int> answerPromise;
    QPromise<int> failingPromise;
    const FutureProvider<int> answer("answer", [&](Ref&) {
        answerPromise.start();
        return answerPromise.future();
    });
    const FutureProvider<int> failing("failing", [&](Ref&) {
        failingPromise.start();
        return failingPromise.future();
    });
    ProviderScope scope;
    int changes = 0;
    // Registered while the answer is still pending, so the expected count of 1 is the single step
    // from loading to data.
    scope.listen(answer, [&] { ++changes; });
    EXPECT_TRUE(scope.read(answer).isLoading());
    EXPECT_TRUE(scope.read(failing).isLoading());
    answerPromise.addResult(42);
    answerPromise.finish();
    // Passing an exception_ptr keeps the StateError as it is, so its message can be read back from
    // the provider's error.
    failingPromise.setException(std::make_exception_ptr(StateError(QStringLiteral("Installer failed"))));
    failingPromise.finish();
    ASSERT_TRUE(test::waitUntil([&] { return !scope.read(answer).isLoading() && !scope.read(failing).isLoading(); }));
    EXPECT_EQ(scope.read(answer).value(), 42);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(scope.read(failing).hasError());
    EXPECT_EQ(scope.read(failing).errorText(), QStringLiteral("Installer failed"));
}

TEST_F(ProviderScopeTest, AFutureProviderComputedAgainCancelsTheFutureItNoLongerWaitsFor) {
    class Counter final : public Notifier<int> {
    public:
        int build(Ref&) override { return 0; }
        void bump() { setState(state() + 1); }
    };
    const NotifierProvider<Counter> counter("counter");
    // Holds one promise per computation, in order, so the index tells which run it belongs to. It
    // is declared outside the scope's block so the last promise can still be inspected once the
    // scope has gone.
    QList<std::shared_ptr<QPromise<int>>> promises;
    const FutureProvider<int> slow("slow", [&](Ref& ref) {
        ref.watch(counter);
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        promises.append(promise);
        return promise->future();
    });
    {
        ProviderScope scope;
        scope.listen(slow, [] {});
        // The listener keeps the provider active, so the bump computes it again at once: the
        // second promise exists by the next line and the first, still unfinished, has been
        // cancelled.
        scope.notifier(counter).bump();
        ASSERT_EQ(promises.size(), 2);
        EXPECT_TRUE(promises[0]->isCanceled());
        EXPECT_FALSE(promises[1]->isCanceled());
        promises[1]->addResult(7);
        promises[1]->finish();
        ASSERT_TRUE(test::waitUntil([&] { return scope.read(slow).hasData(); }));
        EXPECT_EQ(scope.read(slow).value(), 7);
        // Starts a third computation and leaves it unfinished, so that the end of the block
        // destroys the scope while it still waits on a future.
        scope.notifier(counter).bump();
        ASSERT_EQ(promises.size(), 3);
        EXPECT_FALSE(promises[2]->isCanceled());
    }
    // The scope ended while the third was pending: nobody waits for it any more.
    EXPECT_TRUE(promises[2]->isCanceled());
}

TEST_F(ProviderScopeTest, FamiliesGiveOneProviderPerKey) {
    const ProviderFamily<QString, Provider<QString>> greeting([](const QString& name) {
        // The key is captured by value because the provider's computation runs later, when the
        // reference passed to the factory may no longer be valid.
        return std::make_unique<Provider<QString>>("greeting", [name](Ref&) { return QStringLiteral("Hi ") + name; });
    });
    ProviderScope scope;
    EXPECT_EQ(&greeting(QStringLiteral("a")), &greeting(QStringLiteral("a")));
    EXPECT_EQ(scope.read(greeting(QStringLiteral("b"))), QStringLiteral("Hi b"));
}

TEST_F(ProviderScopeTest, EndActionsRunWhenTheScopeEnds) {
    bool closed = false;
    const Provider<int> database("database", [&closed](Ref& ref) {
        ref.onDispose([&closed] { closed = true; });
        return 1;
    });
    {
        ProviderScope scope;
        // The end action is registered inside the computation, so without this read there would be
        // nothing to run when the scope ends.
        scope.read(database);
        EXPECT_FALSE(closed);
    }
    EXPECT_TRUE(closed);
}

TEST_F(ProviderScopeTest, AWatchedQueryFeedsAStreamProvider) {
    test::TempDatabase temp;
    TvlDatabase* db = &temp.db();
    const StreamProvider<QString> theme("themeRow", [db](Ref&) {
        // The query reads the table it names, so the update made below causes the stream to emit
        // the new theme name. The temporary database is declared before the scope and so outlives
        // the subscription.
        return Stream<QString>::from(db->watch<QString>({QStringLiteral("app_settings")}, [db](Connection& c) {
            return c.select(db->appSettings()).getSingle().themeName;
        }));
    });
    ProviderScope scope;
    EXPECT_TRUE(scope.read(theme).isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return scope.read(theme).hasData(); }));
    EXPECT_EQ(scope.read(theme).value(), QStringLiteral("graphite"));
    test::await(db->run([db](Connection& c) {
        AppSettingsCompanion change;
        change.themeName = QStringLiteral("ocean");
        c.update(db->appSettings(), Expr(), change);
    }));
    // Awaiting the write does not mean the watched query has delivered its new row, so the value
    // is polled for.
    ASSERT_TRUE(test::waitUntil([&] { return scope.read(theme).value() == QStringLiteral("ocean"); }));
}

// A value the tests set by hand, as an action would.
class CountingSource final : public Notifier<int> {
public:
    explicit CountingSource(int start = 0) : start_(start) {}
    // Watches nothing, so once built the state changes only through set().
    int build(Ref&) override { return start_; }
    void set(int v) { setState(v); }

private:
    int start_;
};

// The message of what `call` throws, or "no error" when it returns.
template <class F>
QString thrown(F&& call) {
    // Only TvlError and its subclasses are turned into text; an exception of another type passes
    // through and fails the test.
    try {
        call();
    } catch (const TvlError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

TEST(ProviderPropagation, EveryProviderComputesOnceAChangeWithFreshInputs) {
    // c watches a directly and through b; d watches a's parity and e watches d.
    const NotifierProvider<CountingSource> a("a");
    const Provider<int> b("b", [&](Ref& ref) { return ref.watch(a) * 10; });
    std::vector<std::pair<int, int>> seenByC;
    const Provider<int> c("c", [&](Ref& ref) {
        const int av = ref.watch(a);
        const int bv = ref.watch(b);
        // Records the inputs as a pair so that a mixed run would show: computing before b was
        // refreshed would add {1, 0}.
        seenByC.emplace_back(av, bv);
        return av + bv;
    });
    const Provider<int> d("d", [&](Ref& ref) { return ref.watch(a) % 2; });
    const Provider<QString> e("e", [&](Ref& ref) {
        return ref.watch(d) ? QStringLiteral("odd") : QStringLiteral("even");
    });

    ProviderScope scope;
    std::vector<int> heardC;
    scope.listen(c, [&] { heardC.push_back(scope.read(c)); });
    int heardE = 0;
    scope.listen(e, [&] { ++heardE; });

    // With a at 1, b becomes 10, c becomes 11, d becomes 1 and e turns from "even" to "odd".
    // Although c is reached by two paths, it runs once and its listener hears one change.
    scope.notifier(a).set(1);
    EXPECT_EQ(seenByC, (std::vector<std::pair<int, int>>{{0, 0}, {1, 10}}));
    EXPECT_EQ(heardC, std::vector<int>{11});
    EXPECT_EQ(scope.computations(b), 2);
    EXPECT_EQ(heardE, 1);

    // Same parity: d computes, but e, whose input kept its value, does not.
    scope.notifier(a).set(3);
    // d has run for 0, 1 and 3, but 3 % 2 is again 1, so e stays at two runs. c still moves on, to
    // 3 + 30 = 33.
    EXPECT_EQ(scope.computations(d), 3);
    EXPECT_EQ(scope.computations(e), 2);
    EXPECT_EQ(heardE, 1);
    EXPECT_EQ(heardC, (std::vector<int>{11, 33}));
}

TEST(ProviderPropagation, AProviderThatStartsWatchingAStaleOneSeesItsNewValue) {
    // `pick` sits low (it watches only `a`) until it starts watching the end of a chain that the same change
    // reaches later.
    const NotifierProvider<CountingSource> a("a");
    const Provider<int> one("one", [&](Ref& ref) { return ref.watch(a) + 1; });
    const Provider<int> two("two", [&](Ref& ref) { return ref.watch(one) + 1; });
    const Provider<int> three("three", [&](Ref& ref) { return ref.watch(two) + 1; });
    std::vector<int> picked;
    const Provider<int> pick("pick", [&](Ref& ref) {
        // The dependency on `three` exists only while a is odd, so the scope cannot know of it
        // before this run and must bring `three` up to date inside the watch call.
        const int v = ref.watch(a) % 2 ? ref.watch(three) : -1;
        picked.push_back(v);
        return v;
    });

    ProviderScope scope;
    scope.listen(pick, [] {});
    // Gives the chain stored values beforehand: with a at 0 they are 1, 2 and 3. After the change
    // they are 2, 3 and 4, so picking up a stale value would record 3 instead of 4.
    scope.listen(three, [] {});
    scope.notifier(a).set(1);
    EXPECT_EQ(picked, (std::vector<int>{-1, 4}));
    // Two runs each, the first and one for the change: refreshing the chain early for `pick` must
    // not make it compute again when the change arrives by the usual order.
    for (const Provider<int>* p : {&one, &two, &three}) EXPECT_EQ(scope.computations(*p), 2) << p->name();
}

TEST(ProviderFailures, AValueProviderKeepsItsErrorUntilWhatItWatchesChanges) {
    const NotifierProvider<CountingSource> input("input");
    const Provider<int> parsed("parsed", [&](Ref& ref) {
        const int v = ref.watch(input);
        if (v == 0) throw ArgumentError(QStringLiteral("No input"));
        return v * 2;
    });
    // Watching a failed provider rethrows its error here, so the addition is never reached and
    // this provider fails with the same message.
    const Provider<int> shown("shown", [&](Ref& ref) { return ref.watch(parsed) + 1; });

    ProviderScope scope;
    int heard = 0;
    // The input starts at 0, so this first computation fails, yet listen itself does not throw:
    // the error is kept for whoever reads the value.
    scope.listen(shown, [&] { ++heard; });
    // Every read rethrows the stored error; nothing computes again until the input changes.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(thrown([&] { scope.read(parsed); }), QStringLiteral("No input"));
        EXPECT_EQ(thrown([&] { scope.read(shown); }), QStringLiteral("No input"));
    }
    EXPECT_EQ(scope.computations(parsed), 1);
    EXPECT_EQ(scope.computations(shown), 1);

    scope.notifier(input).set(2);
    EXPECT_EQ(scope.read(parsed), 4);
    EXPECT_EQ(scope.read(shown), 5);
    // Moving from an error to a value counts as one change for the listener, and so does moving
    // back to an error below.
    EXPECT_EQ(heard, 1);

    scope.notifier(input).set(0);
    EXPECT_EQ(thrown([&] { scope.read(shown); }), QStringLiteral("No input"));
    EXPECT_EQ(heard, 2);
}

TEST(ProviderFailures, AsynchronousProvidersHoldTheErrorOfAComputationThatThrew) {
    const NotifierProvider<CountingSource> input("input");
    // The input is watched before the throw, so the dependency is recorded even for a failed run.
    // With the order reversed, setting the input later would not compute the provider again.
    auto check = [&](Ref& ref) {
        const int v = ref.watch(input);
        if (v == 0) throw StateError(QStringLiteral("No profile"));
        return v;
    };
    // check() runs while the argument is being evaluated, before a stream exists, so the failure
    // comes from the computation itself and not from a stream reporting an error.
    const StreamProvider<int> stream("stream", [&](Ref& ref) { return Stream<int>::just(check(ref)); });
    const FutureProvider<int> future("future", [&](Ref& ref) { return QtFuture::makeReadyFuture(check(ref)); });

    ProviderScope scope;
    for (const AsyncValue<int>* v : {&scope.read(stream), &scope.read(future)}) {
        EXPECT_TRUE(v->hasError());
        EXPECT_EQ(v->errorText(), QStringLiteral("No profile"));
    }
    scope.notifier(input).set(7);
    // No polling is needed: both sources have their value ready at once, so the read after the
    // change already holds data.
    for (const AsyncValue<int>* v : {&scope.read(stream), &scope.read(future)}) {
        ASSERT_TRUE(v->hasData());
        EXPECT_EQ(v->value(), 7);
    }
}

TEST(ProviderFailures, ANotifierWhoseBuildThrowsFailsUntilItsStateIsSetOrRebuilt) {
    const NotifierProvider<CountingSource> input("input");
    class Checked final : public Notifier<int> {
    public:
        // Keeps a reference to the provider, which must therefore outlive the notifier; here it is
        // declared ahead of the scope that owns the notifier.
        explicit Checked(const NotifierProvider<CountingSource>& input) : input_(input) {}
        int build(Ref& ref) override {
            const int v = ref.watch(input_);
            if (v < 0) throw ArgumentError(QStringLiteral("Negative"));
            return v;
        }
        void reset() { setState(0); }

    private:
        const NotifierProvider<CountingSource>& input_;
    };
    // Checked has no default constructor, so the provider is given a factory that supplies the
    // input.
    const NotifierProvider<Checked> checked("checked", [&] { return std::make_unique<Checked>(input); });

    ProviderScope scope;
    EXPECT_EQ(scope.read(checked), 0);
    // The rebuild fails inside the scope and the error is stored with `checked`; the code that set
    // the input does not receive it.
    EXPECT_NO_THROW(scope.notifier(input).set(-1));
    EXPECT_EQ(thrown([&] { scope.read(checked); }), QStringLiteral("Negative"));
    EXPECT_EQ(thrown([&] { scope.notifier(checked).state(); }), QStringLiteral("Negative"));
    // Setting a state replaces the stored error without running build, so the value reads 0
    // although the input is still -1. The failed build had watched the input, so the next change
    // to it builds again and gives 5.
    scope.notifier(checked).reset();
    EXPECT_EQ(scope.read(checked), 0);
    scope.notifier(input).set(5);
    EXPECT_EQ(scope.read(checked), 5);
}

TEST(ProviderFailures, AProviderThatWatchesItselfFails) {
    // ping must refer to pong before pong exists, so it goes through a pointer that is set before
    // the first read.
    const Provider<int>* pongRef = nullptr;
    const Provider<int> ping("ping", [&](Ref& ref) { return ref.watch(*pongRef) + 1; });
    const Provider<int> pong("pong", [&](Ref& ref) { return ref.watch(ping) + 1; });
    pongRef = &pong;
    ProviderScope scope;
    EXPECT_EQ(thrown([&] { scope.read(ping); }), QStringLiteral("ping depends on itself"));
    // The first read ran from ping to pong and back to ping, which was still computing. That
    // failure was stored for both, so starting from pong now still reports ping.
    EXPECT_EQ(thrown([&] { scope.read(pong); }), QStringLiteral("ping depends on itself"));
}

TEST(AsyncValues, ValueIsDefinedInEveryState) {
    EXPECT_EQ(AsyncValue<int>::data(3).value(), 3);
    EXPECT_EQ(thrown([] { AsyncValue<int>::loading().value(); }), QStringLiteral("The value is still loading"));
    EXPECT_THROW(AsyncValue<int>::loading().value(), StateError);
    // The exception is held as thrown, so value() rethrows the original ArgumentError and not a
    // general state error.
    const auto failed = AsyncValue<int>::error(std::make_exception_ptr(ArgumentError(QStringLiteral("Bad row"))));
    EXPECT_THROW(failed.value(), ArgumentError);
    EXPECT_EQ(failed.errorText(), QStringLiteral("Bad row"));
}

TEST(ProviderOverrides, EveryKindTakesAValue) {
    const Provider<int> number("number", [](Ref&) { return 1; });
    const StreamProvider<int> stream("stream", [](Ref&) { return Stream<int>::just(1); });
    const FutureProvider<int> future("future", [](Ref&) { return QtFuture::makeReadyFuture(1); });
    const NotifierProvider<CountingSource> counter("counter");

    ProviderScope scope;
    // The stream and future providers take a plain value and present it as data, while the
    // notifier takes a factory, so its replacement is a live object that set() can still change.
    // All four overrides come before the first reads.
    scope.override(number.overrideWithValue(7))
        .override(stream.overrideWithValue(8))
        .override(future.overrideWithValue(9))
        .override(counter.overrideWith([] { return std::make_unique<CountingSource>(10); }));
    EXPECT_EQ(scope.read(number), 7);
    EXPECT_EQ(scope.read(stream), AsyncValue<int>::data(8));
    EXPECT_EQ(scope.read(future), AsyncValue<int>::data(9));  // at once, without a loading state
    EXPECT_EQ(scope.read(counter), 10);
    scope.notifier(counter).set(11);
    EXPECT_EQ(scope.read(counter), 11);

    // The number was read above, so its element already exists in this scope; a late override is
    // refused with an error and does not silently leave earlier readers with the old value.
    EXPECT_EQ(thrown([&] { scope.override(number.overrideWithValue(2)); }),
              QStringLiteral("number was read before it was overridden"));
}

TEST(ProviderOverrides, StreamAndFutureProvidersTakeAComputation) {
    const NotifierProvider<CountingSource> input("input");
    const StreamProvider<int> stream("stream", [](Ref&) { return Stream<int>::just(1); });
    const FutureProvider<int> future("future", [](Ref&) { return QtFuture::makeReadyFuture(1); });
    const Provider<int> number("number", [](Ref&) { return 1; });
    // Declared before the scope so that it outlives the provider waiting on it. The overriding
    // computation watches nothing, so the input change below leaves this pending future in place.
    QPromise<int> pending;

    ProviderScope scope;
    scope.override(stream.overrideWith([&](Ref& ref) { return Stream<int>::just(ref.watch(input) * 10); }))
        .override(future.overrideWith([&](Ref&) {
            pending.start();
            return pending.future();
        }))
        .override(number.overrideWith([&](Ref& ref) { return ref.watch(input) + 100; }));
    EXPECT_EQ(scope.read(stream), AsyncValue<int>::data(0));
    EXPECT_EQ(scope.read(number), 100);
    EXPECT_TRUE(scope.read(future).isLoading());

    // An overriding computation watches like the original.
    scope.notifier(input).set(4);
    EXPECT_EQ(scope.read(stream), AsyncValue<int>::data(40));
    EXPECT_EQ(scope.read(number), 104);

    pending.addResult(5);
    pending.finish();
    ASSERT_TRUE(test::waitUntil([&] { return scope.read(future).hasData(); }));
    EXPECT_EQ(scope.read(future).value(), 5);
}

}  // namespace
}  // namespace tvl
