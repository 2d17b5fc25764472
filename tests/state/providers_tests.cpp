/*
 * Checks how the providers derived from the settings row and from the primary profile behave
 * before their data arrives, after writes, and when the settings row is gone. A write goes to the
 * repository or straight to the database, the scope learns of it later, and the test waits for
 * that before it reads the derived providers. Some tests also compare computation counts, to show
 * which writes make a provider work again and which leave it alone. What is read before the first
 * wait matters as much as what comes after, since a provider must already give usable values then.
 */
#include "support/app_fixture.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "profile_tables.g.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::AppScope;
using test::await;
using test::waitUntil;

// Googletest builds a new fixture for each test, so computation counts and stored settings never
// carry over from one test to the next.
class Providers : public ::testing::Test {
protected:
    AppScope app;
    // Declared after `app` because members are initialised in order of declaration and this
    // reference is taken from it.
    ProviderScope& scope = app.scope();

    // Writes through `write` and waits until the scope has seen the new revision.
    template <class F>
    void writeAndWait(F write) {
        // ASSERT macros return from the enclosing function, which must therefore be void. A
        // failure here leaves only this helper, and the calling test goes on with its next line.
        ASSERT_TRUE(app.settingsLoaded());
        ASSERT_TRUE(scope.read(settingsProvider).hasData());
        // Taken before the write. Read afterwards, it might already be the new revision, and the
        // wait for a greater one would then fail.
        const qint64 before = scope.read(settingsProvider).value().revision;
        await(write(app.settings()));
        ASSERT_TRUE(waitUntil([&] {
            const auto& s = scope.read(settingsProvider);
            return s.hasData() && s.value().revision > before;
        }));
    }
};

TEST_F(Providers, BeforeTheRowArrivesTheNoRowValuesHold) {
    // Read before anything waits for the row, while the settings are still loading. Moving
    // `settingsLoaded()` above these lines would test the stored defaults instead of the values
    // that stand in for them.
    EXPECT_TRUE(scope.read(settingsProvider).isLoading());
    EXPECT_TRUE(scope.read(needsOnboardingProvider));
    EXPECT_FALSE(scope.read(canSwitchWorkspaceProvider));
    EXPECT_EQ(scope.read(experienceModeProvider), ExperienceMode::basic);
    EXPECT_EQ(scope.read(themeModeProvider), ThemeMode::system);
    EXPECT_EQ(scope.read(themeSpecProvider).id(), QStringLiteral("graphite"));
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::individual);
    ASSERT_TRUE(app.settingsLoaded());
    EXPECT_TRUE(scope.read(needsOnboardingProvider));  // a new file has onboarding to do
}

TEST_F(Providers, ThemesRecomputeOnlyForTheirOwnSettings) {
    // Both themes are read once before the row arrives, so that they are already in use when it
    // does.
    scope.read(lightThemeProvider);
    scope.read(darkThemeProvider);
    ASSERT_TRUE(app.settingsLoaded());
    // The baselines are taken after the row has arrived, because the checks below compare exact
    // counts: no change after the text scale, one more after the theme name.
    const int light = scope.computations(lightThemeProvider);
    const int dark = scope.computations(darkThemeProvider);

    // This raises the settings revision like any other write, so an unchanged count shows that the
    // themes depend on their own settings and not on the whole row.
    writeAndWait([](SettingsRepository& r) { return r.setTextScaleOverride(1.3); });
    EXPECT_EQ(scope.computations(lightThemeProvider), light);
    EXPECT_EQ(scope.computations(darkThemeProvider), dark);

    writeAndWait([](SettingsRepository& r) { return r.setThemeName(QStringLiteral("ocean")); });
    EXPECT_EQ(scope.computations(lightThemeProvider), light + 1);
    EXPECT_EQ(scope.computations(darkThemeProvider), dark + 1);
    // The counts alone would not notice a recomputation that kept the old theme, so the palette is
    // also compared with one built directly from the new theme.
    EXPECT_EQ(scope.read(darkThemeProvider).palette(),
              buildPalette(TvlThemes::byId(QStringLiteral("ocean")), true, {}));
}

TEST_F(Providers, StoredTextsMapToTheirValuesOrDefaults) {
    ASSERT_TRUE(app.settingsLoaded());
    struct Case {
        const char* experience;
        const char* themeMode;
        ExperienceMode mode;
        ThemeMode theme;
    };
    // Matching is exact, including case: "Advanced" gives basic where "advanced" gives advanced,
    // and "Light" gives system where "light" gives light. A text that matches nothing falls back
    // to the default without an error.
    const Case cases[] = {
        {"Advanced", "system", ExperienceMode::basic, ThemeMode::system},
        {"advanced", "dark", ExperienceMode::advanced, ThemeMode::dark},
        {"lite", "light", ExperienceMode::lite, ThemeMode::light},
        {"", "Light", ExperienceMode::basic, ThemeMode::system},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        // Two separate writes, each waited for, so both texts of the case have reached the scope
        // before either value is read.
        writeAndWait([&](SettingsRepository& r) { return r.setExperienceMode(QString::fromLatin1(c.experience)); });
        // The repository argument is ignored: the theme mode goes in as raw text through
        // `AppScope`, which lets a case store a spelling such as "Light". The wait still relies on
        // this write raising the revision.
        writeAndWait([&](SettingsRepository&) { return app.storeThemeModeText(QString::fromLatin1(c.themeMode)); });
        EXPECT_EQ(scope.read(experienceModeProvider), c.mode);
        EXPECT_EQ(scope.read(themeModeProvider), c.theme);
    }
    writeAndWait([](SettingsRepository& r) { return r.setThemeName(QStringLiteral("no-such-theme")); });
    EXPECT_EQ(scope.read(themeSpecProvider).id(), QStringLiteral("graphite"));
    writeAndWait([](SettingsRepository& r) { return r.setChartPalette(QStringLiteral("okabeIto")); });
    EXPECT_EQ(scope.read(chartPaletteProvider), ChartPalette::okabeIto);
    writeAndWait([](SettingsRepository& r) { return r.setAlwaysShowFocus(true); });
    EXPECT_TRUE(scope.read(alwaysShowFocusProvider));
}

TEST_F(Providers, TheWorkspaceFollowsTheStoredModeButSurvivesOtherWrites) {
    ASSERT_TRUE(app.settingsLoaded());
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::individual);

    // Allowing both workspaces opens the switch but does not move the user, who stays in
    // individual until `toggle()` is called.
    writeAndWait([](SettingsRepository& r) { return r.setWorkspaceMode(WorkspaceMode::both); });
    EXPECT_TRUE(scope.read(canSwitchWorkspaceProvider));
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::individual);
    scope.notifier(activeWorkspaceProvider).toggle();
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::coach);
    // A change elsewhere in the settings (the settings screen itself) keeps the user where they are.
    writeAndWait([](SettingsRepository& r) { return r.setHighContrast(true); });
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::coach);

    // The stored mode now names the workspace the user is already in, so the write must not move
    // them.
    writeAndWait([](SettingsRepository& r) { return r.setWorkspaceMode(WorkspaceMode::coach); });
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::coach);
    scope.notifier(activeWorkspaceProvider).set(Workspace::individual);
    writeAndWait([](SettingsRepository& r) { return r.setWorkspaceMode(WorkspaceMode::individual); });
    EXPECT_EQ(scope.read(activeWorkspaceProvider), Workspace::individual);
    EXPECT_FALSE(scope.read(canSwitchWorkspaceProvider));
}

TEST_F(Providers, PerProfileStreamsAreEmptyWithoutAProfileAndFollowItsArrival) {
    // Read before anything arrived: empty data at once, never a loading state of their own.
    ASSERT_TRUE(scope.read(primaryProfileProvider).isLoading());
    // The profile itself is still loading here, yet the streams that depend on it already hold
    // data. A screen showing them needs no loading state while the profile is being looked up.
    EXPECT_TRUE(scope.read(profileHealthEntriesProvider).hasData());
    EXPECT_TRUE(scope.read(profileHealthEntriesProvider).value().isEmpty());
    EXPECT_TRUE(scope.read(profileMedicationSchedulesProvider).hasData());
    EXPECT_TRUE(scope.read(dashboardMedicationsProvider).hasData());
    // Once loaded, a missing profile is data holding an empty optional, which is different from
    // both loading and an error.
    ASSERT_TRUE(waitUntil([&] { return scope.read(primaryProfileProvider).hasData(); }));
    EXPECT_FALSE(scope.read(primaryProfileProvider).value().has_value());
    EXPECT_TRUE(scope.read(profileHealthEntriesProvider).value().isEmpty());

    const QString profile = QStringLiteral("6f1d4c2a-0000-4000-8000-000000000001");
    const QString zinc = QStringLiteral("6f1d4c2a-0000-4000-8000-0000000000a1");
    const QString aspirin = QStringLiteral("6f1d4c2a-0000-4000-8000-0000000000a2");
    TvlDatabase& db = app.db();
    // The rows go in parent first: the conditions carry the profile's uuid and the schedule
    // carries that of zinc.
    await(db.run([&](Connection& c) {
        auto row = UserProfilesCompanion::insert(profile, 1, 1, QStringLiteral("Ada"));
        row.isPrimary = true;
        c.insert(db.userProfiles(), row);
        // Zinc is inserted first and has the lower uuid, so finding Aspirin at index 0 below
        // cannot come from insertion order or uuid order.
        for (auto [uuid, name] : {std::pair{zinc, "zinc"}, std::pair{aspirin, "Aspirin"}}) {
            c.insert(db.healthConditions(),
                     HealthConditionsCompanion::insert(uuid, 1, 1, profile, QString::fromLatin1(name)));
        }
        auto schedule = MedicationSchedulesCompanion::insert(QStringLiteral("6f1d4c2a-0000-4000-8000-0000000000b1"),
                                                             1, 1, zinc);
        schedule.onDashboard = true;
        // Stored out of order on purpose: the provider is expected to return the parsed times as
        // 540, 600.
        schedule.timesOfDay = QStringLiteral("600,540");
        c.insert(db.medicationSchedules(), schedule);
    }));
    // Each provider is waited for on its own, since one having caught up with the insert says
    // nothing about the others.
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = scope.read(profileHealthEntriesProvider);
        return v.hasData() && v.value().size() == 2;
    }));
    EXPECT_EQ(scope.read(profileHealthEntriesProvider).value()[0].name, QStringLiteral("Aspirin"));
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = scope.read(dashboardMedicationsProvider);
        return v.hasData() && v.value().size() == 1;
    }));
    EXPECT_EQ(scope.read(dashboardMedicationsProvider).value()[0].schedule.timesOfDay, (QList<int>{540, 600}));
    // The lookup is by the uuid of the condition, not by that of the schedule row.
    ASSERT_TRUE(waitUntil([&] { return scope.read(profileMedicationSchedulesProvider).value().contains(zinc); }));
}

TEST_F(Providers, AnUnreadableSettingsRowGivesAnErrorAndTheNoRowValues) {
    // With the row deleted the settings provider must report an error rather than stay loading,
    // while the derived providers still answer with plain values, onboarding and basic mode being
    // the same as before the row loads.
    await(app.db().run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM app_settings")); }));
    ASSERT_TRUE(waitUntil([&] { return scope.read(settingsProvider).hasError(); }));
    EXPECT_TRUE(scope.read(needsOnboardingProvider));
    EXPECT_FALSE(scope.read(alwaysShowFocusProvider));
    EXPECT_EQ(scope.read(experienceModeProvider), ExperienceMode::basic);
}

TEST_F(Providers, TheContentInstallerRunsOnceAndFinishes) {
    ASSERT_TRUE(waitUntil([&] { return scope.read(contentInstallProvider).hasData(); }));
    EXPECT_EQ(scope.computations(contentInstallProvider), 1);
    // Completing onboarding changes the settings row, so a count that stays at 1 shows that this
    // write does not start the installation again.
    writeAndWait([](SettingsRepository& r) { return r.completeOnboarding(); });
    EXPECT_EQ(scope.computations(contentInstallProvider), 1);
}

}  // namespace
}  // namespace tvl
