#pragma once

// The sheet in which the user sets a new goal or edits one: its name, how it is tracked (new goals only), the
// target, where it stands now (edited goals that are not measurement goals) and the date to reach it by.
//
// Values are entered in the user's units and stored in canonical ones: a measurement goal through its track's
// display, a heaviest-set lift goal in pounds for US customary units. Fields an edit leaves as they were filled
// send nothing back, so saving a new name never rounds the stored numbers through their display.

#include "data/repositories/progress/progress_repository.h"
#include "domain/units/measurement_display.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QFuture>
#include <QPointer>

#include <optional>

class QLabel;

namespace tvl {

class BottomSheet;
class ChipGroup;
class SegmentedButton;
class TvlButton;
class TvlChip;

// A form of the toolkit: the one refusal, a goal without a name, shows on the line over the buttons ("goalError").
class GoalSheet final : public FormSheet {
    Q_OBJECT
public:
    enum class Tracking { manual, measurement, strength, consistency };

    GoalSheet(ProviderScope& scope, std::optional<UserGoal> goal, QWidget* parent = nullptr);
    ~GoalSheet() override;

    bool isEdit() const { return goal_.has_value(); }
    Tracking tracking() const { return tracking_; }
    // Opens the date picker.
    void pickDate();

    // The kind stored for a tracking choice: "custom", "measurement", "strength", "consistency".
    static QString kindFor(Tracking tracking);

Q_SIGNALS:
    void saved();

private:
    void rebuild();
    QFuture<void> write() const;
    void buildTrackChips(const QList<MeasurementTrack>& tracks);
    void chooseTracking(Tracking tracking, std::optional<MeasurementTrack> track);
    void chooseExercise();
    void refresh();
    std::optional<MeasurementDisplay> display() const;
    QString toDisplay(double canonical) const;
    double toCanonical(double entered) const;
    std::optional<QString> unitLabel() const;
    void setDate(std::optional<QDate> date);

    ProviderScope& scope_;
    std::optional<UserGoal> goal_;
    int unitsListener_ = 0;
    int tracksListener_ = 0;
    UnitSystem units_ = UnitSystem::metric;
    QList<MeasurementTrack> tracks_;
    std::optional<MeasurementTrack> track_;
    Tracking tracking_ = Tracking::manual;
    std::optional<QString> exerciseUuid_;
    QString exerciseName_;
    QString strengthMetric_ = QStringLiteral("kg");
    QString streakMetric_ = QStringLiteral("training");
    std::optional<QDate> date_;
    bool seeded_ = false;
    QString seededTarget_;
    QString seededCurrent_;
    bool filled_ = false;

    TextFormField* title_ = nullptr;
    QWidget* trackSection_ = nullptr;
    QWidget* trackChips_ = nullptr;
    ChipGroup* trackGroup_ = nullptr;
    QList<TvlChip*> chips_;
    QWidget* strengthSection_ = nullptr;
    TvlButton* exercise_ = nullptr;
    SegmentedButton* strengthMetrics_ = nullptr;
    QLabel* strengthNote_ = nullptr;
    QWidget* streakSection_ = nullptr;
    SegmentedButton* streakMetrics_ = nullptr;
    QLabel* trackNote_ = nullptr;
    TextFormField* target_ = nullptr;
    QLabel* targetUnit_ = nullptr;
    TextFormField* current_ = nullptr;
    QLabel* currentUnit_ = nullptr;
    QLabel* dateText_ = nullptr;
    TvlButton* clearDate_ = nullptr;
    TvlButton* setDate_ = nullptr;
    QLabel* closingNote_ = nullptr;
};

// A number typed into a goal field: digits and points only, trimmed; none for an empty or unreadable text (two
// points, say).
std::optional<double> readGoalNumber(const QString& text);

}  // namespace tvl
