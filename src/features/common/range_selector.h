#pragma once

// The row of chips that chooses the one span of days the screens share (dateRangeProvider).

#include "domain/time/date_range.h"
#include "state/services/date_range_providers.h"
#include "platform/ui/consumer_widget.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace tvl {

class IconButton;
class TvlChip;
class TvlDialog;

// One month of days in which the user picks a start and an end by clicking or with the keyboard (arrows move,
// Page Up / Page Down change month, Home / End go to the month's ends, Space or Enter pick). The first pick is the
// start, the second the end, in the order made; a third starts again.
class RangeCalendar final : public QWidget {
    Q_OBJECT
public:
    RangeCalendar(QDate first, QDate last, QDate today, QWidget* parent = nullptr);

    void setPicks(std::optional<QDate> start, std::optional<QDate> end);
    const std::optional<QDate>& start() const { return start_; }
    const std::optional<QDate>& end() const { return end_; }
    // The day the keyboard is on.
    QDate cursor() const { return cursor_; }
    // The first day of the month shown.
    QDate shownMonth() const { return month_; }
    void setCursor(QDate day);
    // Where `day` is drawn, or an empty rectangle when its month is not shown.
    QRect dayRect(QDate day) const;
    QDate first() const { return first_; }
    QDate last() const { return last_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void picksChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pick(QDate day);
    void showMonthOf(QDate day);
    void placeButtons();
    int cell() const;
    int headerHeight() const;
    QDate dayAt(const QPoint& pos) const;

    QDate first_, last_, today_;
    QDate month_, cursor_;
    std::optional<QDate> start_, end_;
    IconButton* prev_;
    IconButton* next_;
};

// The content of the custom range dialog: the picked span in words above the calendar.
class RangePickerPanel final : public QWidget {
    Q_OBJECT
public:
    RangePickerPanel(QDate today, std::optional<DateRange> initial, QWidget* parent = nullptr);
    RangeCalendar* calendar() const { return calendar_; }

private:
    void showPicks();

    QLabel* headline_;
    RangeCalendar* calendar_;
};

// The preset chips, the Custom chip and the span label, bound to rangeSelectionProvider.
class RangeSelector final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit RangeSelector(ProviderScope& scope, QWidget* parent = nullptr);

    // What the Custom chip does: opens the picker in the window's overlay.
    TvlDialog* openCustomPicker();

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void showSelection(const RangeSelection& selection, const DateRange& range);

    QScrollArea* scroll_;
    QList<TvlChip*> chips_;  // the presets in order, then Custom
    QLabel* span_;
};

}  // namespace tvl
