#pragma once

// The sheet that creates a diet plan from a template of the catalogue: a name, a template and an optional daily
// energy target the portions are scaled to. The plan is written whole in one go, made active, and may set the
// daily target; the sheet closes with the new plan's uuid.

#include "data/seed/diet_plan_templates.h"
#include "domain/planning/portion_scaling.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/card.h"

#include <QFuture>

#include <functional>
#include <optional>

namespace tvl {

class BottomSheet;
class FigureField;
class TvlButton;

// One template of the list: a radio mark, its name, description and shape; selected, it wears the accent.
class DietTemplateTile final : public TvlCard {
    Q_OBJECT
public:
    DietTemplateTile(const DietPlanTemplate& plan, QWidget* parent = nullptr);
    // A description as the tile shows it: each stretch between a pair of double asterisks in bold, everything else
    // as plain text (escaped for the label's rich text).
    static QString descriptionMarkup(const QString& description);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* radio_ = nullptr;
    QWidget* checked_ = nullptr;
    bool selected_ = false;
};

// A form of the toolkit. A missing name is said in the snack bar, a target past the largest beside its field; the
// plan is written once both are accepted.
class NewDietPlanSheet final : public FormSheet {
    Q_OBJECT
public:
    // `created` gets the new plan's uuid once the sheet has closed on it.
    explicit NewDietPlanSheet(ProviderScope& scope, std::function<void(const QString&)> created = {},
                              QWidget* parent = nullptr);
    ~NewDietPlanSheet() override;

    // Whether the plan is being written (the form is held meanwhile).
    bool isBusy() const { return !isEnabled(); }
    const DietPlanTemplate& selected() const;

    // The snack bar's text after a plan was made.
    static QString createdMessage(bool targetFollows, const std::optional<ScaledDay>& scaled,
                                  const QStringList& missingFoods);

private:
    struct Created;
    void select(int index);
    QFuture<Created> write() const;

    ProviderScope& scope_;
    TextFormField* name_ = nullptr;
    FigureField* target_ = nullptr;
    QList<DietTemplateTile*> tiles_;
    int selected_ = 0;
    bool nameEdited_ = false;
};

// Opens the sheet; `done` gets the new plan's uuid, or none when the sheet was dismissed.
void showNewDietPlanSheet(QWidget* context, ProviderScope& scope,
                          std::function<void(const std::optional<QString>&)> done);

}  // namespace tvl
