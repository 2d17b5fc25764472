/*
 * Counts a stopwatch up for one cardio exercise and logs the result as a single set. Start, pause,
 * reset, each tick and each edit of the distance lead to a rebuild, which derives the clock, the
 * pace and the button states from elapsed_, running_ and the typed text. Back, Escape and a
 * finished save all go through tryLeave, which refuses while the clock runs or an unsaved time
 * stands on it. Saving needs a paused clock with time on it.
 */
#include "features/training/session/cardio_mode_screen.h"

#include "features/common/write_action.h"
#include "features/training/session/set_entry.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/training/workout_controller.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Kilometres are the canonical unit here, so toCanonical gives km whatever unit the user types in.
MeasurementDisplay distanceIn(UnitSystem units) {
    return MeasurementDisplay(QStringLiteral("distance"), QStringLiteral("km"), units);
}

}  // namespace

CardioModeScreen::CardioModeScreen(ProviderScope& scope, QString exerciseSessionUuid, Exercise exercise,
                                   QWidget* parent)
    : ConsumerWidget(scope, parent), exerciseSessionUuid_(std::move(exerciseSessionUuid)), exercise_(std::move(exercise)) {
    setObjectName(QStringLiteral("cardioModeScreen"));
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &CardioModeScreen::tick);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(exercise_.name, this);
    bar_->setBackAction([this] { tryLeave(); });
    outer->addWidget(bar_);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    clock_ = new StyledLabel(QString(), &TvlTextTheme::displayLarge, &TvlPalette::text, body);
    clock_->setObjectName(QStringLiteral("cardioClock"));
    clock_->setAlignment(Qt::AlignCenter);
    clock_->setWordWrap(false);
    column->addWidget(clock_);

    distanceLabel_ = new StyledLabel(QString(), &TvlTextTheme::labelLarge, &TvlPalette::text, body);
    column->addWidget(distanceLabel_);
    distance_ = new NumberField(NumberField::Mode::decimal, body);
    distance_->setObjectName(QStringLiteral("cardioDistance"));
    distance_->setMaxLength(7);
    distanceLabel_->setBuddy(distance_);
    column->addWidget(distance_);
    column->addWidget(new StyledLabel(QStringLiteral("Optional. Type it as you go for a live pace."),
                                      &TvlTextTheme::bodySmall, &TvlPalette::textMuted, body));
    pace_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, body);
    pace_->setObjectName(QStringLiteral("cardioPace"));
    pace_->setAlignment(Qt::AlignCenter);
    column->addWidget(pace_);
    column->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    reset_ = new TvlButton(QStringLiteral("Reset"), TvlButton::Variant::outlined, body);
    reset_->setObjectName(QStringLiteral("cardioReset"));
    toggle_ = new TvlButton(QStringLiteral("Start"), TvlButton::Variant::filled, body);
    toggle_->setObjectName(QStringLiteral("cardioToggle"));
    row->addWidget(reset_, 1);
    row->addWidget(toggle_, 2);
    column->addLayout(row);
    save_ = new TvlButton(QStringLiteral("Save this effort"), TvlButton::Variant::tonal, body);
    save_->setObjectName(QStringLiteral("cardioSave"));
    column->addWidget(save_);
    column->addWidget(new StyledLabel(
        QStringLiteral("Saved as one set: the time on the clock, and the distance if you entered one. Nothing is "
                       "measured by the app \u2014 there is no GPS and no heart-rate sensor here."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, body));
    outer->addWidget(body, 1);

    connect(distance_, &QLineEdit::textChanged, this, [this] { scheduleRebuild(); });
    connect(reset_, &QPushButton::clicked, this, &CardioModeScreen::reset);
    connect(toggle_, &QPushButton::clicked, this, &CardioModeScreen::toggle);
    connect(save_, &QPushButton::clicked, this, &CardioModeScreen::save);
    rebuild();
}

// Gives nullopt when the field holds no readable number, which both the pace line and save accept
// as "no distance". The units are only read here; rebuild is what watches them.
std::optional<double> CardioModeScreen::distanceKm() const {
    const std::optional<double> typed = readNumber(distance_->text());
    if (!typed) return std::nullopt;
    return distanceIn(scope().read(unitSystemProvider)).toCanonical(*typed);
}

void CardioModeScreen::rebuild() {
    const MeasurementDisplay display = distanceIn(watch(unitSystemProvider));
    clock_->setText(cardioClockText(elapsed_));
    followTextStyle(*clock_, &TvlTextTheme::displayLarge, running_ ? &TvlPalette::accent : &TvlPalette::text);
    const QString spoken = QStringLiteral("Elapsed ") + cardioSpokenText(elapsed_);
    // A screen reader is told only when the spoken time has changed. rebuild also runs for edits
    // of the distance and would otherwise announce the same time again.
    if (clock_->accessibleName() != spoken) {
        clock_->setAccessibleName(spoken);
        QAccessibleEvent event(clock_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const QString label = QStringLiteral("Distance (") + display.unitLabel() + QLatin1Char(')');
    distanceLabel_->setText(label);
    distance_->setAccessibleName(label);
    pace_->setText(cardioPaceLine(distanceKm(), elapsed_, display));
    reset_->setEnabled(elapsed_.count() != 0);
    toggle_->setText(running_ ? QStringLiteral("Pause") : QStringLiteral("Start"));
    save_->setEnabled(elapsed_.count() != 0 && !running_);
}

void CardioModeScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        tryLeave();
        // Accepted even when tryLeave refuses, so that Escape does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void CardioModeScreen::tick() {
    elapsed_ += std::chrono::seconds(1);
    rebuild();
}

void CardioModeScreen::toggle() {
    // Starting a QTimer again begins a full interval, so the part of a second run before a pause
    // is not counted.
    ticker_.stop();
    running_ = !running_;
    if (running_) ticker_.start();
    rebuild();
}

void CardioModeScreen::reset() {
    ticker_.stop();
    elapsed_ = std::chrono::seconds(0);
    running_ = false;
    rebuild();
}

void CardioModeScreen::save() {
    // The same condition that enables the button in rebuild, so a call by another way cannot log
    // an empty or running effort.
    if (elapsed_.count() == 0 || running_) return;
    const std::optional<double> km = distanceKm();
    // Sets are logged in metres: 5.2 km becomes 5200. A missing distance stays missing and does
    // not become 0.
    const std::optional<double> metres = km ? std::optional<double>(*km * 1000.0) : std::nullopt;
    const qint64 seconds = elapsed_.count();
    std::shared_ptr<SessionActions> actions = read(sessionActionsProvider);
    QPointer<CardioModeScreen> self(this);
    // The action copies the uuid and the figures, so it does not need the page to live on; the
    // callback checks self before touching it.
    runAction(
        OverlayHost::of(this), {save_, reset_, toggle_},
        [actions, uuid = exerciseSessionUuid_, seconds, metres] {
            return actions->logSet(uuid, SetKindChoice::working, std::nullopt, std::nullopt, seconds, metres);
        },
        [self] {
            if (!self) return;
            // Must come before tryLeave: the saved time is still on the clock, and without the
            // flag the page would refuse to close and ask for it to be saved.
            self->saved_ = true;
            self->tryLeave();
        });
}

bool CardioModeScreen::tryLeave() {
    // Tested before saved_, so a running clock holds the page even after a save.
    if (running_) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("The clock is still running. Pause it first."));
        return false;
    }
    if (!saved_ && elapsed_.count() != 0) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("Save this effort or reset it before leaving."));
        return false;
    }
    ticker_.stop();
    // Pops only while this page is on top; otherwise a page above it would be removed in its
    // place.
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
    return true;
}

}  // namespace tvl
