#pragma once

// The units section: metric or US customary for the profile's display, disabled while there is no profile.

#include "data/repositories/profile/profile_repository.h"
#include "platform/ui/card.h"
#include "profile_tables.g.h"

#include <functional>
#include <optional>

namespace tvl {

class SegmentedButton;

class UnitsCard final : public TvlCard {
public:
    // `onPick` gets the system the user chose; the card keeps showing the stored one until display() is called.
    UnitsCard(QWidget* parent, std::function<void(UnitSystemValue)> onPick);

    void display(const std::optional<UserProfile>& profile);

private:
    SegmentedButton* units_;
};

}  // namespace tvl
