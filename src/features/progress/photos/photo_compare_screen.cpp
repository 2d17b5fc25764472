/*
 * Shows progress photos large, one at a time with zoom and panning or two beside each other.
 * PhotoCompareScreen keeps the list, two indexes and the mode; its setters store a change and call
 * build(), which clears the body and makes its widgets anew. Pictures arrive later through
 * PictureSlot, and until its ready signal the views draw none. In ZoomView, input changes zoom_
 * and pan_, clampPan() limits the pan, and paintEvent() reads both through pictureRect(). The
 * picker sheet hands back an index that goes through the same setters.
 */
#include "features/progress/photos/photo_compare_screen.h"

#include "features/progress/photos/photo_texts.h"
#include "features/progress/photos/photo_tile.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/retired_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Full pictures are read no larger than the store keeps them.
constexpr int kFullSide = 2048;
constexpr int kStripThumbWidth = 56;
constexpr int kStripHeight = 72;
// Includes the 16 px margins above and below the picker's strip, which pickSide() takes off again:
// 140 - 32 leaves a strip of 108.
constexpr int kPickerHeight = 140;


// Upper-cases the text itself, so callers pass normal case and can use the same string for
// accessible names, as the panes of compareView() do.
QLabel* capsLabel(const QString& text, QWidget* parent) {
    auto* label = new StyledLabel(text.toUpper(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, parent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    label->setWordWrap(false);
    return label;
}

// A horizontally scrolling row of thumbnails, `spacing` apart, the one at `selected` outlined.
QScrollArea* thumbStrip(const QList<ProgressPhoto>& photos, int selected, int height, int spacing, QWidget* parent,
                        const std::function<void(int)>& onTap) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("photoStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    // Lets the row grow to the width of the view, so the stretch at its end has room to push a few
    // thumbnails to the left.
    scroll->setWidgetResizable(true);
    auto* row = new QWidget(scroll);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(spacing);
    for (int i = 0; i < photos.size(); ++i) {
        // The 8 is the row's top and bottom margin of 4 each, and 6 more stay free below that. A
        // strip of 72 gives thumbnails 58 high, the picker's strip of 108 gives 94. A `selected`
        // of -1 matches no index and outlines none.
        auto* thumb = new PhotoThumb(photos[i], kStripThumbWidth, height - 8 - 6, i == selected, row);
        // The callback is copied into the connection, so the caller's function object may be gone
        // by the time of the tap. In the single view the tap ends in build(), which clears the
        // layout holding this strip while the thumbnail is still inside its clicked signal; the
        // thumbnail must therefore outlive that call.
        QObject::connect(thumb, &QAbstractButton::clicked, thumb, [onTap, i] { onTap(i); });
        layout->addWidget(thumb);
    }
    layout->addStretch(1);
    scroll->setWidget(row);
    return scroll;
}

// A picture scaled to fit its width without cropping, or the missing-file note.
class FittedPicture final : public QWidget {
public:
    FittedPicture(const QString& file, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("comparePicture"));
        slot_ = new PictureSlot(this, file, kFullSide);
        connect(slot_, &PictureSlot::ready, this, [this] {
            updateGeometry();
            update();
        });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }
    // Both tests are needed: the picture is also null while the file is still being read.
    bool isMissing() const { return slot_->isLoaded() && slot_->picture().isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Leaves the pane blank while loading, so the missing-file note doesn't flash up before
        // the result is known.
        if (!slot_->isLoaded()) return;
        if (slot_->picture().isNull()) {
            const QRectF mark(0, height() / 2.0 - 40, width(), 40);
            paintIcon(p, mark, icon(u"broken_image_outlined"), palette.textMuted, 40);
            p.setPen(palette.textMuted);
            p.setFont(ThemeHost::instance().font(tvlText().bodyMedium));
            p.drawText(QRectF(8, height() / 2.0 + 4, width() - 16, height() / 2.0 - 4), Qt::AlignHCenter | Qt::TextWordWrap,
                       QStringLiteral("The image file is missing."));
            return;
        }
        const QSizeF size = slot_->picture().deviceIndependentSize();
        // Fits the whole picture into the pane, limited by width or height, whichever is tighter.
        // A 1000 x 2000 picture in a 300 x 400 pane is shown 200 x 400, starting at x = 50. It
        // starts at the top edge so that both panes line up there, whatever their pictures'
        // shapes.
        const QSizeF shown = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        // The target is in widget units but the source rectangle is in the pixmap's own pixels,
        // hence size() here and deviceIndependentSize() above. Mixing them up would draw a part of
        // the picture on a screen with a pixel ratio above 1.
        p.drawPixmap(QRectF(QPointF((width() - shown.width()) / 2, 0), shown), slot_->picture(),
                     QRectF(QPointF(0, 0), QSizeF(slot_->picture().size())));
    }

private:
    PictureSlot* slot_;
};

// The hairline between the two panes.
class PaneDivider final : public QWidget {
public:
    explicit PaneDivider(QWidget* parent) : QWidget(parent) {
        setFixedWidth(1);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tvlPalette().border); }
};

}  // namespace

// --- ZoomView ------------------------------------------------------------------------------------------------------

ZoomView::ZoomView(const QString& file, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomView"));
    // Without focus the zoom and arrow keys of keyPressEvent() would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Photo; plus and minus zoom, arrows move it"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    slot_ = new PictureSlot(this, file, kFullSide);
    connect(slot_, &PictureSlot::ready, this, [this] {
        update();
        // Also sent when the file could not be read; a listener tells the two apart with
        // isMissing().
        Q_EMIT loaded();
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

bool ZoomView::isLoaded() const { return slot_->isLoaded(); }
bool ZoomView::isMissing() const { return slot_->isLoaded() && slot_->picture().isNull(); }

// The picture's place at zoom 1: centred, and enlarged as well as shrunk to fit. It is empty while
// loading and for a missing file, and pictureRect() passes that on.
QRectF ZoomView::fittedRect() const {
    if (slot_->picture().isNull()) return {};
    const QSizeF shown = slot_->picture().deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QRectF ZoomView::pictureRect() const {
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty()) return {};
    const QSizeF shown = fitted.size() * zoom_;
    // Zoom scales around the picture's own centre and the pan is added in view pixels, unscaled.
    // zoomBy() has to correct the pan itself for this reason.
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan_;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomView::clampPan() {
    // The picture may move only as far as it overhangs the view, so no empty band opens at an edge it covers.
    const QRectF fitted = fittedRect();
    // Half of the overhang is the limit each way. A picture fitted to 400 x 200 in a 400 x 300
    // view is 800 x 400 at zoom 2, so x may go 200 and y 50 to either side. Where the picture is
    // smaller than the view the limit is 0, which centres it again on that axis.
    const double overX = std::max(0.0, (fitted.width() * zoom_ - width()) / 2);
    const double overY = std::max(0.0, (fitted.height() * zoom_ - height()) / 2);
    pan_.setX(std::clamp(pan_.x(), -overX, overX));
    pan_.setY(std::clamp(pan_.y(), -overY, overY));
}

void ZoomView::zoomBy(double factor, QPointF anchor) {
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // factors.
    if (!(factor > 0) || slot_->picture().isNull()) return;
    // Zoom stays between the fitted picture and maxZoom. At either end `next` equals zoom_ and the
    // pan is left as it is.
    const double next = std::clamp(zoom_ * factor, 1.0, maxZoom);
    if (next == zoom_) return;
    // Keep the picture point under the anchor where it is.
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan_;
    const QPointF fromCentre = anchor - centre;
    // The anchored point lies fromCentre away from the centre, and the growth multiplies that
    // distance, so the centre must move back by the difference. In a 400 wide view with no pan,
    // zooming from 1 to 2 at x = 300 gives 100 - 200 = -100: the centre goes to 100 and the point,
    // now 200 from it, is at 300 again. This needs the old zoom_, so it comes before the
    // assignment.
    pan_ += fromCentre - fromCentre * (next / zoom_);
    zoom_ = next;
    // Comes after the new zoom is stored, because the limits depend on it. When zooming out near
    // an edge this can pull the picture away from the anchor, in favour of leaving no gap.
    clampPan();
    update();
}

// At zoom 1 the picture has no overhang, so the clamp takes the whole delta back.
void ZoomView::panBy(QPointF delta) {
    pan_ += delta;
    clampPan();
    update();
}

void ZoomView::reset() {
    // No clamp is needed, since a pan of zero is within the limits at any size.
    zoom_ = 1.0;
    pan_ = {};
    update();
}

void ZoomView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A larger view leaves less overhang at the same zoom, so a pan that was allowed before may
    // now open a gap. The zoom itself is kept.
    clampPan();
}

void ZoomView::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (isMissing()) {
        const QRectF mark(0, height() / 2.0 - 44, width(), 40);
        paintIcon(p, mark, icon(u"broken_image_outlined"), palette.textMuted, 40);
        p.setPen(palette.textMuted);
        p.setFont(ThemeHost::instance().font(tvlText().bodyMedium));
        p.drawText(QRectF(8, height() / 2.0, width() - 16, height() / 2.0), Qt::AlignHCenter | Qt::TextWordWrap,
                   QStringLiteral("The image file is missing."));
    } else if (!slot_->picture().isNull()) {
        p.drawPixmap(pictureRect(), slot_->picture(), QRectF(QPointF(0, 0), QSizeF(slot_->picture().size())));
    }
    if (showsFocus(*this)) paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), 6, palette.accent);
}

void ZoomView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch reports 120, so one notch zooms by 1.25, two by about 1.56 and one back
    // by 0.8. Finer devices send fractions: two events of 60 multiply to the same 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely sideways scroll is not a zoom and is left to the parent.
    if (steps == 0) return QWidget::wheelEvent(event);
    zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event) {
    // At zoom 1 there is nothing to drag, so the press goes on to the base class. dragFrom_ being
    // set is what marks a drag for the move and release handlers.
    if (event->button() == Qt::LeftButton && zoom_ > 1.0) {
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZoomView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return QWidget::mouseMoveEvent(event);
    panBy(event->position() - *dragFrom_);
    // Each move is measured from the last one, not from the press. Movement beyond the pan limit
    // is thus dropped, and the picture follows at once when the pointer turns back.
    dragFrom_ = event->position();
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ && event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        unsetCursor();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends the second press of a double click here and not to mousePressEvent(), so no drag
    // starts with it. Any zoom above 1 returns to the whole picture; otherwise the clicked point
    // is enlarged 2.5 times in place.
    if (zoom_ > 1.0) {
        reset();
    } else {
        zoomBy(2.5, event->position());
    }
    event->accept();
}

void ZoomView::keyPressEvent(QKeyEvent* event) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    constexpr double step = 40;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so plain equals zooms too.
    case Qt::Key_Equal: zoomBy(1.25, centre); break;
    // The exact inverse of the plus step, so the two cancel out except where a limit cut a step
    // short: from 5.0 it leads to 4.0.
    case Qt::Key_Minus: zoomBy(1 / 1.25, centre); break;
    case Qt::Key_0: reset(); break;
    case Qt::Key_Left:
        // Passing the key on while nothing can move leaves the arrows to the parents. The same
        // holds for the other three.
        if (zoom_ <= 1.0) return QWidget::keyPressEvent(event);
        // The arrow names the direction to look in, so the picture moves the opposite way: Left
        // shifts it 40 px to the right.
        panBy({step, 0});
        break;
    case Qt::Key_Right:
        if (zoom_ <= 1.0) return QWidget::keyPressEvent(event);
        panBy({-step, 0});
        break;
    case Qt::Key_Up:
        if (zoom_ <= 1.0) return QWidget::keyPressEvent(event);
        panBy({0, step});
        break;
    case Qt::Key_Down:
        if (zoom_ <= 1.0) return QWidget::keyPressEvent(event);
        panBy({0, -step});
        break;
    // The base class ignores the key, which lets Escape travel up to
    // PhotoCompareScreen::keyPressEvent().
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

// --- PhotoCompareScreen --------------------------------------------------------------------------------------------

PhotoCompareScreen::PhotoCompareScreen(QList<ProgressPhoto> photos, int initialIndex, bool compare, QWidget* parent)
    : QWidget(parent),
      photos_(std::move(photos)),
      left_(initialIndex),
      right_(static_cast<int>(photos_.size()) - 1),
      comparing_(compare && photos_.size() > 1) {
    // The indexes are stored as given and clamped on reading. The earlier side starts at the last
    // photo of the list; for an empty list that is -1, which is harmless because build() stops
    // before using it. Comparing needs at least two photos.
    setObjectName(QStringLiteral("photoCompareScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    bar_->setBackAction([this] { goBack(); });
    column->addWidget(bar_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(16, 8, 16, 16);
    bodyLayout_->setSpacing(8);
    column->addWidget(body_, 1);
    build();
}

int PhotoCompareScreen::shownIndex() const {
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow. With three photos, 7 becomes 2 and -1 becomes 0. An empty list gives 0,
    // which is no valid index, so callers check for emptiness first.
    return std::clamp(left_, 0, std::max(0, static_cast<int>(photos_.size()) - 1));
}

int PhotoCompareScreen::earlierIndex() const {
    return std::clamp(right_, 0, std::max(0, static_cast<int>(photos_.size()) - 1));
}

void PhotoCompareScreen::setComparing(bool on) {
    // The only way into comparing after construction, and it keeps the rule that a list of one
    // photo is never compared.
    const bool next = on && photos_.size() > 1;
    if (next == comparing_) return;
    comparing_ = next;
    build();
}

void PhotoCompareScreen::showPhoto(int index) {
    // Serves both the strip of the single view and the later side of the comparison, so a choice
    // made in one mode carries over to the other. The rebuild makes a new ZoomView, which starts
    // at zoom 1.
    left_ = index;
    build();
}

void PhotoCompareScreen::setEarlier(int index) {
    right_ = index;
    build();
}

void PhotoCompareScreen::goBack() {
    PageStack* stack = PageStack::of(this);
    // Pops only while this page is on top, so a second request cannot remove the page beneath it.
    if (stack && stack->depth() > 0 && stack->top() == this) stack->pop();
}

void PhotoCompareScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && PageStack::of(this) && PageStack::of(this)->top() == this) {
        event->accept();
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PhotoCompareScreen::build() {
    // The bar and the body widget stay; only their contents are replaced. Both have to be emptied
    // first, or the old view and toggle would remain beside the new ones.
    clearLayout(bodyLayout_);
    bar_->clearActions();
    if (photos_.isEmpty()) {
        bar_->setTitle(QString());
        auto* none = new StyledLabel(QStringLiteral("No photos to show."), &TvlTextTheme::bodyMedium,
                                     &TvlPalette::textMuted, body_);
        none->setObjectName(QStringLiteral("compareEmpty"));
        none->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(none, 1);
        // Must return here: everything below indexes photos_.
        return;
    }
    bar_->setTitle(comparing_ ? QStringLiteral("Compare") : photoDateText(photos_[shownIndex()].takenAt().date()));
    if (photos_.size() > 1) {
        QToolButton* toggle = comparing_
                                  ? bar_->addAction(icon(u"image"), QStringLiteral("Single photo"), [this] { setComparing(false); })
                                  : bar_->addAction(icon(u"compare"), QStringLiteral("Compare two"), [this] { setComparing(true); });
        toggle->setObjectName(QStringLiteral("compareToggle"));
    }
    bodyLayout_->addWidget(comparing_ ? compareView() : singleView(), 1);
}

QWidget* PhotoCompareScreen::singleView() {
    auto* view = new QWidget(body_);
    view->setObjectName(QStringLiteral("singleView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ProgressPhoto& photo = photos_[shownIndex()];
    auto* zoom = new ZoomView(photo.file, view);
    column->addWidget(zoom, 1);
    auto* caption = new StyledLabel(photoDateText(photo.takenAt().date()) + QStringLiteral(" \u00B7 ") +
                                        poseLabel(photo.row.pose),
                                    &TvlTextTheme::bodyMedium, &TvlPalette::text, view);
    caption->setObjectName(QStringLiteral("photoCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    if (photo.row.notes && !photo.row.notes->isEmpty()) {
        auto* notes = new StyledLabel(*photo.row.notes, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, view);
        notes->setObjectName(QStringLiteral("photoNotes"));
        notes->setAlignment(Qt::AlignCenter);
        column->addWidget(notes);
    }
    if (photos_.size() > 1) {
        // The strip's connections belong to the thumbnails and not to the screen, so the callback
        // checks that the screen still exists.
        QPointer<PhotoCompareScreen> self(this);
        column->addWidget(thumbStrip(photos_, shownIndex(), kStripHeight, 4, view, [self](int i) {
            if (self) self->showPhoto(i);
        }));
    }
    return view;
}

QWidget* PhotoCompareScreen::compareView() {
    auto* view = new QWidget(body_);
    view->setObjectName(QStringLiteral("compareView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* panes = new QHBoxLayout;
    panes->setSpacing(8);
    // Runs only within this method, so capturing the local `view` is fine; the click handler
    // inside captures just the guarded pointer and the side.
    auto pane = [this, view](const ProgressPhoto& photo, const QString& label, bool earlier) {
        auto* box = new QWidget(view);
        box->setObjectName(earlier ? QStringLiteral("earlierPane") : QStringLiteral("laterPane"));
        auto* c = new QVBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(4);
        c->addWidget(new FittedPicture(photo.file, box), 1);
        c->addWidget(capsLabel(label, box), 0, Qt::AlignHCenter);
        auto* date = new TvlButton(photoDateText(photo.takenAt().date()), TvlButton::Variant::text, box);
        date->setObjectName(earlier ? QStringLiteral("earlierDate") : QStringLiteral("laterDate"));
        date->setAccessibleName(label + QStringLiteral(": ") + date->text() + QStringLiteral(", choose another"));
        QPointer<PhotoCompareScreen> self(this);
        connect(date, &QAbstractButton::clicked, this, [self, earlier] {
            if (self) self->pickSide(earlier);
        });
        c->addWidget(date, 0, Qt::AlignHCenter);
        return box;
    };
    // The sides follow the two indexes, not the dates: nothing is swapped when an older photo is
    // picked as the later one, and the same photo may stand on both. The day count below is
    // without sign for that reason.
    const ProgressPhoto& earlier = photos_[earlierIndex()];
    const ProgressPhoto& later = photos_[shownIndex()];
    panes->addWidget(pane(earlier, QStringLiteral("Earlier"), true), 1);
    panes->addWidget(new PaneDivider(view));
    panes->addWidget(pane(later, QStringLiteral("Later"), false), 1);
    column->addLayout(panes, 1);
    auto* apart = new StyledLabel(daysApartText(earlier.takenAt(), later.takenAt()), &TvlTextTheme::bodyMedium,
                                  &TvlPalette::text, view);
    apart->setObjectName(QStringLiteral("compareApart"));
    apart->setAlignment(Qt::AlignCenter);
    column->addWidget(apart);
    const PoseNote note = poseNote(earlier.row.pose, later.row.pose);
    auto* poses = new StyledLabel(note.text, &TvlTextTheme::bodySmall,
                                  note.warning ? &TvlPalette::warning : &TvlPalette::textMuted, view);
    poses->setObjectName(QStringLiteral("comparePoses"));
    poses->setAlignment(Qt::AlignCenter);
    column->addWidget(poses);
    return view;
}

void PhotoCompareScreen::pickSide(bool earlier) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("photoPicker"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    BottomSheet* sheet = OverlayHost::of(this).showBottomSheet(content);
    // Added after the sheet is shown because the tap needs the sheet to close it. No thumbnail is
    // outlined here.
    column->addWidget(thumbStrip(photos_, -1, kPickerHeight - 32, 8, content, [sheet](int i) { sheet->close(QVariant(i)); }));
    QPointer<PhotoCompareScreen> self(this);
    connect(sheet, &ModalLayer::finished, this, [self, earlier](const QVariant& result) {
        // An invalid result means the sheet closed without a choice. The first photo is still told
        // apart from that, since a QVariant holding 0 is valid.
        if (!self || !result.isValid()) return;
        if (earlier) {
            self->setEarlier(result.toInt());
        } else {
            self->showPhoto(result.toInt());
        }
    });
}

}  // namespace tvl
