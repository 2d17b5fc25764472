#pragma once

// "Goals and what to change": where each open goal stands against the recent rate of its measurement, and the
// calorie-target suggestion for the chosen aim, which the user may adopt with one button (the one write the
// Reports page makes). "What the app noticed": the neutral observations of the span.

#include "domain/coaching/goal_progress.h"
#include "domain/coaching/intake_adjustment.h"
#include "domain/coaching/observations.h"
#include "features/reports/report_sections.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

// One goal's row: its title and pace, the progress bar when a share is known, and the detail line.
class ReportGoalRow final : public QWidget {
public:
    explicit ReportGoalRow(const GoalStanding& standing, QWidget* parent = nullptr);
};

class ReportGoalStandings final : public ReportSectionBody {
public:
    explicit ReportGoalStandings(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    std::optional<AsyncValue<QList<GoalStanding>>> shown_;
};

// "Calorie target": the aim, its weekly rate, and the suggestion worked out for them.
class ReportIntakeSuggestion final : public ReportSectionBody {
public:
    explicit ReportIntakeSuggestion(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void addSuggestion(QVBoxLayout* column, const IntakeAdjustment& adjustment);
    void apply(double suggestedKcal, QWidget* button);

    struct Inputs {
        std::pair<IntakeGoal, double> aim;
        AsyncValue<AdjustmentResult> result;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> shown_;
};

// The goal standings above the calorie-target suggestion.
class RecommendationsSection final : public QWidget {
public:
    explicit RecommendationsSection(ProviderScope& scope, QWidget* parent = nullptr);
};

class ReportObservations final : public ReportSectionBody {
public:
    explicit ReportObservations(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    std::optional<AsyncValue<QList<Observation>>> shown_;
};

// The rates offered for an aim, in kg a week: three to lose, three to gain, none to hold.
QList<double> intakeRateChoices(IntakeGoal goal);

}  // namespace tvl
