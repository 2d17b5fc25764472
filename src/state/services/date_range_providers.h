#pragma once

// The one span of days that reports, charts, summaries and the measurement tracks share for the whole run. The
// selection is not stored: every start begins with the last three months.

#include "domain/time/date_range.h"
#include "platform/reactive/provider_scope.h"

#include <QDateTime>

namespace tvl {

// Holds the current selection; starts at the quarter preset.
class RangeNotifier final : public Notifier<RangeSelection> {
public:
    RangeSelection build(Ref& ref) override;
    // Makes `preset` the selection. Choosing the preset already selected still moves its end to today, so a span
    // picked before midnight can be brought up to date by choosing it again.
    void set(RangePreset preset);
    // Makes the selection the custom span between the local dates of two times, in whichever order they come.
    void setCustom(const QDateTime& start, const QDateTime& end);

private:
    ProviderScope* scope_ = nullptr;
};

extern const NotifierProvider<RangeNotifier> rangeSelectionProvider;
// The span of the current selection. A preset's "today" is fixed when this is computed, and it is computed again
// only when the selection is chosen again.
extern const Provider<DateRange> dateRangeProvider;

}  // namespace tvl
