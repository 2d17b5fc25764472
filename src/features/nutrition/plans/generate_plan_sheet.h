#pragma once

// The sheet that drafts a diet plan from the user's own recipes and foods: a name, a daily energy target, a number
// of days and the meals of a day. A refusal keeps the sheet open and says why in place; a written plan closes it
// with the plan's uuid.

#include "domain/nutrition/plan_generation.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/overlay_host.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tvl {

class BottomSheet;
class FigureField;
class TvlButton;
class TvlChip;

class GeneratePlanSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit GeneratePlanSheet(ProviderScope& scope, QWidget* parent = nullptr);
    ~GeneratePlanSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }
    // The picked meals in the order they go to the generator.
    const QStringList& mealKeys() const { return meals_; }
    qint64 rotation() const { return rotation_; }

    // What the sheet says for a refusal; "Nothing was built." for none.
    static QString refusalMessage(std::optional<PlanRefusal> refusal);
    // The shown label of a meal key ("snack" is "Snacks"); an unknown key is itself.
    static QString mealLabel(const QString& key);

protected:
    void rebuild() override {}

private:
    void toggleMeal(const QString& key, bool on);
    void build();
    void setBusy(bool busy);
    void setMessage(const QString& message);
    void refresh();
    void prefill();

    QLineEdit* name_ = nullptr;
    FigureField* energy_ = nullptr;
    QList<TvlChip*> dayChips_;
    QList<TvlChip*> mealChips_;
    QLabel* message_ = nullptr;
    TvlButton* build_ = nullptr;
    TvlButton* again_ = nullptr;
    QStringList meals_{QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("dinner")};
    int days_ = 7;
    qint64 rotation_ = 0;
    bool busy_ = false;
    bool prefilled_ = false;
    QPointer<BottomSheet> sheet_;
};

// Opens the sheet; `done` gets the generated plan's uuid, or none when the sheet was dismissed.
void showGeneratePlanSheet(QWidget* context, ProviderScope& scope,
                           std::function<void(const std::optional<QString>&)> done);

}  // namespace tvl
