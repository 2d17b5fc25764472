/*
 * Shows a two-segment choice of unit system and reports a pick through the callback, without
 * storing anything itself. The constructor wires the control once, and display() later sets it
 * from the stored profile.
 */
#include "features/settings/units_card.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/segmented_button.h"
#include "profile_tables.g.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

UnitsCard::UnitsCard(QWidget* parent, std::function<void(UnitSystemValue)> onPick) : TvlCard(parent) {
    setObjectName(QStringLiteral("unitsCard"));
    contentLayout()->setSpacing(8);
    units_ = new SegmentedButton(this);
    units_->setObjectName(QStringLiteral("unitSystem"));
    units_->setAccessibleName(QStringLiteral("Units"));
    units_->addSegment(QStringLiteral("Metric"));
    units_->addSegment(QStringLiteral("US customary"));
    QObject::connect(units_, &SegmentedButton::changed, this, [this, onPick] {
        const int i = units_->selectedIndex();
        // Index 0 is Metric and 1 US customary by the order of addSegment above, and display()
        // counts on the same order.
        if (i >= 0) onPick(i == 0 ? UnitSystemValue::metric : UnitSystemValue::usCustomary);
    });
    contentLayout()->addWidget(units_, 0, Qt::AlignLeft);
    contentLayout()->addWidget(helpText(QStringLiteral("Everything is stored in one canonical unit and converted "
                                                       "only for display, so switching back and forth never "
                                                       "alters a recorded value."),
                                        this));
}

void UnitsCard::display(const std::optional<UserProfile>& profile) {
    // Holds back the control's signals until the method returns, so that setting the stored value
    // is not reported to onPick as if the user had chosen it.
    const QSignalBlocker block(units_);
    const bool us = profile && profile->unitSystem == UnitSystemValue::usCustomary;
    units_->setSelected(us ? 1 : 0);
    units_->setEnabled(profile.has_value());
    units_->update();
}

}  // namespace tvl
