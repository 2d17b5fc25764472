#include "platform/reactive/provider_scope.h"
#include "support/temp_database.h"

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
    std::function<void(const Settings&)> push;
};
SettingsSource* source = nullptr;

const StreamProvider<Settings> settingsProvider("settings", [](Ref&) {
    return Stream<Settings>{[](QObject*, std::function<void(const Settings&)> onData, std::function<void(std::exception_ptr)>) {
        source->push = onData;
        return std::shared_ptr<void>();
    }};
});
const Provider<QString> themeNameProvider("themeName", [](Ref& ref) {
    const auto& s = ref.watch(settingsProvider);
    return s.hasData() ? s.value().theme : QStringLiteral("graphite");
});
const Provider<QString> themeProvider("theme", [](Ref& ref) { return QStringLiteral("theme:") + ref.watch(themeNameProvider); });
const Provider<bool> needsRowProvider("needsRow", [](Ref& ref) { return !ref.watch(settingsProvider).hasData(); });
const Provider<int> pathProvider("path", [](Ref&) { return 1; });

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
    scope.listen(themeProvider, [&] { ++themeChanges; });
    EXPECT_EQ(scope.read(themeProvider), QStringLiteral("theme:graphite"));
    EXPECT_TRUE(scope.read(needsRowProvider));
    settings.push(Settings{});
    EXPECT_FALSE(scope.read(needsRowProvider));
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
    scope.override<int>(pathProvider.overrideWithValue(7));
    EXPECT_EQ(scope.read(pathProvider), 7);
    EXPECT_EQ(&scope.read(themeProvider), &scope.read(themeProvider));
    ProviderScope other;
    EXPECT_EQ(other.read(pathProvider), 1);
}

TEST_F(ProviderScopeTest, NotifierStateIsRebuiltWhenItsStartingStateChanges) {
    ProviderScope scope;
    EXPECT_EQ(scope.read(workspaceProvider), 0);
    scope.notifier(workspaceProvider).toggle();
    EXPECT_EQ(scope.read(workspaceProvider), 1);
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
    scope.listen(answer, [&] { ++changes; });
    EXPECT_TRUE(scope.read(answer).isLoading());
    EXPECT_TRUE(scope.read(failing).isLoading());
    answerPromise.addResult(42);
    answerPromise.finish();
    failingPromise.setException(std::make_exception_ptr(StateError(QStringLiteral("Installer failed"))));
    failingPromise.finish();
    ASSERT_TRUE(test::waitUntil([&] { return !scope.read(answer).isLoading() && !scope.read(failing).isLoading(); }));
    EXPECT_EQ(scope.read(answer).value(), 42);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(scope.read(failing).hasError());
    EXPECT_EQ(scope.read(failing).errorText(), QStringLiteral("Installer failed"));
}

TEST_F(ProviderScopeTest, FamiliesGiveOneProviderPerKey) {
    const ProviderFamily<QString, Provider<QString>> greeting([](const QString& name) {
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
        scope.read(database);
        EXPECT_FALSE(closed);
    }
    EXPECT_TRUE(closed);
}

TEST_F(ProviderScopeTest, AWatchedQueryFeedsAStreamProvider) {
    test::TempDatabase temp;
    TvlDatabase* db = &temp.db();
    const StreamProvider<QString> theme("themeRow", [db](Ref&) {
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
    ASSERT_TRUE(test::waitUntil([&] { return scope.read(theme).value() == QStringLiteral("ocean"); }));
}

}  // namespace
}  // namespace tvl
