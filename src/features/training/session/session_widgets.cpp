#include "features/training/session/session_widgets.h"

#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "state/training/workout_controller.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// One figure of the header: a small capital caption over the value.
QLabel* figure(QHBoxLayout* row, const QString& caption, const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new SectionLabel(caption, box));
    auto* value = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, box);
    value->setObjectName(name);
    value->setWordWrap(false);
    column->addWidget(value);
    row->addWidget(box, 1);
    return value;
}

}  // namespace

QString elapsedText(std::chrono::milliseconds elapsed) {
    const qint64 s = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    if (s < 3600) return QString::number(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + twoDigits(s / 60 % 60) + QLatin1Char(':') +
           twoDigits(s % 60);
}

QString restRemainingText(std::chrono::milliseconds remaining) {
    const qint64 s = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    return QString::number(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

// --- RestTimerBar ----------------------------------------------------------------------------------------------

RestTimerBar::RestTimerBar(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("restTimerBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    progress_ = new LinearProgress(this);
    progress_->setObjectName(QStringLiteral("restTimerProgress"));
    progress_->setFixedHeight(2);
    column->addWidget(progress_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    glyph_ = glyphLabel(QStringLiteral("timer"), &TvlPalette::accent, 20, this);
    row->addWidget(glyph_);
    done_ = glyphLabel(QStringLiteral("check_circle"), &TvlPalette::success, 20, this);
    row->addWidget(done_);
    time_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, this);
    time_->setObjectName(QStringLiteral("restTimerText"));
    time_->setWordWrap(false);
    row->addWidget(time_, 1);
    add_ = new TvlButton(QStringLiteral("+30s"), TvlButton::Variant::text, this);
    add_->setObjectName(QStringLiteral("restTimerAdd"));
    add_->setCompact(true);
    row->addWidget(add_);
    dismiss_ = new IconButton(icon(u"close"), QStringLiteral("Dismiss rest timer"), this);
    dismiss_->setObjectName(QStringLiteral("restTimerDismiss"));
    row->addWidget(dismiss_);
    column->addLayout(row);
    connect(add_, &QPushButton::clicked, this, [this] { notifier(restTimerProvider).add(); });
    connect(dismiss_, &QToolButton::clicked, this, [this] { notifier(restTimerProvider).stop(); });
    rebuild();
}

void RestTimerBar::rebuild() {
    const RestTimerState& state = watch(restTimerProvider);
    setVisible(!state.idle());
    if (state.idle()) return;
    progress_->setValue(state.progress());
    const bool finished = state.finished();
    const QString text = finished ? QStringLiteral("Rest complete") : restRemainingText(state.remaining);
    time_->setText(text);
    glyph_->setVisible(!finished);
    done_->setVisible(finished);
    add_->setVisible(!finished);
    const QString spoken = finished ? text : QStringLiteral("Rest, ") + text + QStringLiteral(" left");
    if (time_->accessibleName() != spoken) {
        time_->setAccessibleName(spoken);
        QAccessibleEvent event(time_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// --- SessionHeader ---------------------------------------------------------------------------------------------

SessionHeader::SessionHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sessionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    elapsed_ = figure(row, QStringLiteral("ELAPSED"), QStringLiteral("sessionElapsed"), this);
    sets_ = figure(row, QStringLiteral("SETS"), QStringLiteral("sessionSets"), this);
    volume_ = figure(row, QStringLiteral("VOLUME"), QStringLiteral("sessionVolume"), this);
}

void SessionHeader::setDetail(const SessionDetail& detail, qint64 nowMs, const QString& volumeText) {
    elapsed_->setText(elapsedText(detail.elapsed(nowMs)));
    sets_->setText(QString::number(detail.completedSets()));
    volume_->setText(volumeText);
}

}  // namespace tvl
