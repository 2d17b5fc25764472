/*
 * Builds the cards of the Today screen, each fed by state providers and set in a shared frame.
 * TodayCardView lays out the title row, the body and the skeleton; the cards derived from it
 * create their widgets in the constructor and fill them in rebuild(), which reads the watched
 * values, calls showSkeleton() and, where there is an action, picks the button and tap with
 * setAction(). Cards that can have nothing to say also call setHasContent(). Other pages and
 * sheets are reached through the TodayHooks functions, and an unset hook takes the matching action
 * away. makeTodayCard() maps a DashboardCard to its class.
 */
#include "features/today/today_cards.h"

#include "domain/units/measurement_display.h"
#include "features/common/keyed_widgets.h"
#include "features/common/write_action.h"
#include "features/today/today_texts.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/show_when_parent_shows.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/nutrition/water_providers.h"
#include "state/progress/progress_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/workout_controller.h"
#include "state/training/workout_history_providers.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr double kTitleLetterSpacing = 0.8;

// The small figure row of a card: a large number, then its unit or context beside it.
QLabel* figureLabel(const QString& name, QWidget* parent) {
    auto* label = new StyledLabel(QString(), &TvlTextTheme::headlineSmall, &TvlPalette::text, parent);
    label->setObjectName(name);
    label->setWordWrap(false);
    return label;
}

// --- Training -------------------------------------------------------------------------------------------------

class TrainingCard final : public TodayCardView {
public:
    TrainingCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::training, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("Training"));
        text_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this, QStringLiteral("trainingText"));
        body()->addWidget(text_);
        start_ = makeAction(QStringLiteral("Start"), true);
        start_->setObjectName(QStringLiteral("trainingStart"));
        resume_ = makeAction(QStringLiteral("Resume"), true);
        resume_->setObjectName(QStringLiteral("trainingResume"));
        connect(start_, &QPushButton::clicked, this, [this] { start(); });
        connect(resume_, &QPushButton::clicked, this, [this] { resume(); });
        // Called here rather than in the base constructor, where the call would not reach this
        // class's override and the labels and buttons would not exist yet. The other cards end
        // their constructors the same way.
        rebuild();
    }

protected:
    // An open session takes precedence over the history: its running time is shown with Resume,
    // and otherwise the last session's age with Start.
    void rebuild() override {
        const AsyncValue<std::optional<WorkoutSession>>& open = watch(activeSessionProvider);
        const AsyncValue<QList<WorkoutSession>>& history = watch(workoutHistoryProvider);
        const QDate today = watch(currentDayProvider);
        const std::shared_ptr<const Clock> clock = read(clockProvider);
        // Points into the provider's value, so it is used only within this call; the uuid is
        // copied to openUuid_ for resume(), which runs later from a click.
        const WorkoutSession* session = open.hasData() && open.value() ? &*open.value() : nullptr;
        // The history matters only when no session is open, so a slow history does not hold back a
        // session that is already known.
        showSkeleton(open.isLoading() || (!session && history.isLoading()));
        openUuid_ = session ? session->uuid : QString();
        if (session) {
            text_->setText(QStringLiteral("A session has been running for ") +
                           runningTimeText(clock->nowMs() - session->startedAt) + QLatin1Char('.'));
            followTextStyle(*text_, &TvlTextTheme::bodyMedium, &TvlPalette::text);
            // Without a session hook there is no page to open, so both the button and the tap on
            // the card are withheld and the text stands alone.
            const bool canOpen = static_cast<bool>(hooks().session);
            setAction(canOpen ? resume_ : nullptr, canOpen ? std::function<void()>([this] { resume(); }) : nullptr);
            return;
        }
        // History without data, after loading has ended, is worded like an empty one. Otherwise
        // front() is taken for the last session, so the list has to come newest first.
        const bool none = !history.hasData() || history.value().isEmpty();
        text_->setText(none ? QStringLiteral("Nothing logged yet. Starting a session opens an empty one you add "
                                             "exercises to as you go.")
                            : QStringLiteral("Last session ") +
                                  sessionAgeText(QDateTime::fromMSecsSinceEpoch(history.value().front().startedAt),
                                                 today) +
                                  QLatin1Char('.'));
        followTextStyle(*text_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
        // No tap is given here, so the card itself is not clickable and a session starts only from
        // the button.
        setAction(start_);
    }

private:
    // The session actions are captured by value, so the work itself does not need the card. The
    // page for the new session can open only in the callback, because its uuid is not known
    // before.
    void start() {
        const std::shared_ptr<SessionActions> actions = read(sessionActionsProvider);
        QPointer<TrainingCard> self(this);
        runAction(
            OverlayHost::of(this), {start_}, [actions] { return actions->start(); },
            [self](const std::optional<WorkoutSession>& session) {
                // A late answer for a card that is gone, or no longer shown, opens nothing.
                if (!self || !self->isVisible() || !session || !self->hooks().session) return;
                self->push(self->hooks().session(self->scope(), session->uuid));
            });
    }
    // Serves the button and the card tap alike. openUuid_ is empty unless the last rebuild() saw
    // an open session.
    void resume() {
        if (openUuid_.isEmpty() || !hooks().session) return;
        push(hooks().session(scope(), openUuid_));
    }

    QLabel* text_ = nullptr;
    TvlButton* start_ = nullptr;
    TvlButton* resume_ = nullptr;
    QString openUuid_;
};

// --- Food today -----------------------------------------------------------------------------------------------

class FoodCard final : public TodayCardView {
public:
    FoodCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::food, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("Food today"));
        loading_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this, QStringLiteral("foodLoading"));
        loading_->setText(QStringLiteral("Loading."));
        body()->addWidget(loading_);
        figures_ = new QWidget(this);
        auto* row = new QHBoxLayout(figures_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        energy_ = figureLabel(QStringLiteral("foodEnergy"), figures_);
        row->addWidget(energy_, 0, Qt::AlignBottom);
        row->addSpacing(4);
        target_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, figures_, QStringLiteral("foodTarget"));
        target_->setContentsMargins(0, 0, 0, 3);
        row->addWidget(target_, 1, Qt::AlignBottom);
        row->addSpacing(8);
        items_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, figures_, QStringLiteral("foodItems"));
        items_->setWordWrap(false);
        row->addWidget(items_, 0, Qt::AlignBottom | Qt::AlignRight);
        body()->addWidget(figures_);
        open_ = makeAction(QStringLiteral("Open diary"), false);
        open_->setObjectName(QStringLiteral("foodOpenDiary"));
        connect(open_, &QPushButton::clicked, this, [this] { openDiary(); });
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<std::optional<DiaryDay>>& day = watch(diaryDayProvider);
        showSkeleton(day.isLoading());
        // Set before the day is checked, so the diary can be opened even when there are no figures
        // to show.
        if (hooks().diary) setAction(open_, [this] { openDiary(); });
        else setAction(nullptr);
        // Null both when there is no data and when the data holds no day; the loading text stands
        // in either case.
        const DiaryDay* d = day.hasData() && day.value() ? &*day.value() : nullptr;
        loading_->setVisible(!d);
        setShown(figures_, d != nullptr);
        if (!d) return;
        energy_->setText(formatFixed(d->energyKcal(), 0));
        // A goal without an energy figure counts as no goal. The large number carries no unit, so
        // the text beside it has to name kcal in both cases.
        const std::optional<double> goal = d->goal ? d->goal->energyKcal : std::nullopt;
        target_->setText(goal ? QStringLiteral("of ") + formatFixed(*goal, 0) + QStringLiteral(" kcal")
                              : QStringLiteral("kcal so far"));
        items_->setText(itemCountText(d->items.size()));
    }

private:
    void openDiary() {
        if (hooks().diary) push(hooks().diary(scope()));
    }

    QLabel* loading_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* energy_ = nullptr;
    QLabel* target_ = nullptr;
    QLabel* items_ = nullptr;
    TvlButton* open_ = nullptr;
};

// --- This week so far -----------------------------------------------------------------------------------------

class WeeklyCard final : public TodayCardView {
public:
    WeeklyCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::weekly, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("This week so far"));
        empty_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("weeklyEmpty"));
        empty_->setText(QStringLiteral("Nothing logged in the last seven days. A week of entries is what makes this "
                                       "useful \u2014 a single day moves too much to read."));
        body()->addWidget(empty_);
        figures_ = new QWidget(this);
        auto* column = new QVBoxLayout(figures_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        mean_ = figureLabel(QStringLiteral("weeklyMean"), figures_);
        row->addWidget(mean_, 0, Qt::AlignBaseline);
        auto* unit = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, figures_);
        unit->setText(QStringLiteral("kcal a day"));
        row->addWidget(unit, 1, Qt::AlignBaseline);
        column->addLayout(row);
        column->addSpacing(2);
        across_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, figures_, QStringLiteral("weeklyAcross"));
        column->addWidget(across_);
        // The gap is a widget rather than layout spacing so that it can be hidden along with the
        // macros line.
        macrosGap_ = new QWidget(figures_);
        macrosGap_->setFixedHeight(8);
        column->addWidget(macrosGap_);
        macros_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, figures_, QStringLiteral("weeklyMacros"));
        column->addWidget(macros_);
        body()->addWidget(figures_);
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<RollingAverage>& weekly = watch(weeklyNutritionProvider);
        const AsyncValue<std::optional<DiaryDay>>& day = watch(diaryDayProvider);
        // A recomputation after a diary change keeps the figures it had; only the first answer is awaited.
        showSkeleton(weekly.isLoading() && !weekly.valueOrNull());
        const std::optional<RollingAverage>& average = weekly.valueOrNull();
        // An average over zero logged days counts as nothing logged, which also keeps a mean of 0
        // from being shown as a result.
        const bool logged = average && average->loggedDays > 0;
        empty_->setVisible(!logged);
        setShown(figures_, logged);
        // This card has no button; a tap on the card opens the diary, and only while there are
        // figures.
        if (logged && hooks().diary) setAction(nullptr, [this] { push(hooks().diary(scope())); });
        else setAction(nullptr);
        if (!logged) return;
        const double mean = average->energyKcal.value_or(0);
        mean_->setText(formatFixed(mean, 0));
        QString across = QStringLiteral("across ") + QString::number(average->loggedDays) +
                         QStringLiteral(" of the last ") + QString::number(average->days) + QStringLiteral(" days");
        // The goal comes from the diary day, not from the average. Without a day or an energy goal
        // the balance is left off and the rest still shows.
        const DiaryDay* d = day.hasData() && day.value() ? &*day.value() : nullptr;
        if (d && d->goal && d->goal->energyKcal) {
            across += QStringLiteral(" \u00b7 ") + weeklyBalanceText(mean, *d->goal->energyKcal);
        }
        across_->setText(across);
        // Protein decides for the whole line: if it is there, missing carbs or fat are shown as 0,
        // and if not, the line and its gap go.
        const bool macros = average->proteinG.has_value();
        macrosGap_->setVisible(macros);
        macros_->setVisible(macros);
        if (macros) {
            macros_->setText(QStringLiteral("Protein ") + formatFixed(*average->proteinG, 0) +
                             QStringLiteral(" g \u00b7 Carbs ") + formatFixed(average->carbG.value_or(0), 0) +
                             QStringLiteral(" g \u00b7 Fat ") + formatFixed(average->fatG.value_or(0), 0) +
                             QStringLiteral(" g"));
        }
    }

private:
    QLabel* empty_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* mean_ = nullptr;
    QLabel* across_ = nullptr;
    QWidget* macrosGap_ = nullptr;
    QLabel* macros_ = nullptr;
};

// --- Water ----------------------------------------------------------------------------------------------------

class WaterCard final : public TodayCardView {
public:
    WaterCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::water, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("Water"));
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        drunk_ = figureLabel(QStringLiteral("waterDrunk"), this);
        row->addWidget(drunk_, 0, Qt::AlignBaseline);
        goal_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("waterGoal"));
        row->addWidget(goal_, 1, Qt::AlignBaseline);
        body()->addLayout(row);
        barGap_ = new QWidget(this);
        barGap_->setFixedHeight(8);
        body()->addWidget(barGap_);
        bar_ = new LinearProgress(this);
        bar_->setObjectName(QStringLiteral("waterProgress"));
        bar_->setFixedHeight(6);
        body()->addWidget(bar_);
        noGoal_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("waterNoGoal"));
        noGoal_->setText(QStringLiteral("No daily goal set. Tap to set one, or just keep logging."));
        noGoal_->setContentsMargins(0, 2, 0, 0);
        body()->addWidget(noGoal_);
        log_ = makeAction(QStringLiteral("Log"), false);
        log_->setObjectName(QStringLiteral("waterLog"));
        connect(log_, &QPushButton::clicked, this, [this] { openSheet(); });
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<std::optional<WaterDay>>& water = watch(waterTodayProvider);
        const UnitSystem units = watch(unitSystemProvider);
        showSkeleton(water.isLoading());
        // The button and the card tap open the same sheet, and both go when there is no water
        // hook.
        if (hooks().water) setAction(log_, [this] { openSheet(); });
        else setAction(nullptr);
        // A missing day is shown as an amount of 0 and as a day without a goal, rather than hiding
        // the card.
        const WaterDay* day = water.hasData() && water.value() ? &*water.value() : nullptr;
        drunk_->setText(waterAmountText(day ? day->totalMillilitres : 0, units));
        // A goal of 0 or less is treated as none, so it brings up neither the bar nor the \"of\"
        // text.
        const std::optional<double> goal =
            day && day->goalMillilitres && *day->goalMillilitres > 0 ? day->goalMillilitres : std::nullopt;
        goal_->setText(goal ? QStringLiteral("of ") + waterAmountText(*goal, units) : QString());
        barGap_->setVisible(goal.has_value());
        bar_->setVisible(goal.has_value());
        noGoal_->setVisible(!goal);
        // Drinking past the goal leaves the bar full: a fraction of 1.25 becomes 1.0. A missing
        // fraction counts as 0.
        if (goal) bar_->setValue(std::clamp(day->fraction().value_or(0), 0.0, 1.0));
    }

private:
    void openSheet() {
        if (hooks().water) hooks().water(this, scope());
    }

    QLabel* drunk_ = nullptr;
    QLabel* goal_ = nullptr;
    QWidget* barGap_ = nullptr;
    LinearProgress* bar_ = nullptr;
    QLabel* noGoal_ = nullptr;
    TvlButton* log_ = nullptr;
};

// --- Medication -----------------------------------------------------------------------------------------------

// One medication due today: its name with the dose, and its times at the right.
class TodayMedicationRow final : public QWidget {
public:
    explicit TodayMedicationRow(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        name_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this,
                                QStringLiteral("medicationName"));
        row->addWidget(name_, 1);
        times_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this,
                                 QStringLiteral("medicationTimes"));
        times_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(times_, 0);
    }
    // Used for new rows and for kept ones, so it sets both texts in full each time. An empty dose
    // is treated like a missing one, which avoids a trailing dot after the name.
    void setMedication(const DashboardMedication& m) {
        QString name = m.entry.name;
        if (m.schedule.dose && !m.schedule.dose->isEmpty()) name += QStringLiteral(" \u00b7 ") + *m.schedule.dose;
        name_->setText(name);
        times_->setText(medicationTimesText(m.schedule));
    }

private:
    QLabel* name_;
    QLabel* times_;
};

// Lists the medications due today, one row each, and hides itself when there are none. It has no
// button and no tap.
class MedicationCard final : public TodayCardView {
public:
    MedicationCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::medication, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("Medication"));
        rows_ = new QVBoxLayout;
        rows_->setSpacing(4);
        body()->addLayout(rows_);
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<DashboardMedication>>& medications = watch(dashboardMedicationsProvider);
        const QDate today = watch(currentDayProvider);
        showSkeleton(medications.isLoading());
        QList<DashboardMedication> due;
        if (medications.hasData()) {
            for (const DashboardMedication& m : medications.value()) {
                if (isDueOn(m.schedule, today)) due.append(m);
            }
        }
        // While loading, the card counts as having content so that its skeleton can show; it is
        // hidden once loading has ended with nothing due.
        setHasContent(medications.isLoading() || !due.isEmpty());
        // An unchanged list leaves the rows alone. The check has to follow setHasContent(),
        // because a first answer with nothing due equals the empty shown_ and would otherwise
        // leave the card visible.
        if (due == shown_) return;
        shown_ = due;
        // rowWidgets_ holds the rows by entry uuid. The three functions give a medication's key,
        // make a row for a new key and refresh the row of a known one.
        syncKeyedWidgets(
            rows_, 0, rowWidgets_, due, [](const DashboardMedication& m) { return m.entry.uuid; },
            [this](const DashboardMedication& m) {
                auto* row = new TodayMedicationRow(this);
                row->setMedication(m);
                return row;
            },
            [](TodayMedicationRow* row, const DashboardMedication& m) { row->setMedication(m); });
    }

private:
    QVBoxLayout* rows_ = nullptr;
    QHash<QString, TodayMedicationRow*> rowWidgets_;
    QList<DashboardMedication> shown_;
};

// --- Body weight ----------------------------------------------------------------------------------------------

class WeightCard final : public TodayCardView {
public:
    WeightCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::weight, scope, std::move(hooks), parent) {
        // The general label serves until rebuild() finds the track and takes the name from its
        // definition.
        setTitle(dashboardCardLabel(DashboardCard::weight));
        none_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this, QStringLiteral("weightNone"));
        none_->setText(QStringLiteral("Not recorded yet."));
        body()->addWidget(none_);
        figures_ = new QWidget(this);
        auto* row = new QHBoxLayout(figures_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        value_ = figureLabel(QStringLiteral("weightValue"), figures_);
        row->addWidget(value_, 0, Qt::AlignBottom);
        change_ = new ElidedLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, figures_);
        change_->setObjectName(QStringLiteral("weightChange"));
        // Raised a little from the bottom, level with the figure's baseline; the margin sits outside the label,
        // which sizes itself to its text.
        auto* lift = new QVBoxLayout;
        lift->setContentsMargins(0, 0, 0, 3);
        lift->addStretch(1);
        lift->addWidget(change_);
        row->addLayout(lift, 1);
        body()->addWidget(figures_);
        record_ = makeAction(QStringLiteral("Record"), false);
        record_->setObjectName(QStringLiteral("weightRecord"));
        connect(record_, &QPushButton::clicked, this, [this] { openSheet(); });
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<MeasurementTrack>>& tracks = watch(measurementTracksProvider);
        const UnitSystem units = watch(unitSystemProvider);
        showSkeleton(tracks.isLoading());
        // track_ is a copy, kept because openSheet() needs the definition and the latest value
        // after this call. It is cleared first so that a track that has disappeared does not
        // linger.
        track_.reset();
        if (tracks.hasData()) {
            for (const MeasurementTrack& t : tracks.value()) {
                if (t.definition.builtinKey == QStringLiteral("weight")) track_ = t;
            }
        }
        // Without a weight track the card hides; with a track but no value it stays and says so,
        // because a first value can then be recorded.
        setHasContent(tracks.isLoading() || track_.has_value());
        if (!track_) {
            setAction(nullptr);
            return;
        }
        setTitle(track_->definition.name);
        record_->setText(track_->latest ? QStringLiteral("Update") : QStringLiteral("Record"));
        setAction(hooks().logMeasurement ? record_ : nullptr);
        none_->setVisible(!track_->latest);
        setShown(figures_, track_->latest.has_value());
        if (!track_->latest) return;
        // Built anew in each rebuild because the unit system may have changed; it formats both the
        // value and the change, so they agree in unit.
        const MeasurementDisplay display(track_->definition.quantityKind, track_->definition.canonicalUnit, units);
        value_->setText(display.formatWithUnit(track_->latest->value));
        const std::optional<double> change = track_->series.change();
        change_->setFullText(change ? display.formatDelta(*change) + QStringLiteral(" in range") : QString());
        change_->setVisible(change.has_value());
    }

private:
    void openSheet() {
        if (!track_ || !hooks().logMeasurement) return;
        // The latest value is passed on as stored, not as formatted for display. With no value yet
        // the hook gets nullopt and has no starting figure.
        const std::optional<double> initial =
            track_->latest ? std::optional<double>(track_->latest->value) : std::nullopt;
        hooks().logMeasurement(this, scope(), track_->definition, initial);
    }

    QLabel* none_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* value_ = nullptr;
    ElidedLabel* change_ = nullptr;
    TvlButton* record_ = nullptr;
    std::optional<MeasurementTrack> track_;
};

// --- Goals ----------------------------------------------------------------------------------------------------

// One open goal: its title and, when it has both, its current and target figures.
class TodayGoalRow final : public QWidget {
public:
    explicit TodayGoalRow(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("goalRow"));
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(0, 0, 0, 0);
        row_->setSpacing(8);
        title_ = new ElidedLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
        title_->setObjectName(QStringLiteral("goalTitle"));
        row_->addWidget(title_, 1);
    }
    // Also called on rows that are kept, so the figures label has to come and go with the goal's
    // values: it is made when both are present and deleted when one is missing.
    void setGoal(const UserGoal& g) {
        title_->setFullText(g.title);
        const bool hasFigures = g.currentValue && g.targetValue;
        if (hasFigures && !figures_) {
            figures_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this,
                                       QStringLiteral("goalFigures"));
            figures_->setWordWrap(false);
            figures_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row_->addWidget(figures_, 0);
        } else if (!hasFigures && figures_) {
            // Deleting the label also removes it from row_; the null pointer lets a later call
            // make a new one.
            delete figures_;
            figures_ = nullptr;
        }
        // figures_ exists at this point only if both values do, which makes the dereferences
        // valid.
        if (figures_) figures_->setText(goalFiguresText(*g.currentValue, *g.targetValue, g.unit));
    }

private:
    QHBoxLayout* row_;
    ElidedLabel* title_;
    QLabel* figures_ = nullptr;
};

// Shows the first goals still open, in the order the provider gives them, and hides itself when
// there are none.
class GoalsCard final : public TodayCardView {
public:
    static constexpr int kShown = 3;

    GoalsCard(ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks, QWidget* parent)
        : TodayCardView(DashboardCard::goals, scope, std::move(hooks), parent) {
        setTitle(QStringLiteral("Goals in progress"));
        rows_ = new QVBoxLayout;
        rows_->setSpacing(8);
        body()->addLayout(rows_);
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<UserGoal>>& goals = watch(goalsProvider(false));
        showSkeleton(goals.isLoading());
        QList<UserGoal> open;
        if (goals.hasData()) {
            for (const UserGoal& g : goals.value()) {
                // With five goals of which the second is achieved, the first, third and fourth are
                // taken; the fifth is over kShown.
                if (!g.achieved && open.size() < kShown) open.append(g);
            }
        }
        setHasContent(goals.isLoading() || !open.isEmpty());
        // Only the goals shown are compared, so a change to one beyond the limit leaves the rows
        // as they are. As in MedicationCard, the check must come after setHasContent().
        if (open == shown_) return;
        shown_ = open;
        syncKeyedWidgets(
            rows_, 0, rowWidgets_, open, [](const UserGoal& g) { return g.uuid; },
            [this](const UserGoal& g) {
                auto* row = new TodayGoalRow(this);
                row->setGoal(g);
                return row;
            },
            [](TodayGoalRow* row, const UserGoal& g) { row->setGoal(g); });
    }

private:
    QVBoxLayout* rows_ = nullptr;
    QHash<QString, TodayGoalRow*> rowWidgets_;
    QList<UserGoal> shown_;
};

}  // namespace

// --- The frame ------------------------------------------------------------------------------------------------

TodayCardView::TodayCardView(DashboardCard card, ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks,
                             QWidget* parent)
    : ConsumerWidget(scope, parent), card_(card), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("todayCard_") + dashboardCardKey(card));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new TvlCard(this);
    frame_->setObjectName(QStringLiteral("todayCardFrame_") + dashboardCardKey(card));
    frame_->setPadding(16);
    outer->addWidget(frame_);
    QVBoxLayout* content = frame_->contentLayout();
    content->setSpacing(8);
    // The title row must be the first item of the content layout: makeAction() fetches it with
    // itemAt(0), and makeSkeleton() inserts at 1, right after it.
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    title_ = new ElidedLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, frame_);
    title_->setObjectName(QStringLiteral("todayCardTitle"));
    // After the label's own restyle, which sets the font afresh.
    auto spaceTitle = [this] {
        QFont font = title_->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, kTitleLetterSpacing);
        title_->setFont(font);
    };
    // Qt calls slots in the order they were connected, so this one has to be connected after
    // title_ is built. With title_ as the context, the connection ends with the label.
    connect(&ThemeHost::instance(), &ThemeHost::changed, title_, spaceTitle);
    spaceTitle();
    head->addWidget(title_, 1, Qt::AlignVCenter);
    content->addLayout(head);

    bodyWidget_ = new QWidget(frame_);
    bodyWidget_->setObjectName(QStringLiteral("todayCardBody"));
    bodyLayout_ = new QVBoxLayout(bodyWidget_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    content->addWidget(bodyWidget_);
    bodyWidget_->hide();
    // Connected once for the life of the card; the function to run is looked up at the click, so
    // setAction() only has to replace tap_.
    connect(frame_, &TvlCard::clicked, this, [this] {
        if (tap_) tap_();
    });
    // The skeleton stands in from the start; the card's first update says whether its value is there.
    PendingContent::instance().setWaiting(this, true);
}

TodayCardView::~TodayCardView() = default;

// Makes up for a showSkeleton(true) that came while the card was hidden and so made no bars.
// isVisible() is already true during the show event, so the call now creates them.
void TodayCardView::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    if (waiting_) showSkeleton(true);
}

// Runs at most once, since showSkeleton() calls it only while skeleton_ is null; afterwards the
// same widget is shown and hidden.
void TodayCardView::makeSkeleton() {
    skeleton_ = new QWidget(frame_);
    skeleton_->setObjectName(QStringLiteral("todayCardSkeleton"));
    auto* bars = new QVBoxLayout(skeleton_);
    bars->setContentsMargins(0, 4, 0, 4);
    bars->setSpacing(8);
    bars->addWidget(new SkeletonBar(20, 0.35, skeleton_));
    bars->addWidget(new SkeletonBar(10, 0.7, skeleton_));
    // Between the title row and the body.
    frame_->contentLayout()->insertWidget(1, skeleton_);
}

// isHidden() asks whether the button itself was hidden, so the answer holds even while the card or
// the screen is not visible; isVisible() would be false then. Null means no button is offered.
TvlButton* TodayCardView::actionButton() const {
    for (TvlButton* b : actions_) {
        if (!b->isHidden()) return b;
    }
    return nullptr;
}

// Only the drawn title is in capitals; assistive technology gets the text as written.
void TodayCardView::setTitle(const QString& title) {
    title_->setFullText(title.toUpper());
    frame_->setAccessibleName(title);
}

TvlButton* TodayCardView::makeAction(const QString& text, bool filled) {
    auto* button = new TvlButton(text, filled ? TvlButton::Variant::filled : TvlButton::Variant::text, frame_);
    // The title row stays a title row: the compact height keeps the card from growing around its button.
    button->setCompact(true);
    // Hidden until a setAction() call names it, so a card can make several buttons and show one at
    // a time. setAction() reaches only the buttons listed in actions_.
    button->hide();
    auto* head = static_cast<QHBoxLayout*>(frame_->contentLayout()->itemAt(0)->layout());
    head->addWidget(button, 0, Qt::AlignVCenter);
    actions_.append(button);
    return button;
}

// Sets the whole action state at once: buttons other than the given one are hidden, and null hides
// them all. An empty tap clears the former one and makes the frame unclickable.
void TodayCardView::setAction(TvlButton* button, std::function<void()> tap) {
    for (TvlButton* b : actions_) b->setVisible(b == button);
    tap_ = std::move(tap);
    frame_->setClickable(static_cast<bool>(tap_));
}

void TodayCardView::showSkeleton(bool loading) {
    // Remembered for showEvent(), which makes up the skeleton if the card is not on the screen
    // now.
    waiting_ = loading;
    // The bars are made for a card on the screen only: one whose first value comes before it shows (as on the
    // screen a start opens with, which waits for its values) never paints them.
    if (loading && !skeleton_ && isVisible()) makeSkeleton();
    // The skeleton and the body are opposites; before the bars exist, hiding the body leaves the
    // title row alone.
    if (skeleton_) setShown(skeleton_, loading);
    setShown(bodyWidget_, !loading);
    PendingContent::instance().setWaiting(this, loading);
}

// Hides or shows the card as a whole, title included, unlike showSkeleton(), which swaps only the
// part below the title.
void TodayCardView::setHasContent(bool content) {
    hasContent_ = content;
    // Not laid out while the screen is not shown yet: the layout would measure the card at its default size, title
    // and all, and again at its place once the screen shows.
    setShown(this, content);
}

// Takes over the page: a null page is ignored, and a page without a stack to go on is deleted
// here, because the callers keep no pointer to it.
void TodayCardView::push(QWidget* page) {
    if (!page) return;
    PageStack* stack = PageStack::of(this);
    if (!stack) {
        delete page;
        return;
    }
    stack->push(page);
}

TodayCardView* makeTodayCard(DashboardCard card, ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks,
                             QWidget* parent) {
    // There is no default label, so compilers can warn when DashboardCard gains a value without a
    // card. The nullptr below answers for a value outside the enumerators.
    switch (card) {
        case DashboardCard::training: return new TrainingCard(scope, std::move(hooks), parent);
        case DashboardCard::food: return new FoodCard(scope, std::move(hooks), parent);
        case DashboardCard::weekly: return new WeeklyCard(scope, std::move(hooks), parent);
        case DashboardCard::water: return new WaterCard(scope, std::move(hooks), parent);
        case DashboardCard::medication: return new MedicationCard(scope, std::move(hooks), parent);
        case DashboardCard::weight: return new WeightCard(scope, std::move(hooks), parent);
        case DashboardCard::goals: return new GoalsCard(scope, std::move(hooks), parent);
    }
    return nullptr;
}

}  // namespace tvl
