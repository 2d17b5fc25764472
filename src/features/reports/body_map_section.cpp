/*
 * Draws the trained regions from two watched values, the volume by region and the chosen side of
 * the body. When either differs from what is shown, the whole column is replaced: by a failure
 * line, a loading bar, a note that nothing was recorded, or the side switch, the figure and its
 * captions. The switch only writes the side to its provider; the figure turns when the rebuild
 * that follows reads it back.
 */
#include "features/reports/body_map_section.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/text_style.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {
constexpr int kBodyFigureHeight = 260;
}  // namespace

const NotifierProvider<BodyMapViewNotifier> bodyMapViewProvider("bodyMapViewProvider");

BodyMapSection::BodyMapSection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportBodyMap"), parent) {
    // The class is final and its base is already built, so this virtual call reaches the rebuild
    // below and the section has content from the start.
    rebuild();
}

void BodyMapSection::rebuild() {
    Inputs now{watch(volumeByRegionProvider), watch(bodyMapViewProvider)};
    // An empty shown_ equals no value, so the first call gets past this test; later calls with
    // equal inputs keep the existing widgets.
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    const AsyncValue<QMap<QString, double>>& volumes = now.volumes;
    if (!volumes.hasData()) {
        if (volumes.hasError()) {
            column->addWidget(reportFailure(QStringLiteral("Could not work this out: ") + volumes.errorText(), this));
        } else {
            column->addWidget(reportLoadingBar(this));
        }
        return;
    }
    // The tap handler below captures this copy, because the local inputs are gone by the time a
    // region is tapped.
    const QMap<QString, double> map = volumes.value();
    if (map.isEmpty()) {
        auto* none = new StyledLabel(
            QStringLiteral("No weighted sets recorded in this period, so there is nothing to shade yet."),
            &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        none->setObjectName(QStringLiteral("bodyMapNothing"));
        column->addWidget(none);
        return;
    }
    const BodyShares shares = bodyMapShares(map);
    auto* side = new SegmentedButton(this);
    side->setObjectName(QStringLiteral("bodyMapSide"));
    side->setAccessibleName(QStringLiteral("Side of the body"));
    side->addSegment(QStringLiteral("Front"));
    side->addSegment(QStringLiteral("Back"));
    // Index 0 is the front and 1 the back, matching the order of the segments above and the test
    // in the handler. It is set before the handler is connected, so building the switch does not
    // write to the provider.
    side->setSelected(now.view == BodyView::back ? 1 : 0);
    column->addWidget(side, 0, Qt::AlignHCenter);
    ProviderScope& sc = scope();
    connect(side, &SegmentedButton::changed, this, [&sc, side] {
        sc.notifier(bodyMapViewProvider).set(side->selectedIndex() == 1 ? BodyView::back : BodyView::front);
    });
    auto* figure = new BodyMap(this);
    figure->setObjectName(QStringLiteral("bodyMapFigure"));
    figure->setFixedHeight(kBodyFigureHeight);
    figure->setShares(shares);
    figure->setView(now.view);
    // A tap that arrives after the section is destroyed finds a null pointer and does nothing.
    QPointer<BodyMapSection> self(this);
    figure->setRegionTapHandler([self, map](BodyRegion region) {
        if (!self) return;
        SnackBarOptions options;
        options.durationMs = 2000;
        OverlayHost::of(self).showSnackBar(bodyMapTapMessage(region, map), options);
    });
    column->addWidget(figure);
    if (const std::optional<QString> most = bodyMapMostWorked(shares)) {
        auto* label = new StyledLabel(*most, &TvlTextTheme::bodySmall, &TvlPalette::text, this);
        label->setObjectName(QStringLiteral("bodyMapMostWorked"));
        column->addWidget(label);
    }
    if (const std::optional<QString> untouched = bodyMapUntouched(shares)) {
        auto* label = new StyledLabel(*untouched, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        label->setObjectName(QStringLiteral("bodyMapUntouched"));
        column->addWidget(label);
    }
    column->addWidget(new StyledLabel(
        QStringLiteral("Shading is relative to your hardest-worked region in this period, so it shows what has been "
                       "neglected rather than whether you have done enough. A set counts once per region however many "
                       "of that region's muscles the movement lists, and a supporting role counts for less than a "
                       "prime mover \u2014 a convention for shading a picture, not a measurement of the muscle."),
        &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
}

}  // namespace tvl
