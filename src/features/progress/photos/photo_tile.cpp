/*
 * Draws photos as covers, tiles and thumbnails, and arranges tiles in a grid. Each of the three
 * picture widgets owns a PictureSlot, which reads its file in the background and emits ready once
 * settled; the widget then repaints through paintCoverPicture(). PhotoTile turns mouse, keyboard
 * and menu input into signals and changes nothing about the photo itself. PhotoGrid replaces its
 * tiles as a set and computes their places from its width, with the same arithmetic for its height
 * and its layout.
 */
#include "features/progress/photos/photo_tile.h"

#include "features/common/picture_files.h"
#include "features/progress/photos/photo_texts.h"
#include "platform/ui/card.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tvl {

namespace {

constexpr int kHoldMs = 500;
constexpr int kTileRadius = 10;
constexpr int kThumbRadius = 6;

}  // namespace

void paintCoverPicture(QPainter& p, const QRectF& rect, const QPixmap& picture, qreal radius, int markPx) {
    const TvlPalette& palette = tvlPalette();
    // The clip and render hints set below must not leak into what the caller paints next, such as
    // the border over the rounded edge.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip);
    // A picture still being read is null as well, so the mark also stands in until the slot is
    // ready.
    if (picture.isNull()) {
        p.fillRect(rect, palette.surfaceSunken);
        paintIcon(p, rect, icon(u"broken_image_outlined"), palette.textMuted, markPx);
    } else {
        const QSizeF size = picture.deviceIndependentSize();
        // The larger of the two ratios fills the rectangle and lets the other direction overflow.
        // A 400 x 300 picture in a 100 x 100 box has ratios 0.25 and 0.33; with 0.33 a 300 x 300
        // part is visible, cut from x = 50.
        const double scale = std::max(rect.width() / size.width(), rect.height() / size.height());
        const QSizeF shown(rect.width() / scale, rect.height() / scale);
        // Source rectangles count the pixmap's own pixels, so the result is multiplied by its
        // ratio: at 2 the example starts at x = 100 and takes 600 x 600.
        const QRectF source(((size.width() - shown.width()) / 2) * picture.devicePixelRatio(),
                            ((size.height() - shown.height()) / 2) * picture.devicePixelRatio(),
                            shown.width() * picture.devicePixelRatio(), shown.height() * picture.devicePixelRatio());
        p.drawPixmap(rect, picture, source);
    }
    p.restore();
}

PictureSlot::PictureSlot(QWidget* owner, const QString& file, int longSide) : QObject(owner) {
    const qreal ratio = owner->devicePixelRatioF();
    // The ratio is taken once, here. A `longSide` of 480 at a ratio of 1.5 asks for 720 pixels.
    const int pixels = qRound(longSide * ratio);
    // A picture that cannot be read settles as none.
    const auto settle = [this, ratio](QImage image) {
        // Set before ready is emitted, because listeners ask isLoaded() in response. Loaded with a
        // null picture is how a missing file is recognised.
        loaded_ = true;
        if (!image.isNull()) {
            picture_ = QPixmap::fromImage(std::move(image));
            // Makes the picture's device-independent size match the requested logical size again,
            // which the drawing code relies on.
            picture_.setDevicePixelRatio(ratio);
        }
        Q_EMIT ready();
    };
    // Success and failure both end in settle, so ready comes either way. Owners connect to it
    // after constructing the slot; a result delivered inside this constructor would go unnoticed
    // by them.
    whenDone(loadFitted(file, QSize(pixels, pixels)), this, settle, [settle](std::exception_ptr) { settle(QImage()); });
}

// --- CoverPicture --------------------------------------------------------------------------------------------------

CoverPicture::CoverPicture(const QString& file, int longSide, int radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    slot_ = new PictureSlot(this, file, longSide);
    connect(slot_, &PictureSlot::ready, this, qOverload<>(&QWidget::update));
    // The mark for an absent picture uses palette colours, so a theme change needs a repaint.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void CoverPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCoverPicture(p, QRectF(rect()), slot_->picture(), radius_, 32);
}

// --- PhotoTile -----------------------------------------------------------------------------------------------------

PhotoTile::PhotoTile(ProgressPhoto photo, QWidget* parent) : QWidget(parent), photo_(std::move(photo)) {
    setObjectName(QStringLiteral("photoTile"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(poseLabel(photo_.row.pose) + QStringLiteral(" photo, ") + photoDateText(photo_.takenAt().date()));
    setToolTip(QStringLiteral("Open it. Press and hold, or press Delete, to remove it."));
    slot_ = new PictureSlot(this, photo_.thumbnail, 480);
    connect(slot_, &PictureSlot::ready, this, [this] {
        update();
        // Also emitted when the thumbnail could not be read.
        Q_EMIT pictureRead();
    });
    before_ = new IconButton(this);
    before_->setObjectName(QStringLiteral("photoBeforeMark"));
    if (photo_.row.isBefore) {
        before_->setGlyph(icon(u"bookmark"));
        before_->setTone(IconButton::Tone::accent);
        before_->setToolTip(QStringLiteral("Stop using this as the \"before\""));
    } else {
        before_->setGlyph(icon(u"bookmark_border"));
        before_->setTone(IconButton::Tone::text);
        before_->setToolTip(QStringLiteral("Use this as the \"before\""));
    }
    // Copies the tooltip, so it has to follow the branch that sets it.
    before_->setAccessibleName(before_->toolTip());
    // Sends the wanted state, the opposite of the current one. The tile's own photo_ and icon stay
    // as they are, so the new state shows once a tile is made from the changed photo.
    connect(before_, &QAbstractButton::clicked, this, [this] { Q_EMIT beforeToggled(!photo_.row.isBefore); });
    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    connect(&hold_, &QTimer::timeout, this, [this] {
        // Set before the signal, so the release that follows a long press is not also taken as a
        // click that opens the photo.
        held_ = true;
        Q_EMIT removeRequested();
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void PhotoTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize mark = before_->sizeHint();
    // Keeps the button in the top right corner; it is no part of a layout, so it must be placed
    // again at each resize.
    before_->setGeometry(width() - mark.width(), 0, mark.width(), mark.height());
}

void PhotoTile::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward puts the 1 px border on whole pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintCoverPicture(p, box, slot_->picture(), kTileRadius, 32);
    // The date along the bottom, white on a dark band, whatever the theme: it sits on the photo.
    QPainterPath clip;
    clip.addRoundedRect(box, kTileRadius, kTileRadius);
    p.save();
    // Cuts the band to the rounded bottom corners; a plain fill would show dark corners outside
    // the photo.
    p.setClipPath(clip);
    const QFont font = ThemeHost::instance().font(tvlText().labelSmall);
    const int band = QFontMetrics(font).height() + 8;
    const QRectF strip(box.left(), box.bottom() - band, box.width(), band);
    p.fillRect(strip, QColor(0, 0, 0, 140));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(strip.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, photoDateText(photo_.takenAt().date()));
    p.restore();
    // The before mark stands on the photo too: white at 70 % when unmarked, on a faint dark disc to stay visible.
    if (!photo_.row.isBefore) {
        QColor disc(0, 0, 0, 70);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        // The button is a child widget and paints after its parent, so the disc ends up beneath
        // the icon.
        p.drawEllipse(QRectF(before_->geometry()).adjusted(10, 10, -10, -10));
    }
    // Drawn after the photo and the band, which would otherwise cover its inner half.
    p.setPen(QPen(palette.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (showsFocus(*this)) paintFocusRing(p, box.adjusted(1, 1, -1, -1), kTileRadius - 1, palette.accent);
}

void PhotoTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    held_ = false;
    hold_.start();
    event->accept();
}

void PhotoTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A stopped timer counts as held too: that is the case after the context menu stopped it, or
    // when the release had no press before it here.
    const bool wasHeld = held_ || !hold_.isActive();
    hold_.stop();
    held_ = false;
    // Letting go outside the tile cancels the click.
    if (!wasHeld && rect().contains(event->position().toPoint())) Q_EMIT opened();
}

void PhotoTile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT opened();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        Q_EMIT removeRequested();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void PhotoTile::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Stops a running hold, which would otherwise ask for the removal a second time.
    hold_.stop();
    Q_EMIT removeRequested();
}

// --- PhotoThumb ----------------------------------------------------------------------------------------------------

PhotoThumb::PhotoThumb(const ProgressPhoto& photo, int width, int height, bool selected, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    setObjectName(QStringLiteral("photoThumb"));
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(poseLabel(photo.row.pose) + QStringLiteral(" photo, ") + photoDateText(photo.takenAt().date()));
    slot_ = new PictureSlot(this, photo.thumbnail, std::max(width, height));
    connect(slot_, &PictureSlot::ready, this, qOverload<>(&QWidget::update));
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void PhotoThumb::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal line = selected_ ? 2 : 1;
    // The inset is half the line width, so a selected thumbnail's 2 px outline stays within the
    // widget without being cut.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    paintCoverPicture(p, box, slot_->picture(), kThumbRadius, std::min(24, height() / 2));
    p.setPen(QPen(selected_ ? palette.accent : palette.border, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, kThumbRadius, kThumbRadius);
    if (showsFocus(*this)) paintFocusRing(p, box.adjusted(2, 2, -2, -2), kThumbRadius - 1, palette.accent);
}

// --- PhotoGrid -----------------------------------------------------------------------------------------------------

PhotoGrid::PhotoGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photoGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and the grid could not grow as its
    // columns become fewer.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes the tiles over and discards the former set. A tile of the old set must not be passed in
// again, since its deletion is already scheduled.
void PhotoGrid::setTiles(const QList<QWidget*>& tiles) {
    for (QWidget* old : tiles_) {
        old->hide();
        // Deferred, because the change may have been started by a signal of one of these tiles.
        old->deleteLater();
    }
    tiles_ = tiles;
    for (QWidget* t : tiles_) {
        t->setParent(this);
        // setParent() hides a widget, so each tile has to be shown again.
        t->show();
    }
    // Keyboard order follows the reading order of the grid.
    for (int i = 1; i < tiles_.size(); ++i) setTabOrder(tiles_[i - 1], tiles_[i]);
    // Needed here because new tiles need not change the grid's size, and then no resize event
    // would place them.
    place();
    updateGeometry();
}

int PhotoGrid::columnsFor(int width) const {
    // The fewest columns whose tiles are no wider than maxTileWidth. If that were 200 and the gap
    // 10, a width of 500 gives 510 / 210, rounded up to 3 columns of 160. The minimum of 1
    // protects the divisions by the column count.
    return std::max(1, static_cast<int>(std::ceil(double(width + gap) / double(maxTileWidth + gap))));
}

int PhotoGrid::heightForWidth(int width) const {
    if (tiles_.isEmpty()) return bottomSpace;
    const int columns = columnsFor(width);
    const double tileWidth = double(width - gap * (columns - 1)) / columns;
    const int tileHeight = static_cast<int>(tileWidth / PhotoTile::aspect);
    // Rounds up, so a part-filled row counts: 7 tiles in 3 columns give 9 / 3 = 3 rows. Columns
    // and tile height must be computed as in place(), or the last row would be cut off or leave a
    // gap.
    const auto rows = static_cast<int>((tiles_.size() + columns - 1) / columns);
    return rows * tileHeight + (rows - 1) * gap + bottomSpace;
}

// Exactly three columns of full-width tiles.
QSize PhotoGrid::sizeHint() const { return {maxTileWidth * 3 + gap * 2, heightForWidth(maxTileWidth * 3 + gap * 2)}; }

void PhotoGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PhotoGrid::place() {
    if (tiles_.isEmpty() || width() <= 0) return;
    const int columns = columnsFor(width());
    const double tileWidth = double(width() - gap * (columns - 1)) / columns;
    const int tileHeight = static_cast<int>(tileWidth / PhotoTile::aspect);
    for (int i = 0; i < tiles_.size(); ++i) {
        const int row = i / columns;
        const int col = i % columns;
        // Both edges are rounded from the exact position, so errors don't add up along the row. At
        // a width of 501 with a gap of 10 and 3 columns the tiles are 160, 161 and 160 wide, and
        // the last ends at 501.
        const int x = qRound(col * (tileWidth + gap));
        const int nextX = qRound((col + 1) * (tileWidth + gap)) - gap;
        tiles_[i]->setGeometry(x, row * (tileHeight + gap), nextX - x, tileHeight);
    }
}

}  // namespace tvl
