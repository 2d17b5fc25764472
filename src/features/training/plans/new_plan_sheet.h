#pragma once

// The sheet that creates a workout plan, laid out from a built-in template (days named, rest days placed, a
// starting exercise in each movement slot, the chosen sets spread over the day) or empty with one day.

#include "domain/planning/plan_templates.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QLabel;

namespace tvl {


class IconButton;
class ListTile;
class TvlButton;

// Opens the sheet; `created` gets the new plan's uuid, or nothing when the sheet was dismissed.
BottomSheet* showNewPlanSheet(QWidget* context, ProviderScope& scope,
                              std::function<void(std::optional<QString>)> created);

// The largest number of slots of the template's training days, times three; 0 without a training day.
int templateSets(const WorkoutPlanTemplate& plan);
// "2 training days, 5 rest".
QString templateDaysSummary(const WorkoutPlanTemplate& plan);
// How `sets` working sets fill the template's fullest day: "4 exercises, 3 sets each", "4 exercises, 4, 3, 3, 3
// sets", or "Nothing to fill.".
QString planShapeSummary(const WorkoutPlanTemplate& plan, int sets);
class NewPlanSheet final : public QWidget {
public:
    NewPlanSheet(ProviderScope& scope, QWidget* parent = nullptr);
    ~NewPlanSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    // Runs with the new plan's uuid before the sheet closes itself.
    std::function<void(const QString&)> onCreated;

private:
    void select(int index);
    void changeSets(int by);
    void refresh();
    void create();
    void createEmpty();
    void finish(const QString& planUuid);

    ProviderScope& scope_;
    QPointer<BottomSheet> sheet_;
    QLineEdit* name_ = nullptr;
    QList<ListTile*> tiles_;
    QLabel* sets_ = nullptr;
    QLabel* shape_ = nullptr;
    IconButton* fewer_ = nullptr;
    IconButton* more_ = nullptr;
    TvlButton* empty_ = nullptr;
    TvlButton* create_ = nullptr;
    int selected_ = 0;
    int setsPerDay_ = 0;
    bool nameTyped_ = false;
    bool setsAdjusted_ = false;
};

}  // namespace tvl
