/*
 * Shows logged intake against estimated energy out as three figures, paired bars and lines of
 * text. A changed input makes the section rebuild its whole column, and the new chart takes its
 * own copy of the series, so a chart is replaced rather than updated. When painting, the chart
 * finds one scale for both kinds of bar and then turns each value into pixels. A granularity chip
 * only writes the choice to its provider; which chip is marked is read from the series being
 * drawn.
 */
#include "features/reports/energy_balance_section.h"

#include "platform/ui/progress_bar.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// The band is 20 px taller than the tallest bar, which leaves that much room above it.
constexpr int kChartBand = 140;
constexpr int kBarMax = 120;

// One of the three figures: the value over its label, the value in the accent colour when highlighted.
QWidget* energyFigure(const QString& label, const QString& value, bool highlighted, const QString& name,
                      QWidget* parent) {
    auto* figure = new QWidget(parent);
    figure->setObjectName(name);
    // Value and label are separate labels, so the container carries both as one phrase, such as
    // "Difference: " followed by the value.
    figure->setAccessibleName(label + QStringLiteral(": ") + value);
    auto* column = new QVBoxLayout(figure);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* shown = new StyledLabel(value, &TvlTextTheme::titleMedium,
                                  highlighted ? &TvlPalette::accent : &TvlPalette::text, figure);
    shown->setObjectName(name + QStringLiteral("Value"));
    column->addWidget(shown);
    column->addWidget(new StyledLabel(label, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, figure));
    return figure;
}

// Fills a rectangle whose top corners are rounded by up to 2 px.
void paintEnergyBar(QPainter& p, const QRectF& bar) {
    // The radius is capped at half the shorter side so that the two corners cannot overlap: a bar
    // 10 px wide and 1 px high gets 0.5 instead of 2. The bottom corners stay square to sit flat
    // on the baseline.
    const qreal r = std::min<qreal>(2.0, std::min(bar.width(), bar.height()) / 2.0);
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    p.drawPath(path);
}

}  // namespace

// The accessible name is worked out once here, so showing another series takes a new chart.
EnergyBalanceChart::EnergyBalanceChart(const EnergyBalanceSeries& series, QWidget* parent)
    : QWidget(parent), series_(series) {
    setObjectName(QStringLiteral("energyChart"));
    setFixedHeight(kChartBand);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(energyChartName(series));
}

// With a scale of 3000, a value of 1500 gives 60 px, while 10 gives 0.4, which truncates to 0 and
// is raised to 1 so that the bar stays visible. A value of 0 also gets 1 px. The test is written
// as a negation so that a NaN scale returns 0 before the division.
int EnergyBalanceChart::barHeight(double value, double scale) {
    if (!(scale > 0)) return 0;
    return std::clamp(static_cast<int>(value / scale * kBarMax), 1, kBarMax);
}

// The search starts from 0, so an empty series, or one with nothing above zero, yields 0, which
// paintEvent takes as nothing to draw.
double EnergyBalanceChart::scaleOf(const EnergyBalanceSeries& series) {
    double most = 0;
    for (const EnergyPoint& point : series.points) {
        most = std::max({most, point.intakeKcal.value_or(0.0), point.energyOutKcal});
    }
    return most;
}

QSize EnergyBalanceChart::sizeHint() const { return {320, kChartBand}; }
QSize EnergyBalanceChart::minimumSizeHint() const { return {40, kChartBand}; }

void EnergyBalanceChart::paintEvent(QPaintEvent*) {
    const double scale = scaleOf(series_);
    const qsizetype n = series_.points.size();
    if (n == 0 || !(scale > 0)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const TvlPalette& palette = ThemeHost::instance().palette();
    const qreal slot = qreal(width()) / qreal(n);
    const qreal baseline = height();
    // 1 px on each side of a slot and 1 px between its two bars.
    const qreal barWidth = std::max<qreal>(0.5, (slot - 3.0) / 2.0);
    for (qsizetype i = 0; i < n; ++i) {
        const EnergyPoint& point = series_.points[i];
        const qreal left = slot * qreal(i) + 1.0;
        // A period without intake leaves its left half blank, which sets it apart from a logged
        // intake of 0, drawn 1 px high. The second bar keeps its place either way.
        if (point.intakeKcal) {
            const int h = barHeight(*point.intakeKcal, scale);
            p.setBrush(palette.accent);
            paintEnergyBar(p, QRectF(left, baseline - h, barWidth, h));
        }
        const int h = barHeight(point.energyOutKcal, scale);
        p.setBrush(palette.textMuted);
        paintEnergyBar(p, QRectF(left + barWidth + 1.0, baseline - h, barWidth, h));
    }
}

EnergyBalanceSection::EnergyBalanceSection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportEnergy"), parent) {
    rebuild();
}

void EnergyBalanceSection::rebuild() {
    // The unit system is part of the comparison because the weight trend line is worded in it;
    // without it, a change of units would leave the old text in place.
    Inputs now{watch(energyBalanceProvider), watch(unitSystemProvider)};
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    const AsyncValue<EnergyBalanceSeries>& series = now.series;
    if (!series.hasData()) {
        if (series.hasError()) {
            column->addWidget(reportFailure(QStringLiteral("Could not work this out: ") + series.errorText(), this));
        } else {
            column->addWidget(reportLoadingBar(this));
        }
        return;
    }
    const EnergyBalanceSeries& s = series.value();
    // Without an estimate the notes say what is missing, one label each, and the chips, figures
    // and chart are left out.
    if (!s.isAvailable()) {
        for (const QString& note : s.notes) {
            auto* label = new StyledLabel(note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
            label->setObjectName(QStringLiteral("energyUnavailable"));
            column->addWidget(label);
        }
        return;
    }
    const QList<EnergyGranularity>& granularities = EnergyGranularities::all();
    QStringList labels;
    // The first chip is marked if no granularity in the list matches that of the series.
    int selected = 0;
    for (qsizetype i = 0; i < granularities.size(); ++i) {
        labels << EnergyGranularities::label(granularities[i]);
        if (granularities[i] == s.granularity) selected = int(i);
    }
    ProviderScope& sc = scope();
    // The handler captures the list by value and uses the chip's index to look up the granularity,
    // so labels and list must keep the same order.
    column->addWidget(reportChoiceChips(labels, selected, QStringLiteral("energyGranularity"),
                                        [&sc, granularities](int i) {
                                            sc.notifier(energyGranularityProvider).set(granularities[i]);
                                        },
                                        this));
    const EnergyTotals totals = energyTotals(s);
    auto* panel = new ReportInsetPanel(this);
    panel->setObjectName(QStringLiteral("energyTotals"));
    auto* figures = new QHBoxLayout(panel);
    figures->setContentsMargins(12, 12, 12, 12);
    figures->setSpacing(12);
    // The equal stretch factors share the panel's width among the three figures, and only the
    // difference can take the accent colour.
    figures->addWidget(energyFigure(QStringLiteral("In, per logged day"), totals.in, false,
                                    QStringLiteral("energyIn"), panel), 1);
    figures->addWidget(energyFigure(QStringLiteral("Out, estimated"), totals.out, false,
                                    QStringLiteral("energyOut"), panel), 1);
    figures->addWidget(energyFigure(QStringLiteral("Difference"), totals.difference, totals.highlighted,
                                    QStringLiteral("energyDifference"), panel), 1);
    column->addWidget(panel);
    column->addWidget(new EnergyBalanceChart(s, this));
    auto* trend = new StyledLabel(energyWeightTrend(s, now.units), &TvlTextTheme::bodySmall, &TvlPalette::text, this);
    trend->setObjectName(QStringLiteral("energyWeightTrend"));
    column->addWidget(trend);
    auto* note = new StyledLabel(energyEstimateNote(s.daysWithoutIntake), &TvlTextTheme::labelSmall,
                                 &TvlPalette::textMuted, this);
    note->setObjectName(QStringLiteral("energyEstimateNote"));
    column->addWidget(note);
    // These are the same notes that stand alone when there is no estimate; here they go behind a
    // toggle.
    column->addWidget(new ReportNotesToggle(QStringLiteral("What this rests on"),
                                            QStringLiteral("Hide what this rests on"), s.notes, this));
}

}  // namespace tvl
