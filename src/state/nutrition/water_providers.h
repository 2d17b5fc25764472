#pragma once

// Water for the current local day, and the current local day itself.

#include "data/repositories/nutrition/water_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QDate>
#include <QTimer>

#include <memory>
#include <optional>

namespace tvl {

// The current local calendar day by the program's clock. It moves on by itself shortly after midnight (a timer
// looks at the clock once a minute) and whenever refresh() is called, so "today" never stays on yesterday.
class CurrentDayNotifier final : public Notifier<QDate> {
public:
    static constexpr int checkIntervalMs = 60 * 1000;

    QDate build(Ref& ref) override;
    // Reads the clock again and moves to its day when that differs.
    void refresh();

private:
    std::shared_ptr<const Clock> clock_;
    std::unique_ptr<QTimer> timer_;
};

extern const NotifierProvider<CurrentDayNotifier> currentDayProvider;

// Bumped after a water goal is saved, so every view of today's water reads the goal again.
class WaterGeneration final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};
extern const NotifierProvider<WaterGeneration> waterGenerationProvider;

extern const Provider<std::shared_ptr<WaterRepository>> waterRepositoryProvider;
// Today's drinks and goal; none without a profile. Follows the current day past midnight.
extern const StreamProvider<std::optional<WaterDay>> waterTodayProvider;

}  // namespace tvl
