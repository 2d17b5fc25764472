#pragma once

// "Calories in vs calories out": the logged intake against the estimated energy out, period by period over the
// span at the chosen granularity, drawn as paired bars, with the totals, the weight trend of the same periods and
// what the estimate rests on; or, when there is no estimate, what is missing for one.

#include "features/reports/report_sections.h"

#include <optional>

namespace tvl {

// Two bars per period on one baseline: the intake (accent, only where there is one) and the energy out (muted),
// both against the largest value of either.
class EnergyBalanceChart final : public QWidget {
public:
    explicit EnergyBalanceChart(const EnergyBalanceSeries& series, QWidget* parent = nullptr);

    // A bar's height for `value` against the scale: at least 1 px and at most 120 px.
    static int barHeight(double value, double scale);
    // The largest intake (none counting as 0) or energy out of the series; nothing is drawn at 0 or below.
    static double scaleOf(const EnergyBalanceSeries& series);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EnergyBalanceSeries series_;
};

class EnergyBalanceSection final : public ReportSectionBody {
public:
    explicit EnergyBalanceSection(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    struct Inputs {
        AsyncValue<EnergyBalanceSeries> series;
        UnitSystem units;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> shown_;
};

}  // namespace tvl
