#pragma once

// The water sheet: today's drinks, quick amounts to log and the daily water goal. It opens over the window
// `context` is in; a failed write shows its error in the window's snack bar and gives the sheet's buttons back.

#include "platform/reactive/provider_scope.h"

#include <QString>
#include <QWidget>

namespace tvl {

class BottomSheet;

// "250 ml", "1.5 L", "2 L" in metric, "8 fl oz" in US customary.
QString waterAmountText(double millilitres, bool metric);
// Logs and lists today's drinks and sets the daily water goal.
BottomSheet* showWaterSheet(QWidget* context, ProviderScope& scope);

}  // namespace tvl
