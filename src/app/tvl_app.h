#pragma once

// The application frame (themes, text scale, focus outline, the motion switch) and the root view that decides what
// the window shows.

#include "app/startup_pages.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/focus_ring.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "system_tables.g.h"

#include <QPointer>

namespace tvl {

enum class RootView { splash, startupFailure, onboarding, installSplash, shell };

// The root decision, in order: settings loading, settings failed, onboarding needed, installer running, installer
// failed, otherwise the shell. The installer fails only when the database does; a library that could not be
// installed is reported in its result, and the shell opens.
RootView decideRoot(const AsyncValue<AppSetting>& settings, bool needsOnboarding,
                    const AsyncValue<ContentInstallReport>& install);

// Whether the platform asks for dark colours (the window palette is dark).
bool platformPrefersDark();

class Root final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit Root(ProviderScope& scope, QWidget* parent = nullptr);
    RootView shown() const { return shown_; }
    // The page of the view shown; none for a splash while the root is hidden.
    QWidget* page() const { return page_; }

Q_SIGNALS:
    // The root has turned to another view. Its page is built and shown with it, but a splash's only once the root
    // itself is shown.
    void viewChanged(tvl::RootView view);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(RootView view);
    void buildPage(RootView page);
    void dropPage();
    // Asks for the libraries' install once `page` has been painted.
    void installOncePainted(QWidget* page);

    // The view the page is for; a splash's page is made only once the root is shown, so until then there is none.
    std::optional<RootView> built_;
    RootView shown_ = RootView::splash;
    // Whether the libraries' install has been asked for (watched), or is once the onboarding has been painted.
    enum class Install { notYet, onceOnScreen, wanted };
    Install install_ = Install::notYet;
    // The page whose first paint asks for the install.
    QPointer<QWidget> painting_;
    StartupFailureText failure_;
    StartupFailureText builtFailure_;
    QPointer<QWidget> page_;
};

class TvlApp final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit TvlApp(ProviderScope& scope, QWidget* parent = nullptr);
    Root* root() const { return root_; }
    FocusRing* focusRing() const { return ring_; }

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    Root* root_;
    QPointer<FocusRing> ring_;
    // Whether the settings row had been read when the theme was last applied.
    bool themeSettled_ = false;
};

}  // namespace tvl
