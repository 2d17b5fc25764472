#pragma once

// The sheet that puts one exercise into a day of a workout plan in two steps (plan, then day), creating the plan or
// the day on the way. Its effect is the write and a snack bar; it answers nothing.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>
#include <QString>

class QVBoxLayout;

namespace tvl {


class ActionControls;
class IconButton;
class ListTile;
class StyledLabel;

// Opens the sheet over `context`'s window for the exercise with this uuid and display name.
BottomSheet* showAddToPlanSheet(QWidget* context, ProviderScope& scope, const QString& exerciseName,
                                const QString& exerciseUuid);

class AddToPlanSheet final : public ConsumerWidget {
public:
    AddToPlanSheet(ProviderScope& scope, QString exerciseUuid, QString exerciseName, QWidget* parent = nullptr);
    ~AddToPlanSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }

protected:
    void rebuild() override;

private:
    void choosePlan(const QString& uuid, const QString& name);
    void newPlan();
    void newDay();
    void add(const QString& dayUuid, const QString& dayName);
    void setBusy(bool busy);
    // The sheet's busy mark, held by each write while it runs.
    ActionControls busyMark();
    void closeSheet();
    ListTile* addTile(const QString& name, const QString& icon, const QString& title, const QString& subtitle = {});

    QString exerciseUuid_;
    QString exerciseName_;
    QString planUuid_;
    QString planName_;
    bool busy_ = false;
    QPointer<BottomSheet> sheet_;
    IconButton* back_ = nullptr;
    StyledLabel* title_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
};

}  // namespace tvl
