#pragma once

// The sheet that creates a diet plan from a template of the catalogue: a name, a template and an optional daily
// energy target the portions are scaled to. The plan is written whole in one go, made active, and may set the
// daily target; the sheet closes with the new plan's uuid.

#include "data/seed/diet_plan_templates.h"
#include "domain/planning/portion_scaling.h"
#include "platform/ui/overlay_host.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/card.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;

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

class NewDietPlanSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit NewDietPlanSheet(ProviderScope& scope, QWidget* parent = nullptr);
    ~NewDietPlanSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }
    const DietPlanTemplate& selected() const;

    // The snack bar's text after a plan was made.
    static QString createdMessage(bool targetFollows, const std::optional<ScaledDay>& scaled,
                                  const QStringList& missingFoods);

protected:
    void rebuild() override {}
    void showEvent(QShowEvent* event) override;

private:
    void select(int index);
    void create();
    void setBusy(bool busy);

    QLineEdit* name_ = nullptr;
    FigureField* target_ = nullptr;
    TvlButton* create_ = nullptr;
    QList<DietTemplateTile*> tiles_;
    int selected_ = 0;
    bool nameEdited_ = false;
    bool busy_ = false;
    QPointer<BottomSheet> sheet_;
};

// Opens the sheet; `done` gets the new plan's uuid, or none when the sheet was dismissed.
void showNewDietPlanSheet(QWidget* context, ProviderScope& scope,
                          std::function<void(const std::optional<QString>&)> done);

}  // namespace tvl
