#pragma once

// The kit's month calendar: Qt's calendar widget (its keyboard handling, month and year menus and accessibility)
// painted from the theme. Days are round cells; the selected day is filled with the accent, today is ringed in it,
// days of the months before and after are muted and days outside the allowed range are dimmed so far that they
// read as unavailable. Weekends look like every other day; the navigation arrows are the icon font's chevrons.

#include <QCalendarWidget>
#include <QColor>

namespace tvl {

class TvlCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TvlCalendar(QWidget* parent = nullptr);

    // How one day cell is drawn.
    struct DayLook {
        QColor text;
        QColor fill;  // transparent when the cell has no fill
        QColor ring;  // transparent when the cell has no ring
        bool operator==(const DayLook&) const = default;
    };
    DayLook dayLook(QDate date) const;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void restyle();
};

}  // namespace tvl
