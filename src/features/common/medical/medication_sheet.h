#pragma once

// The dose and reminders of one medication entry, a form of the toolkit: the amount, the times of day, the days of
// the week and whether it shows on the Today screen. Nothing is checked; every edit stays in the sheet until Save
// writes the schedule, and Clear removes the stored one. The schedule is read from and written to the health
// repository of `scope`; until it is read the sheet shows only its progress ring.

#include "domain/health/medication_schedule.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"

#include <QAbstractButton>
#include <QFuture>
#include <QWidget>

namespace tvl {

class BottomSheet;
class StyledLabel;
class SwitchRow;
class TvlButton;

// One day of the week: a 36-pixel circle with the day's letter, filled with the accent while selected.
class DayToggle final : public QAbstractButton {
    Q_OBJECT
public:
    DayToggle(const QString& letter, const QString& dayName, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 36}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

class MedicationSheet final : public FormSheet {
    Q_OBJECT
public:
    MedicationSheet(ProviderScope& scope, QString entryUuid, QString title, QWidget* parent = nullptr);
    ~MedicationSheet() override;

    bool isLoaded() const { return !isLoading(); }
    // The schedule as edited so far.
    const MedicationSchedule& schedule() const { return schedule_; }
    // The labels of the time chips, in order.
    QStringList timeLabels() const;
    QString daysText() const;
    // Adds a time of day (minutes after midnight); a time already there is not added again.
    void addTime(int minutes);
    void removeTime(int minutes);
    void toggleDay(int index);
    void clear();

private:
    QFuture<void> write() const;
    void loaded(const std::optional<MedicationSchedule>& stored);
    void showSchedule();
    void focusAddChip();

    ProviderScope& scope_;
    QString entryUuid_;
    MedicationSchedule schedule_;
    TextFormField* amount_ = nullptr;
    QWidget* times_ = nullptr;
    QList<DayToggle*> days_;
    StyledLabel* daysLabel_ = nullptr;
    SwitchRow* today_ = nullptr;
    SwitchRow* notify_ = nullptr;
    TvlButton* clearButton_ = nullptr;
};

// Opens the medication sheet for the entry `entryUuid` over `from`'s window, titled with the entry's name.
BottomSheet* showMedicationSheet(QWidget* from, ProviderScope& scope, const QString& entryUuid, const QString& title);

}  // namespace tvl
