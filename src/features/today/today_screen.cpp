#include "features/today/today_screen.h"

#include "domain/time/date_range.h"
#include "features/today/dashboard_layout_sheet.h"
#include "features/today/today_cards.h"
#include "features/today/today_texts.h"
#include "platform/text/error_text.h"
#include "platform/futures.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/load_failure.h"
#include "platform/ui/page_background.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/dashboard/dashboard_providers.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/nutrition/water_providers.h"
#include "state/progress/progress_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/settings/settings_providers.h"
#include "state/training/workout_history_providers.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Wide windows keep the column readable rather than stretching a line of text across the whole page.
constexpr int kMaxContentWidth = 880;

}  // namespace

// The greeting and the long date, worked out from the clock each time they are set; bars while the profile loads.
class TodayGreeting final : public QWidget {
    Q_OBJECT
public:
    explicit TodayGreeting(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("todayGreeting"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        hello_ = new StyledLabel(QString(), &TvlTextTheme::headlineMedium, &TvlPalette::text, this);
        hello_->setObjectName(QStringLiteral("todayGreetingText"));
        column->addWidget(hello_);
        date_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this);
        date_->setObjectName(QStringLiteral("todayDate"));
        column->addWidget(date_);
        nameBar_ = new SkeletonBar(28, 0.45, this);
        dateBar_ = new SkeletonBar(14, 0.25, this);
        column->addWidget(nameBar_);
        column->addWidget(dateBar_);
        setName(std::nullopt, QDateTime());
    }

    // The greeting for `name` at `now` (local time); none shows the bars.
    void setName(const std::optional<QString>& name, const QDateTime& now) {
        const bool known = name.has_value();
        hello_->setVisible(known);
        date_->setVisible(known);
        nameBar_->setVisible(!known);
        dateBar_->setVisible(!known);
        if (!known) return;
        hello_->setText(greetingPrefix(now.time().hour()) + *name);
        date_->setText(weekdayDate(now.date()));
    }

private:
    QLabel* hello_ = nullptr;
    QLabel* date_ = nullptr;
    SkeletonBar* nameBar_ = nullptr;
    SkeletonBar* dateBar_ = nullptr;
};

TodayScreen::TodayScreen(ProviderScope& scope, TodayHooks hooks, QWidget* parent)
    : ConsumerWidget(scope, parent), hooks_(std::make_shared<const TodayHooks>(std::move(hooks))) {
    setObjectName(QStringLiteral("todayScreen"));
    // The screen fills all of itself (see paintEvent), so the window does not paint its background under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    states_ = new QStackedLayout(this);
    states_->setContentsMargins(0, 0, 0, 0);

    auto* waitingPage = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waitingPage);
    waiting_ = new CircularProgress(32, waitingPage);
    waiting_->setObjectName(QStringLiteral("todayWaiting"));
    waitingLayout->addWidget(waiting_, 0, Qt::AlignCenter);
    states_->addWidget(waitingPage);

    auto* failedPage = new QWidget(this);
    auto* failedLayout = new QVBoxLayout(failedPage);
    failedLayout->setContentsMargins(24, 24, 24, 24);
    failed_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, failedPage);
    failed_->setObjectName(QStringLiteral("todayProfileError"));
    failed_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    failed_->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(failed_, 0, Qt::AlignCenter);
    states_->addWidget(failedPage);

    // A file whose onboarding is done but which holds no profile (edited by hand, or made by another tool): the
    // profile would never come, so the screen says what is missing and how to go on instead of waiting.
    noProfile_ = new QWidget(this);
    noProfile_->setObjectName(QStringLiteral("todayNoProfile"));
    auto* noProfileLayout = new QVBoxLayout(noProfile_);
    noProfileLayout->setContentsMargins(24, 24, 24, 24);
    noProfileLayout->addStretch(1);
    auto* missing = new StyledLabel(
        QStringLiteral("This database holds no profile, so Today has nothing to show. Set up your profile to go on; "
                       "everything else in the database stays as it is."),
        &TvlTextTheme::bodyMedium, &TvlPalette::text, noProfile_);
    missing->setObjectName(QStringLiteral("todayNoProfileText"));
    missing->setWordWrap(true);
    missing->setAlignment(Qt::AlignCenter);
    // Across the page's width, not aligned: an aligned label keeps its one-line size hint and is cut when it wraps.
    noProfileLayout->addWidget(missing);
    noProfileLayout->addSpacing(16);
    setUpProfile_ = new TvlButton(QStringLiteral("Set up your profile"), TvlButton::Variant::filled, noProfile_);
    setUpProfile_->setObjectName(QStringLiteral("todaySetUpProfile"));
    noProfileLayout->addWidget(setUpProfile_, 0, Qt::AlignHCenter);
    setUpFailed_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, noProfile_);
    setUpFailed_->setObjectName(QStringLiteral("todaySetUpProfileError"));
    setUpFailed_->setWordWrap(true);
    setUpFailed_->setAlignment(Qt::AlignCenter);
    setUpFailed_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUpFailed_->hide();
    noProfileLayout->addSpacing(8);
    noProfileLayout->addWidget(setUpFailed_);
    noProfileLayout->addStretch(1);
    // Out of the stack until a file without a profile needs it: the stack measures every page it holds, this one's
    // wrapped text too, at each layout.
    noProfile_->hide();
    connect(setUpProfile_, &QAbstractButton::clicked, this, &TodayScreen::setUpProfile);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("todayScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control, and the focused one is scrolled into view; the area is no stop itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->installEventFilter(this);
    auto* page = new PageBackground(scroll_);
    auto* centre = new QHBoxLayout(page);
    content_ = new QWidget(page);
    content_->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(1);
    centre->addWidget(content_, 100);
    centre->addStretch(1);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    greeting_ = new TodayGreeting(content_);
    column_->addWidget(greeting_);
    column_->addSpacing(12);
    failure_ = new TvlLoadFailure(content_);
    failure_->setObjectName(QStringLiteral("todayLoadFailure"));
    column_->addWidget(failure_);
    column_->addSpacing(20);
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setSpacing(0);
    column_->addLayout(cardsLayout_);
    column_->addSpacing(8);
    arrange_ = new TvlButton(QStringLiteral("Arrange this screen"), TvlButton::Variant::text, content_);
    arrange_->setObjectName(QStringLiteral("todayArrange"));
    arrange_->setGlyph(icon(u"tune"));
    column_->addWidget(arrange_, 0, Qt::AlignLeft);
    column_->addSpacing(56);
    column_->addStretch(1);
    scroll_->setWidget(page);
    states_->addWidget(scroll_);
    states_->setCurrentWidget(scroll_);
    connect(arrange_, &QPushButton::clicked, this, &TodayScreen::openLayoutSheet);

    clockTimer_.setInterval(clockRefreshMs);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        scheduleRebuild();
        for (TodayCardView* card : cardViews()) card->refreshTimes();
    });
    clockTimer_.start();
    applyInset();
    builtMinute_ = read(clockProvider)->nowMs() / 60000;
    rebuild();
}

TodayScreen::~TodayScreen() = default;

QList<TodayCardView*> TodayScreen::cardViews() const {
    QList<TodayCardView*> out;
    for (DashboardCard card : shown_) {
        if (TodayCardView* view = cards_.value(card)) out.append(view);
    }
    return out;
}

void TodayScreen::rebuild() {
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    // Until the profile is read the cards show what holds without one; they read their values again after it.
    PendingContent::instance().setWaiting(this, profile.isLoading());
    const QDate today = watch(currentDayProvider);
    if (day_.isValid() && today != day_) followDiaryToToday(day_);
    day_ = today;

    if (profile.hasError()) {
        failed_->setText(QStringLiteral("Your profile could not be read. ") + profile.errorText());
        states_->setCurrentIndex(1);
        return;
    }
    if (profile.hasData() && !profile.value()) {
        if (states_->indexOf(noProfile_) < 0) states_->addWidget(noProfile_);
        states_->setCurrentWidget(noProfile_);
        return;
    }
    states_->setCurrentWidget(scroll_);
    const std::shared_ptr<const Clock> clock = read(clockProvider);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    greeting_->setName(profile.hasData() ? std::optional<QString>(profile.value()->displayName) : std::nullopt, now);

    failure_->setValues(watch(workoutHistoryProvider), watch(measurementTracksProvider), watch(diaryDayProvider));

    const AsyncValue<DashboardLayout>& layout = watch(dashboardLayoutProvider);
    const DashboardLayout entries = layout.hasData() ? layout.value() : defaultDashboardLayout();
    QList<DashboardCard> shown;
    for (const DashboardEntry& e : entries) {
        if (e.enabled) shown.append(e.card);
    }
    applyLayout(shown);
}

void TodayScreen::applyLayout(const QList<DashboardCard>& shown) {
    if (laidOut_ && shown == shown_) return;
    laidOut_ = true;
    // A card switched off goes with its subscriptions; one switched on starts reading its values now.
    for (DashboardCard card : allDashboardCards()) {
        if (!shown.contains(card) && cards_.contains(card)) delete cards_.take(card).data();
    }
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) delete item;
    shown_.clear();
    for (DashboardCard card : shown) {
        QPointer<TodayCardView>& view = cards_[card];
        if (!view) view = makeTodayCard(card, scope(), hooks_, content_);
        shown_.append(card);
        if (!view) {
            cards_.remove(card);
            continue;
        }
        cardsLayout_->addWidget(view);
        // The gap stays when the card draws nothing.
        cardsLayout_->addSpacing(12);
    }
    // Tab follows the order on the screen: the cards' controls from top to bottom, then the Arrange button. Every
    // card frame and button is placed, also those that take no focus now (a card becomes tappable once a session
    // runs), so each keeps its place when it starts taking the focus.
    QWidget* previous = nullptr;
    for (TodayCardView* view : cardViews()) {
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (!qobject_cast<TvlCard*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    if (previous) QWidget::setTabOrder(previous, arrange_);
}

void TodayScreen::followDiaryToToday(QDate endedDay) {
    // The food card shows the diary's day. A diary that was on the day that has just ended moves on to the new
    // one, so "Food today" never shows yesterday; a day the user chose on purpose is left alone. While the diary
    // itself is open over this screen it keeps its day until the user comes back here.
    if (read(diaryDateProvider).date() != endedDay) return;
    if (isVisible()) notifier(diaryDateProvider).today();
    else followPending_ = endedDay;
}

void TodayScreen::setUpProfile() {
    setUpProfile_->setEnabled(false);
    setUpFailed_->hide();
    notifier(profileSetupRequestProvider).request();
    // The settings change takes the window to the onboarding; this screen goes with the shell.
    whenDone(
        read(settingsRepositoryProvider)->reopenOnboarding(), this, [] {},
        [this](std::exception_ptr e) {
            setUpProfile_->setEnabled(true);
            setUpFailed_->setText(QStringLiteral("The profile step could not be opened: ") + errorText(e));
            setUpFailed_->show();
        });
}

void TodayScreen::openLayoutSheet() { showDashboardLayoutSheet(this, scope()); }

void TodayScreen::applyInset() {
    const int inset = TvlBreakpoints::pageInset(TvlBreakpoints::of(this));
    if (auto* centre = content_->parentWidget()->layout()) centre->setContentsMargins(inset, inset, inset, inset);
}

bool TodayScreen::eventFilter(QObject* watched, QEvent* event) {
    // The inset follows the window's width. It is set as the scroll area takes its new size, before the area sizes
    // the page, so that the page is laid out once, at its new width with its new inset; this screen's own resize
    // event comes after its layout has resized the area, and the page would be laid out with the old inset first.
    if (watched == scroll_ && event->type() == QEvent::Resize) applyInset();
    return ConsumerWidget::eventFilter(watched, event);
}

void TodayScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    applyInset();
    if (followPending_.isValid()) {
        if (read(diaryDateProvider).date() == followPending_) notifier(diaryDateProvider).today();
        followPending_ = QDate();
    }
    // Coming back to the screen (from a page pushed over it, or from another destination) redoes the texts that
    // follow the clock. They follow it by the minute: a screen shown for the first time in the minute it was built
    // in, as the shell's first screen is, shows them as they were just made.
    const qint64 minute = read(clockProvider)->nowMs() / 60000;
    const bool fresh = !shownBefore_ && minute == builtMinute_;
    shownBefore_ = true;
    if (fresh) return;
    notifier(currentDayProvider).refresh();
    scheduleRebuild();
    for (TodayCardView* card : cardViews()) card->refreshTimes();
}

void TodayScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

TodayDestination::TodayDestination(ProviderScope& scope, TodayHooks hooks, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen_today"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(this);
    layout->addWidget(pages_);
    home_ = new TodayScreen(scope, std::move(hooks));
    pages_->setBase(home_);
}

}  // namespace tvl

#include "today_screen.moc"
