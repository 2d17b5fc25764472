#pragma once

// What a finished workout shows: the personal records it set, how its work divides over the body, and the photos
// kept with it. Opened in place of the live session when a workout ends, or from the history.

#include "data/repositories/workout_media_repository.h"
#include "data/repositories/workout_repository.h"
#include "domain/units/measurement_display.h"
#include "platform/ui/consumer_widget.h"

#include <QList>

class QHBoxLayout;
class QLabel;

namespace tvl {

class AppBar;
class LinearProgress;
class TvlButton;

// The photos of one session; an empty list while the attachment store is not available.
extern const ProviderFamily<QString, StreamProvider<QList<WorkoutPhoto>>> workoutPhotosProvider;

// "Bench press: heaviest set 100 kg (was 95 kg)".
QString newRecordText(const NewRecord& record, const MeasurementDisplay& mass);

// The heading "PHOTOS" with its "Add" button and, below it, the thumbnails of the session's photos or a note that
// there are none yet.
class WorkoutPhotosSection final : public ConsumerWidget {
    Q_OBJECT
public:
    WorkoutPhotosSection(ProviderScope& scope, QString sessionUuid, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void add();
    void showPhotos(const QList<WorkoutPhoto>& photos);

    QString sessionUuid_;
    std::optional<QList<WorkoutPhoto>> shown_;
    TvlButton* add_ = nullptr;
    LinearProgress* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
};

class SessionSummaryScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    SessionSummaryScreen(ProviderScope& scope, QString sessionUuid, QList<NewRecord> records, bool fromHistory,
                         QWidget* parent = nullptr);

    const QString& sessionUuid() const { return sessionUuid_; }
    AppBar* appBar() const { return bar_; }

protected:
    void rebuild() override;

private:
    QString sessionUuid_;
    QList<NewRecord> records_;
    AppBar* bar_ = nullptr;
    QLabel* totals_ = nullptr;
    QWidget* recordsBox_ = nullptr;
};

}  // namespace tvl
