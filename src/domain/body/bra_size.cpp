#include "domain/body/bra_size.h"

#include <cmath>

namespace tvl {

namespace {

// Cup letters by whole inches of difference between the chest and the band.
const char* const kUsCups[] = {"AA", "A", "B", "C", "D", "DD", "DDD", "G", "H", "I", "J", "K"};
const char* const kUkCups[] = {"AA", "A", "B", "C", "D", "DD", "E", "F", "FF", "G", "GG", "H"};
constexpr int kCupCount = 12;

}  // namespace

QString braSizingSystemLabel(BraSizingSystem system) {
    return system == BraSizingSystem::us ? QStringLiteral("US") : QStringLiteral("UK");
}

std::optional<BraSize> braSizeFrom(UnitSystem units, double chestCm, double underBustCm) {
    const double chest = chestCm / 2.54;
    const double under = underBustCm / 2.54;
    if (!(chest > 0.0) || !(under > 0.0) || under > chest) return std::nullopt;
    // std::round rounds halves away from zero, as the charts do.
    const int band = 2 * static_cast<int>(std::round(under / 2.0));
    if (band < 26 || band > 56) return std::nullopt;
    const double difference = chest - band;
    if (difference < -0.5) return std::nullopt;
    const int index = std::max(0, static_cast<int>(std::round(difference)));
    if (index >= kCupCount) return std::nullopt;
    const BraSizingSystem system = units == UnitSystem::metric ? BraSizingSystem::uk : BraSizingSystem::us;
    BraSize size;
    size.band = band;
    size.cups = QString::fromLatin1(system == BraSizingSystem::uk ? kUkCups[index] : kUsCups[index]);
    size.system = system;
    size.note = braSizingSystemLabel(system) +
                QStringLiteral(" sizing: band is the under-bust rounded to the nearest even inch, one cup letter per "
                               "inch of difference. Manufacturers vary — treat it as a starting point.");
    return size;
}

}  // namespace tvl
