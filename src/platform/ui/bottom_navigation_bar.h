#pragma once

// The navigation of narrow windows: destinations side by side along the bottom edge, each an icon over its label,
// the selected one marked by a pill behind its icon.

#include "platform/ui/nav_destinations.h"

namespace tvl {

// The entry of destination `index` is named "bottomItem_<index>"; Left and Right move the focus between entries.
class BottomNavigationBar : public NavDestinations {
    Q_OBJECT
public:
    static constexpr int pillWidth = 64;
    static constexpr int pillHeight = 32;
    // The pill now: it grows with the icon, which grows with the text scale.
    static int pillWidthNow();
    static int pillHeightNow();

    explicit BottomNavigationBar(QWidget* parent = nullptr);

    // 68 at the normal text size; the label line grows with the text scale.
    static int barHeight();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    NavEntry* createEntry(int index) override;
    QString entryToolTip(int index) const override;
};

}  // namespace tvl
