/*
 * Connects finished workouts to the list on the Train page. The model takes its row texts from
 * train_texts, and the view turns a chosen row number back into a session uuid for whoever listens
 * to sessionChosen.
 */
#include "features/training/train/workout_history.h"

#include "features/training/train/train_texts.h"
#include "platform/ui/row_delegate.h"


namespace tvl {

WorkoutHistoryModel* makeWorkoutHistoryModel(QObject* parent) {
    return new WorkoutHistoryModel(
        [](const WorkoutSession& s) { return s.uuid; },
        [](const WorkoutSession& s, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return historyTitle(s);
                case RowDelegate::supportingRole: return historySubtitle(s);
                case RowDelegate::trailingRole: return QStringLiteral("\u203a");
                // Joins both lines with a comma, so a screen reader gets the title, date and
                // length as one text.
                case Qt::AccessibleTextRole: return historyTitle(s) + QStringLiteral(", ") + historySubtitle(s);
                default: return {};
            }
        },
        parent);
}

WorkoutHistoryList::WorkoutHistoryList(QWidget* parent) : RowListView(parent) {
    setObjectName(QStringLiteral("trainHistory"));
    setAccessibleName(QStringLiteral("Recent workouts"));
    setFitsRows(true);
    connect(this, &RowListView::rowChosen, this, [this](int row) {
        if (model_) Q_EMIT sessionChosen(model_->at(row).uuid);
    });
}

void WorkoutHistoryList::setHistoryModel(WorkoutHistoryModel* model) {
    // Kept with its own type, because the rowChosen handler reads the session's uuid from it.
    model_ = model;
    setModel(model);
}

}  // namespace tvl
