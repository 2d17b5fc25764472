#pragma once

// The progress photos full size: one at a time with a strip of thumbnails to step through them, or two side by
// side ("Earlier" and "Later") with the days between them and a warning when their poses differ. It shows the
// list it was opened with and does not follow later changes.

#include "data/repositories/progress/progress_repository.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

class QVBoxLayout;

namespace tvl {

class AppBar;
class PictureSlot;

// A picture that can be zoomed (up to five times) and panned: the wheel, + and - zoom, 0 goes back to the whole
// picture, dragging or the arrow keys move it while zoomed. A file that cannot be read shows that it is missing.
class ZoomView final : public QWidget {
    Q_OBJECT
public:
    ZoomView(const QString& file, QWidget* parent = nullptr);

    static constexpr double maxZoom = 5.0;

    double zoom() const { return zoom_; }
    // How far the picture's centre is moved from the view's centre, in view pixels.
    QPointF pan() const { return pan_; }
    // Zooms by `factor` keeping the picture point under `anchor` (view coordinates) in place.
    void zoomBy(double factor, QPointF anchor);
    void panBy(QPointF delta);
    void reset();
    bool isLoaded() const;
    bool isMissing() const;
    // Where the picture is drawn now, in view coordinates.
    QRectF pictureRect() const;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF fittedRect() const;
    void clampPan();

    PictureSlot* slot_;
    double zoom_ = 1.0;
    QPointF pan_;
    std::optional<QPointF> dragFrom_;
};

class PhotoCompareScreen final : public QWidget {
    Q_OBJECT
public:
    PhotoCompareScreen(QList<ProgressPhoto> photos, int initialIndex, bool compare, QWidget* parent = nullptr);

    bool isComparing() const { return comparing_; }
    // The photo shown alone and on the later side, and the one on the earlier side (both clamped).
    int shownIndex() const;
    int earlierIndex() const;
    void setComparing(bool on);
    void showPhoto(int index);
    void setEarlier(int index);
    // Opens the sheet that picks the photo of one side.
    void pickSide(bool earlier);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void goBack();
    QWidget* singleView();
    QWidget* compareView();

    QList<ProgressPhoto> photos_;
    int left_;
    int right_;
    bool comparing_;
    AppBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};

}  // namespace tvl
