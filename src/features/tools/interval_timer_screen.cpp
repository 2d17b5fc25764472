/*
 * Plays an interval plan against a stopwatch clock and redraws the page from the two of them.
 * Buttons, steppers and presets change the clock or the plan and then call rebuild(), which works
 * out the phase, countdown, progress and enabled controls from plan_ and the elapsed time, so no
 * widget holds state of its own that could drift. While a timer exists, tick() does the same and
 * also gives the alerts, comparing the current phase kind with lastKind_. Changing the plan goes
 * through apply(), which puts the clock back to zero before the new plan takes effect.
 */
#include "features/tools/interval_timer_screen.h"

#include "platform/log_failure.h"
#include "platform/services/platform_services.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

using std::chrono::seconds;

// One setting of the plan: its label in capitals over a minus button, the value and a plus button. A step that is
// not allowed disables its button.
class IntervalStepper final : public QWidget {
public:
    // The name becomes the stem of the object names, so "work" gives stepper_work,
    // stepper_work_less, stepper_work_more and stepper_work_value. The buttons are wired once here
    // and look up the callback at click time, which lets show() swap callbacks without
    // reconnecting.
    IntervalStepper(const QString& label, const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("stepper_") + name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(toolHeading(label, this), 0, Qt::AlignHCenter);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        minus_ = new IconButton(icon(u"remove"), QStringLiteral("Less ") + label, this);
        minus_->setObjectName(QStringLiteral("stepper_") + name + QStringLiteral("_less"));
        plus_ = new IconButton(icon(u"add"), QStringLiteral("More ") + label, this);
        plus_->setObjectName(QStringLiteral("stepper_") + name + QStringLiteral("_more"));
        value_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("stepper_") + name + QStringLiteral("_value"));
        value_->setWordWrap(false);
        value_->setAlignment(Qt::AlignCenter);
        // A floor on the width, so that going from a short value to a slightly longer one need not
        // shift the buttons under the pointer.
        value_->setMinimumWidth(44);
        row->addWidget(minus_);
        row->addWidget(value_);
        row->addWidget(plus_);
        column->addLayout(row);
        connect(minus_, &QToolButton::clicked, this, [this] { run(onLess_); });
        connect(plus_, &QToolButton::clicked, this, [this] { run(onMore_); });
    }

    // An empty callback disables its button; `enabled` false disables both.
    void show(const QString& value, bool enabled, std::function<void()> onLess, std::function<void()> onMore) {
        value_->setText(value);
        onLess_ = std::move(onLess);
        onMore_ = std::move(onMore);
        // Tested after the moves above, so it is the stored callback that decides. Both callbacks
        // are replaced at each call, and passing an empty one also drops the earlier step.
        minus_->setEnabled(enabled && onLess_);
        plus_->setEnabled(enabled && onMore_);
    }

private:
    // Takes a copy: the step rebuilds the screen, which replaces the stepper's callbacks.
    static void run(std::function<void()> f) {
        // Qt does not support exceptions passing through its signal delivery, so a failing step is
        // logged here and goes no further.
        try {
            if (f) f();
        } catch (const std::exception& e) {
            logFailure("Interval stepper", e);
        }
    }

    IconButton* minus_;
    IconButton* plus_;
    QLabel* value_;
    std::function<void()> onLess_, onMore_;
};

namespace {

// No phase means the plan is done and gets the muted colour, the same one as the prepare phase.
ColorRole phaseColour(std::optional<IntervalPhaseKind> kind) {
    if (!kind) return &TvlPalette::textMuted;
    switch (*kind) {
        case IntervalPhaseKind::work: return &TvlPalette::accent;
        case IntervalPhaseKind::rest: return &TvlPalette::info;
        case IntervalPhaseKind::restBetweenSets: return &TvlPalette::warning;
        case IntervalPhaseKind::prepare: return &TvlPalette::textMuted;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is added without a colour.
    return &TvlPalette::textMuted;
}

// Drops the fraction: a duration of 7.9 s gives 7.
qint64 wholeSeconds(Duration d) { return std::chrono::duration_cast<seconds>(d).count(); }
qint64 wholeMs(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

}  // namespace

IntervalTimerScreen::IntervalTimerScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Interval timer"), QStringLiteral("intervalTimerScreen"), parent),
      plan_(IntervalPlan::standard()),
      clock_(read(clockProvider)),
      services_(read(platformServicesProvider)) {
    appBar()->addAction(icon(u"tune"), QStringLiteral("Presets"), [this] { choosePreset(); });

    QVBoxLayout* c = column();
    c->addSpacing(24);
    phaseLabel_ = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::textMuted, this, QStringLiteral("intervalPhaseLabel"));
    phaseLabel_->setAlignment(Qt::AlignCenter);
    c->addWidget(phaseLabel_);
    bigClock_ = new StyledLabel(QString(), &TvlTextTheme::displayLarge, &TvlPalette::textMuted, this, QStringLiteral("intervalClock"));
    bigClock_->setAlignment(Qt::AlignCenter);
    bigClock_->setWordWrap(false);
    c->addWidget(bigClock_);
    progress_ = new ShareBar(6, QStringLiteral("intervalProgress"), this);
    progress_->setFixedWidth(240);
    c->addWidget(progress_, 0, Qt::AlignHCenter);
    footer_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("intervalFooter"));
    footer_->setAlignment(Qt::AlignCenter);
    c->addWidget(footer_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    resetButton_ = toolButton(QStringLiteral("Reset"), TvlButton::Variant::outlined, QStringLiteral("replay"),
                              QStringLiteral("intervalReset"), this);
    mainButton_ = toolButton(QStringLiteral("Start"), TvlButton::Variant::filled, QString(),
                             QStringLiteral("intervalMain"), this);
    buttons->addWidget(resetButton_);
    buttons->addWidget(mainButton_);
    buttons->addStretch(1);
    c->addLayout(buttons);
    connect(resetButton_, &QPushButton::clicked, this, [this] { reset(); });
    // One button serves both ways. The state is read at the click, not when the text was last set.
    connect(mainButton_, &QPushButton::clicked, this, [this] { running() ? pause() : start(); });

    c->addSpacing(16);
    auto* setup = new QWidget(this);
    setup->setObjectName(QStringLiteral("intervalSetup"));
    auto* flow = new FlowLayout(setup, 24, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    // The order matters: rebuild() addresses the steppers by index, 0 work, 1 rest, 2 rounds and 3
    // sets. A new entry in the middle would put values under the wrong labels.
    const std::pair<const char*, const char*> labels[] = {
        {"Work", "work"}, {"Rest", "rest"}, {"Rounds", "rounds"}, {"Sets", "sets"}};
    for (const auto& [label, name] : labels) {
        auto* stepper = new IntervalStepper(QString::fromLatin1(label), QString::fromLatin1(name), setup);
        flow->addWidget(stepper);
        steppers_.append(stepper);
    }
    c->addWidget(setup, 0, Qt::AlignHCenter);
    c->addStretch(1);
    // Has to come last, since it writes to the labels, the buttons and all four steppers.
    rebuild();
}

// The tick's callback holds this screen, so the timer is stopped before the members it reads are
// destroyed.
IntervalTimerScreen::~IntervalTimerScreen() { stopTicking(); }

bool IntervalTimerScreen::finished() const { return clock_.elapsed() >= plan_.totalDuration(); }
bool IntervalTimerScreen::ticking() const { return tick_ != nullptr; }

void IntervalTimerScreen::start() {
    clock_.start();
    // After a pause the timer is still there, so resuming keeps it instead of creating a second
    // one.
    if (!tick_) tick_ = startTicking(this, [this] { tick(); });
    rebuild();
}

// Stops the clock but leaves the timer and lastKind_ alone. Resuming within the same phase
// therefore gives no second alert for it.
void IntervalTimerScreen::pause() {
    clock_.stop();
    rebuild();
}

void IntervalTimerScreen::reset() {
    stopTicking();
    clock_.stop();
    clock_.reset();
    // With no remembered kind, the first tick of the next run sees a change and gives the alert
    // for the opening phase too.
    lastKind_.reset();
    rebuild();
}

void IntervalTimerScreen::apply(const IntervalPlan& plan) {
    // Comes before the plan is replaced, so that time elapsed under the old plan is not read
    // against the new one. It also stops a paused run, which is how a preset can be chosen in the
    // middle of a plan.
    reset();
    plan_ = plan;
    rebuild();
}

void IntervalTimerScreen::stopTicking() {
    if (tick_) tick_->stop();
    tick_.reset();
}

void IntervalTimerScreen::tick() {
    // Read once, so that the phase and the test for the end below are judged at the same moment.
    const Duration elapsed = clock_.elapsed();
    const std::optional<IntervalPhase> phase = plan_.phaseAt(elapsed);
    const std::optional<IntervalPhaseKind> kind = phase ? std::optional(phase->kind) : std::nullopt;
    // Kinds are compared rather than times, so a tick that comes late still notices the change.
    // Having no phase counts as a kind of its own here.
    if (kind != lastKind_) {
        lastKind_ = kind;
        services_->alert(AlertStrength::medium);
    }
    // The test is "at or past" because ticks rarely land exactly on the total: a 240 s plan may
    // first be seen as ended at 240.03 s.
    if (elapsed >= plan_.totalDuration()) {
        clock_.stop();
        stopTicking();
        services_->alert(AlertStrength::heavy);
    }
    rebuild();
}

void IntervalTimerScreen::choosePreset() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("intervalPresetSheet"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 8, 0, 16);
    list->setSpacing(0);
    // The subtitles are written by hand and not derived from the plans, so a change to a preset's
    // plan needs its subtitle changed with it.
    const struct {
        const char* title;
        const char* subtitle;
        IntervalPlan plan;
        const char* name;
    } presets[] = {
        {"Tabata", "20 s work, 10 s rest, 8 rounds", IntervalPlan::tabata(), "presetTabata"},
        {"EMOM, 10 minutes", "40 s work then the rest of the minute", IntervalPlan::emom(), "presetEmom"},
        {"Circuit", "45 s work, 15 s rest, 10 rounds, 3 sets", IntervalPlan::circuit(), "presetCircuit"},
    };
    // Filled in the order of presets, so the same index finds a tile and its plan below.
    QList<ListTile*> tiles;
    for (const auto& preset : presets) {
        auto* tile = new ListTile(TvlIcon{}, QString::fromUtf8(preset.title), QString::fromUtf8(preset.subtitle),
                                  content);
        tile->setObjectName(QString::fromLatin1(preset.name));
        list->addWidget(tile);
        tiles.append(tile);
    }
    BottomSheet* sheet = OverlayHost::of(this).showBottomSheet(content);
    // The sheet is a separate widget and the screen may be gone by the time a tile is clicked, so
    // the pointer is checked before use. The sheet is the connection's context, which ends the
    // connection when the sheet is destroyed.
    QPointer<IntervalTimerScreen> self(this);
    for (int i = 0; i < tiles.size(); ++i) {
        // A copy for the callback to keep, since the presets array ends with this method, before a
        // tile can be clicked.
        const IntervalPlan plan = presets[i].plan;
        connect(tiles[i], &ListTile::clicked, sheet, [self, sheet, plan] {
            if (self) self->apply(plan);
            sheet->close();
        });
    }
}

void IntervalTimerScreen::rebuild() {
    const Duration elapsed = clock_.elapsed();
    const Duration total = plan_.totalDuration();
    // A plan with a total of zero counts as done from the beginning, which leaves the main button
    // disabled.
    const bool done = elapsed >= total;
    const bool isRunning = clock_.isRunning();
    // Stopped is not enough: a paused plan has time on the clock, so its steppers stay disabled
    // until a reset brings the elapsed time back to zero.
    const bool idle = !isRunning && elapsed == Duration{0};
    const std::optional<IntervalPhase> phase = done ? std::nullopt : plan_.phaseAt(elapsed);
    const ColorRole colour = phaseColour(phase ? std::optional(phase->kind) : std::nullopt);

    phaseLabel_->setText(phase ? phase->label() : QStringLiteral("Done"));
    followTextStyle(*phaseLabel_, &TvlTextTheme::titleLarge, colour);
    bigClock_->setText(formatClock(done ? Duration{0} : plan_.remainingInPhase(elapsed)));
    bigClock_->setAccessibleName(phaseLabel_->text() + QStringLiteral(", ") + bigClock_->text());
    followTextStyle(*bigClock_, &TvlTextTheme::displayLarge, colour);
    const qint64 totalMs = wholeMs(total);
    // The share of the whole plan, not of the phase: 30 s into 240 s gives 30000 / 240000 = 0.125.
    // A total under one millisecond gives 0 and avoids dividing by zero.
    progress_->setValue(totalMs < 1 ? 0.0 : static_cast<double>(wholeMs(elapsed)) / static_cast<double>(totalMs));
    progress_->setFill(colour);
    footer_->setText(formatClock(elapsed) + QStringLiteral(" of ") + formatClock(total) + QStringLiteral(" \u00b7 ") +
                     formatClock(plan_.workingDuration()) + QStringLiteral(" working"));

    resetButton_->setEnabled(elapsed != Duration{0});
    mainButton_->setText(isRunning ? QStringLiteral("Pause") : QStringLiteral("Start"));
    mainButton_->setGlyph(icon(isRunning ? u"pause" : u"play_arrow"));
    mainButton_->setEnabled(!done);
    // Presets are closed off while the clock runs but open while it is paused. The check for an
    // empty list is needed because front() on one is undefined.
    if (!appBar()->actionButtons().isEmpty()) appBar()->actionButtons().front()->setEnabled(!isRunning);

    const qint64 work = wholeSeconds(plan_.work());
    const qint64 rest = wholeSeconds(plan_.rest());
    // Turns a plan into a button's callback, or into an empty one that disables the button. The
    // plan is built before allowed is looked at: at one round, copyWith is still called with 0
    // rounds and the result is dropped. The callback keeps its own copy of the plan, as it
    // outlives this call.
    auto step = [this](bool allowed, IntervalPlan next) -> std::function<void()> {
        if (!allowed) return {};
        return [this, next] { apply(next); };
    };
    const int rounds = plan_.rounds();
    const int sets = plan_.sets();
    // Fills the places of settings that stay as they are. The arguments of copyWith go by
    // position: work, rest, rounds, sets.
    const std::nullopt_t keep = std::nullopt;
    // Work must stay above zero: 10 s can go down to 5 s, and at 5 s the minus button is disabled.
    // There is no upper limit here.
    steppers_[0]->show(QString::number(work) + QLatin1Char('s'), idle, step(work > 5, plan_.copyWith(seconds(work - 5))),
                       step(true, plan_.copyWith(seconds(work + 5))));
    // Unlike work, rest may reach zero, so the test includes 5: 5 s steps down to 0 s, and there
    // it stops.
    steppers_[1]->show(QString::number(rest) + QLatin1Char('s'), idle,
                       step(rest >= 5, plan_.copyWith(keep, seconds(rest - 5))),
                       step(true, plan_.copyWith(keep, seconds(rest + 5))));
    steppers_[2]->show(QString::number(rounds), idle, step(rounds > 1, plan_.copyWith(keep, keep, rounds - 1)),
                       step(true, plan_.copyWith(keep, keep, rounds + 1)));
    steppers_[3]->show(QString::number(sets), idle, step(sets > 1, plan_.copyWith(keep, keep, keep, sets - 1)),
                       step(true, plan_.copyWith(keep, keep, keep, sets + 1)));
}

}  // namespace tvl
