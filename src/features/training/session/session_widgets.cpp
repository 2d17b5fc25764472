/*
 * Holds the building blocks of the session pages: a tinted panel, the scroll area and centred
 * column, two time formats, the rest timer bar and the header with the totals. RestTimerBar
 * watches its provider and updates itself, while SessionHeader shows what its owner passes to
 * setDetail(). The painted widgets read the palette on each paint, so a theme change needs only a
 * repaint.
 */
#include "features/training/session/session_widgets.h"

#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "state/training/workout_controller.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// Pads with zeros to two digits: 7 gives 07 and 45 stays 45.
QString headerTwoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// One figure of the header: a small capital caption over the value.
QLabel* headerFigure(QHBoxLayout* row, const QString& caption, const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new SectionLabel(caption, box));
    auto* value = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, box);
    value->setObjectName(name);
    value->setWordWrap(false);
    column->addWidget(value);
    // Equal stretch shares the row evenly, so the figures do not shift when a value grows longer.
    row->addWidget(box, 1);
    return value;
}

}  // namespace

AccentPanel::AccentPanel(double fillOpacity, double borderOpacity, QWidget* parent)
    : QWidget(parent), fill_(fillOpacity), border_(borderOpacity) {
    // update() is overloaded, so qOverload<> picks the version without arguments.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void AccentPanel::paintEvent(QPaintEvent*) {
    QColor fill = tvlPalette().accent;
    QColor border = fill;
    fill.setAlphaF(static_cast<float>(fill_));
    border.setAlphaF(static_cast<float>(border_));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Half a pixel in, so the border lands on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), TvlCard::radius, TvlCard::radius);
}

QScrollArea* pageScroll(const QString& name, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // The page takes the width of the viewport. With the horizontal bar switched off, anything
    // wider would be cut off, so content has to wrap or shrink.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Returns the column's layout; its parentWidget() is the box that content belongs in. The 1:100:1
// stretch gives the box nearly the full width until maxWidth stops it. With a page of 1200, side
// margins of 16 and a maximum of 720, 1168 is available and the remaining 448 is split into 224 on
// each side.
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, const QMargins& margins) {
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(margins);
    auto* content = new QWidget(page);
    content->setMaximumWidth(maxWidth);
    centre->addStretch(1);
    centre->addWidget(content, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Whole seconds, rounded down, with a negative time shown as 0:00. The hours appear from 3600 s
// on: 3599 s gives 59:59 and 3725 s gives 1:02:05.
QString elapsedText(std::chrono::milliseconds elapsed) {
    const qint64 s = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    if (s < 3600) return QString::number(s / 60) + QLatin1Char(':') + headerTwoDigits(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + headerTwoDigits(s / 60 % 60) + QLatin1Char(':') +
           headerTwoDigits(s % 60);
}

// Has no hours part, so 3700 s reads 61:40. Fractions are dropped: 89,500 ms shows 1:29, and the
// last 900 ms show 0:00.
QString restRemainingText(std::chrono::milliseconds remaining) {
    const qint64 s = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    return QString::number(s / 60) + QLatin1Char(':') + headerTwoDigits(s % 60);
}

// --- RestTimerBar ----------------------------------------------------------------------------------------------

RestTimerBar::RestTimerBar(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("restTimerBar"));
    setAccessibleName(QStringLiteral("Rest timer"));
    auto* row = new QHBoxLayout(this);
    // Room at the top for the progress line.
    row->setContentsMargins(12, 2 + 6, 8, 6);
    row->setSpacing(8);
    glyph_ = glyphLabel(QStringLiteral("timer_outlined"), &TvlPalette::textMuted, 18, this);
    row->addWidget(glyph_);
    // Sits beside glyph_ in the row; rebuild() shows one of the two, depending on whether the rest
    // is over.
    done_ = glyphLabel(QStringLiteral("check_circle_outlined"), &TvlPalette::success, 18, this);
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
    // The buttons change only the provider's state; the bar follows through rebuild().
    connect(add_, &QPushButton::clicked, this, [this] { notifier(restTimerProvider).add(); });
    connect(dismiss_, &QToolButton::clicked, this, [this] { notifier(restTimerProvider).stop(); });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    rebuild();
}

void RestTimerBar::rebuild() {
    const RestTimerState& state = watch(restTimerProvider);
    setVisible(!state.idle());
    if (state.idle()) return;
    progress_ = state.progress();
    finished_ = state.finished();
    const QString text = finished_ ? QStringLiteral("Rest complete") : restRemainingText(state.remaining);
    time_->setText(text);
    followTextStyle(*time_, &TvlTextTheme::titleMedium, finished_ ? &TvlPalette::success : &TvlPalette::text);
    glyph_->setVisible(!finished_);
    done_->setVisible(finished_);
    add_->setVisible(!finished_);
    const QString spoken = finished_ ? text : QStringLiteral("Rest remaining ") + text;
    // Compared first, so a rebuild that leaves the text the same does not announce it again to a
    // screen reader.
    if (time_->accessibleName() != spoken) {
        time_->setAccessibleName(spoken);
        QAccessibleEvent event(time_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // The band and the progress line are painted from progress_ and finished_, so new values show
    // only after a repaint.
    update();
}

void RestTimerBar::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    QColor band = palette.surfaceRaised;
    if (finished_) {
        band = palette.success;
        band.setAlphaF(0.14f);
    }
    p.fillRect(rect(), band);
    // Clamped so that the line stays within the bar: at width 400, a progress of 0.25 fills 100
    // pixels and 1.3 fills 400.
    const int filled = qRound(width() * std::clamp(progress_, 0.0, 1.0));
    p.fillRect(QRect(0, 0, filled, 2), finished_ ? palette.success : palette.accent);
}

// --- SessionHeader ---------------------------------------------------------------------------------------------

SessionHeader::SessionHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sessionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 12);
    row->setSpacing(16);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    elapsed_ = headerFigure(row, QStringLiteral("ELAPSED"), QStringLiteral("sessionElapsed"), this);
    sets_ = headerFigure(row, QStringLiteral("SETS"), QStringLiteral("sessionSets"), this);
    volume_ = headerFigure(row, QStringLiteral("VOLUME"), QStringLiteral("sessionVolume"), this);
}

void SessionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), tvlPalette().border);
}

// The volume arrives as finished text and the time as a parameter, so the header needs neither the
// unit system nor a clock.
void SessionHeader::setDetail(const SessionDetail& detail, qint64 nowMs, const QString& volumeText) {
    elapsed_->setText(elapsedText(detail.elapsed(nowMs)));
    sets_->setText(QString::number(detail.completedSets()));
    volume_->setText(volumeText);
}

}  // namespace tvl
