/*
 * Lets the user choose a span of days, either from preset chips or by picking days on a calendar
 * in a dialog. A choice is written to rangeSelectionProvider, and the chips and label are set from
 * the providers, so they show the stored state and not the last click. The calendar keeps its
 * picks in the order made and announces them with picksChanged, which drives both the panel's
 * headline and the dialog's confirm button. Picks stay inside the dialog until that button writes
 * them out.
 */
#include "features/common/range_selector.h"

#include "platform/ui/focus_visibility.h"
#include "platform/log_failure.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"
#include "domain/time/date_range.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvl {

namespace {


QString monthTitle(QDate month) {
    return monthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
}


QDate firstOfMonth(QDate day) { return QDate(day.year(), day.month(), 1); }

// The column of a day in a week that starts on Sunday, as US calendars do.
int weekColumn(QDate day) { return day.dayOfWeek() % 7; }

QColor selectionBand() {
    const TvlPalette& p = tvlPalette();
    QColor c = p.accent;
    c.setAlphaF(p.isDark ? 0.22f : 0.14f);
    return c;
}

// Runs the body of a click handler and logs what it throws, because an exception must not travel
// back through Qt's signal delivery. The second handler catches types outside std::exception,
// which have no text to log.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logFailure(what, e);
    } catch (...) {
        logFailure(what);
    }
}

}  // namespace

// --- RangeCalendar ---------------------------------------------------------------------------------------------

RangeCalendar::RangeCalendar(QDate first, QDate last, QDate today, QWidget* parent)
    : QWidget(parent),
      first_(first),
      last_(last),
      today_(today),
      prev_(new IconButton(icon(u"chevron_left"), QStringLiteral("Previous month"), this)),
      next_(new IconButton(icon(u"chevron_right"), QStringLiteral("Next month"), this)) {
    setObjectName(QStringLiteral("rangeCalendar"));
    setAccessibleName(QStringLiteral("Calendar"));
    setFocusPolicy(Qt::StrongFocus);
    prev_->setObjectName(QStringLiteral("calendarPrevious"));
    next_->setObjectName(QStringLiteral("calendarNext"));
    // The arrow keys already page through months; the buttons are for the mouse.
    prev_->setFocusPolicy(Qt::NoFocus);
    next_->setFocusPolicy(Qt::NoFocus);
    // addMonths shortens the day to fit the month, so 31 March goes to the last day of February,
    // and a further step forward gives that same day in March, not the 31st.
    connect(prev_, &IconButton::clicked, this, [this] { setCursor(cursor_.addMonths(-1)); });
    connect(next_, &IconButton::clicked, this, [this] { setCursor(cursor_.addMonths(1)); });
    // The cell size comes from the theme's scale, so the size hint, the hand-placed buttons and
    // the painting all depend on it. The buttons are placed here as well because a theme change
    // need not resize the widget.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        placeButtons();
        update();
    });
    // Gives cursor_ and month_ their first values, which painting and hit testing rely on.
    setCursor(today_);
}

// An end without a start is dropped, so end_ is set only while start_ is. The cursor goes to the
// later pick made, which also brings its month into view. Only the cursor is clamped to the
// calendar's range; the picks are kept as given.
void RangeCalendar::setPicks(std::optional<QDate> start, std::optional<QDate> end) {
    start_ = start;
    end_ = start ? end : std::nullopt;
    if (end_) {
        setCursor(*end_);
    } else if (start_) {
        setCursor(*start_);
    }
    update();
    Q_EMIT picksChanged();
}

void RangeCalendar::setCursor(QDate day) {
    if (!day.isValid()) return;
    // Clamping lets callers step freely: with last_ on 10 June, Page Down from 20 May asks for 20
    // June and lands on 10 June. It needs first_ to be no later than last_.
    cursor_ = std::clamp(day, first_, last_);
    showMonthOf(cursor_);
    setAccessibleDescription(cursor_.toString(QStringLiteral("dddd d MMMM yyyy")));
    update();
}

void RangeCalendar::showMonthOf(QDate day) {
    month_ = firstOfMonth(day);
    // Whole months are compared, not days, so a first_ in mid-month still disables the previous
    // button as soon as its month is shown.
    prev_->setEnabled(month_ > firstOfMonth(first_));
    next_->setEnabled(month_ < firstOfMonth(last_));
}

void RangeCalendar::pick(QDate day) {
    if (day < first_ || day > last_) return;
    // With no start, or with a finished pair, the day begins a new span; otherwise it completes
    // the open one. The end may lie before the start, so code that draws or words the span sorts
    // its own copies. Picking the same day twice gives a span of one day.
    if (!start_ || end_) {
        start_ = day;
        end_.reset();
    } else {
        end_ = day;
    }
    update();
    Q_EMIT picksChanged();
}

int RangeCalendar::cell() const { return ThemeHost::instance().scaled(40); }

int RangeCalendar::headerHeight() const {
    // The month title row, then the row of weekday initials.
    return std::max(IconButton::minSidePx, ThemeHost::instance().scaled(48)) + ThemeHost::instance().scaled(28);
}

// Six rows cover the longest case: a 31-day month that starts on Saturday fills cells 6 to 36, and
// cell 36 is in the sixth row. Using six for shorter months too keeps the height steady while
// paging.
QSize RangeCalendar::sizeHint() const { return QSize(7 * cell(), headerHeight() + 6 * cell()); }

QRect RangeCalendar::dayRect(QDate day) const {
    if (!day.isValid() || firstOfMonth(day) != month_) return {};
    const int c = cell();
    const int left = (width() - 7 * c) / 2;
    // Counts cells from the Sunday of the first row. In a month starting on a Wednesday (column
    // 3), the 12th has index 3 + 12 - 1 = 14, which is row 2, column 0.
    const int index = weekColumn(month_) + day.day() - 1;
    return QRect(left + (index % 7) * c, headerHeight() + (index / 7) * c, c, c);
}

// Asks dayRect() about each day of the month instead of inverting its arithmetic, so a click hits
// exactly what is drawn. The header and the blank cells give an invalid date.
QDate RangeCalendar::dayAt(const QPoint& pos) const {
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day = month_.addDays(d - 1);
        if (dayRect(day).contains(pos)) return day;
    }
    return {};
}

void RangeCalendar::placeButtons() {
    const int side = IconButton::minSidePx;
    const int titleRow = std::max(side, ThemeHost::instance().scaled(48));
    // The right edge of the centred grid, not of the widget: at a width of 300 with cells of 40
    // the grid runs from 10 to 290. The buttons line up with the last column however wide the
    // widget gets.
    const int right = (width() + 7 * cell()) / 2;
    const int y = (titleRow - side) / 2;
    next_->setGeometry(right - side, y, side, side);
    prev_->setGeometry(right - 2 * side, y, side, side);
}

void RangeCalendar::resizeEvent(QResizeEvent*) { placeButtons(); }

void RangeCalendar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The ring around the cursor day is drawn only while focus shows, so gaining or losing focus
    // needs a repaint.
    update();
}

void RangeCalendar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Each day is painted in layers: the band of the span, the disc or ring, the focus ring and then
// the number. A later layer covers an earlier one, so moving the number up would hide it under an
// endpoint's disc.
void RangeCalendar::paintEvent(QPaintEvent*) {
    const ThemeHost& host = ThemeHost::instance();
    const TvlPalette& pal = host.palette();
    const TvlTextTheme& text = host.text();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const int c = cell();
    const int left = (width() - 7 * c) / 2;
    const int titleRow = std::max(IconButton::minSidePx, host.scaled(48));

    p.setFont(host.font(text.titleSmall));
    p.setPen(pal.text);
    // The width stops where the previous button begins: the grid's width less two buttons and the
    // 12 pixels of indent.
    p.drawText(QRect(left + 12, 0, 7 * c - 2 * IconButton::minSidePx - 12, titleRow),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, monthTitle(month_));

    p.setFont(host.font(text.labelSmall));
    p.setPen(pal.textMuted);
    // Starts on Sunday to agree with weekColumn(); the two must change together.
    const char* initials = "SMTWTFS";
    for (int col = 0; col < 7; ++col) {
        p.drawText(QRect(left + col * c, titleRow, c, headerHeight() - titleRow), Qt::AlignCenter,
                   QString(QLatin1Char(initials[col])));
    }

    std::optional<QDate> lo = start_, hi = end_;
    // Sorts local copies only, because pick() and the confirm button work with the order in which
    // the days were picked.
    if (lo && hi && *hi < *lo) std::swap(lo, hi);

    const QColor band = selectionBand();
    p.setFont(host.font(text.bodyMedium));
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day = month_.addDays(d - 1);
        const QRect r = dayRect(day);
        const QRectF disc = QRectF(r).adjusted(2, 2, -2, -2);
        const bool enabled = day >= first_ && day <= last_;
        const bool endpoint = (start_ && day == *start_) || (end_ && day == *end_);

        // The strip has no side margins, so neighbouring days join into one band, and at the two
        // ends it is cut at the middle of the disc. For 10 to 13, the 10th gets its right half,
        // the 11th and 12th are full, and the 13th gets its left half.
        if (lo && hi && *lo != *hi && day >= *lo && day <= *hi) {
            QRectF strip = QRectF(r).adjusted(0, 2, 0, -2);
            if (day == *lo) strip.setLeft(strip.center().x());
            if (day == *hi) strip.setRight(strip.center().x());
            p.fillRect(strip, band);
        }
        if (endpoint) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.accent);
            p.drawEllipse(disc);
        } else if (day == today_) {
            p.setPen(QPen(pal.accent, 1));
            p.setBrush(Qt::NoBrush);
            // A pen draws half its width to each side of the path, so the inset of half a pixel
            // keeps the line within the disc's outline. The 2 pixel focus ring is inset by 1 for
            // the same reason.
            p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (showsFocus(*this) && day == cursor_) {
            p.setPen(QPen(pal.text, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disc.adjusted(1, 1, -1, -1));
        }
        QColor fore = pal.text;
        // The endpoint test comes first because the number then sits on the accent fill, even when
        // setPicks() was given a day outside the range.
        if (endpoint) {
            fore = pal.onAccent;
        } else if (!enabled) {
            fore = pal.textSubtle;
        } else if (day == today_) {
            fore = pal.accent;
        }
        p.setPen(fore);
        p.drawText(r, Qt::AlignCenter, QString::number(d));
    }
}

void RangeCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QDate day = dayAt(event->position().toPoint());
    // Focus is taken even when the click misses every day, so the arrow keys work after it.
    setFocus(Qt::MouseFocusReason);
    // Tested before setCursor(), which would clamp a disabled day and move the cursor to a day
    // that was not clicked.
    if (!day.isValid() || day < first_ || day > last_) return;
    setCursor(day);
    pick(day);
}

void RangeCalendar::keyPressEvent(QKeyEvent* event) {
    // Keypad keys carry a modifier flag of their own, so it is masked out to let keypad arrows and
    // Enter through. Keys held with Shift, Ctrl or Alt are left to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left: setCursor(cursor_.addDays(-1)); break;
        case Qt::Key_Right: setCursor(cursor_.addDays(1)); break;
        case Qt::Key_Up: setCursor(cursor_.addDays(-7)); break;
        case Qt::Key_Down: setCursor(cursor_.addDays(7)); break;
        case Qt::Key_PageUp: setCursor(cursor_.addMonths(-1)); break;
        case Qt::Key_PageDown: setCursor(cursor_.addMonths(1)); break;
        case Qt::Key_Home: setCursor(firstOfMonth(cursor_)); break;
        // In the month of last_ the clamp stops this at last_ instead of the month's end.
        case Qt::Key_End: setCursor(firstOfMonth(cursor_).addDays(cursor_.daysInMonth() - 1)); break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: pick(cursor_); break;
        default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// --- RangePickerPanel ------------------------------------------------------------------------------------------

RangePickerPanel::RangePickerPanel(QDate today, std::optional<DateRange> initial, QWidget* parent)
    : QWidget(parent),
      headline_(new QLabel(this)),
      calendar_(new RangeCalendar(QDate(today.year() - 10, 1, 1), today, today, this)) {
    setObjectName(QStringLiteral("rangePicker"));
    headline_->setObjectName(QStringLiteral("rangePickerHeadline"));
    headline_->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headline_);
    column->addWidget(calendar_, 0, Qt::AlignHCenter);
    // A span without a start is not shown, and the calendar then stays on the month its
    // constructor chose. This runs before the connection below, so the headline gets its first
    // text from the direct showPicks() call.
    if (initial && initial->from()) calendar_->setPicks(*initial->from(), initial->to());
    connect(calendar_, &RangeCalendar::picksChanged, this, &RangePickerPanel::showPicks);
    followTextStyle(*headline_, &TvlTextTheme::titleMedium, &TvlPalette::text);
    showPicks();
}

// Shows the picks in calendar order whatever order they were made in, with a placeholder for each
// one still open.
void RangePickerPanel::showPicks() {
    std::optional<QDate> lo = calendar_->start(), hi = calendar_->end();
    if (lo && hi && *hi < *lo) std::swap(lo, hi);
    headline_->setText((lo ? dateWithYear(*lo) : QStringLiteral("Start date")) + QStringLiteral(" \u2013 ") +
                       (hi ? dateWithYear(*hi) : QStringLiteral("End date")));
}

// --- RangeSelector ---------------------------------------------------------------------------------------------

RangeSelector::RangeSelector(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent), scroll_(new QScrollArea(this)), span_(new QLabel(this)) {
    setObjectName(QStringLiteral("rangeSelector"));
    auto* row = new QWidget(scroll_);
    row->setObjectName(QStringLiteral("rangeChipRow"));
    auto* chipLayout = new QHBoxLayout(row);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);

    // Chips are appended in the order they appear, and showSelection() and the arrow keys find
    // them by that position. The event filter is what gives a chip its scrolling into view and its
    // arrow keys.
    auto addChip = [&](const QString& label, const QString& tooltip, const QString& key) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, row);
        chip->setObjectName(QStringLiteral("rangeChip_") + key);
        chip->setCheckable(true);
        chip->setToolTip(tooltip);
        chip->installEventFilter(this);
        chipLayout->addWidget(chip);
        chips_.append(chip);
        return chip;
    };
    // Indexed by the numeric value of the preset, so a new preset needs a key at its own position
    // or the lookup runs past the array.
    static const char* const keys[] = {"week", "month", "quarter", "halfYear", "year", "all"};
    for (RangePreset preset : allRangePresets()) {
        const RangePresetInfo& info = rangePresetInfo(preset);
        TvlChip* chip = addChip(info.label, info.tooltip, QLatin1String(keys[static_cast<int>(preset)]));
        chip->setAccessibleName(info.tooltip);
        connect(chip, &TvlChip::clicked, this, [this, preset] {
            guarded("choosing a range preset", [&] { notifier(rangeSelectionProvider).set(preset); });
            // A checkable chip has already toggled itself by the time clicked arrives. Setting the
            // chips from the providers undoes that when the choice could not be stored, or when
            // the chosen chip was clicked again.
            showSelection(read(rangeSelectionProvider), read(dateRangeProvider));
        });
    }
    TvlChip* custom = addChip(QStringLiteral("Custom"), QStringLiteral("Pick your own start and end dates"),
                              QStringLiteral("custom"));
    custom->setLeadingIcon(icon(u"date_range"));
    custom->setAccessibleName(QStringLiteral("Custom"));
    custom->setAccessibleDescription(QStringLiteral("Pick your own start and end dates"));
    connect(custom, &TvlChip::clicked, this, [this] {
        // The chip shows the selection, not the click: it turns on only when a custom range is confirmed.
        showSelection(read(rangeSelectionProvider), read(dateRangeProvider));
        guarded("opening the range picker", [&] { openCustomPicker(); });
    });
    // Takes up the spare width when the row is stretched to the viewport, so the chips stay at the
    // left.
    chipLayout->addStretch(1);

    scroll_->setObjectName(QStringLiteral("rangeChipScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(row);
    // Resizes lead to restyle(), which uses the scroll area's widget without a check, so the row
    // has to be set first.
    scroll_->installEventFilter(this);

    span_->setObjectName(QStringLiteral("rangeSpanLabel"));
    span_->setTextFormat(Qt::PlainText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(scroll_);
    column->addWidget(span_);

    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &RangeSelector::restyle);
    restyle();
    rebuild();
}

void RangeSelector::restyle() {
    applyTextStyle(*span_, tvlText().labelSmall, tvlPalette().textSubtle);
    // Room for the chips, and for the scroll bar only while the row is wider than the selector.
    QWidget* row = scroll_->widget();
    const bool overflows = row->sizeHint().width() > scroll_->width();
    // Only the width decides whether the bar is counted. The resize caused by the new height
    // therefore calls restyle() once more with the same result, and it settles.
    const int bar = overflows ? scroll_->horizontalScrollBar()->sizeHint().height() + 2 : 0;
    scroll_->setFixedHeight(row->sizeHint().height() + bar);
    updateGeometry();
}

void RangeSelector::rebuild() {
    const RangeSelection selection = watch(rangeSelectionProvider);
    const DateRange range = watch(dateRangeProvider);
    showSelection(selection, range);
}

void RangeSelector::showSelection(const RangeSelection& selection, const DateRange& range) {
    for (int i = 0; i < chips_.size(); ++i) {
        // Custom has no entry in allRangePresets(), so its position is tested first; looking it up
        // would read one past the end. setChecked() does not emit clicked, so the chips' handlers
        // do not run from here.
        const bool custom = i == chips_.size() - 1;
        chips_[i]->setChecked(custom ? selection.custom().has_value()
                                     : selection.preset() == allRangePresets()[static_cast<size_t>(i)]);
    }
    span_->setText(range.label());
}

bool RangeSelector::eventFilter(QObject* watched, QEvent* event) {
    auto* chip = qobject_cast<TvlChip*>(watched);
    const qsizetype index = chip ? chips_.indexOf(chip) : -1;
    if (index >= 0 && event->type() == QEvent::FocusIn) {
        // Brings a chip reached by keyboard into view, with 8 pixels to spare at the side.
        scroll_->ensureWidgetVisible(chip, 8, 0);
    } else if (index >= 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // Along the row and no further: the ends do not wrap or leave the row.
            const qsizetype to = key == Qt::Key_Left ? index - 1 : index + 1;
            if (to >= 0 && to < chips_.size()) chips_[to]->setFocus(Qt::TabFocusReason);
            // The key is consumed at the ends too, since Qt's buttons have arrow handling of their
            // own that could move the focus elsewhere.
            return true;
        }
    } else if (watched == scroll_ && event->type() == QEvent::Resize) {
        restyle();
    }
    return ConsumerWidget::eventFilter(watched, event);
}

TvlDialog* RangeSelector::openCustomPicker() {
    // The clock's day is both the one the calendar marks as today and the last one it lets the
    // user pick.
    const QDate today = read(clockProvider)->today();
    const DateRange current = read(dateRangeProvider);
    auto* panel = new RangePickerPanel(today, current.from() ? std::optional<DateRange>(current) : std::nullopt);
    TvlDialog* dialog = OverlayHost::of(this).showDialog(panel, QStringLiteral("Choose a span"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    // The selection belongs to the scope, which outlives this selector; the dialog may outlive the selector.
    ProviderScope* scope = &this->scope();
    QPushButton* use = dialog->addButton(QStringLiteral("Use these dates"), TvlDialog::Role::primary,
                                         [scope, panel, dialog] {
                                             const RangeCalendar* calendar = panel->calendar();
                                             if (!calendar->start()) return;
                                             const QDate start = *calendar->start();
                                             // A single pick is enough to confirm and stands for a
                                             // span of that one day.
                                             const QDate end = calendar->end().value_or(start);
                                             scope->notifier(rangeSelectionProvider)
                                                 .setCustom(start.startOfDay(), end.startOfDay());
                                             dialog->close(1);
                                         });
    use->setObjectName(QStringLiteral("rangePickerUse"));
    // Cancel was added first, which is why it is found at the front of the list.
    dialog->buttons().first()->setObjectName(QStringLiteral("rangePickerCancel"));
    auto enable = [use, panel] { use->setEnabled(panel->calendar()->start().has_value()); };
    // The button is the context object, so the connection ends with it and the handler cannot run
    // on a deleted button.
    connect(panel->calendar(), &RangeCalendar::picksChanged, use, enable);
    // Picks set in the panel's constructor were announced before this connection existed, so the
    // first state is set by hand.
    enable();
    return dialog;
}

}  // namespace tvl
