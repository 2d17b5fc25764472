/*
 * Shows how the open goals stand, suggests a calorie target, and lists observations counted from
 * the records. The goal standings and the intake suggestion are separate bodies stacked by one
 * plain widget, and the observations are a body of their own; each watches its own providers and
 * replaces its column when they change. Choosing an aim or a rate writes to the intake goal
 * provider, and the suggestion is drawn again from what comes back. The calorie target itself is
 * written only when the button in the suggestion panel is pressed.
 */
#include "features/reports/recommendations_section.h"

#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/reports/recommendation_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// The pace label and the fill bar of a goal row both take their colour from here, so they agree.
// The return after the switch covers a value outside the listed ones.
ColorRole paceColour(GoalPace pace) {
    switch (pace) {
    case GoalPace::onTrack:
    case GoalPace::achieved: return &TvlPalette::accent;
    case GoalPace::behind: return &TvlPalette::warning;
    case GoalPace::wrongDirection: return &TvlPalette::danger;
    case GoalPace::unknown: return &TvlPalette::textSubtle;
    }
    return &TvlPalette::textSubtle;
}

}  // namespace

// Rates are in kilograms a week and signed, so losing is negative, and the chosen number goes to
// setRate unchanged. The largest of each list matches the limit named in the text under the chips,
// so the two must change together. An empty list makes the caller leave out both the rate chips
// and that text.
QList<double> intakeRateChoices(IntakeGoal goal) {
    switch (goal) {
    case IntakeGoal::lose: return {-0.25, -0.5, -0.75};
    case IntakeGoal::gain: return {0.125, 0.25, 0.5};
    case IntakeGoal::maintain: return {};
    }
    return {};
}

ReportGoalRow::ReportGoalRow(const GoalStanding& standing, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportGoalRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // The title takes the spare width through its stretch of 1, while the pace label keeps to a
    // single line at the top right.
    top->addWidget(new StyledLabel(standing.title, &TvlTextTheme::bodyMedium, &TvlPalette::text, this), 1);
    auto* pace = new StyledLabel(goalPaceLabel(standing.pace), &TvlTextTheme::labelSmall, paceColour(standing.pace), this);
    pace->setObjectName(QStringLiteral("reportGoalPace"));
    pace->setWordWrap(false);
    top->addWidget(pace, 0, Qt::AlignTop);
    column->addLayout(top);
    // A goal without a fraction gets no bar, only its title, pace and detail line.
    if (standing.fraction) {
        auto* bar = new ReportFillBar(*standing.fraction, paceColour(standing.pace), this);
        // The fraction is spoken as a rounded whole number: 0.426 becomes 42.6 and is read as "43
        // per cent".
        bar->setAccessibleName(standing.title + QStringLiteral(", ") +
                               QString::number(std::llround(*standing.fraction * 100)) + QStringLiteral(" per cent"));
        column->addWidget(bar);
    }
    auto* detail = new StyledLabel(goalDetail(standing), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
    detail->setObjectName(QStringLiteral("reportGoalDetail"));
    column->addWidget(detail);
}

ReportGoalStandings::ReportGoalStandings(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportGoalStandings"), parent) {
    rebuild();
}

void ReportGoalStandings::rebuild() {
    const AsyncValue<QList<GoalStanding>>& standings = watch(goalStandingsProvider);
    // Equal standings keep the rows that are already there, so a repeated notification does not
    // recreate them.
    if (shown_ == standings) return;
    shown_ = standings;
    QVBoxLayout* column = freshColumn();
    if (!standings.hasData()) {
        if (standings.hasError())
            column->addWidget(reportFailure(standings.errorText(), this));
        else
            column->addWidget(reportLoadingBar(this));
        return;
    }
    // An empty list is a finished answer, unlike the loading state above, so it gets its own text
    // on how to fill it.
    if (standings.value().isEmpty()) {
        auto* none = new StyledLabel(QStringLiteral("No open goals. Set one in Progress and this will show how far "
                                                    "along it is and what the current rate points to."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        none->setObjectName(QStringLiteral("reportNoGoals"));
        column->addWidget(none);
        return;
    }
    for (const GoalStanding& standing : standings.value()) column->addWidget(new ReportGoalRow(standing, this));
}

ReportIntakeSuggestion::ReportIntakeSuggestion(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportIntakeSuggestion"), parent) {
    rebuild();
}

// The heading and the chips are added before the result is looked at, so the aim and the rate can
// still be changed while the suggestion is loading, has failed or cannot be made.
void ReportIntakeSuggestion::rebuild() {
    Inputs now{watch(intakeGoalProvider), watch(intakeAdjustmentProvider)};
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    column->addWidget(new StyledLabel(QStringLiteral("Calorie target"), &TvlTextTheme::titleSmall, &TvlPalette::text, this));
    // The position in this array is also the chip's index: the labels are made in the same order
    // and the handler looks the goal up by it. The handler captures a copy of the array, since
    // this one ends with the call.
    const IntakeGoal goals[] = {IntakeGoal::lose, IntakeGoal::maintain, IntakeGoal::gain};
    QStringList goalLabels;
    int selected = 0;
    for (int i = 0; i < 3; ++i) {
        goalLabels << intakeGoalLabel(goals[i]);
        if (goals[i] == now.aim.first) selected = i;
    }
    ProviderScope& s = scope();
    column->addWidget(reportChoiceChips(goalLabels, selected, QStringLiteral("reportIntakeGoals"), [&s, goals](int i) {
        s.notifier(intakeGoalProvider).setGoal(goals[i]);
    }, this));
    const QList<double> rates = intakeRateChoices(now.aim.first);
    if (!rates.isEmpty()) {
        QStringList rateLabels;
        // No rate chip is marked when the current rate is not among the choices, for example 0.3
        // while gaining.
        int rateSelected = -1;
        for (qsizetype i = 0; i < rates.size(); ++i) {
            rateLabels << intakeRateLabel(rates[i]);
            // Rates are compared with a tolerance because they are floating-point numbers: -0.4995
            // still marks the -0.5 chip. The choices lie at least 0.125 apart, so no more than one
            // can match.
            if (std::abs(rates[i] - now.aim.second) < 0.001) rateSelected = int(i);
        }
        column->addWidget(reportChoiceChips(rateLabels, rateSelected, QStringLiteral("reportIntakeRates"),
                                            [&s, rates](int i) { s.notifier(intakeGoalProvider).setRate(rates[i]); },
                                            this));
        // Only losing and gaining have rates, so the second text can stand for gaining without a
        // test.
        column->addWidget(new StyledLabel(
            now.aim.first == IntakeGoal::lose
                ? QStringLiteral("Faster rates are not offered. Beyond about 0.75 kg a week, the share of the loss that "
                                 "is lean tissue rises, and the app is not in a position to recommend that.")
                : QStringLiteral("Faster rates are not offered: past roughly 0.5 kg a week, most of the additional "
                                 "gain is fat rather than muscle."),
            &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
    }
    const AsyncValue<AdjustmentResult>& result = now.result;
    if (!result.hasData()) {
        if (result.hasError())
            column->addWidget(reportFailure(result.errorText(), this));
        else
            column->addWidget(reportLoadingBar(this));
        return;
    }
    // A result can arrive without an adjustment; it then shows its own reason, or the general
    // sentence if it has none.
    if (!result.value().adjustment) {
        auto* reason = new StyledLabel(result.value().reason.value_or(QStringLiteral("Not enough recorded to suggest a change.")),
                                       &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        reason->setObjectName(QStringLiteral("reportSuggestionReason"));
        column->addWidget(reason);
        return;
    }
    addSuggestion(column, *result.value().adjustment);
}

// The adjustment belongs to the caller's local inputs and is valid only during this call, so
// whatever the button needs later has to be copied.
void ReportIntakeSuggestion::addSuggestion(QVBoxLayout* column, const IntakeAdjustment& a) {
    auto* panel = new ReportInsetPanel(this);
    panel->setObjectName(QStringLiteral("reportSuggestion"));
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);
    auto* headline = new StyledLabel(suggestionHeadline(a), &TvlTextTheme::bodyMedium, &TvlPalette::text, panel);
    headline->setObjectName(QStringLiteral("reportSuggestionHeadline"));
    inner->addWidget(headline);
    inner->addWidget(new StyledLabel(suggestionReasoning(a), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, panel));
    QStringList notes;
    for (const QString& note : a.assumptions) notes << note;
    inner->addWidget(new ReportNotesToggle(QStringLiteral("What this assumes"), QStringLiteral("Hide what this assumes"),
                                           notes, panel));
    // When the suggestion is to change nothing, the headline, reasoning and assumptions still
    // appear, but there is no button because there is nothing to apply.
    if (!a.isNoChange()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* use = new TvlButton(QStringLiteral("Use this target"), TvlButton::Variant::filled, panel);
        use->setObjectName(QStringLiteral("reportUseTarget"));
        row->addWidget(use, 0, Qt::AlignVCenter);
        row->addWidget(new StyledLabel(QStringLiteral("Nothing changes until you choose it."), &TvlTextTheme::labelSmall,
                                       &TvlPalette::textMuted, panel),
                       1, Qt::AlignVCenter);
        inner->addLayout(row);
        // Only the number is captured, so a press applies the target that this panel shows, even
        // though the adjustment it came from is gone.
        const double suggested = a.suggestedTargetKcal;
        connect(use, &QAbstractButton::clicked, this, [this, suggested, use] { apply(suggested, use); });
    }
    column->addWidget(panel);
}

void ReportIntakeSuggestion::apply(double suggestedKcal, QWidget* button) {
    // The button stays disabled while the write runs; the target it sets is read again before the write ends, so
    // the suggestion shown afterwards is the new one's.
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    ProviderScope& s = scope();
    // Neither callback captures this section, only the scope, the host and the number, because a
    // rebuild or a change of page may remove the section or its button while the write is under
    // way.
    runAction(
        OverlayHost::of(this), {button}, [&s, suggestedKcal] { return applySuggestedTarget(s, suggestedKcal); },
        [host, suggestedKcal] {
            if (host) host->showSnackBar(appliedTargetMessage(suggestedKcal));
        });
}

// This wrapper watches nothing itself, so a change in the goals does not rebuild the suggestion,
// nor the other way round.
RecommendationsSection::RecommendationsSection(ProviderScope& scope, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportRecommendations"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new ReportGoalStandings(scope, this));
    column->addWidget(new ReportIntakeSuggestion(scope, this));
}

ReportObservations::ReportObservations(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportObservations"), parent) {
    rebuild();
}

// Data is tested before the error, so a value holding both is still listed. The closing line is
// added only below actual observations; the failure, loading and empty states return before it.
void ReportObservations::rebuild() {
    const AsyncValue<QList<Observation>>& observations = watch(observationsProvider);
    if (shown_ == observations) return;
    shown_ = observations;
    QVBoxLayout* column = freshColumn();
    if (!observations.hasData()) {
        if (observations.hasError()) {
            column->addWidget(reportFailure(QStringLiteral("Could not work these out: ") + observations.errorText(), this));
        } else {
            auto* ring = new CircularProgress(32, this);
            ring->setObjectName(QStringLiteral("reportLoading"));
            column->addWidget(ring, 0, Qt::AlignHCenter);
        }
        return;
    }
    if (observations.value().isEmpty()) {
        column->addWidget(reportNothing(
            QStringLiteral("Nothing to report yet. A few weeks of logging gives the app something to count."), this));
        return;
    }
    for (const Observation& o : observations.value()) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("reportObservation"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // The calendar glyph stands for whatever kind is not training, nutrition or body, so a new
        // kind would show it until given a case here.
        const char* glyph = o.kind == ObservationKind::training    ? "fitness_center"
                            : o.kind == ObservationKind::nutrition ? "restaurant"
                            : o.kind == ObservationKind::body      ? "monitor_weight"
                                                                   : "calendar_today";
        // Only the icon's colour marks an observation as worth seeing; the texts look the same for
        // both weights, and the rows keep the order of the list.
        const ColorRole colour = o.weight == ObservationWeight::worthSeeing ? &TvlPalette::accent : &TvlPalette::textSubtle;
        line->addWidget(glyphLabel(QString::fromLatin1(glyph), colour, 20, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new StyledLabel(o.headline, &TvlTextTheme::bodyMedium, &TvlPalette::text, row));
        // Explanation and detail are each left out when empty, so that no blank label adds height
        // or spacing to the row.
        if (!o.explanation.isEmpty())
            texts->addWidget(new StyledLabel(o.explanation, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, row));
        if (!o.detail.isEmpty())
            texts->addWidget(new StyledLabel(o.detail, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, row));
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
    auto* closing = new StyledLabel(QStringLiteral("These are counts from your own records, not advice. The app has no "
                                                   "view on what you should do next."),
                                    &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this);
    column->addWidget(closing);
}

}  // namespace tvl
