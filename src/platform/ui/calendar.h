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

    // Shows `year`: the selected day moves to the same month and day in it (the 28th for 29 February in a common
    // year), within the allowed range, and that month is shown. What Enter in the year field does.
    void setYear(int year);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
};

class TvlDialog;

// What the date picker offers: its title, the first and last day that can be picked and the day it opens on (kept
// within them). `name` prefixes the object names of its parts: <name>Dialog, <name>Calendar, <name>Ok and
// <name>Cancel.
struct DatePickerRequest {
    QString title;
    QDate first;
    QDate last;
    QDate initial;
    QString name = QStringLiteral("datePicker");
};

// The one date picker: a dialog over `from`'s window with the month calendar, Cancel and OK. OK, Enter on a day or
// a double click on one calls `picked` with the day once the dialog has closed; cancelling calls nothing.
TvlDialog* showDatePicker(QWidget* from, const DatePickerRequest& request, std::function<void(QDate)> picked);

}  // namespace tvl
