/*
 * Shows the rest timer and offers buttons to start, extend and stop it. The page keeps no time of
 * its own: the buttons call the notifier of restTimerProvider, and rebuild() draws the
 * RestTimerState found there. The constructor makes the widgets once, and rebuild() then changes
 * only their texts, colours, values and visibility.
 */
#include "features/tools/rest_timer_screen.h"

#include "platform/ui/button.h"
#include "platform/ui/flow_layout.h"
#include "state/training/workout_controller.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

// Cuts the fraction of a second off instead of rounding: 89,999 ms counts as 89 seconds and reads
// 1:29, and the last 999 ms read 0:00. remaining must not be negative, because s % 60 takes its
// sign.
QString restTimeText(std::chrono::milliseconds remaining) {
    const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

RestTimerScreen::RestTimerScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Rest timer"), QStringLiteral("restTimerScreen"), parent) {
    QVBoxLayout* c = column();
    c->addSpacing(24);
    time_ = new StyledLabel(QString(), &TvlTextTheme::displayLarge, &TvlPalette::text, this, QStringLiteral("restTime"));
    time_->setAlignment(Qt::AlignCenter);
    time_->setWordWrap(false);
    c->addWidget(time_);
    progress_ = new ShareBar(3, QStringLiteral("restProgress"), this);
    progress_->setAccessibleName(QStringLiteral("Rest progress"));
    // The bar keeps its room while the timer is idle, so starting a rest moves no preset under the pointer.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    c->addWidget(progress_);

    c->addSpacing(8);
    c->addWidget(new StyledLabel(QStringLiteral("Start a rest"), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("restHeading")));
    auto* presets = new QWidget(this);
    presets->setObjectName(QStringLiteral("restPresets"));
    auto* flow = new FlowLayout(presets);
    flow->setContentsMargins(0, 0, 0, 0);
    // The seconds also go into the object name, as in restPreset_90, so each length may appear
    // only once.
    const std::pair<const char*, int> lengths[] = {{"30s", 30},   {"60s", 60},    {"90s", 90},
                                                   {"2 min", 120}, {"3 min", 180}, {"5 min", 300}};
    for (const auto& [label, secs] : lengths) {
        auto* button = new TvlButton(QString::fromLatin1(label), TvlButton::Variant::tonal, presets);
        button->setObjectName(QStringLiteral("restPreset_%1").arg(secs));
        flow->addWidget(button);
        // The init capture copies the number into the handler. A structured binding cannot be
        // captured by its bare name before C++20, and the array it refers to is gone by the time
        // of a click.
        connect(button, &QPushButton::clicked, this,
                [this, secs = secs] { notifier(restTimerProvider).start(std::chrono::seconds(secs)); });
    }
    c->addWidget(presets);
    c->addWidget(new StyledLabel(QStringLiteral("Two to three minutes on heavy compound work, one to two on isolation. Longer rests let you "
                       "perform more quality reps; a short rest is a time-saving compromise rather than a training "
                       "advantage. The Knowledge Centre article cites the studies."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("restAdvice")));
    c->addStretch(1);

    // Added after the stretch, which pushes the buttons to the bottom of the column. A shared
    // container lets rebuild() show and hide both with one call.
    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("restControls"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* add = new TvlButton(QStringLiteral("+30s"), TvlButton::Variant::outlined, controls_);
    add->setObjectName(QStringLiteral("restAdd"));
    auto* stop = new TvlButton(QStringLiteral("Stop"), TvlButton::Variant::filled, controls_);
    stop->setObjectName(QStringLiteral("restStop"));
    row->addWidget(add, 1);
    row->addWidget(stop, 1);
    connect(add, &QPushButton::clicked, this, [this] { notifier(restTimerProvider).add(); });
    connect(stop, &QPushButton::clicked, this, [this] { notifier(restTimerProvider).stop(); });
    c->addWidget(controls_);
    // Fills in the time, which is empty until now, and hides the bar and the buttons if no rest is
    // on.
    rebuild();
}

void RestTimerScreen::rebuild() {
    const RestTimerState& state = watch(restTimerProvider);
    const QString text = state.idle() ? QStringLiteral("\u2014") : restTimeText(state.remaining);
    time_->setText(text);
    followTextStyle(*time_, &TvlTextTheme::displayLarge, state.finished() ? &TvlPalette::success : &TvlPalette::text);
    // A dash says little when read aloud, so the idle state gets words of its own.
    const QString spoken = state.idle() ? QStringLiteral("Rest timer not running")
                                        : QStringLiteral("Rest timer, ") + text + QStringLiteral(" remaining");
    // Only a change of wording is announced. 45.9 and then 45.2 seconds both read 0:45, so the
    // second pass sends no event to assistive technology.
    if (time_->accessibleName() != spoken) {
        time_->setAccessibleName(spoken);
        QAccessibleEvent event(time_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    progress_->setVisible(!state.idle());
    progress_->setValue(state.progress());
    progress_->setFill(state.finished() ? &TvlPalette::success : &TvlPalette::accent);
    // Depends on idle() and not on finished(), so Stop stays on offer for as long as the state is
    // not idle.
    controls_->setVisible(!state.idle());
}

}  // namespace tvl
