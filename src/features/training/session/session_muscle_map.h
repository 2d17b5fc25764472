#pragma once

// How one workout session's work divides over the body: the body figure, front or back, shaded by each region's
// share, and one row per region with its share, largest first. Part of the session summary.

#include "data/repositories/reports/report_repository.h"
#include "features/common/body_map.h"
#include "platform/ui/consumer_widget.h"

#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace tvl {

class LinearProgress;
class SegmentedButton;

// The session's region work, read once per session uuid and then kept.
extern const ProviderFamily<QString, FutureProvider<RegionWork>> sessionRegionWorkProvider;

struct SessionShares {
    // Regions with a share, largest share first; equal shares keep the order of the work record.
    QList<std::pair<BodyRegion, double>> rows;
    // Each region's share divided by the largest, for the figure.
    BodyShares intensities;

    bool operator==(const SessionShares&) const = default;
};

// The shares of the ten regions in `work`: each region's amount over the total of every amount (keys that name no
// region count in the total, so the shares may add up to less than 1). None when there is nothing to divide up.
std::optional<SessionShares> sessionShares(const RegionWork& work);

// "42%", or "<1%" below half a per cent.
QString shareText(double share);

class SessionMuscleMap final : public ConsumerWidget {
    Q_OBJECT
public:
    SessionMuscleMap(ProviderScope& scope, QString sessionUuid, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void showShares(const SessionShares& shares, bool byVolume);

    QString sessionUuid_;
    BodyView view_ = BodyView::front;
    std::optional<std::pair<SessionShares, bool>> shown_;

    LinearProgress* loading_ = nullptr;
    QLabel* failure_ = nullptr;
    QWidget* content_ = nullptr;
    SegmentedButton* side_ = nullptr;
    BodyMap* map_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* explanation_ = nullptr;
};

}  // namespace tvl
