#pragma once

// The settings row and everything derived from it: experience mode, workspaces, focus, theme and palette.

#include "core/theme/theme_mode.h"
#include "core/theme/tvl_theme.h"
#include "data/repositories/settings/settings_repository.h"
#include "platform/reactive/provider_scope.h"
#include "state/settings/experience_mode.h"
#include "system_tables.g.h"

#include <memory>

namespace tvl {

// Holds the active workspace. Its starting state follows the stored workspace mode (coach gives coach, anything
// else individual); it is computed again only when that stored mode changes, so a change of any other setting
// keeps the workspace the user is in.
class ActiveWorkspaceNotifier final : public Notifier<Workspace> {
public:
    Workspace build(Ref& ref) override;
    void set(Workspace workspace) { setState(workspace); }
    void toggle() { setState(state() == Workspace::individual ? Workspace::coach : Workspace::individual); }
};

extern const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider;
extern const StreamProvider<AppSetting> settingsProvider;
extern const Provider<ExperienceMode> experienceModeProvider;
// The stored workspace mode; none while there is no settings row.
extern const Provider<std::optional<WorkspaceMode>> storedWorkspaceModeProvider;
extern const Provider<bool> canSwitchWorkspaceProvider;
extern const NotifierProvider<ActiveWorkspaceNotifier> activeWorkspaceProvider;
extern const Provider<bool> alwaysShowFocusProvider;
// Whether the user asked for reduced motion; false while there is no settings row.
extern const Provider<bool> reduceMotionProvider;
extern const Provider<ThemeMode> themeModeProvider;
extern const Provider<TvlThemeSpec> themeSpecProvider;
extern const Provider<bool> highContrastProvider;
extern const Provider<ChartPalette> chartPaletteProvider;
extern const Provider<TvlTheme> lightThemeProvider;
extern const Provider<TvlTheme> darkThemeProvider;
extern const Provider<bool> needsOnboardingProvider;

// Set when the user asks to set up a profile for a file that holds none although its onboarding was done: the
// onboarding shown again then starts at its profile step.
class ProfileSetupRequest final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void request() { setState(true); }
};
extern const NotifierProvider<ProfileSetupRequest> profileSetupRequestProvider;

}  // namespace tvl
