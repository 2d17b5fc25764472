/*
 * Draws the navigation frame around one screen at a time and turns picks in it into a new
 * location. The home widget resolves its location to a destination, hands the frame a Config of
 * state and callbacks, and installs the destination's screen as the body; a pick calls back
 * through that Config, which sets a new location and starts the same path again. Inside the frame,
 * width and content are handled apart: relayout decides which navigation shows and in what form,
 * while refresh refills the destinations, the titles and the selection. The destination lists stay
 * empty until the first setConfig has run refresh.
 */
#include "app/navigation/adaptive_shell.h"

#include "app/navigation/destination_body.h"
#include "app/startup_pages.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/bottom_navigation_bar.h"
#include "platform/ui/brand_mark.h"
#include "platform/ui/focus_order.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/navigation_rail.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/section_label.h"
#include "platform/ui/show_when_parent_shows.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Compared with the overflow keys in showMoreSheet, to tell whether Settings already has a row
// there.
const QString kSettingsKey = QStringLiteral("settings");

// One handler shared by every HomeShell. It is created on first use and empty until
// setSearchHandler fills it, so callers test it before calling.
std::function<void(QWidget*)>& searchHandler() {
    static std::function<void(QWidget*)> handler;
    return handler;
}

// The last field is the longer text. With short labels it is the description, or the full label
// where there is none; with full labels it simply repeats the label.
QList<NavItem> navItems(const QList<TvlDestination>& destinations, bool shortLabels) {
    QList<NavItem> items;
    for (const TvlDestination& d : destinations) {
        items.append({d.icon, d.selectedIcon, shortLabels ? d.shortLabel : d.label,
                      shortLabels ? d.description.value_or(d.label) : d.label});
    }
    return items;
}

}  // namespace

// A destination that is not among the primary ones gives primary.size(), the position of the More
// entry that refresh appends. With four primary destinations, one from the overflow gives 4, the
// fifth entry. A location that matches nothing gives 0.
int compactSelectedIndex(const QList<TvlDestination>& primary, const QString& location, Workspace workspace) {
    const std::optional<TvlDestination> current = TvlDestinations::forLocation(location, workspace);
    if (!current) return 0;
    for (int i = 0; i < primary.size(); ++i) {
        if (primary[i].key == current->key) return i;
    }
    return static_cast<int>(primary.size());
}

// The rail has no More entry to fall back on, so a destination missing from the list selects the
// first entry, as an unknown location does.
int railSelectedIndex(const QList<TvlDestination>& destinations, const QString& location, Workspace workspace) {
    const std::optional<TvlDestination> current = TvlDestinations::forLocation(location, workspace);
    if (!current) return 0;
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].key == current->key) return i;
    }
    return 0;
}

// Turns any location, an unknown one included, into a destination that can be shown. The fallback
// takes the first entry of the workspace's list, so that list must not be empty for any workspace
// and mode.
TvlDestination shownDestination(const QString& location, Workspace workspace, ExperienceMode mode) {
    if (auto d = TvlDestinations::forLocation(location, workspace)) return *d;
    return TvlDestinations::forWorkspace(workspace, mode).first();
}

// --- AdaptiveShell -------------------------------------------------------------------------------------------------

AdaptiveShell::AdaptiveShell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adaptiveShell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    appBar_ = new AppBar(QString(), this);
    column->addWidget(appBar_);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new NavigationRail(this);
    rail_->setObjectName(QStringLiteral("navigationRail"));
    railDivider_ = new QFrame(this);
    railDivider_->setProperty("tvlRole", QStringLiteral("vdivider"));
    railDivider_->setFixedWidth(1);
    bodyHolder_ = new QWidget(this);
    bodyHolder_->setObjectName(QStringLiteral("destinationBody"));
    auto* bodyLayout = new QVBoxLayout(bodyHolder_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rail_);
    row->addWidget(railDivider_);
    // The stretch of 1 gives the body all the width that the rail and its divider leave.
    row->addWidget(bodyHolder_, 1);
    column->addLayout(row, 1);

    bottomBar_ = new BottomNavigationBar(this);
    bottomBar_->setObjectName(QStringLiteral("bottomNavigationBar"));
    column->addWidget(bottomBar_);

    // Rail header: the mark, the workspace name (extended only) and the workspace switch.
    railHeader_ = new QWidget();
    auto* header = new QVBoxLayout(railHeader_);
    header->setContentsMargins(0, 16, 0, 16);
    header->setSpacing(8);
    railMark_ = createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_64.png"), 32, 28, railHeader_);
    railMark_->setObjectName(QStringLiteral("railMark"));
    header->addWidget(railMark_, 0, Qt::AlignHCenter);
    railWorkspace_ = new SectionLabel(QString(), railHeader_);
    railWorkspace_->setObjectName(QStringLiteral("railWorkspace"));
    railWorkspace_->setTone(SectionLabel::Tone::accent);
    header->addWidget(railWorkspace_, 0, Qt::AlignHCenter);
    railSwitch_ = new IconButton(railHeader_);
    railSwitch_->setObjectName(QStringLiteral("railSwitch"));
    header->addWidget(railSwitch_, 0, Qt::AlignHCenter);
    // Connected once for the frame's life: the callback is looked up in config_ at the click, so a
    // later setConfig needs no reconnecting.
    connect(railSwitch_, &QToolButton::clicked, this, [this] {
        if (config_.onSwitchWorkspace) config_.onSwitchWorkspace();
    });
    rail_->setLeading(railHeader_);

    auto* settings = new IconButton(icon(QStringLiteral("settings_outlined")), QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("railSettings"));
    settings->setTone(IconButton::Tone::muted);
    connect(settings, &QToolButton::clicked, this, [this] {
        if (config_.onOpenSettings) config_.onOpenSettings();
    });
    rail_->setTrailing(settings);

    connect(rail_, &NavigationRail::selected, this, [this](int index) {
        if (index >= 0 && index < railDestinations_.size() && config_.onSelect) {
            config_.onSelect(railDestinations_[index]);
        }
    });
    connect(bottomBar_, &BottomNavigationBar::selected, this, &AdaptiveShell::onBottomPicked);

    // The destinations and the app bar's title and actions wait for the first configuration: built now for the
    // default one, they would be built again for the real one before the window shows.
    relayout();
}

// The order here is the order in which F6 and Tab walk the frame. Only the navigation in use is
// listed, so the focus is not sent to the hidden rail or bottom bar; usesRail_ must therefore be
// current, which relayout sees to.
QList<QWidget*> AdaptiveShell::regions() const {
    return usesRail_ ? QList<QWidget*>{rail_, appBar_, bodyHolder_} : QList<QWidget*>{appBar_, bodyHolder_, bottomBar_};
}

void AdaptiveShell::setConfig(Config config) {
    // The owner hands the configuration over on every update of its own; the frame is built again only when what it
    // shows changes (the callbacks are taken over as they are).
    const bool same = configured_ && config.workspace == config_.workspace && config.mode == config_.mode &&
                      config.location == config_.location &&
                      static_cast<bool>(config.onSwitchWorkspace) == static_cast<bool>(config_.onSwitchWorkspace);
    // Stored even when nothing visible changed, because clicks read their callbacks from config_.
    // It must also come before refresh, which builds from config_ and not from the argument. Of
    // the callbacks, only the presence of onSwitchWorkspace counts as a visible change, since it
    // decides whether the switch buttons exist.
    config_ = std::move(config);
    configured_ = true;
    if (!same) refresh();
}

// Replaces the screen and takes over `body`; null just empties the holder. The widget passed must
// not be the one already shown, as that one is scheduled for deletion here.
void AdaptiveShell::setBody(QWidget* body) {
    if (body_) {
        // Hidden at once: until its deletion comes round it would still take the focus that Tab hands on.
        body_->hide();
        // Deletion waits for the event loop, so a screen whose own signal led to this call is not
        // destroyed while its handler is still running.
        body_->deleteLater();
    }
    body_ = body;
    if (body) {
        body->setParent(bodyHolder_);
        bodyHolder_->layout()->addWidget(body);
        setShown(body, true);
    }
}

void AdaptiveShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void AdaptiveShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
}

void AdaptiveShell::keyPressEvent(QKeyEvent* event) {
    // F6 and Ctrl+F6 move between the regions of the frame (with Shift, backwards). Keys reach the frame when no
    // control in it took them; a dialog or sheet over the frame keeps every key for itself.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Shift and Ctrl are masked out and nothing else may remain: Ctrl+Shift+F6 passes and moves
    // backwards, while Alt+F6 goes on to the base class.
    if (event->key() == Qt::Key_F6 && (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)) == Qt::NoModifier) {
        moveFocusToRegion(regions(), !(mods & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tab is tried across the frame's regions first; Qt's own focus chain is used only when that
// reports no move.
bool AdaptiveShell::focusNextPrevChild(bool next) {
    return moveFocusThrough(regions(), next) || QWidget::focusNextPrevChild(next);
}

// Chooses the form from the width class: compact shows the bottom bar, expanded and large show the
// extended rail, and any other class shows the narrow rail. It runs on every resize, so it does
// not touch the items or the selection.
void AdaptiveShell::relayout() {
    const TvlBreakpoint b = TvlBreakpoints::of(this);
    const bool rail = b != TvlBreakpoint::compact;
    const bool extended = b == TvlBreakpoint::expanded || b == TvlBreakpoint::large;
    usesRail_ = rail;
    railExtended_ = extended;
    setShownWithWindow(rail_, rail);
    setShownWithWindow(railDivider_, rail);
    setShownWithWindow(bottomBar_, !rail);
    // Crossing a width only changes how the rail is drawn: the destinations, the selection and the app bar stay. A
    // hidden rail stays as it was: a window that narrows to the bottom bar and widens again shows the rail it left,
    // and only a rail that shows in the other form is laid out again.
    if (rail && rail_->isExtended() != railExtended_) {
        // railExtended_ is the form wanted, isExtended() the form last drawn. The header is
        // rebuilt along with the rail because its alignment, margins and workspace name depend on
        // the same flag.
        rail_->setExtended(railExtended_);
        buildRailHeader();
    }
}

// Fills the three lists before anything is drawn from them. The bars report picks as bare indexes,
// which the handlers look up in railDestinations_ and primary_, so each bar's items must be built
// from the same list in the same order.
void AdaptiveShell::refresh() {
    const Workspace w = config_.workspace;
    primary_ = TvlDestinations::primaryFor(w, config_.mode);
    overflow_ = TvlDestinations::overflowFor(w, config_.mode);
    railDestinations_ = TvlDestinations::forWorkspace(w, config_.mode);
    buildAppBar();
    buildRailHeader();

    // Needed besides the call in relayout, which skips a hidden rail. While the bottom bar shows,
    // railExtended_ is false, so a refresh then puts the hidden rail into its narrow form,
    // matching the header just built.
    rail_->setExtended(railExtended_);
    rail_->setItems(navItems(railDestinations_, false));
    rail_->setSelectedIndex(railSelectedIndex(railDestinations_, config_.location, w));

    QList<NavItem> bottom = navItems(primary_, true);
    const TvlIcon more = icon(QStringLiteral("keyboard_control"));
    // More goes last, which puts it at index primary_.size(); compactSelectedIndex and
    // onBottomPicked both count on that position.
    bottom.append({more, more, QStringLiteral("More"), QStringLiteral("More sections")});
    bottomBar_->setItems(bottom);
    bottomBar_->setSelectedIndex(compactSelectedIndex(primary_, config_.location, w));
}

// Clears the actions before adding them, so repeated refreshes do not pile up buttons. The switch
// button's icon and text name the workspace it leads to, not the current one.
void AdaptiveShell::buildAppBar() {
    const Workspace w = config_.workspace;
    const auto current = TvlDestinations::forLocation(config_.location, w);
    appBar_->setTitle(current ? current->label : QStringLiteral("Tarvolin"));
    appBar_->clearActions();
    if (config_.onSwitchWorkspace) {
        const bool coach = w == Workspace::coach;
        QToolButton* b = appBar_->addAction(
            icon(coach ? QStringLiteral("person_outline") : QStringLiteral("badge_outlined")),
            coach ? QStringLiteral("Switch to your own training") : QStringLiteral("Switch to coaching"), [this] {
                if (config_.onSwitchWorkspace) config_.onSwitchWorkspace();
            });
        b->setObjectName(QStringLiteral("appBarSwitch"));
    }
    QToolButton* search = appBar_->addAction(icon(QStringLiteral("search")), QStringLiteral("Search  (Ctrl+K)"), [this] {
        if (config_.onSearch) config_.onSearch();
    });
    search->setObjectName(QStringLiteral("appBarSearch"));
}

void AdaptiveShell::buildRailHeader() {
    // Extended, the header lines up with the entries' icons; compact, it is centred in the narrow rail.
    auto* header = static_cast<QVBoxLayout*>(railHeader_->layout());
    const Qt::Alignment align = railExtended_ ? Qt::AlignLeft : Qt::AlignHCenter;
    header->setContentsMargins(railExtended_ ? 24 : 0, 16, 0, 16);
    // The casts give the list's elements one common type, which the braces need for the loop to
    // compile.
    for (QWidget* w : {railMark_, static_cast<QWidget*>(railWorkspace_), static_cast<QWidget*>(railSwitch_)}) {
        header->setAlignment(w, align);
    }
    const bool coach = config_.workspace == Workspace::coach;
    railWorkspace_->setText(coach ? QStringLiteral("COACH") : QStringLiteral("INDIVIDUAL"));
    // The name shows only beside full labels. The switch below it stays in both forms, provided
    // that switching is possible at all.
    railWorkspace_->setVisible(railExtended_);
    railSwitch_->setVisible(static_cast<bool>(config_.onSwitchWorkspace));
    railSwitch_->setGlyph(icon(coach ? QStringLiteral("person_outline") : QStringLiteral("badge_outlined")));
    const QString tip = coach ? QStringLiteral("Switch to your own training") : QStringLiteral("Switch to coaching workspace");
    railSwitch_->setToolTip(tip);
    railSwitch_->setAccessibleName(tip);
}

// With three primary destinations, 0 to 2 select one, 3 opens the sheet, and anything else, such
// as -1, is ignored.
void AdaptiveShell::onBottomPicked(int index) {
    if (index >= 0 && index < primary_.size()) {
        if (config_.onSelect) config_.onSelect(primary_[index]);
    } else if (index == primary_.size()) {
        // Picking More keeps the current selection; the sheet decides where to go.
        bottomBar_->setSelectedIndex(compactSelectedIndex(primary_, config_.location, config_.workspace));
        showMoreSheet();
    }
}

// Lists the overflow destinations as rows, built anew at each opening so that they follow the
// current workspace and mode.
void AdaptiveShell::showMoreSheet() {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("moreSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* heading = new SectionLabel(QStringLiteral("MORE SECTIONS"), content);
    heading->setTone(SectionLabel::Tone::muted);
    heading->setContentsMargins(20, 8, 20, 12);
    column->addWidget(heading);

    auto addRow = [&](const TvlIcon& glyph, const QString& title, const std::optional<QString>& subtitle,
                      std::function<void()> action) {
        auto* tile = new ListTile(content);
        tile->setLeading(glyph);
        tile->setTitle(title);
        if (subtitle) tile->setSubtitle(*subtitle);
        tile->setObjectName(QStringLiteral("moreRow_") + title);
        column->addWidget(tile);
        // `action` is captured by copy because the click comes long after this method has
        // returned. moreSheet_ is read through `this` at that time, since it is assigned only
        // after the rows are made.
        connect(tile, &ListTile::clicked, this, [this, action] {
            // Close first, then navigate, so the new screen is built under no sheet.
            if (moreSheet_) moreSheet_->close();
            action();
        });
    };
    bool hasSettings = false;
    for (const TvlDestination& d : overflow_) {
        hasSettings = hasSettings || d.key == kSettingsKey;
        // `d` is copied as well: a refresh while the sheet is open replaces overflow_, and a
        // reference into it would dangle.
        addRow(d.icon, d.label, d.description, [this, d] {
            if (config_.onSelect) config_.onSelect(d);
        });
    }
    // Settings stays reachable when the overflow does not list it. This row goes through
    // onOpenSettings, which may change the workspace first, whereas a listed one is an ordinary
    // onSelect.
    if (!hasSettings) {
        addRow(icon(QStringLiteral("settings_outlined")), QStringLiteral("Settings"), std::nullopt, [this] {
            if (config_.onOpenSettings) config_.onOpenSettings();
        });
    }
    column->addStretch(0);
    BottomSheetOptions options;
    options.dragHandle = true;
    options.scrollable = true;
    moreSheet_ = OverlayHost::of(this).showBottomSheet(content, options);
}

// --- HomeShell -----------------------------------------------------------------------------------------------------

void HomeShell::setSearchHandler(std::function<void(QWidget*)> handler) { searchHandler() = std::move(handler); }

// The rebuild at the end configures the frame at once, with an empty location that
// shownDestination resolves.
HomeShell::HomeShell(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("homeShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shell_ = new AdaptiveShell(this);
    layout->addWidget(shell_);
    rebuild();
}

void HomeShell::setLocation(const QString& location) {
    location_ = location;
    rebuild();
}

// Works out the whole configuration afresh each time. Running it again for the same state is
// cheap: setConfig skips the refresh when nothing visible differs, and shownKey_ keeps the screen
// that is there.
void HomeShell::rebuild() {
    const Workspace workspace = watch(activeWorkspaceProvider);
    const bool canSwitch = watch(canSwitchWorkspaceProvider);
    const ExperienceMode mode = watch(experienceModeProvider);
    const TvlDestination shown = shownDestination(location_, workspace, mode);

    AdaptiveShell::Config c;
    c.workspace = workspace;
    c.mode = mode;
    // The resolved route is passed rather than location_, so the selection and the title agree
    // with the screen even when location_ is empty or unknown.
    c.location = shown.route;
    c.onSelect = [this](const TvlDestination& d) { setLocation(d.route); };
    // The handler is looked up at the click, so one set after this widget was built is still
    // found; without one, the search does nothing.
    c.onSearch = [this] {
        if (searchHandler()) searchHandler()(this);
    };
    // Leaving the callback empty is what removes the switch from both the app bar and the rail
    // header.
    if (canSwitch) {
        c.onSwitchWorkspace = [this] {
            notifier(activeWorkspaceProvider).toggle();
            // The old route may name nothing in the other workspace, so it is dropped and the
            // location resolved anew there.
            setLocation(QString());
        };
    }
    c.onOpenSettings = [this] {
        // The workspace changes before the location does, so that the settings route is resolved
        // in the individual workspace.
        if (read(activeWorkspaceProvider) != Workspace::individual) {
            notifier(activeWorkspaceProvider).set(Workspace::individual);
        }
        setLocation(QStringLiteral("/settings"));
    };
    shell_->setConfig(std::move(c));

    // Compares destinations, not locations: a change of mode, or another location under the same
    // destination, updates the frame but keeps the screen and its state.
    if (shown.key == shownKey_) return;
    if (shownKey_.isEmpty() && !firstScreenDue_) {
        // The frame comes first in a turn of its own; the first screen, which builds and measures far more, follows
        // in the next, so neither holds the window up for long.
        firstScreenDue_ = true;
        // Until then the window has nothing to show for it (see PendingContent).
        PendingContent::instance().setWaiting(this, true);
        // Another rebuild may come before this timer fires. It finds firstScreenDue_ set and
        // builds the screen itself; the timer's own call then sees a matching shownKey_ and
        // returns above.
        QTimer::singleShot(0, this, [this] { rebuild(); });
        return;
    }
    shownKey_ = shown.key;
    shell_->setBody(createDestinationScreen(shown, scope()));
    // Cleared only after the body is in place, because the main window may present itself as soon
    // as nothing is waiting. On later screens there is no wait of this widget left to end.
    PendingContent::instance().setWaiting(this, false);
}

}  // namespace tvl
