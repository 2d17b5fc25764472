#pragma once

// A band-and-cup estimate from a chest (over-bust) and an under-bust measurement.

#include "domain/units/units.h"

#include <QString>

#include <optional>

namespace tvl {

enum class BraSizingSystem { us, uk };

QString braSizingSystemLabel(BraSizingSystem system);

struct BraSize {
    int band = 0;  // inches
    QString cups;
    BraSizingSystem system = BraSizingSystem::uk;
    QString note;

    // The band followed by the cups: "34B".
    QString label() const { return QString::number(band) + cups; }
    QString toString() const { return label(); }
    bool operator==(const BraSize&) const = default;
};

// UK letters in the metric system, US letters otherwise; none for measurements that give no size on the charts
// (an under-bust above the chest, a band outside 26 to 56 inches, more than eleven inches of difference).
std::optional<BraSize> braSizeFrom(UnitSystem units, double chestCm, double underBustCm);

}  // namespace tvl
