#pragma once

// The sheet that creates a workout plan, laid out from a built-in template (days named, rest days placed, a
// starting exercise in each movement slot, the chosen sets spread over the day) or empty with one day.

#include "domain/planning/plan_templates.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"


#include <functional>
#include <memory>
#include <optional>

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
// A form of the toolkit: the name, the template chosen and the working sets per training day, Create through the
// form; "Or start with an empty plan" at the start of the closing row writes a plan of one day instead.
class NewPlanSheet final : public FormSheet {
public:
    // `created` runs with the new plan's uuid.
    NewPlanSheet(ProviderScope& scope, std::function<void(const QString&)> created, QWidget* parent = nullptr);
    ~NewPlanSheet() override;

private:
    void select(int index);
    void changeSets(int by);
    void refresh();
    void createEmpty();

    ProviderScope& scope_;
    std::function<void(const QString&)> created_;
    TextFormField* name_ = nullptr;
    QList<ListTile*> tiles_;
    QLabel* sets_ = nullptr;
    QLabel* shape_ = nullptr;
    IconButton* fewer_ = nullptr;
    IconButton* more_ = nullptr;
    TvlButton* empty_ = nullptr;
    int selected_ = 0;
    int setsPerDay_ = 0;
    bool nameTyped_ = false;
    bool setsAdjusted_ = false;
};

}  // namespace tvl
