#include "features/training/session/session_summary_screen.h"

#include "features/common/write_action.h"
#include "platform/text/number_format.h"
#include "features/training/session/session_muscle_map.h"
#include "features/training/session/session_widgets.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/training_providers.h"
#include "state/training/workout_controller.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tvl {

namespace {

constexpr int kStripHeight = 96;
constexpr int kThumbGap = 8;

QString recordWhat(RecordKind kind) {
    switch (kind) {
        case RecordKind::maxWeight: return QStringLiteral("heaviest set");
        case RecordKind::maxReps: return QStringLiteral("most reps");
        case RecordKind::maxVolume: return QStringLiteral("most volume in a set");
        case RecordKind::estimatedOneRm: return QStringLiteral("estimated one-rep max");
    }
    return QString();
}

QString recordValue(const NewRecord& record, double value, const MeasurementDisplay& mass) {
    if (record.unit == RecordUnit::reps) return formatTrimmed(value, 0) + QStringLiteral(" reps");
    return mass.formatWithUnit(value);
}

// One picture of the strip, decoded and scaled off the UI thread; clicking its close mark asks before removing.
class Thumb final : public QLabel {
public:
    Thumb(ProviderScope& scope, const WorkoutPhoto& photo, QWidget* parent) : QLabel(parent), scope_(&scope) {
        setObjectName(QStringLiteral("workoutPhoto"));
        setFixedSize(kStripHeight, kStripHeight);
        setAlignment(Qt::AlignCenter);
        setAccessibleName(QStringLiteral("Workout photo"));
        auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove this photo"), this);
        remove->setObjectName(QStringLiteral("workoutPhotoRemove"));
        remove->move(kStripHeight - remove->sizeHint().width(), 0);
        const QString file = photo.file;
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            const QImage image = watcher->result();
            if (!image.isNull()) setPixmap(QPixmap::fromImage(image));
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run([file] {
            QImageReader reader(file);
            const QSize size = reader.size();
            if (!size.isValid()) return QImage();
            reader.setScaledSize(size.scaled(kStripHeight, kStripHeight, Qt::KeepAspectRatioByExpanding));
            return reader.read();
        }));
        connect(remove, &QToolButton::clicked, this, [this, remove, uuid = photo.attachment.uuid] {
            QPointer<Thumb> self(this);
            ProviderScope* scope = scope_;
            ConfirmationRequest request{QStringLiteral("Remove this photo?"),
                                        QStringLiteral("It is taken off this workout."), QStringLiteral("Remove"),
                                        QStringLiteral("Keep it")};
            scope->read(platformServicesProvider)->confirm(this, request, [self, scope, remove, uuid](bool yes) {
                if (!self || !yes) return;
                std::shared_ptr<WorkoutMediaRepository> repo = scope->read(workoutMediaRepositoryProvider);
                runAction(OverlayHost::of(self), {remove}, [repo, uuid] { return repo->remove(uuid); });
            });
        });
    }

private:
    ProviderScope* scope_;
};

}  // namespace

const ProviderFamily<QString, StreamProvider<QList<WorkoutPhoto>>> workoutPhotosProvider([](const QString& uuid) {
    return std::make_unique<StreamProvider<QList<WorkoutPhoto>>>("workoutPhotosProvider", [uuid](Ref& ref) {
        using S = Stream<QList<WorkoutPhoto>>;
        if (!ref.watch(attachmentStoreProvider)) return S::just({});
        return S::from(ref.watch(workoutMediaRepositoryProvider)->watchSession(uuid));
    });
});

QString newRecordText(const NewRecord& record, const MeasurementDisplay& mass) {
    QString text = record.exerciseName + QStringLiteral(": ") + recordWhat(record.kind) + QLatin1Char(' ') +
                   recordValue(record, record.value, mass);
    if (record.previousValue) {
        text += QStringLiteral(" (was ") + recordValue(record, *record.previousValue, mass) + QLatin1Char(')');
    }
    return text;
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
    loading_->setFixedHeight(2);
    column->addWidget(loading_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
    message_->setObjectName(QStringLiteral("workoutPhotosMessage"));
    column->addWidget(message_);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("workoutPhotosStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kStripHeight + 12);
    strip_ = new QWidget(scroll);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(kThumbGap);
    scroll->setWidget(strip_);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    connect(add_, &QPushButton::clicked, this, &WorkoutPhotosSection::add);
    rebuild();
}

void WorkoutPhotosSection::rebuild() {
    add_->setEnabled(watch(attachmentStoreProvider) != nullptr);
    const AsyncValue<QList<WorkoutPhoto>>& photos = watch(workoutPhotosProvider(sessionUuid_));
    loading_->setVisible(photos.isLoading());
    QWidget* strip = strip_->parentWidget()->parentWidget();
    if (photos.hasError()) {
        message_->setText(QStringLiteral("The photos on this workout could not be read: ") + photos.errorText());
        message_->show();
        strip->hide();
        return;
    }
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
    if (shown_ == photos) return;
    shown_ = photos;
    while (QLayoutItem* item = stripLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const WorkoutPhoto& photo : photos) stripLayout_->addWidget(new Thumb(scope(), photo, strip_));
    stripLayout_->addStretch(1);
}

void WorkoutPhotosSection::add() {
    FileDialogRequest request{QStringLiteral("Add a photo"), QString(),
                              QStringLiteral("Pictures (*.jpg *.jpeg *.png *.webp)")};
    const std::optional<QString> path = read(platformServicesProvider)->openFileName(this, request);
    if (!path) return;
    std::shared_ptr<WorkoutMediaRepository> repo = read(workoutMediaRepositoryProvider);
    runAction(OverlayHost::of(this), {add_},
              [repo, file = *path, session = sessionUuid_] { return repo->attachFile(file, session); });
}

// --- SessionSummaryScreen --------------------------------------------------------------------------------------

SessionSummaryScreen::SessionSummaryScreen(ProviderScope& scope, QString sessionUuid, QList<NewRecord> records,
                                           bool fromHistory, QWidget* parent)
    : ConsumerWidget(scope, parent), sessionUuid_(std::move(sessionUuid)), records_(std::move(records)) {
    setObjectName(QStringLiteral("sessionSummaryScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(fromHistory ? QStringLiteral("Workout") : QStringLiteral("Workout complete"), this);
    bar_->setBackAction([this] {
        if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
    });
    outer->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    totals_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, content);
    totals_->setObjectName(QStringLiteral("summaryTotals"));
    column->addWidget(totals_);
    recordsBox_ = new QWidget(content);
    recordsBox_->setObjectName(QStringLiteral("summaryRecords"));
    auto* recordsColumn = new QVBoxLayout(recordsBox_);
    recordsColumn->setContentsMargins(0, 0, 0, 0);
    recordsColumn->addWidget(new SectionLabel(QStringLiteral("NEW RECORDS"), recordsBox_));
    recordsBox_->setVisible(!records_.isEmpty());
    column->addWidget(recordsBox_);
    column->addWidget(new SessionMuscleMap(scope, sessionUuid_, content));
    column->addWidget(new WorkoutPhotosSection(scope, sessionUuid_, content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    rebuild();
}

void SessionSummaryScreen::rebuild() {
    const MeasurementDisplay mass = MeasurementDisplay::forMass(watch(unitSystemProvider));
    const auto& detail = watch(sessionDetailProvider(sessionUuid_)).valueOrNull();
    if (detail && detail->has_value()) {
        const SessionDetail& d = **detail;
        const double volume = d.totalVolumeKg();
        totals_->setText(elapsedText(d.elapsed(read(clockProvider)->nowMs())) + QStringLiteral(" \u00b7 ") +
                         QString::number(d.completedSets()) + QStringLiteral(" sets \u00b7 ") +
                         (volume == 0 ? QStringLiteral("\u2014") : mass.formatWithUnit(volume)));
    }
    auto* column = static_cast<QVBoxLayout*>(recordsBox_->layout());
    while (column->count() > 1) {
        QLayoutItem* item = column->takeAt(1);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const NewRecord& record : records_) {
        auto* line = new StyledLabel(newRecordText(record, mass), &TvlTextTheme::bodyMedium, &TvlPalette::text,
                                     recordsBox_);
        line->setObjectName(QStringLiteral("summaryRecord"));
        column->addWidget(line);
    }
}

}  // namespace tvl
