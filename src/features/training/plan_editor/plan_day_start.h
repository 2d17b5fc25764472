#pragma once

// How the plan screens start a workout from a plan day. The screens hand over the widget they start from; the
// starter opens the live session (or the one already running) over that widget's page stack. Tests override the
// provider with a recording starter; the Train screen may put its own start flow behind it.

#include "platform/reactive/provider_scope.h"

#include <QString>

#include <memory>

class QWidget;

namespace tvl {

class PlanDayStarter {
public:
    virtual ~PlanDayStarter() = default;
    // Starts the day as a workout and opens it.
    virtual void startDay(QWidget* from, const QString& dayName, const QString& dayUuid, const QString& planUuid) = 0;
    // Starts the plan's only training day at once, or lets the user choose one of its training days.
    virtual void pickDay(QWidget* from, const QString& planName, const QString& planUuid) = 0;
};

extern const Provider<std::shared_ptr<PlanDayStarter>> planDayStarterProvider;

}  // namespace tvl
