/*
 * Shows a coach's booked sessions either as a fortnight list grouped by day or as a month grid
 * with the chosen day's sessions under it. Providers hold the mode, the month and the sessions;
 * button clicks only write to them, and rebuild() watches them and fills the widgets, so it is the
 * one place where the screen's content is decided. The chosen day is the exception: the screen
 * keeps it itself, and choose() asks for a rebuild by hand. Sessions are placed by local calendar
 * day, and the grid looks up its counts by the same localDayNumber() key that rebuild() stores
 * them under.
 */
#include "features/coach/schedule/schedule_screen.h"

#include "domain/time/date_range.h"
#include "features/coach/coach_openers.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_providers.h"
#include "state/coaching/coach_schedule_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace tvl {

namespace {

// Pixels. cellRect() and sizeHint() both build on these three, so the height the grid asks for
// matches the rows it paints.
constexpr int kScheduleCellHeight = 46;
constexpr int kScheduleHeaderHeight = 24;
constexpr int kScheduleGap = 4;

// The stored start is in milliseconds since the epoch. Converting to local time here matters for
// more than display: callers take date() from the result to decide which day a session belongs to.
QDateTime scheduleStart(const ScheduledSession& s) { return QDateTime::fromMSecsSinceEpoch(s.startsAt).toLocalTime(); }

// The end is worked out from the duration, so 07:05 with 45 minutes gives "07:05–07:50". A session
// that runs past midnight shows only the time of its end: 23:30 with 60 minutes gives
// "23:30–00:30".
QString scheduleSpan(const ScheduledSession& s) {
    const QDateTime start = scheduleStart(s);
    return scheduleTime(start) + QStringLiteral("–") + scheduleTime(start.addSecs(s.durationMinutes * 60));
}

QString scheduleMonthDayText(QDate day) { return QString::number(day.day()) + QLatin1Char(' ') + monthName(day.month()); }

}  // namespace

QString scheduleTime(const QDateTime& time) { return time.toString(QStringLiteral("HH:mm")); }

// Only today and the day after get a word; any other day, a past one included, falls through to
// the weekday and date in capitals.
QString scheduleDayLabel(QDate day, QDate today) {
    const qint64 days = daysBetween(today, day);
    if (days == 0) return QStringLiteral("TODAY");
    if (days == 1) return QStringLiteral("TOMORROW");
    return (weekdayName(day.dayOfWeek()) + QLatin1Char(' ') + shortDate(day)).toUpper();
}

// Counts the blank cells before the 1st plus the days, rounded up to whole weeks by the + 6. A
// 28-day February that starts on a Monday gives (0 + 28 + 6) / 7 = 4; a 31-day month that starts
// on a Saturday gives (5 + 31 + 6) / 7 = 6. `month` must be the first of the month, because its
// weekday is taken as the offset.
int scheduleGridRows(QDate month) {
    const int lead = month.dayOfWeek() - 1;
    return (lead + month.daysInMonth() + 6) / 7;
}

QList<ScheduleLine> scheduleLines(const QList<ScheduledSession>& sessions, const QHash<QString, QString>& names,
                                  QDate today) {
    // The ordered map puts the days in ascending order whatever order the sessions come in. Within
    // a day the incoming order is kept, so the caller has to pass them sorted by start.
    std::map<QDate, QList<ScheduledSession>> byDay;
    for (const ScheduledSession& s : sessions) byDay[scheduleStart(s).date()].append(s);
    QList<ScheduleLine> lines;
    for (const auto& [day, daySessions] : byDay) {
        // The "day:" prefix keeps a heading's key apart from the session keys, which are bare
        // uuids. A heading carries no session, and that is how the model and openActions() tell it
        // from a booking.
        lines.append({QStringLiteral("day:") + day.toString(Qt::ISODate), scheduleDayLabel(day, today), std::nullopt, {}});
        for (const ScheduledSession& s : daySessions) {
            // The fallback name also covers the time before the client summaries have loaded, when
            // `names` is still empty.
            lines.append({s.uuid, {}, s, names.value(s.clientUuid, QStringLiteral("Unknown client"))});
        }
    }
    return lines;
}

// --- the month grid -------------------------------------------------------------------------------------------------

ScheduleMonthGrid::ScheduleMonthGrid(QWidget* parent) : QWidget(parent) {
    // Without a strong focus policy the grid would get no key presses, and the arrow keys handled
    // below would do nothing.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("scheduleGrid"));
}

// Takes everything the grid draws in one call. The name hides QWidget::show(), so a call without
// arguments on this class does not compile.
void ScheduleMonthGrid::show(QDate month, const QHash<qint64, int>& counts, QDate today, std::optional<QDate> selected) {
    const bool newMonth = month != month_;
    month_ = month;
    counts_ = counts;
    today_ = today;
    selected_ = selected;
    // The cursor survives a refresh of the same month, so choosing a day, which rebuilds the
    // screen, does not throw the keyboard position away. On a change of month it goes to today if
    // that month holds it, otherwise to the first.
    if (newMonth || !cursor_.isValid() || cursor_.year() != month.year() || cursor_.month() != month.month()) {
        const bool todayHere = today.year() == month.year() && today.month() == month.month();
        cursor_ = todayHere ? today : month;
    }
    // The whole grid is a single widget, so its accessible name stands for the day under the
    // cursor. It is set again here because the counts may have changed even if the cursor has not.
    setAccessibleName(dayLabel(cursor_));
    // Months need four to six rows, so the size hint can differ from that of the month shown
    // before.
    updateGeometry();
    update();
}

void ScheduleMonthGrid::setCursor(QDate day) {
    // A day outside the shown month is ignored. This is what stops the arrow keys at the edges:
    // Left on the 1st, or Down on the 28th of a 30-day month, leaves the cursor where it was.
    if (!month_.isValid() || day.year() != month_.year() || day.month() != month_.month()) return;
    cursor_ = day;
    setAccessibleName(dayLabel(cursor_));
    update();
}

QString ScheduleMonthGrid::dayLabel(QDate day) const {
    // Days without sessions are absent from the hash, and value() then gives 0.
    const int n = counts_.value(localDayNumber(day));
    return scheduleMonthDayText(day) + QStringLiteral(", ") +
           (n == 0 ? QStringLiteral("nothing booked") : QString::number(n) + QStringLiteral(" booked"));
}

// The number of blank cells before the 1st. Qt counts Monday as 1, so a month that starts on a
// Saturday (6) has five.
int ScheduleMonthGrid::lead() const { return month_.isValid() ? month_.dayOfWeek() - 1 : 0; }

// Painting and hit testing both go through this. For the 7th of a month that starts on a Saturday
// the index is 5 + 7 - 1 = 11, which is row 1, column 4, a Friday. In a grid 350 wide the cell
// then starts at x = 4 * 50 + 2 = 202, is 46 wide, and its top is 24 + 1 * 50 = 74.
QRect ScheduleMonthGrid::cellRect(QDate day) const {
    const int index = lead() + day.day() - 1;
    const int row = index / 7;
    const int column = index % 7;
    const double w = width() / 7.0;
    return QRect(static_cast<int>(column * w) + 2, kScheduleHeaderHeight + row * (kScheduleCellHeight + kScheduleGap),
                 static_cast<int>(w) - 4, kScheduleCellHeight);
}

// Tests each day's own rectangle instead of reversing the arithmetic, so the gaps between cells,
// the weekday header and the blank cells all give an invalid date.
QDate ScheduleMonthGrid::dayAt(const QPoint& pos) const {
    if (!month_.isValid()) return {};
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day(month_.year(), month_.month(), d);
        if (cellRect(day).contains(pos)) return day;
    }
    return {};
}

QSize ScheduleMonthGrid::sizeHint() const {
    // Before show() has set a month, room for the tallest case is asked for: 24 + 6 * 50 = 324
    // pixels.
    const int rows = month_.isValid() ? scheduleGridRows(month_) : 6;
    return {7 * 48, kScheduleHeaderHeight + rows * (kScheduleCellHeight + kScheduleGap)};
}

// Columns may shrink but rows have a fixed height, so the minimum height is the full height;
// anything less would cut off the last week.
QSize ScheduleMonthGrid::minimumSizeHint() const { return {7 * 36, sizeHint().height()}; }

void ScheduleMonthGrid::paintEvent(QPaintEvent*) {
    if (!month_.isValid()) return;
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width() / 7.0;
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    painter.setFont(small);
    painter.setPen(p.textMuted);
    for (int c = 0; c < 7; ++c) {
        // Column 0 is weekday 1, Monday, in line with lead().
        painter.drawText(QRectF(c * w, 0, w, kScheduleHeaderHeight), Qt::AlignCenter, shortWeekdayName(c + 1));
    }
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day(month_.year(), month_.month(), d);
        const QRect cell = cellRect(day);
        const bool isToday = day == today_;
        const bool isSelected = selected_ && *selected_ == day;
        // Selection wins over today for the box. Today's number is still bold and in the accent
        // colour further down, so both can be seen on one day.
        if (isSelected) {
            QColor fill = p.accent;
            fill.setAlphaF(0.18F);
            painter.setBrush(fill);
            painter.setPen(QPen(p.accent, 1));
        } else if (isToday) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(p.borderStrong, 1));
        } else {
            // Both have to be cleared explicitly, because the dots of an earlier day leave an
            // accent brush on the painter.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(Qt::NoPen);
        }
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its
        // straight edges sharp under antialiasing.
        painter.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The ring marks the keyboard position, which is separate from the selected day, and shows
        // only while the grid has focus.
        if (day == cursor_ && hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(p.accent, 2));
            painter.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 6, 6);
        }
        QFont number = font();
        number.setBold(isToday);
        painter.setFont(number);
        painter.setPen(isToday ? p.accent : p.text);
        const QRect top(cell.left(), cell.top() + 4, cell.width(), cell.height() / 2);
        painter.drawText(top, Qt::AlignCenter, QString::number(d));
        const int n = counts_.value(localDayNumber(day));
        // Three quarters down the cell, less half a dot: 46 * 3 / 4 - 2 = 32 pixels below its top,
        // clear of the number, which is centred in the box from 4 to 27.
        const int dotsY = cell.top() + cell.height() * 3 / 4 - 2;
        // More than three sessions are written as a figure. It uses the pen of the day number, so
        // today's count takes the accent colour as well.
        if (n > 3) {
            QFont bold = small;
            bold.setBold(true);
            painter.setFont(bold);
            painter.drawText(QRect(cell.left(), dotsY - 8, cell.width(), 16), Qt::AlignCenter, QString::number(n));
        } else if (n > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.accent);
            // Dots are 4 wide with gaps of 3, hence the step of 7 in the loop. Three dots span 3 *
            // 4 + 2 * 3 = 18, so the first begins 9 left of the centre.
            const int span = n * 4 + (n - 1) * 3;
            int x = cell.center().x() - span / 2;
            for (int i = 0; i < n; ++i, x += 7) painter.drawEllipse(QRect(x, dotsY, 4, 4));
        }
    }
}

void ScheduleMonthGrid::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left: step = -1; break;
        case Qt::Key_Right: step = 1; break;
        case Qt::Key_Up: step = -7; break;
        case Qt::Key_Down: step = 7; break;
        // These only announce the day. Whether that opens or closes it is decided by the screen,
        // in choose().
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (cursor_.isValid()) Q_EMIT dayChosen(cursor_);
            return;
        // Other keys go to the base class, so Tab, Escape and the like keep their usual effect.
        default: QWidget::keyPressEvent(event); return;
    }
    // A step of seven stays in the same weekday column. Steps that leave the month are dropped by
    // setCursor().
    setCursor(cursor_.addDays(step));
}

void ScheduleMonthGrid::mousePressEvent(QMouseEvent* event) {
    const QDate day = dayAt(event->pos());
    if (!day.isValid()) return;
    setFocus(Qt::MouseFocusReason);
    // The cursor moves before the signal goes out, so the arrow keys continue from the clicked day
    // after the rebuild that the signal causes.
    setCursor(day);
    Q_EMIT dayChosen(day);
}

// --- the screen -----------------------------------------------------------------------------------------------------

CoachScheduleScreen::CoachScheduleScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("schedule"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(8);
    modes_ = new SegmentedButton(this);
    modes_->setObjectName(QStringLiteral("scheduleModes"));
    // The order of the segments is relied on elsewhere: index 0 is the fortnight and 1 the month,
    // here, in the pages added to pages_ and in rebuild().
    modes_->addSegment(QStringLiteral("Next fortnight"), icon(QStringLiteral("list")));
    modes_->addSegment(QStringLiteral("Month"), icon(QStringLiteral("calendar_month")));
    col->addWidget(modes_, 0, Qt::AlignLeft);
    connect(modes_, &SegmentedButton::changed, this, [this] {
        // Only the provider is written. The page itself changes when rebuild() sees the new value.
        if (modes_->selectedIndex() >= 0) notifier(scheduleShowsMonthProvider).set(modes_->selectedIndex() == 1);
    });
    pages_ = new QStackedLayout;
    col->addLayout(pages_, 1);

    // The fortnight.
    auto* upcomingPage = new QWidget(this);
    upcomingStates_ = new QStackedLayout(upcomingPage);
    upcoming_ = new RowListView(upcomingPage);
    upcoming_->setObjectName(QStringLiteral("scheduleUpcoming"));
    lines_ = new ScheduleLinesModel(
        [](const ScheduleLine& l) { return l.key; },
        [](const ScheduleLine& l, int role) -> QVariant {
            // A heading line answers just the headline and accessible text roles. Returning here
            // also guards the switch below, which dereferences the session.
            if (!l.session) {
                return role == RowDelegate::headlineRole || role == Qt::AccessibleTextRole ? QVariant(l.heading)
                                                                                            : QVariant();
            }
            switch (role) {
                case RowDelegate::headlineRole: return scheduleSpan(*l.session) + QStringLiteral("   ") + l.clientName;
                case RowDelegate::supportingRole: return l.session->location.value_or(QString());
                case Qt::AccessibleTextRole:
                    // Screen readers get commas where the visible headline uses spaces, and the
                    // location in the same sentence.
                    return scheduleSpan(*l.session) + QStringLiteral(", ") + l.clientName +
                           (l.session->location ? QStringLiteral(", ") + *l.session->location : QString());
                default: return {};
            }
        },
        this);
    upcoming_->setModel(lines_);
    connect(upcoming_, &RowListView::rowChosen, this, [this](int row) { openActions(row); });
    upcomingStates_->addWidget(upcoming_);
    empty_ = new EmptyState(QStringLiteral("event"), QStringLiteral("Nothing booked in the next fortnight"),
                            QStringLiteral("Sessions are booked from a client's own page, which is what keeps each "
                                           "booking attached to the right person."),
                            upcomingPage);
    empty_->setObjectName(QStringLiteral("scheduleEmpty"));
    upcomingStates_->addWidget(empty_);
    upcomingError_ = plainLabel(QString(), upcomingPage, QStringLiteral("scheduleError"));
    upcomingError_->setAlignment(Qt::AlignCenter);
    upcomingError_->setWordWrap(true);
    upcomingError_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    upcomingStates_->addWidget(upcomingError_);
    pages_->addWidget(upcomingPage);

    // The month.
    auto* monthPage = new QWidget(this);
    auto* monthCol = new QVBoxLayout(monthPage);
    monthCol->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* previous = new IconButton(icon(QStringLiteral("chevron_left")), QStringLiteral("Previous month"), monthPage);
    previous->setObjectName(QStringLiteral("schedulePrevious"));
    auto* next = new IconButton(icon(QStringLiteral("chevron_right")), QStringLiteral("Next month"), monthPage);
    next->setObjectName(QStringLiteral("scheduleNext"));
    monthTitle_ = plainLabel(QString(), monthPage, QStringLiteral("scheduleMonthTitle"));
    monthTitle_->setAlignment(Qt::AlignCenter);
    followTextStyle(*monthTitle_, &TvlTextTheme::titleSmall, &TvlPalette::text);
    thisMonth_ = new TvlButton(QStringLiteral("This month"), TvlButton::Variant::text, monthPage);
    thisMonth_->setObjectName(QStringLiteral("scheduleThisMonth"));
    header->addWidget(previous);
    header->addWidget(monthTitle_, 1);
    header->addWidget(next);
    header->addWidget(thisMonth_);
    monthCol->addLayout(header);
    connect(previous, &QToolButton::clicked, this, [this] { notifier(scheduleMonthProvider).shift(-1); });
    connect(next, &QToolButton::clicked, this, [this] { notifier(scheduleMonthProvider).shift(1); });
    connect(thisMonth_, &QPushButton::clicked, this, [this] { notifier(scheduleMonthProvider).today(); });

    monthStates_ = new QStackedLayout;
    monthCol->addLayout(monthStates_, 1);
    auto* scroll = new QScrollArea(monthPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 16);
    grid_ = new ScheduleMonthGrid(body);
    bodyCol->addWidget(grid_);
    connect(grid_, &ScheduleMonthGrid::dayChosen, this, [this](QDate day) { choose(day); });
    countLine_ = plainLabel(QString(), body, QStringLiteral("scheduleCount"));
    followTextStyle(*countLine_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    bodyCol->addWidget(countLine_);
    dayTitle_ = plainLabel(QString(), body, QStringLiteral("scheduleDayTitle"));
    followTextStyle(*dayTitle_, &TvlTextTheme::titleSmall, &TvlPalette::text);
    bodyCol->addWidget(dayTitle_);
    // Unlike the fortnight's model, this one dereferences the session unchecked, so its rows must
    // not include headings. rebuild() fills it with session lines only.
    dayModel_ = new ScheduleLinesModel(
        [](const ScheduleLine& l) { return l.key; },
        [](const ScheduleLine& l, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole:
                    return scheduleTime(scheduleStart(*l.session)) + QStringLiteral("   ") + l.clientName;
                case RowDelegate::supportingRole:
                    return QString::number(l.session->durationMinutes) + QStringLiteral(" min") +
                           (l.session->location ? QStringLiteral(" · ") + *l.session->location : QString());
                default: return {};
            }
        },
        this);
    daySessions_ = new RowListView(body);
    daySessions_->setObjectName(QStringLiteral("scheduleDaySessions"));
    daySessions_->setFitsRows(true);
    daySessions_->setModel(dayModel_);
    bodyCol->addWidget(daySessions_);
    nothingBooked_ = plainLabel(QStringLiteral("Nothing booked."), body, QStringLiteral("scheduleNothingBooked"));
    followTextStyle(*nothingBooked_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    bodyCol->addWidget(nothingBooked_);
    bodyCol->addStretch(1);
    scroll->setWidget(body);
    // The scroll area has to be added first: rebuild() returns to it by index 0 after an error.
    monthStates_->addWidget(scroll);
    monthMessage_ = plainLabel(QString(), monthPage, QStringLiteral("scheduleMonthError"));
    monthMessage_->setAlignment(Qt::AlignCenter);
    monthMessage_->setWordWrap(true);
    monthMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    monthStates_->addWidget(monthMessage_);
    pages_->addWidget(monthPage);
    // Comes last because rebuild() uses the widgets created above without checking them for null.
    scheduleRebuild();
}

CoachScheduleScreen::~CoachScheduleScreen() = default;

// Choosing the selected day again clears the selection, which hides the day's title and list.
void CoachScheduleScreen::choose(QDate day) {
    selected_ = (selected_ && *selected_ == day) ? std::nullopt : std::optional<QDate>(day);
    scheduleRebuild();
}

void CoachScheduleScreen::rebuild() {
    const bool month = watch(scheduleShowsMonthProvider);
    // Brings the button in line when the provider's value did not come from it, for instance on
    // the first build.
    if (modes_->selectedIndex() != (month ? 1 : 0)) modes_->setSelected(month ? 1 : 0);
    pages_->setCurrentIndex(month ? 1 : 0);

    QHash<QString, QString> names;
    // Names are a lookup only. If the summaries are still loading or have failed, the sessions are
    // shown all the same with the fallback name.
    const auto& summaries = watch(clientSummariesProvider(true));
    if (summaries.hasData()) {
        for (const ClientSummary& s : summaries.value()) names.insert(s.client.uuid, s.client.displayName);
    }
    const QDate today = read(clockProvider)->today();

    if (!month) {
        const auto& sessions = watch(upcomingSessionsProvider);
        // An error is tested before data, so it is shown even if an earlier result is at hand.
        // With neither, the page that was last up stays.
        if (sessions.hasError()) {
            upcomingError_->setText(QStringLiteral("Could not load the schedule: ") + sessions.errorText());
            upcomingStates_->setCurrentWidget(upcomingError_);
        } else if (sessions.hasData()) {
            lines_->setRows(scheduleLines(sessions.value(), names, today));
            upcomingStates_->setCurrentWidget(sessions.value().isEmpty() ? static_cast<QWidget*>(empty_) : upcoming_);
        }
        // The month's providers are not reached in this mode, so the sessions of a month are not
        // asked for here.
        return;
    }

    shownMonth_ = watch(scheduleMonthProvider);
    monthTitle_->setText(monthName(shownMonth_.month()) + QLatin1Char(' ') + QString::number(shownMonth_.year()));
    // Hidden while the current month is on show, where it would have nothing to do.
    thisMonth_->setVisible(shownMonth_.year() != today.year() || shownMonth_.month() != today.month());
    const auto& sessions = watch(scheduleMonthSessionsProvider);
    if (sessions.hasError()) {
        monthMessage_->setText(QStringLiteral("The month could not be read: ") + sessions.errorText());
        followTextStyle(*monthMessage_, &TvlTextTheme::bodyMedium, &TvlPalette::danger);
        monthStates_->setCurrentWidget(monthMessage_);
        return;
    }
    // During loading the title already names the new month, while the grid and the lines below
    // keep their last content.
    if (!sessions.hasData()) return;
    QHash<qint64, int> counts;
    QList<ScheduleLine> day;
    int total = 0;
    QList<ScheduledSession> booked;
    for (const ScheduledSession& s : sessions.value()) {
        // Cancelled sessions count neither in the grid nor in the total. Completed and no-show
        // ones still do.
        if (s.status == SessionStatus::cancelled) continue;
        booked.append(s);
    }
    // The day's list takes its order from this sort; the counts do not depend on it.
    std::sort(booked.begin(), booked.end(),
              [](const ScheduledSession& a, const ScheduledSession& b) { return a.startsAt < b.startsAt; });
    for (const ScheduledSession& s : booked) {
        const QDate date = scheduleStart(s).date();
        // The key has to be localDayNumber(), as the grid uses it for its dots and labels.
        // operator[] starts a new day at 0.
        counts[localDayNumber(date)] += 1;
        ++total;
        if (selected_ && *selected_ == date) {
            day.append({s.uuid, {}, s, names.value(s.clientUuid, QStringLiteral("Client no longer on the books"))});
        }
    }
    grid_->show(shownMonth_, counts, today, selected_);
    countLine_->setText(QString::number(total) + QStringLiteral(" booked this month"));
    dayTitle_->setVisible(selected_.has_value());
    if (selected_) dayTitle_->setText(weekdayDate(*selected_));
    dayModel_->setRows(day);
    // With a day selected, exactly one of the list and the "Nothing booked." line is visible; with
    // none selected, both are hidden.
    daySessions_->setVisible(selected_ && !day.isEmpty());
    nothingBooked_->setVisible(selected_ && day.isEmpty());
    monthStates_->setCurrentIndex(0);
}

void CoachScheduleScreen::openActions(int row) {
    // Rows outside the model and day headings have no actions, so no menu opens for them.
    if (row < 0 || row >= lines_->rowCount() || !lines_->at(row).session) return;
    // A copy, since setRows() may replace the lines while the menu is open.
    const ScheduledSession session = *lines_->at(row).session;
    std::shared_ptr<CoachActions> actions = read(coachActionsProvider);
    QPointer<CoachScheduleScreen> guard(this);
    // Builds the handler for one status, so the three status entries differ only in the value
    // passed. The handler may run after the screen is gone, hence the QPointer check. The write
    // itself captures the actions and the uuid, not the screen.
    const auto mark = [guard, actions, uuid = session.uuid](SessionStatus status) {
        return [guard, actions, uuid, status] {
            if (!guard) return;
            runAction(OverlayHost::of(guard), {guard->upcoming_},
                      [actions, uuid, status] { return actions->setSessionStatus(uuid, status); });
        };
    };
    showMenuAtRow(upcoming_, row, QStringLiteral("sessionActions"),
                  {{QStringLiteral("sessionOpenClient"), {}, QStringLiteral("Open client"),
                    [guard, client = session.clientUuid] {
                        if (guard) openCoachClient(guard, guard->scope(), client);
                    }},
                   {QStringLiteral("sessionCompleted"), {}, QStringLiteral("Mark completed"), mark(SessionStatus::completed)},
                   {QStringLiteral("sessionNoShow"), {}, QStringLiteral("Mark no-show"), mark(SessionStatus::noShow)},
                   {QStringLiteral("sessionCancel"), {}, QStringLiteral("Cancel"), mark(SessionStatus::cancelled)}});
}

}  // namespace tvl
