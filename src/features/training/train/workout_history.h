#pragma once

// The primary profile's finished workouts as the Train page lists them: the stream of rows and the list model
// the page shows them through.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"
#include "training_tables.g.h"

#include <QList>

namespace tvl {

// The 50 latest finished, undeleted sessions of the primary profile, newest first; one empty list without a
// primary profile. Every write to the sessions table reads it again.
extern const StreamProvider<QList<WorkoutSession>> workoutHistoryProvider;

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

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitHeight();

    WorkoutHistoryModel* model_ = nullptr;
};

}  // namespace tvl
