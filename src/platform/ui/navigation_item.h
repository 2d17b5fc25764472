#pragma once

// One destination of the navigation rail or the bottom navigation bar.

#include "platform/ui/icons.h"

#include <QString>

namespace tvl {

struct NavItem {
    TvlIcon icon;          // shown while the destination is not selected
    TvlIcon selectedIcon;  // shown while it is; the null icon falls back to `icon`
    QString label;
    QString tooltip;  // empty uses the label where the label is not shown
    bool operator==(const NavItem&) const = default;
};

}  // namespace tvl
