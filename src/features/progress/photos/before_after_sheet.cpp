/*
 * Lets the user pair the "before" photo of one pose with another photo of that pose and saves the
 * two as a single PNG. The constructor filters the photos and builds one chip per candidate; a
 * chip click goes through chooseAfter() to refresh(), which redraws whatever depends on the choice
 * or on a running save. save() chains building the comparison, rendering it, waiting for the media
 * folder and writing the file. The chain works on copies, so it doesn't need the sheet to stay
 * open, and its end is reported through saveEnded only while the sheet exists.
 */
#include "features/progress/photos/before_after_sheet.h"

#include "domain/progress/before_after.h"
#include "features/progress/photos/photo_texts.h"
#include "features/progress/photos/photo_tile.h"
#include "platform/text/error_text.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Shared by both sides, so the two thumbnails always line up.
constexpr int kSideHeight = 160;

// The spacing is absolute, 0.8 pixels between letters whatever the font size. It is applied to the
// font the label already has, so the style's size and weight are kept.
QLabel* spacedLabel(const QString& text, ColorRole colour, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::labelSmall, colour, parent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    label->setWordWrap(false);
    return label;
}

// One side of the preview: its label, the thumbnail across the side's width and the photo's date.
QWidget* previewSide(const QString& label, const std::optional<ProgressPhoto>& photo, const QString& name,
                     QWidget* parent) {
    auto* side = new QWidget(parent);
    side->setObjectName(name);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Without a photo the side is still returned, named but empty, so it keeps its half of the row
    // and the other side doesn't spread over the full width.
    if (!photo) return side;
    column->addWidget(spacedLabel(label, &TvlPalette::accent, side));
    auto* picture = new CoverPicture(photo->thumbnail, 480, 10, side);
    picture->setFixedHeight(kSideHeight);
    column->addWidget(picture);
    auto* date = new StyledLabel(slashDateText(photo->takenAt().date()), &TvlTextTheme::bodySmall,
                                 &TvlPalette::textMuted, side);
    // Derived from the side's own name: "beforeSide" gives "beforeSideDate".
    date->setObjectName(name + QStringLiteral("Date"));
    column->addWidget(date);
    return side;
}

// Writes the picture's bytes, flushed, on a worker thread; fails with the file system's reason.
QFuture<QString> writePicture(QString path, QByteArray bytes) {
    // Path and bytes are moved into the task, so the worker owns them and nothing depends on the
    // caller's lifetime. A thrown TvlError ends up in the returned future.
    return onPool([path = std::move(path), bytes = std::move(bytes)] {
        // A folder that can't be created shows itself as a failure of open() just below.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place on commit(). If any step
        // throws before that, the temporary file is discarded and no half-written picture appears
        // under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw TvlError(file.errorString());
        if (file.write(bytes) != bytes.size()) throw TvlError(file.errorString());
        if (!file.commit()) throw TvlError(file.errorString());
        return path;
    });
}

}  // namespace

BeforeAfterSheet::BeforeAfterSheet(ProviderScope& scope, QList<ProgressPhoto> photos, QString pose, QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("beforeAfterSheet"));
    // Keeps the caller's order. posePhotos_ must not change after the constructor, because chosen_
    // and chipIndexes_ refer to its positions.
    for (const ProgressPhoto& p : photos) {
        if (p.row.pose == pose) posePhotos_.append(p);
    }
    // The first photo marked as before wins if several are. If none is, before_ stays empty and
    // saving stays disabled.
    for (const ProgressPhoto& p : posePhotos_) {
        if (p.row.isBefore) {
            before_ = p;
            break;
        }
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    auto* title = new StyledLabel(QStringLiteral("Before and after"), &TvlTextTheme::titleLarge, &TvlPalette::text, this);
    title->setObjectName(QStringLiteral("beforeAfterTitle"));
    column->addWidget(title);

    auto* preview = new QHBoxLayout;
    preview->setSpacing(8);
    preview->addWidget(previewSide(QStringLiteral("BEFORE"), before_, QStringLiteral("beforeSide"), this), 1);
    // This widget stays for the sheet's lifetime; refresh() replaces only what is inside it.
    afterSide_ = new QWidget(this);
    auto* afterHolder = new QVBoxLayout(afterSide_);
    afterHolder->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(afterSide_, 1);
    column->addLayout(preview);

    // A single photo leaves nothing to choose from, so the chips are left out altogether.
    if (posePhotos_.size() > 1) {
        column->addWidget(spacedLabel(QStringLiteral("AFTER"), &TvlPalette::textMuted, this));
        auto* chipBox = new QWidget(this);
        auto* flow = new FlowLayout(chipBox, 4, 4);
        auto* group = new ChipGroup(this);
        for (int i = 0; i < posePhotos_.size(); ++i) {
            // The before photo gets no chip, so chip positions and photo positions differ. With
            // three photos and the before one at index 1, chips 0 and 1 stand for photos 0 and 2,
            // which is what chipIndexes_ records and why the click handler captures i.
            if (before_ && posePhotos_[i].row.uuid == before_->row.uuid) continue;
            auto* chip = new TvlChip(chipDateText(posePhotos_[i].takenAt().date()), TvlChip::Kind::choice, chipBox);
            chip->setObjectName(QStringLiteral("afterChip"));
            group->addChip(chip);
            connect(chip, &QAbstractButton::clicked, this, [this, i] { chooseAfter(i); });
            flow->addWidget(chip);
            chips_.append(chip);
            chipIndexes_.append(i);
        }
        column->addWidget(chipBox);
    }

    status_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    status_->setObjectName(QStringLiteral("beforeAfterStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    status_->hide();
    column->addWidget(status_);
    save_ = new TvlButton(QStringLiteral("Save the picture"), TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("beforeAfterSave"));
    save_->setGlyph(icon(u"save"));
    connect(save_, &QAbstractButton::clicked, this, &BeforeAfterSheet::save);
    column->addWidget(save_);
    column->addWidget(new StyledLabel(QStringLiteral("The two photographs are placed side by side at the same height. "
                                                     "Neither is cropped, brightened or moved \u2014 the measurements "
                                                     "underneath are the ones recorded on each date."),
                                      &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    // Comes last because refresh() needs the after side, the chips and the save button.
    refresh();
}

// The chosen photo if there is a valid choice, otherwise the first one of the pose in the caller's
// order; empty only when the pose has no photos.
std::optional<ProgressPhoto> BeforeAfterSheet::after() const {
    if (chosen_ && *chosen_ >= 0 && *chosen_ < posePhotos_.size()) return posePhotos_[*chosen_];
    if (posePhotos_.isEmpty()) return std::nullopt;
    return posePhotos_.front();
}

void BeforeAfterSheet::chooseAfter(int poseIndex) {
    chosen_ = poseIndex;
    refresh();
}

// Brings the after side, the chips and the save button in line with after() and saving_. Whoever
// changes chosen_ or saving_ has to call it afterwards.
void BeforeAfterSheet::refresh() {
    const std::optional<ProgressPhoto> shownAfter = after();
    QLayout* holder = afterSide_->layout();
    // takeAt() hands over the layout item, which must be deleted here; that doesn't delete its
    // widget. The widget is hidden at once because deleteLater() waits for the event loop and the
    // old picture would show alongside the new one until then.
    while (QLayoutItem* item = holder->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    holder->addWidget(previewSide(QStringLiteral("AFTER"), shownAfter, QStringLiteral("afterSide"), afterSide_));
    for (int c = 0; c < chips_.size(); ++c) {
        const bool on = shownAfter && posePhotos_[chipIndexes_[c]].row.uuid == shownAfter->row.uuid;
        if (chips_[c]->isChecked() != on) {
            // Keeps toggled from going out for a change the sheet makes itself rather than the
            // user.
            const QSignalBlocker block(chips_[c]);
            chips_[c]->setChecked(on);
        }
    }
    save_->setText(saving_ ? QStringLiteral("Saving\u2026") : QStringLiteral("Save the picture"));
    // The same conditions that save() tests at its start.
    save_->setEnabled(!saving_ && before_.has_value() && shownAfter.has_value());
}

// Anything but a finished save is shown in the danger colour. Empty text hides the line, so its
// colour is of no account then.
void BeforeAfterSheet::setStatus(const QString& text, bool saved) {
    status_->setText(text);
    followTextStyle(*status_, &TvlTextTheme::bodySmall, saved ? &TvlPalette::textMuted : &TvlPalette::danger);
    status_->setVisible(!text.isEmpty());
}

// Starts at most one save at a time. saving_ is set before refresh() so that the button is
// disabled at once, and both endings clear it before they call refresh() again.
void BeforeAfterSheet::save() {
    const std::optional<ProgressPhoto> afterPhoto = after();
    if (saving_ || !before_ || !afterPhoto) return;
    saving_ = true;
    savedFile_.reset();
    setStatus({}, false);
    refresh();
    const ProgressActions actions = read(progressActionsProvider);
    // Taken at the click and used in the file name: a stamp of 1500 gives before-after-1500.png.
    // Saves started at different milliseconds therefore don't overwrite each other.
    const qint64 stamp = read(clockProvider)->nowMs();
    // Copied, like the after photo, because the steps below may run after the sheet and its
    // members are gone.
    const ProgressPhoto beforePhoto = *before_;
    QPointer<BeforeAfterSheet> self(this);
    auto fail = [self](const QString& reason) {
        if (!self) return;
        self->saving_ = false;
        self->setStatus(QStringLiteral("Nothing was saved: ") + reason, false);
        self->refresh();
        Q_EMIT self->saveEnded(std::nullopt);
    };
    // The folder is waited for: the picture is written once it is known.
    QFuture<QString> folder = mediaFolder();
    // The save goes on when the sheet closes meanwhile: the file is still written, and nothing is reported.
    QFuture<QString> saved =
        actions.buildComparison(beforePhoto, *afterPhoto)
            .then([beforePhoto, afterPhoto](const BeforeAfter& comparison) {
                // render() returns a future of its own, so then() yields a future within a future;
                // unwrap() flattens it for the next step. An exception in any step skips the
                // remaining ones and arrives at the failure handler of whenDone().
                return BeforeAfterImage::render(beforePhoto.file, afterPhoto->file, comparison);
            })
            .unwrap()
            .then([folder, stamp](const QByteArray& png) mutable {
                // The folder lookup was started before the chain and is joined only here. If it
                // failed, its exception takes the place of the write and nothing is put on disk.
                return folder.then([png, stamp](const QString& dir) {
                    return writePicture(QDir(dir).filePath(QStringLiteral("before-after-%1.png").arg(stamp)), png);
                }).unwrap();
            })
            .unwrap();
    whenDone(
        saved, this,
        [self](const QString& file) {
            if (!self) return;
            self->saving_ = false;
            self->savedFile_ = file;
            self->setStatus(QStringLiteral("Saved to ") + file, true);
            self->refresh();
            Q_EMIT self->saveEnded(file);
        },
        [fail](std::exception_ptr error) { fail(errorText(error)); });
}

// Turns the provider's state into a future: ready when the folder is known, failed when the lookup
// failed, and otherwise completed by a listener.
QFuture<QString> BeforeAfterSheet::mediaFolder() {
    const AsyncValue<QString>& dir = read(mediaDirectoryProvider);
    if (dir.hasData()) return QtFuture::makeReadyFuture(dir.value());
    if (dir.hasError()) return QtFuture::makeExceptionalFuture<QString>(dir.exception());
    // Still being looked up: answer once the provider has its value.
    auto promise = std::make_shared<QPromise<QString>>();
    // QPromise can't be copied, so the listener shares it through a shared_ptr, which also keeps
    // it alive after this function has returned. It has to be started before a result is added.
    promise->start();
    QFuture<QString> future = promise->future();
    // The folder is looked up once per scope, so the listener answers once and then stays quiet; it is not taken
    // off from inside its own call.
    ProviderScope* scope = &this->scope();
    // Captures the scope and not the sheet, so a save still gets its folder when the sheet has
    // been closed in the meantime.
    scope->listen(mediaDirectoryProvider, [scope, promise] {
        const AsyncValue<QString>& now = scope->read(mediaDirectoryProvider);
        // Calls while the lookup is still loading are passed over, and so are those after the
        // answer, since a promise can be finished only once.
        if (now.isLoading() || promise->future().isFinished()) return;
        if (now.hasData()) {
            promise->addResult(now.value());
        } else {
            promise->setException(now.exception());
        }
        // Needed after a result and after an exception alike; the steps waiting on the future
        // don't run until it is finished.
        promise->finish();
    });
    return future;
}

BottomSheet* showBeforeAfterSheet(QWidget* from, ProviderScope& scope, const QList<ProgressPhoto>& photos,
                                  const QString& pose) {
    auto* content = new BeforeAfterSheet(scope, photos, pose);
    return OverlayHost::of(from).showBottomSheet(content);
}

}  // namespace tvl
