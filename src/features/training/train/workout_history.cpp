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
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WorkoutHistoryList::setHistoryModel(WorkoutHistoryModel* model) {
    model_ = model;
    setModel(model);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &WorkoutHistoryList::fitHeight);
    }
    connect(model, &QAbstractItemModel::dataChanged, this, &WorkoutHistoryList::fitHeight);
    connect(model, &QAbstractItemModel::modelReset, this, &WorkoutHistoryList::fitHeight);
    fitHeight();
}

void WorkoutHistoryList::fitHeight() {
    int total = 0;
    const int rows = model_ ? model_->rowCount() : 0;
    for (int i = 0; i < rows; ++i) total += sizeHintForRow(i);
    setFixedHeight(total + 2 * frameWidth());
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
