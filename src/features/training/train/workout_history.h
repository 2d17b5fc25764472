#pragma once

// The primary profile's finished workouts as the Train page lists them: the list model and view the page shows
// workoutHistoryProvider's rows through.

#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"
#include "state/training/workout_history_providers.h"
#include "training_tables.g.h"

#include <QList>

namespace tvl {

// One row per session: its title as headline, date and length under it, a chevron at the right. Keyed by uuid,
// so a renamed or newly finished workout changes only its own row.
using WorkoutHistoryModel = WatchedListModel<WorkoutSession>;
WorkoutHistoryModel* makeWorkoutHistoryModel(QObject* parent = nullptr);

// The history rows without a scroll bar of their own: as tall as its rows, inside the page that scrolls. A click
// on a row, or Enter or Space on the current one, chooses that session.
class WorkoutHistoryList final : public RowListView {
    Q_OBJECT
public:
    explicit WorkoutHistoryList(QWidget* parent = nullptr);
    void setHistoryModel(WorkoutHistoryModel* model);

Q_SIGNALS:
    void sessionChosen(const QString& sessionUuid);

private:
    WorkoutHistoryModel* model_ = nullptr;
};

}  // namespace tvl
