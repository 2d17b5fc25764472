/*
 * Turns the work recorded for one session into shares per body region and draws them as a shaded
 * figure with a list of bars. The widget watches a provider keyed by the session's uuid; each
 * rebuild sets the loading and failure displays, computes the shares and passes them on for
 * drawing. Two scales are in use: rows show a part of the whole session, while the figure is
 * shaded relative to the region with the largest share. The last drawn result is remembered, so an
 * unchanged one leaves the rows alone.
 */
#include "features/training/session/session_muscle_map.h"

#include "platform/text/number_format.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/text_style.h"
#include "state/database/database_providers.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kFigureHeight = 260;
// Each row is a grid of its own, so a fixed label width, together with the minimum width for the
// percentage, is what lines the bars up from row to row.
constexpr int kRegionLabelWidth = 96;
constexpr int kPercentWidth = 44;

}  // namespace

// The uuid is copied into the inner function because that function runs later, when the provider
// is read.
const ProviderFamily<QString, FutureProvider<RegionWork>> sessionRegionWorkProvider([](const QString& uuid) {
    return std::make_unique<FutureProvider<RegionWork>>("sessionRegionWorkProvider", [uuid](Ref& ref) {
        return ReportRepository(ref.watch(databaseProvider)).regionWorkForSession(uuid);
    });
});

std::optional<SessionShares> sessionShares(const RegionWork& work) {
    double total = 0;
    for (const auto& [key, amount] : work.byRegion) total += amount;
    // Written as a negated comparison so that a NaN total is rejected along with zero and negative
    // ones, before anything is divided by it.
    if (work.byRegion.isEmpty() || !(total > 0)) return std::nullopt;
    SessionShares out;
    for (const auto& [key, amount] : work.byRegion) {
        const std::optional<BodyRegion> region = bodyRegionFromKey(key);
        if (!region) continue;
        out.rows.append({*region, amount / total});
    }
    // Reached when no key names a region; it also protects the front() call below.
    if (out.rows.isEmpty()) return std::nullopt;
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const double largest = out.rows.front().second;
    // The largest share can be zero although the total is not, when the whole amount sits under
    // unknown keys; the figure then gets zeros instead of a division by zero.
    for (const auto& [region, share] : out.rows) out.intensities.insert(region, largest > 0 ? share / largest : 0.0);
    return out;
}

// A share of 0.004 is 0.4 per cent and reads "<1%", as does a share of exactly zero; 0.424 reads
// "42%".
QString shareText(double share) {
    const double percent = share * 100;
    if (percent < 0.5) return QStringLiteral("<1%");
    return formatFixed(percent, 0) + QLatin1Char('%');
}

SessionMuscleMap::SessionMuscleMap(ProviderScope& scope, QString sessionUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), sessionUuid_(std::move(sessionUuid)) {
    setObjectName(QStringLiteral("sessionMuscleMap"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loading_ = new LinearProgress(this);
    loading_->setFixedHeight(2);
    outer->addWidget(loading_);
    failure_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::danger, this);
    failure_->setObjectName(QStringLiteral("muscleMapFailure"));
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    outer->addWidget(failure_);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new SectionLabel(QStringLiteral("WHAT YOU WORKED"), content_);
    column->addWidget(heading);
    side_ = new SegmentedButton(content_);
    side_->setObjectName(QStringLiteral("muscleMapSide"));
    side_->setAccessibleName(QStringLiteral("Side of the body"));
    side_->addSegment(QStringLiteral("Front"));
    side_->addSegment(QStringLiteral("Back"));
    side_->setSelected(0);
    column->addWidget(side_, 0, Qt::AlignHCenter);
    map_ = new BodyMap(content_);
    map_->setFixedHeight(kFigureHeight);
    column->addWidget(map_);
    rows_ = new QWidget(content_);
    rows_->setObjectName(QStringLiteral("muscleMapRows"));
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    column->addWidget(rows_);
    explanation_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content_);
    explanation_->setObjectName(QStringLiteral("muscleMapExplanation"));
    column->addWidget(explanation_);
    column->addWidget(new StyledLabel(
        QStringLiteral("A set counts once per region however many of that region's muscles the movement lists, "
                       "and a supporting role counts for less than a prime mover. Both are conventions for dividing "
                       "up a session, not measurements of the muscle \u2014 and none of this says how much any of it "
                       "will build."),
        &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, content_));
    outer->addWidget(content_);
    // Connected after the first segment is selected, so that selection does not run the handler;
    // view_ already starts at the front.
    connect(side_, &SegmentedButton::changed, this, [this] {
        view_ = side_->selectedIndex() == 1 ? BodyView::back : BodyView::front;
        map_->setView(view_);
    });
    // Comes last because rebuild() uses the widgets created above.
    rebuild();
}

// An error is shown only while there is no data; if a value is still held, it stays on display.
// Data without any shares hides the whole content area, heading included.
void SessionMuscleMap::rebuild() {
    const AsyncValue<RegionWork>& work = watch(sessionRegionWorkProvider(sessionUuid_));
    loading_->setVisible(work.isLoading());
    failure_->setVisible(work.hasError() && !work.hasData());
    if (work.hasError()) failure_->setText(QStringLiteral("Could not work this out: ") + work.errorText());
    std::optional<SessionShares> shares;
    if (work.hasData()) shares = sessionShares(work.value());
    content_->setVisible(shares.has_value());
    if (shares) showShares(*shares, work.value().byVolume);
}

void SessionMuscleMap::showShares(const SessionShares& shares, bool byVolume) {
    // Volume mode is compared too, because equal shares can still need the other explanation text.
    if (shown_ && shown_->first == shares && shown_->second == byVolume) return;
    shown_ = std::pair(shares, byVolume);
    map_->setShares(shares.intensities);
    // Taking an item from the layout leaves its widget alive under rows_, so the widget and the
    // item are released separately.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& [region, share] : shares.rows) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("regionShare_") + bodyRegionKey(region));
        auto* line = new QGridLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setHorizontalSpacing(8);
        auto* label = new QLabel(row);
        label->setTextFormat(Qt::PlainText);
        followTextStyle(*label, &TvlTextTheme::bodySmall, &TvlPalette::text);
        label->setFixedWidth(kRegionLabelWidth);
        // Measured after the text style is applied, so the label is cut by the font it is drawn
        // in. The tooltip keeps the full name.
        label->setText(label->fontMetrics().elidedText(bodyRegionLabel(region), Qt::ElideRight, kRegionLabelWidth));
        label->setToolTip(bodyRegionLabel(region));
        auto* bar = new LinearProgress(row);
        bar->setFixedHeight(6);
        // The bar takes the share of the total, not the intensity: a region with 0.3 fills 30 per
        // cent of its bar even if the figure shades it at 0.5.
        bar->setValue(std::clamp(share, 0.0, 1.0));
        bar->setAccessibleName(bodyRegionLabel(region));
        auto* percent = new StyledLabel(shareText(share), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, row);
        percent->setObjectName(QStringLiteral("regionSharePercent"));
        percent->setWordWrap(false);
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        percent->setMinimumWidth(kPercentWidth);
        line->addWidget(label, 0, 0);
        line->addWidget(bar, 0, 1, Qt::AlignVCenter);
        line->addWidget(percent, 0, 2);
        line->setColumnStretch(1, 1);
        rowsLayout_->addWidget(row);
    }
    explanation_->setText(
        byVolume ? QStringLiteral("Each region's share of this session's volume \u2014 load times reps across "
                                  "your working sets.")
                 : QStringLiteral("Each region's share of this session's working sets. Nothing you logged "
                                  "carried a weight, so there is no volume to divide up."));
}

}  // namespace tvl
