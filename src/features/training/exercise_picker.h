#pragma once

// The exercise library screen as the program's exercise picker (see features/common/exercise_picker.h).

#include "features/common/exercise_picker.h"

namespace tvl {

// The exercise library screen in its pick mode, one exercise per pick.
std::shared_ptr<ExercisePicker> makeLibraryExercisePicker(ProviderScope& scope);

}  // namespace tvl
