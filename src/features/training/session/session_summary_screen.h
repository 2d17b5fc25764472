#pragma once

// One workout after the fact: its figures, the personal records it set, what was done exercise by exercise, how
// its work divides over the body and the photos kept with it. It replaces the live session when a workout is
// finished (with the records the finish produced, left with Done) or is opened from the history (no records, a
// back arrow). It follows the session, so a rename or a new photo shows at once.

#include "data/repositories/training/workout_repository.h"
#include "domain/units/units.h"
#include "platform/ui/consumer_widget.h"

#include <QList>

#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class CircularProgress;
class TvlButton;

class SessionSummaryScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    SessionSummaryScreen(ProviderScope& scope, QString sessionUuid, QList<NewRecord> records, bool fromHistory,
                         QWidget* parent = nullptr);

    const QString& sessionUuid() const { return sessionUuid_; }
    bool fromHistory() const { return fromHistory_; }
    AppBar* appBar() const { return bar_; }

    // Asks for a new name; a text that comes back (an empty one too) goes to SessionActions.rename.
    void rename();
    // Closes every page above the first one, back to the destination the workout was started from.
    void done();

protected:
    void rebuild() override;

private:
    void showDetail(const SessionDetail& detail, UnitSystem units);

    QString sessionUuid_;
    QList<NewRecord> records_;
    bool fromHistory_ = false;
    std::optional<std::pair<SessionDetail, UnitSystem>> shown_;

    AppBar* bar_ = nullptr;
    QWidget* renameAction_ = nullptr;
    TvlButton* done_ = nullptr;
    CircularProgress* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* scroll_ = nullptr;
    QLabel* duration_ = nullptr;
    QLabel* exercises_ = nullptr;
    QLabel* sets_ = nullptr;
    QLabel* volume_ = nullptr;
    QLabel* volumeNote_ = nullptr;
    QWidget* recordsPanel_ = nullptr;
    QVBoxLayout* recordsColumn_ = nullptr;
    QWidget* lines_ = nullptr;
    QVBoxLayout* linesColumn_ = nullptr;
};

}  // namespace tvl
