#pragma once

// The sheet that drafts a diet plan from the user's own recipes and foods: a name, a daily energy target, a number
// of days and the meals of a day. A refusal keeps the sheet open and says why in place; a written plan closes it
// with the plan's uuid.

#include "data/repositories/nutrition/diet_plan_generation.h"
#include "domain/nutrition/plan_generation.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace tvl {

class BottomSheet;
class FigureField;
class TvlButton;
class TvlChip;

// A form of the toolkit whose write may refuse: the generator's refusal is said on the form's line
// ("draftMessage"), with "Try again" at the start of the closing row beside it.
class GeneratePlanSheet final : public FormSheet {
    Q_OBJECT
public:
    // `built` gets the new plan's uuid once the sheet has closed on it.
    explicit GeneratePlanSheet(ProviderScope& scope, std::function<void(const QString&)> built = {},
                               QWidget* parent = nullptr);
    ~GeneratePlanSheet() override;

    // Whether a draft is being built (the form is held meanwhile).
    bool isBusy() const { return !isEnabled(); }
    // The picked meals in the order they go to the generator.
    const QStringList& mealKeys() const { return meals_; }
    qint64 rotation() const { return rotation_; }

    // What the sheet says for a refusal; "Nothing was built." for none.
    static QString refusalMessage(std::optional<PlanRefusal> refusal);
    // The shown label of a meal key ("snack" is "Snacks"); an unknown key is itself.
    static QString mealLabel(const QString& key);

private:
    void toggleMeal(const QString& key, bool on);
    QFuture<GeneratedPlan> write();
    void refresh();
    void prefill();

    ProviderScope& scope_;
    TextFormField* name_ = nullptr;
    FigureField* energy_ = nullptr;
    QList<TvlChip*> dayChips_;
    QList<TvlChip*> mealChips_;
    TvlButton* again_ = nullptr;
    QStringList meals_{QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("dinner")};
    int days_ = 7;
    qint64 rotation_ = 0;
    bool prefilled_ = false;
};

// Opens the sheet; `done` gets the generated plan's uuid, or none when the sheet was dismissed.
void showGeneratePlanSheet(QWidget* context, ProviderScope& scope,
                           std::function<void(const std::optional<QString>&)> done);

}  // namespace tvl
