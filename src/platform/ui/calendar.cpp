#include "platform/ui/calendar.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <QTextCharFormat>
#include <QToolButton>

namespace tvl {

namespace {

constexpr int kArrowPx = 24;
constexpr int kNavButtonPx = 36;
constexpr int kYearEditMinPx = 24;
constexpr double kShortNamesUpToScale = 1.5;
constexpr int kCellPaddingPx = 4;

QSpinBox* yearEditOf(const QCalendarWidget& calendar) {
    return calendar.findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
}

}  // namespace

TvlCalendar::TvlCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (QSpinBox* year = yearEditOf(*this)) {
        // A plain field for the four digits, outlined by the style like every input.
        year->setButtonSymbols(QAbstractSpinBox::NoButtons);
        year->setAccessibleName(QStringLiteral("Year"));
        year->installEventFilter(this);
    }
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &TvlCalendar::restyle);
    restyle();
}

void TvlCalendar::setYear(int year) {
    const QDate from = selectedDate().isValid() ? selectedDate() : QDate(yearShown(), monthShown(), 1);
    const QDate firstOfMonth(year, from.month(), 1);
    if (!firstOfMonth.isValid()) return;
    const QDate day = std::clamp(firstOfMonth.addDays(std::min(from.day(), firstOfMonth.daysInMonth()) - 1),
                                 minimumDate(), maximumDate());
    setSelectedDate(day);
    setCurrentPage(day.year(), day.month());
}

bool TvlCalendar::eventFilter(QObject* watched, QEvent* event) {
    // The calendar also watches the whole application while the year field is open.
    QSpinBox* year = yearEditOf(*this);
    if (year && watched == year && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The typed year counts, and the key stops here: it must not also press the dialog's OK with the
            // day from before.
            year->interpretText();
            setYear(year->value());
            year->setValue(yearShown());
            Q_EMIT year->editingFinished();  // closes the field, as a click outside it does
            if (auto* days = findChild<QTableView*>()) days->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

TvlCalendar::DayLook TvlCalendar::dayLook(QDate date) const {
    const TvlPalette& p = tvlPalette();
    const QColor none = Qt::transparent;
    const bool allowed = date >= minimumDate() && date <= maximumDate();
    if (!allowed) return {withAlpha(p.textSubtle, 0.45), none, none};
    if (date == selectedDate()) return {p.onAccent, p.accent, none};
    const bool shownMonth = date.month() == monthShown() && date.year() == yearShown();
    const QColor ring = date == QDate::currentDate() ? p.accent : none;
    return {shownMonth ? p.text : p.textSubtle, none, ring};
}

void TvlCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const DayLook look = dayLook(date);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, tvlPalette().surfaceRaised);
    const int side = std::max(0, std::min(rect.width(), rect.height()) - 4);
    const QRectF circle(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5, side, side);
    if (look.fill.alpha() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.fill);
        painter->drawEllipse(circle);
    }
    if (look.ring.alpha() > 0) {
        painter->setPen(QPen(look.ring, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter->setFont(ThemeHost::instance().font(tvlText().bodyMedium));
    painter->setPen(look.text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

void TvlCalendar::restyle() {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    // Large text writes the weekdays as single letters, so seven columns still fit a narrow dialog.
    setHorizontalHeaderFormat(host.textScale() > kShortNamesUpToScale ? QCalendarWidget::SingleLetterDayNames
                                                                      : QCalendarWidget::ShortDayNames);
    // Weekday names in the muted label style; Saturday and Sunday like every other day.
    QTextCharFormat header;
    header.setForeground(p.textMuted);
    header.setBackground(p.surfaceRaised);
    header.setFont(host.font(tvlText().labelMedium));
    setHeaderTextFormat(header);
    QTextCharFormat weekday;
    weekday.setForeground(p.textMuted);
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) setWeekdayTextFormat(day, weekday);

    // The whole calendar on the raised surface; Qt fills the navigation bar with the highlight and writes its month
    // and year in the highlighted text, so those become the surface and the main text there.
    QPalette surface = palette();
    surface.setColor(QPalette::Window, p.surfaceRaised);
    setPalette(surface);
    setAutoFillBackground(true);
    if (auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Highlight, p.surfaceRaised);
        barPalette.setColor(QPalette::HighlightedText, p.text);
        bar->setPalette(barPalette);
        const QFont title = host.font(tvlText().titleSmall);
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->font() != title) button->setFont(title);
            button->setMinimumSize(kNavButtonPx, kNavButtonPx);
        }
        if (auto* year = bar->findChild<QSpinBox*>()) year->setMinimumHeight(kYearEditMinPx);
    }

    // The day columns and rows may narrow to what a day number needs: the header's own least section size
    // follows the (large) widget font and would push Saturday and Sunday out of a narrow dialog.
    if (auto* days = findChild<QTableView*>()) {
        const QFontMetrics cell(host.font(tvlText().bodyMedium));
        days->horizontalHeader()->setMinimumSectionSize(cell.horizontalAdvance(QStringLiteral("00")) + kCellPaddingPx);
        days->verticalHeader()->setMinimumSectionSize(cell.height() + kCellPaddingPx);
    }

    const qreal dpr = devicePixelRatioF();
    const std::pair<const char*, const char16_t*> arrows[] = {{"qt_calendar_prevmonth", u"chevron_left"},
                                                              {"qt_calendar_nextmonth", u"chevron_right"}};
    for (const auto& [name, glyph] : arrows) {
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name))) {
            button->setIcon(QIcon(iconPixmap(icon(glyph), p.text, kArrowPx, dpr)));
            button->setIconSize(QSize(kArrowPx, kArrowPx));
            button->setAccessibleName(QString::fromLatin1(name).endsWith(QLatin1String("prevmonth"))
                                          ? QStringLiteral("Previous month")
                                          : QStringLiteral("Next month"));
        }
    }
    update();
}

TvlDialog* showDatePicker(QWidget* from, const DatePickerRequest& request, std::function<void(QDate)> picked) {
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new TvlCalendar(content);
    calendar->setObjectName(request.name + QStringLiteral("Calendar"));
    calendar->setMinimumDate(request.first);
    calendar->setMaximumDate(request.last);
    calendar->setSelectedDate(std::clamp(request.initial, request.first, request.last));
    layout->addWidget(calendar);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, request.title);
    dialog->setObjectName(request.name + QStringLiteral("Dialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text)
        ->setObjectName(request.name + QStringLiteral("Cancel"));
    QPointer<TvlDialog> guard(dialog);
    TvlButton* ok = dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary,
                                      [guard, calendar, picked = std::move(picked)] {
                                          const QDate day = calendar->selectedDate();
                                          if (guard) guard->close(QVariant(true));
                                          if (picked) picked(day);
                                      });
    ok->setObjectName(request.name + QStringLiteral("Ok"));
    // The days keep Enter for themselves and report it, like a double click on a day, as "activated": that is OK.
    QObject::connect(calendar, &QCalendarWidget::activated, ok, [ok] { ok->click(); });
    calendar->setFocus(Qt::OtherFocusReason);
    return dialog;
}

}  // namespace tvl
