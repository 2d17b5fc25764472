#pragma once

// The photos kept with a workout: a strip of thumbnails under the session summary, a way to add a picture from
// disk and to take one off again. The pictures live in the shared attachment store; a session's photos are links
// to them, read and written only through WorkoutMediaRepository.

#include "data/repositories/training/workout_media_repository.h"
#include "features/common/picture_files.h"
#include "platform/ui/consumer_widget.h"

#include <QList>
#include <QPixmap>
#include <QTimer>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace tvl {

class LinearProgress;
class TvlButton;

// The photos of one session, oldest first; one empty list while the attachment store is not available.
extern const ProviderFamily<QString, StreamProvider<QList<WorkoutPhoto>>> workoutPhotosProvider;

// The heading "PHOTOS" with its "Add" button and, below it, the thumbnails or a note that there are none yet.
class WorkoutPhotosSection final : public ConsumerWidget {
    Q_OBJECT
public:
    WorkoutPhotosSection(ProviderScope& scope, QString sessionUuid, QWidget* parent = nullptr);

    // Asks for a picture and links it to the session.
    void add();

protected:
    void rebuild() override;

private:
    void showPhotos(const QList<WorkoutPhoto>& photos);

    QString sessionUuid_;
    std::optional<QList<WorkoutPhoto>> shown_;
    TvlButton* add_ = nullptr;
    LinearProgress* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
};

// One photo: its thumbnail cut to a rounded square, or a placeholder when the file is not there. The picture is
// decoded on a worker thread, within the store's size and allocation limits. Pressing and holding it, the Delete
// key or its context menu asks before taking it off the workout.
class WorkoutPhotoThumb final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 96;

    WorkoutPhotoThumb(ProviderScope& scope, WorkoutPhoto photo, QWidget* parent = nullptr);

    const WorkoutPhoto& photo() const { return photo_; }
    // Whether the picture was read; false while it loads and for a missing or unreadable file.
    bool showsPicture() const { return !picture_.isNull(); }
    void confirmRemove();

Q_SIGNALS:
    void pictureRead();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ProviderScope* scope_;
    WorkoutPhoto photo_;
    QPixmap picture_;
    QTimer hold_;
};

}  // namespace tvl
