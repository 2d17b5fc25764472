#include "state/services/date_range_providers.h"

#include "state/services/platform_providers.h"

namespace tvl {

namespace {

// Holds the day a preset span ends on. It is taken again when the user chooses a preset, not at midnight, so a
// screen's span never shifts under the user's eyes.
class RangeTodayNotifier final : public Notifier<QDate> {
public:
    QDate build(Ref& ref) override {
        clock_ = ref.watch(clockProvider);
        return clock_->today();
    }
    void refresh() { setState(clock_->today()); }

private:
    std::shared_ptr<const Clock> clock_;
};

const NotifierProvider<RangeTodayNotifier> rangeTodayProvider("rangeTodayProvider");

}  // namespace

RangeSelection RangeNotifier::build(Ref& ref) {
    scope_ = &ref.scope();
    return RangeSelection::ofPreset(RangePreset::quarter);
}

void RangeNotifier::set(RangePreset preset) {
    if (scope_) scope_->notifier(rangeTodayProvider).refresh();
    setState(RangeSelection::ofPreset(preset));
}

void RangeNotifier::setCustom(const QDateTime& start, const QDateTime& end) {
    setState(RangeSelection::ofCustom(DateRange::spanning(start.toLocalTime().date(), end.toLocalTime().date())));
}

const NotifierProvider<RangeNotifier> rangeSelectionProvider("rangeSelectionProvider");

const Provider<DateRange> dateRangeProvider("dateRangeProvider", [](Ref& ref) {
    const RangeSelection selection = ref.watch(rangeSelectionProvider);
    return selection.resolve(ref.watch(rangeTodayProvider));
});

}  // namespace tvl
