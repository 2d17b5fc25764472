/*
 * Turns mouse drags and the Delete and Backspace keys into one offset, from 0 to the row's width,
 * that says how far the front widget is shifted to the left. A press records where the drag began,
 * a move derives the offset from it, and the release either springs back to 0 or joins the
 * keyboard's path in askRemoval(). Each change of the offset goes through placeFront(), which
 * moves the front and repaints the backdrop it uncovers.
 */
#include "features/common/swipe_row.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tvl {

namespace {

// A drag past this share of the row's width takes the row out when the press ends.
constexpr double kSwipeRowShare = 0.4;

}  // namespace

SwipeRow::SwipeRow(double backdropOpacity, QWidget* parent) : QWidget(parent), backdropOpacity_(backdropOpacity) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    front_ = new QWidget(this);
}

SwipeRow::~SwipeRow() = default;

void SwipeRow::restore() {
    removing_ = false;
    offset_ = 0;
    placeFront();
}

// The flag lets one request out however often the key is pressed, until restore() clears it. The
// state is complete before the signal, so a slot may call restore() at once.
void SwipeRow::askRemoval() {
    if (removing_) return;
    removing_ = true;
    offset_ = width();
    placeFront();
    Q_EMIT removeRequested();
}

void SwipeRow::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (offset_ > 0) {
        paintStateLayer(painter, QRectF(rect()), 6, p.danger, backdropOpacity_);
        const int glyph = 24;
        paintIcon(painter, QRectF(width() - glyph - 16, (height() - glyph) / 2.0, glyph, glyph), icon(u"delete"),
                  p.danger, glyph);
    }
    if (showsFocus(*this)) paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 5, p.accent);
}

void SwipeRow::mousePressEvent(QMouseEvent* event) {
    // A row on its way out records no press, so a drag cannot pull it back.
    if (event->button() == Qt::LeftButton && !removing_) pressX_ = qRound(event->position().x());
    QWidget::mousePressEvent(event);
}

void SwipeRow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressX_) return QWidget::mouseMoveEvent(event);
    // Only towards the start; the other way does nothing.
    offset_ = std::clamp(*pressX_ - qRound(event->position().x()), 0, width());
    placeFront();
}

void SwipeRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressX_) return QWidget::mouseReleaseEvent(event);
    pressX_.reset();
    // In a row 300 wide an offset of 130 asks for the removal and one of 110 springs back.
    if (offset_ >= width() * kSwipeRowShare) return askRemoval();
    offset_ = 0;
    placeFront();
}

void SwipeRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        return askRemoval();
    }
    QWidget::keyPressEvent(event);
}

void SwipeRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFront();
}

void SwipeRow::placeFront() {
    front_->setGeometry(-offset_, 0, width(), height());
    update();
}

QSize SwipeRow::sizeHint() const { return front_->sizeHint(); }

QSize SwipeRow::minimumSizeHint() const { return front_->minimumSizeHint(); }

bool SwipeRow::hasHeightForWidth() const { return true; }

// The front is placed by hand, not by a layout, so its height for a width has to be passed on
// here.
int SwipeRow::heightForWidth(int width) const {
    const QLayout* layout = front_->layout();
    if (!layout) return front_->sizeHint().height();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

}  // namespace tvl
