/*
 * Shows progress photos in a grid and runs the flow that adds a new one. rebuild() drives the tab:
 * it reads the pose filter, the poses in use and the photo list for that filter, then lets
 * showPoses() bring the chips up to date and showPhotos() fill the grid. A chip click only changes
 * the filter; the list for the new pose arrives through rebuild(). Marking and removing a photo go
 * through ProgressActions by uuid, while opening and comparing hand the latest delivered list to
 * another screen. Adding runs from the pose sheet to the file dialog, a background read and then
 * the store.
 */
#include "features/progress/photos/photos_tab.h"

#include "features/common/picture_files.h"
#include "features/common/write_action.h"
#include "features/progress/photos/before_after_sheet.h"
#include "features/progress/photos/photo_compare_screen.h"
#include "features/progress/photos/photo_texts.h"
#include "features/progress/photos/photo_tile.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"
#include "platform/futures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace {

// These values are indices into pages_, so their order must match the order of the addWidget calls
// in the constructor: spinner 0, failure text 1, empty notice 2, scrolling grid 3.
enum Page { kPhotosLoading, kPhotosFailure, kPhotosEmpty, kPhotosGrid };

// A picked file that could not be read at all: the message says so as it is, and the photo is not added.
class PickedFileError : public TvlError {
public:
    using TvlError::TvlError;
};

// The picked file's bytes, read on a worker thread after its size was checked against the store's cap. A file
// that cannot be read fails with the reason; the photo is then not added.
QFuture<QByteArray> readPickedFile(const QString& path) {
    // The path is captured by copy because the job runs after this function has returned. Whatever
    // is thrown inside travels in the future. The exception type matters to
    // addProgressPhotoWithPose: a PickedFileError keeps its wording there, while the
    // ImageFormatError for an oversized file is replaced by the general add-failure text.
    return onPool([path] {
        const QFileInfo info(path);
        if (!info.isFile()) throw PickedFileError(QStringLiteral("That file could not be read: it is not there any more."));
        // The size is checked before anything is read, so a huge file is never loaded into memory.
        // A file of exactly kMaxPictureBytes still passes.
        if (info.size() > AttachmentStore::kMaxPictureBytes) {
            throw ImageFormatError(QStringLiteral("That file could not be read as an image."));
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw PickedFileError(QStringLiteral("That file could not be read: ") + file.errorString());
        }
        return file.readAll();
    });
}

// Builds the notice for an empty list. The stretches of 1 above and 2 below share the spare
// height, so with 300 pixels left over the text starts 100 from the top and leaves 200 beneath it.
QWidget* noPhotos(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("noPhotos"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(glyphLabel(QStringLiteral("photo_camera_outlined"), &TvlPalette::textMuted, 40, box), 0,
                      Qt::AlignHCenter);
    auto* title = new StyledLabel(QStringLiteral("No photos yet"), &TvlTextTheme::titleMedium, &TvlPalette::text, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new StyledLabel(QStringLiteral("Photos stay on this device. They are stripped of camera metadata \u2014 "
                                                "including location \u2014 before they are saved, and nothing is "
                                                "uploaded anywhere."),
                                 &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(2);
    return box;
}

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// definition would be local to this file.
const NotifierProvider<PhotoPoseFilter> photoPoseFilterProvider("photoPoseFilterProvider");

// Creates every widget once and leaves the changing parts to rebuild(), which must come last
// because it uses the pose row, both buttons, the pages and the grid.
PhotosTab::PhotosTab(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("photosTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    poseRow_ = new QScrollArea(this);
    poseRow_->setObjectName(QStringLiteral("photoPoses"));
    poseRow_->setFrameShape(QFrame::NoFrame);
    poseRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    poseRow_->setFixedHeight(48);
    poseRow_->setWidgetResizable(true);
    auto* chips = new QWidget(poseRow_);
    poseChips_ = new QHBoxLayout(chips);
    poseChips_->setContentsMargins(16, 8, 16, 8);
    poseChips_->setSpacing(8);
    // This stretch stays the last item of the row and pushes the chips to the left. showPoses()
    // relies on it when it inserts chips just before the end.
    poseChips_->addStretch(1);
    poseRow_->setWidget(chips);
    poseRow_->hide();
    column->addWidget(poseRow_);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(8, 4, 8, 4);
    beforeAfter_ = new TvlButton(QStringLiteral("Save a before and after"), TvlButton::Variant::text, this);
    beforeAfter_->setObjectName(QStringLiteral("photosBeforeAfter"));
    beforeAfter_->setGlyph(icon(u"save"));
    connect(beforeAfter_, &QAbstractButton::clicked, this, &PhotosTab::openBeforeAfter);
    actionRow->addWidget(beforeAfter_);
    compare_ = new TvlButton(QStringLiteral("Compare two photos"), TvlButton::Variant::text, this);
    compare_->setObjectName(QStringLiteral("photosCompare"));
    compare_->setGlyph(icon(u"compare"));
    // Comparing starts from index 0, the first photo of the current list.
    connect(compare_, &QAbstractButton::clicked, this, [this] { openPhoto(0, true); });
    actionRow->addWidget(compare_);
    actionRow->addStretch(1);
    // Both buttons start hidden; rebuild() shows each one once the list holds what it needs.
    beforeAfter_->hide();
    compare_->hide();
    column->addLayout(actionRow);

    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new CircularProgress(32, loading);
    spinner->setObjectName(QStringLiteral("photosLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    failure_ = new StyledLabel({}, &TvlTextTheme::bodyMedium, &TvlPalette::danger, pages_);
    failure_->setObjectName(QStringLiteral("photosFailure"));
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pages_->addWidget(failure_);
    pages_->addWidget(noPhotos(pages_));
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("photosScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHost = new QWidget(scroll);
    auto* gridColumn = new QVBoxLayout(gridHost);
    // No bottom margin here, because PhotoGrid already keeps bottomSpace free under its last row.
    gridColumn->setContentsMargins(16, 8, 16, 0);
    grid_ = new PhotoGrid(gridHost);
    gridColumn->addWidget(grid_);
    gridColumn->addStretch(1);
    scroll->setWidget(gridHost);
    pages_->addWidget(scroll);
    column->addWidget(pages_, 1);
    rebuild();
}

// The filter is read first because it selects which photo list is watched. An error is tested
// before data, so a failed state shows the message even if it still carries an older list.
void PhotosTab::rebuild() {
    const std::optional<QString>& filter = watch(photoPoseFilterProvider);
    const AsyncValue<QStringList>& poses = watch(posesUsedProvider);
    // Until the poses have arrived an empty list is passed, which hides the row.
    showPoses(poses.hasData() ? poses.value() : QStringList{}, filter);
    const AsyncValue<QList<ProgressPhoto>>& photos = watch(progressPhotosProvider(filter));
    // The buttons follow the latest list delivered, also while a new one loads or after a failure.
    if (photos.hasData()) photos_ = photos.value();
    // The same mark is searched for in openBeforeAfter(), so the button is visible just when that
    // method has a photo to start from.
    const bool marked = std::any_of(photos_.cbegin(), photos_.cend(), [](const ProgressPhoto& p) { return p.row.isBefore; });
    beforeAfter_->setVisible(marked);
    compare_->setVisible(photos_.size() > 1);
    if (photos.hasError()) {
        failure_->setText(QStringLiteral("Could not load photos: ") + photos.errorText());
        pages_->setCurrentIndex(kPhotosFailure);
        // Forgetting the shown list makes the next delivery build fresh tiles, even if it equals
        // the one from before the failure. The loading branch below keeps it, so an unchanged list
        // returns with its tiles intact.
        shown_.reset();
        return;
    }
    if (!photos.hasData()) {
        pages_->setCurrentIndex(kPhotosLoading);
        return;
    }
    showPhotos(photos.value());
}

// Chips are remade only when the set of poses changes, but their checked state is matched to the
// filter on every call. The row needs at least two poses, since with one there is nothing to
// narrow.
void PhotosTab::showPoses(const QStringList& poses, const std::optional<QString>& filter) {
    poseRow_->setVisible(poses.size() > 1);
    if (poses != shownPoses_) {
        shownPoses_ = poses;
        for (TvlChip* chip : chips_) {
            poseChips_->removeWidget(chip);
            // Deletion is deferred because this may run as a result of a click on one of these
            // very chips, whose signal must be able to finish first.
            chip->deleteLater();
        }
        chips_.clear();
        QWidget* host = poseChips_->parentWidget();
        auto add = [this, host](const QString& text, std::optional<QString> pose) {
            auto* chip = new TvlChip(text, TvlChip::Kind::choice, host);
            chip->setObjectName(pose ? QStringLiteral("pose_") + *pose : QStringLiteral("poseAll"));
            chip->setCheckable(true);
            connect(chip, &QAbstractButton::clicked, this, [this, chip, pose] {
                // A choice stays chosen when clicked again.
                chip->setChecked(true);
                notifier(photoPoseFilterProvider).set(pose);
            });
            // The count includes the trailing stretch. With only the stretch present it is 1, so
            // "All" goes in at 0; the next chip goes in at 1, and so on, which keeps the stretch
            // last.
            poseChips_->insertWidget(poseChips_->count() - 1, chip);
            chips_.append(chip);
        };
        add(QStringLiteral("All"), std::nullopt);
        for (const QString& pose : poses) add(poseLabel(pose), pose);
    }
    for (int i = 0; i < chips_.size(); ++i) {
        // Chip 0 is "All" and chip i stands for pose i - 1. With the poses front and side, chip 2
        // is compared with entry 1, side. An empty filter equals no pose, so then only "All" is
        // on.
        const bool on = i == 0 ? !filter.has_value() : filter == shownPoses_.value(i - 1);
        if (chips_[i]->isChecked() != on) {
            // Blocking signals keeps the button from announcing a toggle that merely follows the
            // filter.
            const QSignalBlocker block(chips_[i]);
            chips_[i]->setChecked(on);
        }
    }
}

// Replaces the tiles only when the list differs from the one they were built for. The page is
// switched before that comparison, because the spinner or the failure text may be in front while
// the tiles are still current.
void PhotosTab::showPhotos(const QList<ProgressPhoto>& photos) {
    if (photos.isEmpty()) {
        pages_->setCurrentIndex(kPhotosEmpty);
        shown_ = photos;
        grid_->setTiles({});
        return;
    }
    pages_->setCurrentIndex(kPhotosGrid);
    // Each new tile has to read its picture again, so an equal list keeps the existing ones. After
    // a failure shown_ holds no value and never equals a list.
    if (shown_ == photos) return;
    shown_ = photos;
    QList<QWidget*> tiles;
    for (int i = 0; i < photos.size(); ++i) {
        auto* tile = new PhotoTile(photos[i], grid_);
        // The index is a position in photos_. It stays valid because a list that differs gets new
        // tiles with new indices.
        connect(tile, &PhotoTile::opened, this, [this, i] { openPhoto(i, false); });
        // The uuid is copied instead of the index, so the change reaches the same photo even if
        // the list moves on before the action runs.
        connect(tile, &PhotoTile::beforeToggled, this, [this, uuid = photos[i].row.uuid](bool on) {
            const ProgressActions actions = read(progressActionsProvider);
            runAction(OverlayHost::of(this), {}, [actions, uuid, on] { return actions.setPhotoIsBefore(uuid, on); });
        });
        connect(tile, &PhotoTile::removeRequested, this, [this, photo = photos[i]] { confirmRemove(photo); });
        tiles.append(tile);
    }
    grid_->setTiles(tiles);
}

// The answer comes through a callback, by which time the tab may have been destroyed; the QPointer
// is then null and nothing is removed. Only the uuid is kept for the deletion.
void PhotosTab::confirmRemove(const ProgressPhoto& photo) {
    QPointer<PhotosTab> self(this);
    const ConfirmationRequest request{QStringLiteral("Remove this photo?"),
                                      QStringLiteral("It is removed from your timeline. The file itself is only erased "
                                                     "when you clear unused media in Settings."),
                                      QStringLiteral("Remove"), QStringLiteral("Keep")};
    read(platformServicesProvider)->confirm(this, request, [self, uuid = photo.row.uuid](bool yes) {
        if (!self || !yes) return;
        const ProgressActions actions = self->read(progressActionsProvider);
        runAction(OverlayHost::of(self), {}, [actions, uuid] { return actions.deletePhoto(uuid); });
    });
}

// Hands over the whole list with a starting index, so the screen has the other photos too. With an
// empty list or outside a PageStack the call does nothing.
void PhotosTab::openPhoto(int index, bool compare) {
    if (photos_.isEmpty()) return;
    if (PageStack* stack = PageStack::of(this)) stack->push(new PhotoCompareScreen(photos_, index, compare));
}

// The first marked photo in the list decides the pose. If a side photo at position 2 and a front
// photo at position 5 are both marked, the sheet is given side.
void PhotosTab::openBeforeAfter() {
    const auto marked = std::find_if(photos_.cbegin(), photos_.cend(), [](const ProgressPhoto& p) { return p.row.isBefore; });
    if (marked == photos_.cend()) return;
    showBeforeAfterSheet(this, scope(), photos_, marked->row.pose);
}

// Only shows the choice of angle and returns; the flow continues in a tile's click handler. That
// handler keeps a reference to `scope`, which must therefore outlive the sheet.
void addProgressPhoto(QWidget* from, ProviderScope& scope) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("photoPoseSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(4);
    column->addWidget(new StyledLabel(QStringLiteral("Which angle is this?"), &TvlTextTheme::titleMedium,
                                      &TvlPalette::text, content));
    BottomSheet* sheet = OverlayHost::of(from).showBottomSheet(content);
    // The button can be deleted while the sheet is open, for instance when another tab is
    // selected, so it is held weakly and tested before the file dialog is opened on it.
    QPointer<QWidget> source(from);
    const QList<std::pair<QString, QString>> poses{{QStringLiteral("Front"), QStringLiteral("front")},
                                                   {QStringLiteral("Back"), QStringLiteral("back")},
                                                   {QStringLiteral("Side"), QStringLiteral("side")},
                                                   {QStringLiteral("Other"), QStringLiteral("other")}};
    for (const auto& [label, pose] : poses) {
        auto* tile = new ListTile(TvlIcon{}, label, {}, content);
        tile->setObjectName(QStringLiteral("angle_") + pose);
        // Writing `pose = pose` gives the handler its own copy of the structured binding, which
        // outlives the local list of poses.
        QObject::connect(tile, &ListTile::clicked, sheet, [sheet, source, &scope, pose = pose] {
            sheet->close(QVariant(pose));
            if (source) addProgressPhotoWithPose(source, scope, pose);
        });
        column->addWidget(tile);
    }
}

// Cancelling the file dialog ends the flow without a message. The time is taken from the clock
// right after the choice, not from the file, so a slow read does not shift it.
void addProgressPhotoWithPose(QWidget* from, ProviderScope& scope, const QString& pose) {
    const FileDialogRequest request{QStringLiteral("Add a photo"), QString(),
                                    QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic)"), {},
                                    QStringLiteral("picture")};
    const std::optional<QString> path = scope.read(platformServicesProvider)->openFileName(from, request);
    if (!path) return;
    const ProgressActions actions = scope.read(progressActionsProvider);
    const QString name = QFileInfo(*path).fileName();
    const QDateTime takenAt = QDateTime::fromMSecsSinceEpoch(scope.read(clockProvider)->nowMs(), Qt::LocalTime);
    runAction(OverlayHost::of(from), {from}, [actions, file = *path, name, pose, takenAt] {
        // The import is asked for on the UI thread, where the actions read the scope; it goes on if the button
        // is gone by then.
        return thenOn(readPickedFile(file), QCoreApplication::instance(),
                      [actions, name, pose, takenAt](const QByteArray& bytes) {
                          // addPhoto returns a future itself. Unwrapping the nested future lets
                          // the failure handler below see errors from the import as well as from
                          // reading the file.
                          return actions.addPhoto(bytes, name, pose, takenAt);
                      })
            .unwrap()
            .onFailed([](const std::exception&) -> std::optional<ProgressPhoto> {
                // Rethrowing the current exception recovers its real type. A PickedFileError
                // passes through with its own text; anything else becomes a TvlError with the
                // add-failure text. The handler always throws, and its return type is there only
                // to match the future's result.
                try {
                    throw;
                } catch (const PickedFileError&) {
                    throw;
                } catch (...) {
                    throw TvlError(photoAddFailureText(std::current_exception()));
                }
            });
    });
}

QWidget* makePhotosTab(ProviderScope& scope, QWidget* parent) { return new PhotosTab(scope, parent); }

QAbstractButton* makeAddPhotoButton(ProviderScope& scope, QWidget* parent) {
    auto* button = new ExtendedFab(icon(u"add_a_photo"), QStringLiteral("Add photo"), parent);
    button->setObjectName(QStringLiteral("addPhotoButton"));
    // The button is both the starting widget and the connection's context, so the handler goes
    // away with it. `scope` is held by reference and must outlive the button.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, &scope] { addProgressPhoto(button, scope); });
    return button;
}

}  // namespace tvl
