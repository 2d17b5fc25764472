#pragma once

// Pictures of progress photos as the photo screens show them: a tile of the Photos grid, a thumbnail of the
// compare screen's strips, and the grid that lays tiles out. Pictures are decoded on a worker thread.

#include "data/repositories/progress/progress_repository.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace tvl {

class IconButton;

// Paints `picture` over `rect` cropped to cover it, clipped to corners of `radius`; a broken-image mark on the
// surface instead when there is no picture.
void paintCoverPicture(QPainter& painter, const QRectF& rect, const QPixmap& picture, qreal radius, int markPx);

// A picture that loads itself: the file is read on a worker thread at most `longSide` pixels on its longer side.
class PictureSlot final : public QObject {
    Q_OBJECT
public:
    PictureSlot(QWidget* owner, const QString& file, int longSide);
    const QPixmap& picture() const { return picture_; }
    bool isLoaded() const { return loaded_; }

Q_SIGNALS:
    void ready();

private:
    QPixmap picture_;
    bool loaded_ = false;
};

// A picture filling the widget, cropped to cover it, with rounded corners; the broken-image mark without one.
class CoverPicture final : public QWidget {
    Q_OBJECT
public:
    CoverPicture(const QString& file, int longSide, int radius, QWidget* parent = nullptr);
    bool showsPicture() const { return !slot_->picture().isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureSlot* slot_;
    int radius_;
};

// One photo of the grid: its thumbnail, the "before" mark at the top right and its date along the bottom. A
// click, Enter or Space opens it; pressing and holding, Delete or the context menu asks before removing it.
class PhotoTile final : public QWidget {
    Q_OBJECT
public:
    PhotoTile(ProgressPhoto photo, QWidget* parent = nullptr);

    const ProgressPhoto& photo() const { return photo_; }
    bool showsPicture() const { return !slot_->picture().isNull(); }
    IconButton* beforeMark() const { return before_; }

    static constexpr double aspect = 0.72;  // width to height

Q_SIGNALS:
    void opened();
    void beforeToggled(bool isBefore);
    void removeRequested();
    void pictureRead();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ProgressPhoto photo_;
    PictureSlot* slot_;
    IconButton* before_;
    QTimer hold_;
    bool held_ = false;
};

// A thumbnail of the compare screen's strips: `width` wide, cropped to cover, outlined in the accent colour when
// selected.
class PhotoThumb final : public QAbstractButton {
    Q_OBJECT
public:
    PhotoThumb(const ProgressPhoto& photo, int width, int height, bool selected, QWidget* parent = nullptr);
    bool showsPicture() const { return !slot_->picture().isNull(); }
    bool isSelectedThumb() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureSlot* slot_;
    bool selected_;
};

// Lays its children out as a grid of tiles at most `maxTileWidth` wide, `gap` apart, `aspect` wide to tall, with
// `bottomSpace` free under the last row.
class PhotoGrid final : public QWidget {
    Q_OBJECT
public:
    explicit PhotoGrid(QWidget* parent = nullptr);
    void setTiles(const QList<QWidget*>& tiles);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 0}; }

    static constexpr int maxTileWidth = 180;
    static constexpr int gap = 8;
    static constexpr int bottomSpace = 112;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void place();
    QList<QWidget*> tiles_;
};

}  // namespace tvl
