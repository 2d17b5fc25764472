#include "features/training/exercise_picker.h"

#include "features/training/library/exercise_library_screen.h"

namespace tvl {

namespace {

// The exercise library in its pick mode: the user searches and filters as in the library and picks one row.
class LibraryExercisePicker final : public ExercisePicker {
public:
    explicit LibraryExercisePicker(ProviderScope& scope) : scope_(&scope) {}
    void pick(QWidget* from, Answer answer) override { openExercisePicker(from, *scope_, std::move(answer)); }

private:
    ProviderScope* scope_;
};

}  // namespace

std::shared_ptr<ExercisePicker> makeLibraryExercisePicker(ProviderScope& scope) {
    return std::make_shared<LibraryExercisePicker>(scope);
}

}  // namespace tvl
