#pragma once

// Assigns one workout plan (a programme, to the coach) to many of the coach's active clients from a start date, in
// one step, and reports who was assigned, who already ran it and who is no longer on the books.

#include "data/repositories/coaching/coach_assignment_repository.h"
#include "features/common/record_page.h"
#include "platform/ui/list_model.h"
#include "coaching_tables.g.h"
#include "training_tables.g.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <optional>

class QComboBox;

namespace tvl {

class ListTile;
class RowListView;
class TvlButton;

// "7 March 2025".
QString bulkAssignStartText(const QDateTime& start);
// "Assigning…", "Choose who", "Assign to 1 client", "Assign to 3 clients".
QString bulkAssignButtonLabel(int selected, bool busy);
// The lines of the report: the heading, then the assigned names, the ones already on it and the count that could not
// be assigned, each only when it applies. A uuid without a name reads "a client no longer listed".
QStringList bulkAssignReportLines(const BulkAssignmentResult& result, const QMap<QString, QString>& names);

class BulkAssignScreen final : public RecordPage {
    Q_OBJECT
public:
    explicit BulkAssignScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~BulkAssignScreen() override;

    // The ticked clients, in the order they were ticked.
    const QStringList& selection() const { return selection_; }
    const QDateTime& start() const { return start_; }
    void setStart(const QDateTime& start);

protected:
    void rebuild() override;

private:
    void showPlans(const AsyncValue<QList<WorkoutPlan>>& plans);
    void toggle(const QString& clientUuid);
    void selectAllOrClear();
    void pickDate();
    void assign();
    void refresh();

    QList<Client> clients_;
    QStringList selection_;
    std::optional<QString> plan_;
    QDateTime start_;
    bool busy_ = false;
    std::optional<BulkAssignmentResult> result_;
    QMap<QString, QString> names_;

    QWidget* planState_ = nullptr;
    QComboBox* planBox_ = nullptr;
    ListTile* startRow_ = nullptr;
    TvlButton* selectAll_ = nullptr;
    WatchedListModel<Client, QString>* clientRows_ = nullptr;
    RowListView* clientList_ = nullptr;
    TvlButton* assignButton_ = nullptr;
    QWidget* report_ = nullptr;
    std::optional<QList<WorkoutPlan>> shownPlans_;
};

// Pushes the screen over the page of `from`.
void openBulkAssign(QWidget* from, ProviderScope& scope);

}  // namespace tvl
