#pragma once

// "What fits": the user's own recipes and foods whose figures land within a tolerance of a target, which starts
// from what is left of the diary day's targets.

#include "data/repositories/nutrition/meal_search_repository.h"
#include "platform/ui/consumer_widget.h"

#include <optional>

class QLabel;
class QSlider;
class QVBoxLayout;

namespace tvl {

class FigureField;
class TvlButton;

class MealSearchScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit MealSearchScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // "2.5 servings", "1 serving"; "100 g" for a food.
    static QString portionText(const MealMatch& match);

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prefill();
    void run();
    void showResults();

    FigureField* kcal_;
    FigureField* protein_;
    FigureField* carbs_;
    FigureField* fat_;
    QLabel* within_;
    QSlider* slider_;
    TvlButton* find_;
    QWidget* results_;
    QVBoxLayout* resultsLayout_;
    double tolerance_ = 0.2;
    std::optional<QList<MealMatch>> matches_;
    bool prefilled_ = false;
};

}  // namespace tvl
