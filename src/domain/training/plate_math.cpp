#include "domain/training/plate_math.h"

#include "platform/text/number_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tvl {
namespace {

// No bar holds more plates than this on one side. The bound only matters for absurd targets (a mistyped
// 1e12 kg), which would otherwise fill memory one plate at a time; such a loading simply falls short.
constexpr int kMaxPlatesPerSide = 1000;

}  // namespace

QString PlateStock::toString() const {
    return QStringLiteral("PlateStock(%1 kg, pairs: %2)")
        .arg(shortestRealText(kg), pairs ? QString::number(*pairs) : QStringLiteral("null"));
}

bool BarLoading::isExact() const { return std::abs(totalKg - targetKg) < kPlateToleranceKg; }

double BarLoading::difference() const { return totalKg - targetKg; }

bool BarLoading::barTooHeavy() const { return perSide.isEmpty() && barKg > targetKg + kPlateToleranceKg; }

QString BarLoading::toString() const {
    QStringList plates;
    plates.reserve(perSide.size());
    for (double plate : perSide) plates.append(shortestRealText(plate));
    return QStringLiteral("BarLoading(%1 kg = bar %2 + (%3))")
        .arg(shortestRealText(totalKg), shortestRealText(barKg), plates.join(QStringLiteral(", ")));
}

QList<PlateStock> PlateMath::normalise(const QList<double>& plateSizesKg) {
    QList<PlateStock> stock;
    stock.reserve(plateSizesKg.size());
    for (double size : plateSizesKg) {
        // `> 0` is false for NaN, so a NaN size is dropped with the zero and negative ones.
        if (size > 0 && std::isfinite(size)) stock.append(PlateStock{size, std::nullopt});
    }
    std::stable_sort(stock.begin(), stock.end(), [](const PlateStock& a, const PlateStock& b) { return a.kg > b.kg; });
    return stock;
}

BarLoading PlateMath::load(const QList<double>& plateSizesKg, double barKg, double targetKg) {
    const QList<PlateStock> stock = normalise(plateSizesKg);
    double remaining = targetKg - barKg;
    // Written as "not above" so that a NaN target also gives the bar alone.
    if (!(remaining > kPlateToleranceKg)) return BarLoading{barKg, {}, barKg, targetKg};

    QList<double> perSide;
    for (const PlateStock& plate : stock) {
        while (2 * plate.kg <= remaining + kPlateToleranceKg && perSide.size() < kMaxPlatesPerSide) {
            perSide.append(plate.kg);
            remaining -= 2 * plate.kg;
        }
    }
    double plates = 0;
    for (double plate : perSide) plates += 2 * plate;
    return BarLoading{barKg, perSide, barKg + plates, targetKg};
}

BarLoading PlateMath::closestTo(const QList<double>& plateSizesKg, double targetKg, double barKg) {
    const BarLoading below = load(plateSizesKg, barKg, targetKg);
    if (below.isExact()) return below;
    const QList<PlateStock> stock = normalise(plateSizesKg);
    if (stock.isEmpty()) return below;

    // One pair of the smallest plate more is the next total these plates can make above the greedy one.
    BarLoading above = load(plateSizesKg, barKg, below.totalKg + 2 * stock.last().kg);
    if (!(above.totalKg > below.totalKg + kPlateToleranceKg)) return below;

    const double under = std::abs(targetKg - below.totalKg);
    const double over = std::abs(above.totalKg - targetKg);
    if (!(over < under - kPlateToleranceKg)) return below;
    // The step above was loaded towards a helper target; the caller asked for targetKg, and isExact() and
    // difference() must answer for that.
    above.targetKg = targetKg;
    return above;
}

QList<double> PlateSets::forSystem(UnitSystem system) {
    if (system == UnitSystem::metric) return {25, 20, 15, 10, 5, 2.5, 1.25};
    QList<double> sizes;
    for (double pounds : {45.0, 35.0, 25.0, 10.0, 5.0, 2.5}) sizes.append(Mass::lb(pounds).kg());
    return sizes;
}

double PlateSets::barFor(UnitSystem system) { return system == UnitSystem::metric ? kStandardBarKg : poundBar; }

PlateRounding PlateRounding::forSystem(UnitSystem system) {
    return PlateRounding{PlateSets::forSystem(system), PlateSets::barFor(system)};
}

BarLoading PlateRounding::closestTo(double targetKg) const {
    return PlateMath::closestTo(plateSizesKg, targetKg, barKg);
}

}  // namespace tvl
