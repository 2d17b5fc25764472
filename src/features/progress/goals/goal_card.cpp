/*
 * Shows a goal on a face widget that is positioned by hand over the card, so a drag can slide the
 * face and uncover a delete backdrop painted by the card itself. The constructor fills the face
 * from the goal once; later resizes only refit the title. Press, move and release share pressX_,
 * dragging_ and offset_ to tell a click from a swipe, and end in the opened or deleteRequested
 * signal. The keyboard reaches the same two signals. The progress bar at the end is a separate
 * widget that paints a clamped fraction.
 */
#include "features/progress/goals/goal_card.h"

#include "features/progress/goals/goal_texts.h"
#include "platform/ui/card.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kPadding = TvlCard::defaultPadding;
// The comparison is strict: 8 pixels still count as a click, 9 start the swipe.
constexpr int kDragStart = 8;  // pixels of movement before a press becomes a swipe

// The card's face: the surface with its border, which the swipe moves aside.
class GoalCardFace final : public QWidget {
public:
    GoalCardFace(bool achieved, QWidget* parent) : QWidget(parent), achieved_(achieved) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the centre of the 1-pixel border on pixel centres, so
        // it is drawn crisply and not cut off at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(achieved_ ? palette.success : palette.border, 1));
        p.setBrush(palette.surface);
        p.drawRoundedRect(box, TvlCard::radius, TvlCard::radius);
        // The card holds the keyboard focus, not the face, so the parent is asked. The ring lies
        // one pixel further in with a radius one smaller, which keeps its corners concentric with
        // the border.
        if (const auto* card = parentWidget(); card && showsFocus(*card)) {
            paintFocusRing(p, box.adjusted(1, 1, -1, -1), TvlCard::radius - 1, palette.accent);
        }
    }

private:
    bool achieved_;
};

// `text` as it fits in two lines of `width` pixels, the second cut with an ellipsis when there is more.
QString twoLineText(const QFont& font, const QString& text, int width) {
    // A card that has not been laid out may have no width yet; the text is then left whole.
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    // An invalid line means the text is used up, so it fits in one line and is returned unchanged.
    // Each line needs its width set before the next is created, because that decides where the
    // next one starts.
    QTextLine second = layout.createLine();
    if (!second.isValid()) {
        layout.endLayout();
        return text;
    }
    second.setLineWidth(width);
    // A third line is created only to learn whether text is left over after two.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more) return text;
    const QString head = text.left(first.textLength());
    // Everything after the first break is elided as one run. If 50 characters break after 20,
    // those 20 are kept and the other 30 are shortened to fit the width.
    return head + QFontMetrics(font).elidedText(text.mid(first.textLength()), Qt::ElideRight, width);
}

// Returns a pointer to a palette member, not a colour, so the label can look the colour up in the
// current palette. Muted leaves the switch and shares the final return.
ColorRole dueRole(DueTone tone) {
    switch (tone) {
    case DueTone::success: return &TvlPalette::success;
    case DueTone::warning: return &TvlPalette::warning;
    case DueTone::muted: break;
    }
    return &TvlPalette::textMuted;
}

}  // namespace

GoalCard::GoalCard(UserGoal goal, UnitSystem system, QDate today, QWidget* parent)
    : QWidget(parent), goal_(std::move(goal)) {
    setObjectName(QStringLiteral("goalCard"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(goal_.title);
    setToolTip(QStringLiteral("Open to edit. Drag to the left, or press Delete, to delete it."));
    // The face gets no layout of the card's own, since a layout would put it back in place during
    // a swipe. That is why the size functions below ask the face and placeFace sets its geometry.
    face_ = new GoalCardFace(goal_.achieved, this);
    auto* column = new QVBoxLayout(face_);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    if (goal_.achieved) {
        QLabel* trophy = glyphLabel(QStringLiteral("emoji_events"), &TvlPalette::success, 20, face_);
        trophy->setObjectName(QStringLiteral("goalTrophy"));
        top->addWidget(trophy, 0, Qt::AlignTop);
    }
    auto* title = new StyledLabel(goal_.title, &TvlTextTheme::titleSmall, &TvlPalette::text, face_);
    title->setObjectName(QStringLiteral("goalTitle"));
    title->setWordWrap(true);
    title_ = title;
    top->addWidget(title, 1);
    // A goal without a due label gets no widget here, and the title takes the whole row.
    if (const std::optional<QString> due = dueLabel(goal_, today)) {
        auto* dueText = new StyledLabel(*due, &TvlTextTheme::labelMedium, dueRole(dueTone(goal_, today)), face_);
        dueText->setObjectName(QStringLiteral("goalDue"));
        dueText->setWordWrap(false);
        top->addWidget(dueText, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    // Values, bar and note appear only with a target. A missing current value shows as a dash.
    if (goal_.targetValue) {
        auto* values = new QHBoxLayout;
        const QString current =
            goal_.currentValue ? goalValueText(*goal_.currentValue, goal_.unit, system) : QStringLiteral("\u2014");
        auto* currentText = new StyledLabel(current, &TvlTextTheme::bodyMedium, &TvlPalette::text, face_);
        currentText->setObjectName(QStringLiteral("goalCurrent"));
        currentText->setWordWrap(false);
        values->addWidget(currentText);
        values->addStretch(1);
        auto* targetText = new StyledLabel(QStringLiteral("target ") + goalValueText(*goal_.targetValue, goal_.unit, system),
                                           &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, face_);
        targetText->setObjectName(QStringLiteral("goalTarget"));
        targetText->setWordWrap(false);
        values->addWidget(targetText);
        column->addLayout(values);
        // An empty result is different from zero progress: both draw an empty bar, but only the
        // empty result adds the note below, and the accessible text receives the optional itself.
        const std::optional<double> fraction = goalProgress(goal_);
        auto* bar = new GoalProgressBar(fraction.value_or(0.0), goal_.achieved, face_);
        bar->setObjectName(QStringLiteral("goalProgress"));
        bar->setAccessibleName(progressAccessibleText(goal_.title, fraction));
        column->addWidget(bar);
        if (!fraction) {
            auto* note = new StyledLabel(QStringLiteral("No starting value, so progress cannot be measured."),
                                         &TvlTextTheme::bodySmall, &TvlPalette::textMuted, face_);
            note->setObjectName(QStringLiteral("goalNoStart"));
            column->addWidget(note);
        }
    }
    if (goal_.goalKind != u"measurement" && !goal_.achieved) {
        auto* hint = new StyledLabel(QStringLiteral("Tap to update where this stands."), &TvlTextTheme::bodySmall,
                                     &TvlPalette::textSubtle, face_);
        hint->setObjectName(QStringLiteral("goalTapHint"));
        column->addWidget(hint);
    }
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

QSize GoalCard::sizeHint() const { return face_->sizeHint(); }
// The width is a fixed 160 instead of the face's own minimum, so long unwrapped labels cannot
// force the card wider.
QSize GoalCard::minimumSizeHint() const { return {160, face_->minimumSizeHint().height()}; }

// The title wraps, so the height depends on the width; the face's layout works it out with its
// margins included.
int GoalCard::heightForWidth(int width) const {
    return face_->layout() ? face_->layout()->totalHeightForWidth(width) : face_->sizeHint().height();
}

void GoalCard::placeFace() { face_->setGeometry(-offset_, 0, width(), height()); }

void GoalCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFace();
    // The title takes two lines at most; a longer one ends in an ellipsis and shows whole in the tool tip.
    face_->layout()->activate();
    // The layout was activated first so that the title's width is the new one. Fitting starts from
    // the goal's full title, not the shown text, so words cut in a narrow card return when it
    // widens. The text is set only when it differs, which avoids needless relayout.
    const QString shown = twoLineText(title_->font(), goal_.title, title_->width());
    if (title_->text() != shown) title_->setText(shown);
    title_->setToolTip(shown == goal_.title ? QString() : goal_.title);
}

void GoalCard::paintEvent(QPaintEvent*) {
    // At rest the face covers the card, so there is nothing to paint behind it.
    if (offset_ <= 0) return;
    // Behind the moving face: the danger colour, faint, with the delete mark at the end.
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor backdrop = palette.danger;
    backdrop.setAlphaF(0.18f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), TvlCard::radius, TvlCard::radius);
    p.fillPath(path, backdrop);
    // The mark's box is 40 pixels wide and ends 8 before the right edge: in a 300-pixel card it
    // spans 252 to 292.
    const QRectF mark(width() - 48, 0, 40, height());
    paintIcon(p, mark, icon(u"delete_outline"), palette.danger, 24);
}

void GoalCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // An engaged pressX_ means a left press is in progress; move and release fall back to the base
    // class without it.
    pressX_ = qRound(event->position().x());
    dragging_ = false;
    event->accept();
}

void GoalCard::mouseMoveEvent(QMouseEvent* event) {
    if (!pressX_) return QWidget::mouseMoveEvent(event);
    // Movement towards the start edge counts as positive, so the sign flips in right-to-left
    // layouts. Positions are relative to the card, which stays put while the face moves, so the
    // sliding does not disturb the measurement. Left to right, a press at 200 moved to 150 gives
    // 50.
    const int towardsStart = layoutDirection() == Qt::RightToLeft ? qRound(event->position().x()) - *pressX_
                                                                  : *pressX_ - qRound(event->position().x());
    // Once set, the flag stays until release, so dragging back to the starting point cancels the
    // swipe without turning it into a click.
    if (!dragging_ && towardsStart > kDragStart) dragging_ = true;
    if (dragging_) {
        offset_ = std::clamp(towardsStart, 0, width());
        placeFace();
        update();
    }
}

void GoalCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressX_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressX_.reset();
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging) {
        // A click counts only when the button is let go inside the card.
        if (rect().contains(event->position().toPoint())) Q_EMIT opened();
        return;
    }
    // Decided before the offset is cleared. In a 300-pixel card the limit is 100: an offset of 100
    // springs back, 101 asks for deletion. The face is back in place and the drag state reset
    // before the signal goes out, and no member is touched after it.
    const bool complete = offset_ > width() / 3;
    offset_ = 0;
    placeFace();
    update();
    if (complete) Q_EMIT deleteRequested();
}

void GoalCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT opened();
        return;
    case Qt::Key_Delete:
        event->accept();
        Q_EMIT deleteRequested();
        return;
    // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
    // them.
    default: QWidget::keyPressEvent(event);
    }
}

// --- GoalProgressBar ---------------------------------------------------------------------------------------------

GoalProgressBar::GoalProgressBar(double fraction, bool achieved, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), achieved_(achieved) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void GoalProgressBar::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height as radius gives both ends a full half circle.
    const qreal r = height() / 2.0;
    p.setBrush(palette.surfaceSunken);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // Without this return the minimum width below would show a dot for no progress.
    if (fraction_ <= 0) return;
    p.setBrush(achieved_ ? palette.success : palette.accent);
    // The fill is never narrower than the bar is high, so its ends stay round. At 200 pixels wide
    // and 4 high, 0.01 would give 2 and is raised to 4, while 0.5 gives 100. The constructor's
    // clamp to 1 keeps it inside the track.
    p.drawRoundedRect(QRectF(0, 0, std::max(qreal(height()), width() * fraction_), height()), r, r);
}

}  // namespace tvl
