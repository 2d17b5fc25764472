#pragma once

// How a training screen asks the user to choose exercises. The screen hands over the widget it asks from and a
// callback; the picker opens its chooser (the library in pick mode, in the full program) and answers once, later,
// with the chosen exercise uuids in the order chosen, or with an empty list when the user left without choosing.
// The answer may come after the asking screen has gone: the callback guards what it touches.

#include "platform/reactive/provider_scope.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace tvl {

class ExercisePicker {
public:
    using Answer = std::function<void(QStringList exerciseUuids)>;
    virtual ~ExercisePicker() = default;
    virtual void pick(QWidget* from, Answer answer) = 0;
};

// The exercise library screen in its pick mode, one exercise per pick; tests override the provider with a scripted
// picker.
std::shared_ptr<ExercisePicker> makeLibraryExercisePicker(ProviderScope& scope);

extern const Provider<std::shared_ptr<ExercisePicker>> exercisePickerProvider;

}  // namespace tvl
