/*
 * Gives the provider its default picker, which opens nothing and answers inside the pick() call,
 * so the callback runs before pick() returns.
 */
#include "features/common/exercise_picker.h"

namespace tvl {

namespace {

class NoExercisePicker final : public ExercisePicker {
public:
    void pick(QWidget*, Answer answer) override { answer({}); }
};

}  // namespace

const Provider<std::shared_ptr<ExercisePicker>> exercisePickerProvider(
    "exercisePickerProvider", [](Ref&) -> std::shared_ptr<ExercisePicker> { return std::make_shared<NoExercisePicker>(); });

}  // namespace tvl
