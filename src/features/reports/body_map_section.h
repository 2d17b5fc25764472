#pragma once

// "What you have trained": a front or back figure shaded by each body region's working volume over the span,
// against the hardest-worked region, naming the most-worked and the untouched regions.

#include "features/common/body_map.h"
#include "features/reports/report_sections.h"

#include <QMap>

#include <optional>

namespace tvl {

// Front or back; starts at front and lasts for the run, never stored.
class BodyMapViewNotifier final : public Notifier<BodyView> {
public:
    BodyView build(Ref&) override { return BodyView::front; }
    void set(BodyView view) { setState(view); }
};
extern const NotifierProvider<BodyMapViewNotifier> bodyMapViewProvider;

class BodyMapSection final : public ReportSectionBody {
public:
    explicit BodyMapSection(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    struct Inputs {
        AsyncValue<QMap<QString, double>> volumes;
        BodyView view;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> shown_;
};

}  // namespace tvl
