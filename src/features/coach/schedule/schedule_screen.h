#pragma once

// The coach's booked sessions: the next fortnight grouped by day, where a session is marked completed, no-show or
// cancelled and its client's page opens; or the month grid, a day's sessions under it. The grid is driven from the
// keyboard too: the arrows move the day, Enter or Space opens it (and closes it again).

#include "coaching_tables.g.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/list_model.h"

#include <QDate>
#include <QHash>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace tvl {

class EmptyState;
class RowListView;
class SegmentedButton;
class TvlButton;
class IconButton;

// One line of the fortnight list: a day's heading, or a session under it.
struct ScheduleLine {
    QString key;
    QString heading;  // set on a heading line
    std::optional<ScheduledSession> session;
    QString clientName;
    bool operator==(const ScheduleLine& o) const = default;
};
using ScheduleLinesModel = WatchedListModel<ScheduleLine>;

// "07:05": the local time of day on the 24-hour clock.
QString scheduleTime(const QDateTime& time);
// "TODAY", "TOMORROW" or "FRIDAY 7 MAR" for `day` seen from `today`.
QString scheduleDayLabel(QDate day, QDate today);
// The rows the grid of `month` (its first day) needs: four to six.
int scheduleGridRows(QDate month);
// The fortnight's lines, headings first in each day, in the order the sessions come (start ascending).
QList<ScheduleLine> scheduleLines(const QList<ScheduledSession>& sessions, const QHash<QString, QString>& names,
                                  QDate today);

// The days of one month in weeks from Monday; each day shows its number of sessions (dots up to three).
class ScheduleMonthGrid final : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleMonthGrid(QWidget* parent = nullptr);

    void show(QDate month, const QHash<qint64, int>& counts, QDate today, std::optional<QDate> selected);
    QDate cursor() const { return cursor_; }
    void setCursor(QDate day);
    // What a reader hears of a day: "7 March, 2 booked" or "7 March, nothing booked".
    QString dayLabel(QDate day) const;
    QRect cellRect(QDate day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void dayChosen(QDate day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDate dayAt(const QPoint& pos) const;
    int lead() const;

    QDate month_;
    QDate today_;
    QDate cursor_;
    std::optional<QDate> selected_;
    QHash<qint64, int> counts_;
};

class CoachScheduleScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit CoachScheduleScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~CoachScheduleScreen() override;

    SegmentedButton* modes() const { return modes_; }
    RowListView* upcoming() const { return upcoming_; }
    ScheduleLinesModel* lines() const { return lines_; }
    ScheduleMonthGrid* grid() const { return grid_; }
    QLabel* monthTitle() const { return monthTitle_; }
    QLabel* countLine() const { return countLine_; }
    QLabel* dayTitle() const { return dayTitle_; }
    RowListView* daySessions() const { return daySessions_; }
    std::optional<QDate> selectedDay() const { return selected_; }
    // The actions of the fortnight line at `row`.
    void openActions(int row);

protected:
    void rebuild() override;

private:
    void choose(QDate day);

    SegmentedButton* modes_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QStackedLayout* upcomingStates_ = nullptr;
    RowListView* upcoming_ = nullptr;
    ScheduleLinesModel* lines_ = nullptr;
    EmptyState* empty_ = nullptr;
    QLabel* upcomingError_ = nullptr;
    QLabel* monthTitle_ = nullptr;
    TvlButton* thisMonth_ = nullptr;
    QStackedLayout* monthStates_ = nullptr;
    QLabel* monthMessage_ = nullptr;
    ScheduleMonthGrid* grid_ = nullptr;
    QLabel* countLine_ = nullptr;
    QLabel* dayTitle_ = nullptr;
    RowListView* daySessions_ = nullptr;
    ScheduleLinesModel* dayModel_ = nullptr;
    QLabel* nothingBooked_ = nullptr;
    std::optional<QDate> selected_;
    QDate shownMonth_;
};

}  // namespace tvl
