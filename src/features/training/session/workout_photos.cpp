/*
 * Shows the photos attached to one workout as a strip of thumbnails and lets the user add and
 * remove them. The section watches a provider keyed by the session's uuid and rebuilds its
 * message, loading line and strip from that provider's state. Adding and removing only write
 * through the media repository; neither touches the strip, which changes when the provider
 * delivers a different list. Each thumbnail loads its own picture and asks for confirmation before
 * it removes its photo.
 */
#include "features/training/session/workout_photos.h"

#include "features/common/picture_files.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/training_providers.h"
#include "platform/futures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kThumbGap = 8;
// How long a press must last, in milliseconds, before it asks to remove the photo.
constexpr int kHoldMs = 500;

}  // namespace

const ProviderFamily<QString, StreamProvider<QList<WorkoutPhoto>>> workoutPhotosProvider([](const QString& uuid) {
    return std::make_unique<StreamProvider<QList<WorkoutPhoto>>>("workoutPhotosProvider", [uuid](Ref& ref) {
        using S = Stream<QList<WorkoutPhoto>>;
        // Without an attachment store the list is simply empty, so the section shows its "nothing
        // yet" text instead of an error.
        if (!ref.watch(attachmentStoreProvider)) return S::just({});
        return S::from(ref.watch(workoutMediaRepositoryProvider)->watchSession(uuid));
    });
});

// --- WorkoutPhotoThumb -----------------------------------------------------------------------------------------

WorkoutPhotoThumb::WorkoutPhotoThumb(ProviderScope& scope, WorkoutPhoto photo, QWidget* parent)
    : QWidget(parent), scope_(&scope), photo_(std::move(photo)) {
    setObjectName(QStringLiteral("workoutPhoto"));
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Workout photo"));
    setToolTip(QStringLiteral("Press and hold, or press Delete, to take it off this workout"));
    // One press asks at most once, however long it is held.
    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    connect(&hold_, &QTimer::timeout, this, &WorkoutPhotoThumb::confirmRemove);
    // The palette is read afresh on each paint, so a repaint is all a theme change needs.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));

    // Loaded in device pixels to stay sharp on dense screens: at a ratio of 2 the square has twice
    // the pixels along each side. Setting the same ratio on the pixmap below keeps its logical
    // size equal to the widget's.
    const int pixels = qRound(side * devicePixelRatioF());
    // A picture that cannot be read leaves the placeholder.
    whenDone(
        loadCoverSquare(photo_.file, pixels), this,
        [this](QImage image) {
            if (image.isNull()) return;
            picture_ = QPixmap::fromImage(std::move(image));
            picture_.setDevicePixelRatio(devicePixelRatioF());
            update();
            Q_EMIT pictureRead();
        },
        [](std::exception_ptr) {});
}

void WorkoutPhotoThumb::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), TvlCard::radius, TvlCard::radius);
    p.setClipPath(clip);
    // The placeholder also stands in while the picture is still loading, since picture_ stays null
    // until then.
    if (picture_.isNull()) {
        p.fillRect(rect(), palette.surface);
        paintIcon(p, QRectF(rect()), icon(u"image_not_supported_outlined"), palette.textSubtle, 32);
    } else {
        p.drawPixmap(rect(), picture_);
    }
    // The rounded clip is for the picture only; the focus ring is drawn over it, unclipped.
    p.setClipping(false);
    if (showsFocus(*this)) {
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), TvlCard::radius - 0.5, palette.accent);
    }
}

void WorkoutPhotoThumb::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // A release within 500 ms stops the timer, so a short click does nothing; a longer press opens
    // the question while the button is still down.
    hold_.start();
}

void WorkoutPhotoThumb::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    hold_.stop();
}

void WorkoutPhotoThumb::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        confirmRemove();
        return;
    }
    // Other keys go to the base class, which passes them on to the parent, so shortcuts further up
    // keep working.
    QWidget::keyPressEvent(event);
}

void WorkoutPhotoThumb::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    confirmRemove();
}

// Reached from a long press, from Delete or Backspace and from the context menu; nothing is
// removed until the question is answered with yes.
void WorkoutPhotoThumb::confirmRemove() {
    // The strip may be rebuilt and this thumbnail deleted before the answer comes. The callback
    // therefore holds a guarded pointer and its own copy of the uuid, and tests the pointer before
    // it touches the scope.
    QPointer<WorkoutPhotoThumb> self(this);
    ProviderScope* scope = scope_;
    const ConfirmationRequest request{QStringLiteral("Remove this photo?"),
                                      QStringLiteral("It comes off this workout. The picture itself stays on your "
                                                     "device if anything else still uses it."),
                                      QStringLiteral("Remove"), QStringLiteral("Keep it")};
    scope->read(platformServicesProvider)->confirm(this, request, [self, scope, uuid = photo_.attachment.uuid](bool yes) {
        if (!self || !yes) return;
        std::shared_ptr<WorkoutMediaRepository> repo = scope->read(workoutMediaRepositoryProvider);
        // The action holds the repository by shared pointer, so it stays alive even if the
        // thumbnail does not.
        runAction(OverlayHost::of(self), {self.data()}, [repo, uuid] { return repo->remove(uuid); });
    });
}

// --- WorkoutPhotosSection --------------------------------------------------------------------------------------

WorkoutPhotosSection::WorkoutPhotosSection(ProviderScope& scope, QString sessionUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), sessionUuid_(std::move(sessionUuid)) {
    setObjectName(QStringLiteral("workoutPhotos"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new SectionLabel(QStringLiteral("PHOTOS"), this), 1);
    add_ = new TvlButton(QStringLiteral("Add"), TvlButton::Variant::text, this);
    add_->setObjectName(QStringLiteral("workoutPhotosAdd"));
    add_->setGlyph(icon(u"add_a_photo"));
    heading->addWidget(add_);
    column->addLayout(heading);
    loading_ = new LinearProgress(this);
    loading_->setObjectName(QStringLiteral("workoutPhotosLoading"));
    loading_->setFixedHeight(2);
    column->addWidget(loading_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    message_->setObjectName(QStringLiteral("workoutPhotosMessage"));
    column->addWidget(message_);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("workoutPhotosStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(WorkoutPhotoThumb::side + 12);
    strip_ = new QWidget(scroll);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(kThumbGap);
    scroll->setWidget(strip_);
    // Lets the strip follow its layout's size as thumbnails come and go; otherwise it would keep
    // the size it had when it was set.
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    connect(add_, &QPushButton::clicked, this, &WorkoutPhotosSection::add);
    // Has to come last, because rebuild uses the button, loading line, message and strip created
    // above.
    rebuild();
}

void WorkoutPhotosSection::rebuild() {
    add_->setEnabled(watch(attachmentStoreProvider) != nullptr);
    const AsyncValue<QList<WorkoutPhoto>>& photos = watch(workoutPhotosProvider(sessionUuid_));
    loading_->setVisible(photos.isLoading());
    // QScrollArea puts its widget inside a viewport, so the scroll area is two parents up. Hiding
    // the area itself also frees the fixed height it takes in the column.
    QWidget* strip = strip_->parentWidget()->parentWidget();
    // Errors are handled first and end the rebuild. The message is made selectable so its text can
    // be copied.
    if (photos.hasError()) {
        message_->setText(QStringLiteral("The photos on this workout could not be read: ") + photos.errorText());
        followTextStyle(*message_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
        message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        message_->show();
        strip->hide();
        return;
    }
    // Undoes the danger colour and text selection that an earlier error may have left on the
    // shared label.
    followTextStyle(*message_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    message_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Before the first list arrives neither the empty text nor the strip is shown, so the section
    // does not claim there are no photos while it is still loading.
    if (!photos.hasData()) {
        message_->hide();
        strip->hide();
        return;
    }
    const bool none = photos.value().isEmpty();
    message_->setText(QStringLiteral("Nothing yet. A form check or the whiteboard, kept with the session it belongs to."));
    message_->setVisible(none);
    strip->setVisible(!none);
    showPhotos(photos.value());
}

void WorkoutPhotosSection::showPhotos(const QList<WorkoutPhoto>& photos) {
    // A rebuild that brings the same list keeps the existing thumbnails, which saves loading their
    // pictures again and leaves the focus where it is.
    if (shown_ == photos) return;
    shown_ = photos;
    // takeAt hands over the layout item but not its widget, so the two are deleted separately. The
    // widget is hidden at once and deleted later, as it may still be handling an event. The
    // trailing stretch is an item without a widget.
    while (QLayoutItem* item = stripLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const WorkoutPhoto& photo : photos) stripLayout_->addWidget(new WorkoutPhotoThumb(scope(), photo, strip_));
    // Keeps a few thumbnails together at the left instead of spreading them over the width.
    stripLayout_->addStretch(1);
}

void WorkoutPhotosSection::add() {
    const FileDialogRequest request{QStringLiteral("Add a photo"), QString(),
                                    QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic)"), {},
                                    QStringLiteral("picture")};
    const std::optional<QString> path = read(platformServicesProvider)->openFileName(this, request);
    // No path means the dialog was cancelled.
    if (!path) return;
    std::shared_ptr<WorkoutMediaRepository> repo = read(workoutMediaRepositoryProvider);
    QPointer<WorkoutPhotosSection> self(this);
    // The file is size-checked, read and decoded on worker threads by the attachment store; only the failure's
    // wording is decided here.
    runAction(OverlayHost::of(this), {add_}, [repo, file = *path, session = sessionUuid_] {
        // The handler runs while the failure is being handled, so current_exception still refers
        // to it. It throws again with the wording for the user; the declared return type only
        // matches the future's and no photo is ever returned from it.
        return repo->attachFile(file, session).onFailed([](const std::exception&) -> WorkoutPhoto {
            throw TvlError(photoAddFailureText(std::current_exception()));
        });
    });
}

}  // namespace tvl
