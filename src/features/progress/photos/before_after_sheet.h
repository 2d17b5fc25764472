#pragma once

// The sheet that pairs the "before" photo of a pose with a later photo of the same pose and saves both, with the
// measurements recorded on their days, as one PNG picture in the media folder. The picture is a plain file: no
// row refers to it.

#include "data/repositories/progress/progress_repository.h"
#include "platform/ui/consumer_widget.h"

#include <optional>

class QLabel;

namespace tvl {

class BottomSheet;
class TvlButton;
class TvlChip;

class BeforeAfterSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    // `photos` is the tab's list (newest first); the sheet works on those of `pose`, of which one is the before.
    BeforeAfterSheet(ProviderScope& scope, QList<ProgressPhoto> photos, QString pose, QWidget* parent = nullptr);

    const std::optional<ProgressPhoto>& before() const { return before_; }
    // The chosen after, or the newest photo of the pose until one is chosen.
    std::optional<ProgressPhoto> after() const;
    void chooseAfter(int poseIndex);
    void save();
    bool isSaving() const { return saving_; }
    const std::optional<QString>& savedFile() const { return savedFile_; }

Q_SIGNALS:
    // A save ended: with the file written, or with none after a failure.
    void saveEnded(std::optional<QString> file);

protected:
    void rebuild() override {}

private:
    void refresh();
    // The media folder, once it is known.
    QFuture<QString> mediaFolder();
    void setStatus(const QString& text, bool saved);

    QList<ProgressPhoto> posePhotos_;
    std::optional<ProgressPhoto> before_;
    std::optional<int> chosen_;
    bool saving_ = false;
    std::optional<QString> savedFile_;

    QWidget* afterSide_ = nullptr;
    QList<TvlChip*> chips_;
    QList<int> chipIndexes_;
    QLabel* status_ = nullptr;
    TvlButton* save_ = nullptr;
};

// Opens the sheet over the window of `from`.
BottomSheet* showBeforeAfterSheet(QWidget* from, ProviderScope& scope, const QList<ProgressPhoto>& photos,
                                  const QString& pose);

}  // namespace tvl
