#include "features/training/train/workout_history.h"

#include "features/training/train/train_texts.h"
#include "platform/ui/row_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tvl {

WorkoutHistoryModel* makeWorkoutHistoryModel(QObject* parent) {
    return new WorkoutHistoryModel(
        [](const WorkoutSession& s) { return s.uuid; },
        [](const WorkoutSession& s, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return historyTitle(s);
                case RowDelegate::supportingRole: return historySubtitle(s);
                case RowDelegate::trailingRole: return QStringLiteral("\u203a");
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
}

void WorkoutHistoryList::setHistoryModel(WorkoutHistoryModel* model) {
    model_ = model;
    setModel(model);
}

void WorkoutHistoryList::mouseReleaseEvent(QMouseEvent* event) {
    RowListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !model_) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) Q_EMIT sessionChosen(model_->at(index.row()).uuid);
}

void WorkoutHistoryList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    const int key = event->key();
    if (model_ && index.isValid() && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT sessionChosen(model_->at(index.row()).uuid);
        return;
    }
    RowListView::keyPressEvent(event);
}

}  // namespace tvl
