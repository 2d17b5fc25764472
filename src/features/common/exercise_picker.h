#pragma once

// How a screen asks the user to choose exercises. The screen hands over the widget it asks from and a callback;
// the picker opens its chooser (the exercise library in pick mode, in the full program) and answers once, later,
// with the chosen exercise uuids in the order chosen, or with an empty list when the user left without choosing.
// The answer may come after the asking screen has gone: the callback guards what it touches.
//
// The library lives with the training screens; the composition root puts it into exercisePickerProvider, so screens
// of any area can ask for an exercise without seeing the training screens.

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

// Without an override the picker has nothing to choose from and answers with an empty list at once; the start-up
// overrides it with the exercise library and tests with a scripted picker.
extern const Provider<std::shared_ptr<ExercisePicker>> exercisePickerProvider;

}  // namespace tvl
