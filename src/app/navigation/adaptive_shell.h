#pragma once

// The frame the user works in: the app bar over the destination's screen, with a bottom bar and a More sheet in a
// narrow window and a navigation rail (compact or extended) in a wider one.

#include "app/navigation/destinations.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tvl {

class AppBar;
class BottomSheet;
class BottomNavigationBar;
class IconButton;
class NavigationRail;
class SectionLabel;

// Which bottom-bar item is selected: the position of the location's destination among the primary ones, the
// More item (one past the last primary) for any other destination, and 0 when the location has none.
int compactSelectedIndex(const QList<TvlDestination>& primary, const QString& location, Workspace workspace);
// Which rail entry is selected: the position of the location's destination, 0 when it has none or is not listed.
int railSelectedIndex(const QList<TvlDestination>& destinations, const QString& location, Workspace workspace);
// The destination a shell at `location` shows: the location's own, else the first one the mode offers.
TvlDestination shownDestination(const QString& location, Workspace workspace, ExperienceMode mode);

class AdaptiveShell final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        Workspace workspace = Workspace::individual;
        ExperienceMode mode = ExperienceMode::basic;
        QString location;
        std::function<void(const TvlDestination&)> onSelect;
        std::function<void()> onSearch;
        std::function<void()> onSwitchWorkspace;  // empty: switching is not offered
        std::function<void()> onOpenSettings;
    };

    explicit AdaptiveShell(QWidget* parent = nullptr);

    // The frame shows no destinations, title or actions until its first configuration.
    void setConfig(Config config);
    const Config& config() const { return config_; }
    // Shows `body` as the destination's screen; the previous body is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

    bool usesRail() const { return usesRail_; }
    bool railExtended() const { return railExtended_; }
    NavigationRail* rail() const { return rail_; }
    BottomNavigationBar* bottomBar() const { return bottomBar_; }
    AppBar* appBar() const { return appBar_; }
    // Opens the More sheet with the overflow destinations (the compact layout's More item does this).
    void showMoreSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab reads the frame in order: the rail, the app bar, then the screen (a narrow window: the app bar, the
    // screen, then the bottom bar), whichever order the widgets were made in.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The frame's regions in reading order: the rail, the app bar, the screen (narrow: the app bar, the screen, the
    // bottom bar).
    QList<QWidget*> regions() const;
    void relayout();
    void refresh();
    void buildAppBar();
    void buildRailHeader();
    void onBottomPicked(int index);

    Config config_;
    QList<TvlDestination> primary_;
    QList<TvlDestination> overflow_;
    QList<TvlDestination> railDestinations_;
    bool usesRail_ = false;
    bool railExtended_ = false;
    bool configured_ = false;

    AppBar* appBar_;
    NavigationRail* rail_;
    QWidget* railDivider_;
    QWidget* bodyHolder_;
    QPointer<QWidget> body_;
    BottomNavigationBar* bottomBar_;
    QWidget* railHeader_;
    QWidget* railMark_;
    SectionLabel* railWorkspace_;
    IconButton* railSwitch_;
    QPointer<BottomSheet> moreSheet_;
};

// The shell of the running program: keeps the location and shows the active workspace's destination in it.
class HomeShell final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit HomeShell(ProviderScope& scope, QWidget* parent = nullptr);

    const QString& location() const { return location_; }
    AdaptiveShell* adaptiveShell() const { return shell_; }
    // The key of the destination whose screen is shown.
    const QString& shownKey() const { return shownKey_; }

    // What the search button does; global search installs itself here.
    static void setSearchHandler(std::function<void(QWidget* shell)> handler);

protected:
    void rebuild() override;

private:
    void setLocation(const QString& location);

    AdaptiveShell* shell_;
    QString location_ = QStringLiteral("/today");
    QString shownKey_;
    bool firstScreenDue_ = false;  // the first destination's screen waits for the next turn of the event loop
};

}  // namespace tvl
