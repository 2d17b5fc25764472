#include "platform/ui/calendar.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"

#include <QPainter>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>

namespace tvl {

namespace {

constexpr int kArrowPx = 24;
constexpr int kNavButtonPx = 36;
constexpr int kYearEditMinPx = 24;

}  // namespace

TvlCalendar::TvlCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &TvlCalendar::restyle);
    restyle();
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

}  // namespace tvl
