#pragma once

// One workout plan as a column of day cards. A training day lists its planned exercises, runs of grouped ones in a
// frame, each with a one-line summary of its sets; from here days and exercises are added, renamed, moved up and
// down, grouped into supersets, edited and removed, a day is started as a workout, and the plan is renamed,
// printed or deleted. Everything is written through the plan repository and comes back through the plan's watched
// detail; the cards of days and rows of exercises are kept across updates and only moved, so a reorder does not
// rebuild the page.

#include "data/repositories/training/plan_repository.h"
#include "domain/units/measurement_display.h"
#include "features/common/keyed_widgets.h"
#include "features/common/record_page.h"

#include <QHash>

class QLabel;
class QVBoxLayout;

namespace tvl {

class ElidedLabel;
class IconButton;
class PlanEditorScreen;
class TvlButton;

// Pushes the editor of the plan over the page stack `from` is on.
void openPlanEditor(QWidget* from, ProviderScope& scope, const QString& planUuid);

// One planned exercise: its name and set summary (a tap edits the sets), and its buttons.
class PlanExerciseRow final : public QWidget {
    Q_OBJECT
public:
    PlanExerciseRow(PlanEditorScreen& editor, QWidget* parent = nullptr);
    ~PlanExerciseRow() override;

    void setExercise(const PlannedExercise& exercise, bool grouped, bool first, bool last,
                     const MeasurementDisplay& load);
    const PlannedExercise& exercise() const { return exercise_; }
    QString summary() const;

private:
    void openMenu();

    PlanEditorScreen& editor_;
    PlannedExercise exercise_;
    bool grouped_ = false;
    QWidget* area_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* summary_ = nullptr;
    IconButton* up_ = nullptr;
    IconButton* down_ = nullptr;
    IconButton* edit_ = nullptr;
    IconButton* menu_ = nullptr;
};

// A run of grouped exercises in a frame under its label, or one exercise on its own without either.
class PlanGroupBlock final : public QWidget {
    Q_OBJECT
public:
    explicit PlanGroupBlock(QWidget* parent = nullptr);
    void setLabel(const QString& label);  // empty: a plain block
    QString label() const;
    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

class PlanDayCard final : public QWidget {
    Q_OBJECT
public:
    PlanDayCard(PlanEditorScreen& editor, QWidget* parent = nullptr);
    ~PlanDayCard() override;

    void setDay(const PlannedDay& day, bool first, bool last, const MeasurementDisplay& load);
    const PlannedDay& day() const { return day_; }
    QString summary() const;
    QList<PlanExerciseRow*> rows() const;

private:
    void openMenu();
    void addExercise();
    void superset();

    PlanEditorScreen& editor_;
    PlannedDay day_;
    ElidedLabel* name_ = nullptr;
    QLabel* summary_ = nullptr;
    IconButton* play_ = nullptr;
    IconButton* up_ = nullptr;
    IconButton* down_ = nullptr;
    IconButton* menu_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* groups_ = nullptr;
    QList<PlanGroupBlock*> blocks_;
    QHash<QString, PlanExerciseRow*> rows_;
    TvlButton* add_ = nullptr;
    TvlButton* superset_ = nullptr;
    TvlButton* start_ = nullptr;
};

class PlanEditorScreen final : public RecordPage {
    Q_OBJECT
public:
    PlanEditorScreen(ProviderScope& scope, QString planUuid, QWidget* parent = nullptr);
    ~PlanEditorScreen() override;

    const QString& planUuid() const { return planUuid_; }
    QList<PlanDayCard*> dayCards() const;
    // The text shown in place of day cards when the plan has none.
    QLabel* hint() const { return hint_; }

    void renamePlan();
    void deletePlan();
    void printPlan();
    void addDay();

    // The flows the cards and rows start. `controls` are disabled while a write runs.
    void write(QList<QWidget*> controls, std::function<QFuture<void>(PlanRepository&)> job);
    void startDay(const PlannedDay& day);
    void renameDay(const PlannedDay& day, QWidget* control);
    void editSets(const PlannedExercise& exercise);
    void progression(const PlannedExercise& exercise);

protected:
    void rebuild() override;

private:
    const PlanDetail* detail() const;
    void showPlan(const PlanDetail& detail, UnitSystem units);

    QString planUuid_;
    QLabel* hint_ = nullptr;
    QHash<QString, PlanDayCard*> days_;
    bool actionsShown_ = false;
};

}  // namespace tvl
