/*
 * Turns the one settings row into the separate values the program uses. The repository's stream
 * delivers the row, the field providers read it through settingsRow and supply a fallback while
 * there is none, and the two themes are built from field providers instead of the row itself. A
 * settings write therefore travels one way, from the stream through a field to what is derived
 * from it.
 */
#include "state/settings/settings_providers.h"

#include "state/database/database_providers.h"
#include "system_tables.g.h"

namespace tvl {

namespace {

// The settings row that arrived last, or none while loading or after a failure.
const std::optional<AppSetting>& settingsRow(Ref& ref) { return ref.watch(settingsProvider).valueOrNull(); }

// Both themes come from here and differ only in `dark`. The three watches make a change of
// contrast, chart palette or theme spec build them again.
TvlTheme themeFor(Ref& ref, bool dark) {
    BuildPaletteOptions options;
    options.highContrast = ref.watch(highContrastProvider);
    options.chartPalette = ref.watch(chartPaletteProvider);
    return TvlTheme::fromPalette(buildPalette(ref.watch(themeSpecProvider), dark, options));
}

}  // namespace

// Both `both` and a missing row start as individual. It must watch the stored mode and not the
// row: otherwise each settings write would run this again and undo set() or toggle().
Workspace ActiveWorkspaceNotifier::build(Ref& ref) {
    return ref.watch(storedWorkspaceModeProvider) == WorkspaceMode::coach ? Workspace::coach : Workspace::individual;
}

const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider(
    "settingsRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<SettingsRepository>(db);
    });

// Watching the repository ties the stream to the database: a new database makes a new repository,
// and the row is then followed from there.
const StreamProvider<AppSetting> settingsProvider("settingsProvider", [](Ref& ref) {
    return Stream<AppSetting>::from(ref.watch(settingsRepositoryProvider)->watch());
});

const Provider<ExperienceMode> experienceModeProvider("experienceModeProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return experienceModeFromKey(row ? std::optional<QString>(row->experienceMode) : std::nullopt);
});

const Provider<std::optional<WorkspaceMode>> storedWorkspaceModeProvider("storedWorkspaceModeProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return row ? std::optional<WorkspaceMode>(row->workspaceMode) : std::nullopt;
});

// False for individual and also while there is no row, since an empty optional equals neither
// mode.
const Provider<bool> canSwitchWorkspaceProvider("canSwitchWorkspaceProvider", [](Ref& ref) {
    const auto mode = ref.watch(storedWorkspaceModeProvider);
    return mode == WorkspaceMode::both || mode == WorkspaceMode::coach;
});

const NotifierProvider<ActiveWorkspaceNotifier> activeWorkspaceProvider("activeWorkspaceProvider");

const Provider<bool> alwaysShowFocusProvider("alwaysShowFocusProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return row && row->alwaysShowFocus;
});

const Provider<bool> reduceMotionProvider("reduceMotionProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return row && row->reduceMotion;
});

// Two failures end in the same fallback: no row, and a stored text that parseThemeMode gives no
// mode for, both become system.
const Provider<ThemeMode> themeModeProvider("themeModeProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return (row ? parseThemeMode(row->themeMode) : std::nullopt).value_or(ThemeMode::system);
});

const Provider<TvlThemeSpec> themeSpecProvider("themeSpecProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return TvlThemes::byId(row ? std::optional<QString>(row->themeName) : std::nullopt);
});

const Provider<bool> highContrastProvider("highContrastProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return row && row->highContrast;
});

const Provider<ChartPalette> chartPaletteProvider("chartPaletteProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return chartPaletteByKey(row ? std::optional<QString>(row->chartPalette) : std::nullopt);
});

const Provider<TvlTheme> lightThemeProvider("lightThemeProvider", [](Ref& ref) { return themeFor(ref, false); });

const Provider<TvlTheme> darkThemeProvider("darkThemeProvider", [](Ref& ref) { return themeFor(ref, true); });

const NotifierProvider<ProfileSetupRequest> profileSetupRequestProvider("profileSetupRequestProvider");

// No row counts as not onboarded, so this is true while the settings load and turns false only
// once a row says onboarding is complete. Code that must tell loading from a new user has to look
// at settingsProvider itself.
const Provider<bool> needsOnboardingProvider("needsOnboardingProvider", [](Ref& ref) {
    const auto& row = settingsRow(ref);
    return !row || !row->onboardingComplete;
});

}  // namespace tvl
