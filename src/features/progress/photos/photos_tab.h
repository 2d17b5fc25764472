#pragma once

// The Photos tab of the Progress screen: the primary profile's progress photos as a grid, newest first, narrowed
// to one pose when the user picks one; the way to compare two and to save a before-and-after picture; and the
// "Add photo" button the Progress screen floats over the tab.

#include "data/repositories/progress/progress_repository.h"
#include "platform/ui/consumer_widget.h"

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tvl {

class PhotoGrid;
class TvlButton;
class TvlChip;

// The pose the grid is narrowed to; none (the start) for every pose. Kept while the program runs.
class PhotoPoseFilter final : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
    void set(std::optional<QString> pose) { setState(std::move(pose)); }
};
extern const NotifierProvider<PhotoPoseFilter> photoPoseFilterProvider;

class PhotosTab final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit PhotosTab(ProviderScope& scope, QWidget* parent = nullptr);

    // The photos the grid shows now (the latest list delivered), newest first.
    const QList<ProgressPhoto>& photos() const { return photos_; }
    void openPhoto(int index, bool compare);
    void openBeforeAfter();

protected:
    void rebuild() override;

private:
    void showPoses(const QStringList& poses, const std::optional<QString>& filter);
    void showPhotos(const QList<ProgressPhoto>& photos);
    void confirmRemove(const ProgressPhoto& photo);

    QScrollArea* poseRow_ = nullptr;
    QHBoxLayout* poseChips_ = nullptr;
    QList<TvlChip*> chips_;
    QStringList shownPoses_;
    TvlButton* beforeAfter_ = nullptr;
    TvlButton* compare_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* failure_ = nullptr;
    PhotoGrid* grid_ = nullptr;
    QList<ProgressPhoto> photos_;
    std::optional<QList<ProgressPhoto>> shown_;
};

// The "Add photo" flow, started from `from` (the floating button): asks the pose in a sheet, then the file, and
// adds the photo taken now. A file that cannot be read, is no picture or cannot be stored is reported in the snack
// bar while `from` is still there.
void addProgressPhoto(QWidget* from, ProviderScope& scope);
// The second half, once the pose is known.
void addProgressPhotoWithPose(QWidget* from, ProviderScope& scope, const QString& pose);

// What the Progress screen puts in its Photos tab and floats over it.
QWidget* makePhotosTab(ProviderScope& scope, QWidget* parent);
QAbstractButton* makeAddPhotoButton(ProviderScope& scope, QWidget* parent);

}  // namespace tvl
