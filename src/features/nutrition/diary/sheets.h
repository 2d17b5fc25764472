#pragma once

// The diary's bottom sheets. Each opens over the window `context` is in and closes itself after its write; a
// failed write shows its error in the window's snack bar and gives the sheet's buttons back.

#include "data/repositories/nutrition/nutrition_repository.h"
#include "platform/reactive/provider_scope.h"
#include "state/nutrition/nutrition_providers.h"

#include <QWidget>

namespace tvl {

class BottomSheet;

// Changes one entry: the weight of a food or recipe entry, the label and figures of a quick entry.
BottomSheet* showEditDiaryItemSheet(QWidget* context, ProviderScope& scope, const DiaryItem& item);
// Logs typed figures without a food into the slot of the diary day.
BottomSheet* showQuickMacroSheet(QWidget* context, ProviderScope& scope, MealSlotChoice slot);
// Sets the daily energy and macro targets.
BottomSheet* showMacroGoalSheet(QWidget* context, ProviderScope& scope);

}  // namespace tvl
