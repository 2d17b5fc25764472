/*
 * Builds the widgets of the Reports page: shared parts such as fact tiles, volume bars, a notes
 * toggle and choice chips, and the training, nutrition, fasting and body sections made from them.
 * Each section's constructor calls rebuild, which watches its providers, gathers what it needs and
 * compares that with shown_. Equal inputs leave the widgets alone; otherwise shown_ is replaced
 * first, then freshColumn empties the layout and the content is made anew. Widgets are thus never
 * updated in place, and whatever affects a section's look has to be part of the compared value.
 */
#include "features/reports/report_sections.h"

#include "domain/units/measurement_display.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/fasting_providers.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/date_range_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kFactTileWidth = 96;
constexpr int kBarHeight = 4;
constexpr int kBodyChangeWidth = 88;

// Without wrapping, the size hint is that of the whole text on one line, which the tiles and rows
// rely on for their width.
StyledLabel* oneLineLabel(const QString& text, StyledLabel::Style style, StyledLabel::Role role, QWidget* parent) {
    auto* label = new StyledLabel(text, style, role, parent);
    label->setWordWrap(false);
    return label;
}

// A text cut to its label's width with an ellipsis, whole in the tooltip; cut again as the label resizes.
class ReportElidedText final : public QWidget {
public:
    ReportElidedText(const QString& text, StyledLabel::Style style, StyledLabel::Role role, QWidget* parent)
        : QWidget(parent), text_(text) {
        // The label shows a cut copy while text_ keeps the original. The tooltip and the
        // accessible name carry the full text, so nothing is lost when the row is narrow.
        label_ = oneLineLabel(text, style, role, this);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(label_);
        // The label's own hint must not steer the layout: it changes with each cut, and an uncut
        // label would stop the row from shrinking. Ignored policy and a minimum of 1 leave the
        // width to the parent.
        label_->setMinimumWidth(1);
        label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setToolTip(text);
        setAccessibleName(text);
    }
    // Measured from the full text and not from the cut one, or a row that was once narrow would
    // never ask for its width back.
    QSize sizeHint() const override { return {textWidth(label_->font(), text_), label_->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {24, label_->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Cuts from text_ each time, so letters return when the widget grows. The width is held at
        // 1 or more for the moment before the layout has given it any.
        label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, std::max(1, width())));
    }

private:
    QString text_;
    StyledLabel* label_;
};

// The uuid, not the name, tells rows apart: two measurements may share a name.
QString trackKey(const MeasurementTrack& t) { return t.definition.uuid; }

}  // namespace

// The content passes into the card's layout, which makes the card its parent, so it is destroyed
// along with this section. content_ is only a pointer to it.
ReportSection::ReportSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(title.toUpper(), this));
    auto* panel = new TvlCard(this);
    panel->setPadding(16);
    panel->contentLayout()->addWidget(content);
    column->addWidget(panel);
}

ReportFactTiles::ReportFactTiles(const ReportFacts& facts, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportFacts"));
    auto* flow = new FlowLayout(this, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, value] : facts) {
        auto* tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("reportFact"));
        // Read out as one phrase, with the label in its given case and not in the capitals shown
        // on screen.
        tile->setAccessibleName(label + QStringLiteral(": ") + value);
        // Tiles are 96 wide unless a label or value needs more: "REACHED THE GOAL" is not cut to fit.
        tile->setMinimumWidth(kFactTileWidth);
        // Fixed in both directions, so a tile keeps its natural size and the flow layout wraps
        // whole tiles instead of stretching them.
        tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* l = new QVBoxLayout(tile);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(oneLineLabel(label.toUpper(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, tile));
        l->addWidget(oneLineLabel(value, &TvlTextTheme::titleMedium, &TvlPalette::text, tile));
        flow->addWidget(tile);
    }
}

// Picks the count largest volumes as bars, greatest first. Ties stay in key order, since QMap
// iterates by key and the sort is stable: back 800, chest 500 and legs 500 with a count of 2 give
// back, then chest. A key without a name takes the fallback, or the key itself when there is none.
QList<ReportBar> largestVolumes(const QMap<QString, double>& volumes, const QMap<QString, QString>& names,
                                const std::optional<QString>& fallback, UnitSystem units, int count) {
    QList<std::pair<QString, double>> sorted;
    for (auto it = volumes.cbegin(); it != volumes.cend(); ++it) sorted.append({it.key(), it.value()});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<ReportBar> bars;
    for (const auto& [key, value] : sorted) {
        if (bars.size() == count) break;
        const QString label = names.value(key, fallback.value_or(key));
        // The value stays in the unit of the input and only the text is written in the user's
        // units. Bar lengths are ratios, so they come out the same in either system.
        bars.append({label, value, reportVolumeText(value, units)});
    }
    return bars;
}

ReportBarList::ReportBarList(const QString& title, const std::optional<QString>& note, const QList<ReportBar>& bars,
                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new SectionLabel(title, this));
    if (note) column->addWidget(new StyledLabel(*note, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
    double largest = 0;
    // The bars are scaled against the largest of this list, not against a total: with 800 and 500
    // the fractions are 1 and 0.625.
    for (const ReportBar& bar : bars) largest = std::max(largest, bar.value);
    for (const ReportBar& bar : bars) {
        auto* entry = new QWidget(this);
        entry->setObjectName(QStringLiteral("reportBar"));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // The name takes the stretch and can be cut, while the figure keeps its full width; in a
        // narrow row the name gives way first.
        row->addWidget(new ReportElidedText(bar.label, &TvlTextTheme::bodySmall, &TvlPalette::text, entry), 1);
        auto* value = oneLineLabel(bar.valueText, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, entry);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value);
        lines->addLayout(row);
        // If no value is above zero there is nothing to divide by, and the bars show an empty
        // track.
        auto* track = new ReportFillBar(largest > 0 ? bar.value / largest : 0.0, &TvlPalette::accent, entry);
        track->setAccessibleName(bar.label + QStringLiteral(", ") + bar.valueText);
        lines->addWidget(track);
        column->addWidget(entry);
    }
}

ReportNotesToggle::ReportNotesToggle(const QString& showLabel, const QString& hideLabel, const QStringList& notes,
                                     QWidget* parent)
    : QWidget(parent), showLabel_(showLabel), hideLabel_(hideLabel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* button = new TvlButton(showLabel, TvlButton::Variant::text, this);
    button->setObjectName(QStringLiteral("reportNotesToggle"));
    button_ = button;
    column->addWidget(button, 0, Qt::AlignLeft);
    notes_ = new QWidget(this);
    notes_->setObjectName(QStringLiteral("reportNotes"));
    auto* list = new QVBoxLayout(notes_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (const QString& note : notes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(oneLineLabel(QStringLiteral("\u00b7"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, notes_),
                       0, Qt::AlignTop);
        row->addWidget(new StyledLabel(note, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, notes_), 1);
        list->addLayout(row);
    }
    column->addWidget(notes_);
    // Runs after both the button and the notes widget exist, as it touches both. It also gives the
    // button its first glyph, so the closed state is set up in one place.
    setShown(false);
    connect(button, &QAbstractButton::clicked, this, [this] { setShown(!notesShown()); });
}

// Asks isHidden and not isVisible: isVisible is also false while a parent has not been shown, so
// the toggle would misread its own state on a page not yet on screen.
bool ReportNotesToggle::notesShown() const { return !notes_->isHidden(); }

void ReportNotesToggle::setShown(bool shown) {
    notes_->setVisible(shown);
    // The cast holds because the constructor stores a TvlButton in button_; putting another kind
    // of widget there would break it.
    auto* button = static_cast<TvlButton*>(button_);
    button->setText(shown ? hideLabel_ : showLabel_);
    button->setGlyph(icon(shown ? u"expand_less" : u"expand_more"));
}

// Builds one chip per label and reports the index of a choice through chose. The chips, the group
// and the connection all belong to the returned row, so deleting the row ends the callbacks;
// whatever chose captures must live as long as the row.
QWidget* reportChoiceChips(const QStringList& labels, int selected, const QString& name,
                           std::function<void(int)> chose, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new ChipGroup(row);
    for (const QString& label : labels) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, row);
        group->addChip(chip);
        flow->addWidget(chip);
    }
    // Selected before the connection is made, so setting the initial chip cannot call chose as
    // though the user had picked it.
    group->setCheckedIndex(selected);
    QObject::connect(group, &ChipGroup::changed, row, [chose = std::move(chose)](int index) { chose(index); });
    return row;
}

// Shares outside 0 to 1 are clamped, so a value beyond its target fills the bar and does not paint
// past its end. The colour is kept as a palette member, not as a colour, and looked up when
// painting, so a repaint after a theme change uses the new one.
ReportFillBar::ReportFillBar(double fraction, ColorRole colour, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), colour_(colour) {
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReportFillBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const TvlPalette& palette = ThemeHost::instance().palette();
    const qreal r = height() / 2.0;
    p.setBrush(palette.surfaceSunken);
    p.drawRoundedRect(rect(), r, r);
    if (fraction_ <= 0) return;
    p.setBrush(palette.*colour_);
    // A small share is widened to the bar's height so that its round ends still fit: at a width of
    // 200, a fraction of 0.01 would be 2 pixels and is drawn as 4. Zero has already returned
    // above, so any visible fill means more than nothing.
    p.drawRoundedRect(QRectF(0, 0, std::max<qreal>(height(), width() * fraction_), height()), r, r);
}

QWidget* reportLoadingBar(QWidget* parent) {
    auto* bar = new LinearProgress(parent);
    bar->setObjectName(QStringLiteral("reportLoadingBar"));
    bar->setFixedHeight(2);
    return bar;
}

void ReportInsetPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeHost::instance().palette().surfaceSunken);
    p.drawRoundedRect(rect(), 8, 8);
}

StyledLabel* reportNothing(const QString& text, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, parent);
    label->setObjectName(QStringLiteral("reportNothing"));
    return label;
}

StyledLabel* reportFailure(const QString& text, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::danger, parent);
    label->setObjectName(QStringLiteral("reportFailure"));
    // The text can be selected by mouse or keyboard, so that the user can copy the error message.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Only sets up the column. The subclasses call rebuild in their own constructors, because a
// virtual call made from here would not reach their override.
ReportSectionBody::ReportSectionBody(ProviderScope& scope, const QString& name, QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(name);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
}

// Empties the column but keeps the same layout object, so spacing set by an earlier rebuild stays
// in force. Pointers to widgets from that earlier build must not be used after this call.
QVBoxLayout* ReportSectionBody::freshColumn() {
    clearLayout(column_);
    return column_;
}

namespace {

void addLoadingRing(QVBoxLayout* column, QWidget* parent) {
    auto* ring = new CircularProgress(32, parent);
    ring->setObjectName(QStringLiteral("reportLoading"));
    column->addWidget(ring, 0, Qt::AlignHCenter);
}

}  // namespace

ReportTrainingSection::ReportTrainingSection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportTraining"), parent) {
    rebuild();
}

// All three providers are watched before any return, so the section depends on each of them even
// while the summary is still loading.
void ReportTrainingSection::rebuild() {
    const AsyncValue<TrainingSummary>& summary = watch(trainingSummaryProvider);
    const AsyncValue<ReportLabels>& labels = watch(reportLabelsProvider);
    // The summary does not wait for the labels. Until they arrive an empty set stands in:
    // exercises read "Unnamed exercise" and muscles show their key. The labels are part of the
    // compared inputs, so their arrival makes the comparison fail and the bars are built again
    // with names.
    Inputs now{summary, labels.valueOrNull().value_or(ReportLabels{}), watch(unitSystemProvider)};
    // shown_ is empty on the first run, so the first build always goes ahead.
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    // Data is tested before the error, so a failure is shown only when there is no summary to
    // show.
    if (!summary.hasData()) {
        if (summary.hasError())
            column->addWidget(reportFailure(QStringLiteral("Could not load: ") + summary.errorText(), this));
        else
            addLoadingRing(column, this);
        return;
    }
    const TrainingSummary& s = summary.value();
    if (s.sessionsStarted == 0) {
        column->addWidget(reportNothing(QStringLiteral("No sessions recorded in this period."), this));
        return;
    }
    column->addWidget(new ReportFactTiles(trainingFacts(s, now.units), this));
    if (const std::optional<QString> note = unfinishedSessionsNote(s)) {
        auto* label = new StyledLabel(*note, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
        label->setObjectName(QStringLiteral("reportUnfinished"));
        column->addWidget(label);
    }
    if (!s.volumeByMuscle.isEmpty()) {
        column->addWidget(new ReportBarList(
            QStringLiteral("VOLUME BY MUSCLE"),
            QStringLiteral("A set counts toward every muscle the exercise works, so these add up to more than the "
                           "session total."),
            largestVolumes(s.volumeByMuscle, now.labels.muscleNames, std::nullopt, now.units), this));
    }
    if (!s.volumeByExercise.isEmpty()) {
        column->addWidget(new ReportBarList(QStringLiteral("VOLUME BY EXERCISE"), std::nullopt,
                                            largestVolumes(s.volumeByExercise, now.labels.exerciseNames,
                                                           QStringLiteral("Unnamed exercise"), now.units),
                                            this));
    }
}

ReportNutritionSection::ReportNutritionSection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportNutrition"), parent) {
    rebuild();
}

void ReportNutritionSection::rebuild() {
    const AsyncValue<NutritionSummary>& summary = watch(nutritionSummaryProvider);
    // Comparing the whole AsyncValue covers loading, failure and data alike, so each change of
    // state redraws the section and a repeat of the same state does not.
    if (shown_ == summary) return;
    shown_ = summary;
    QVBoxLayout* column = freshColumn();
    if (!summary.hasData()) {
        if (summary.hasError())
            column->addWidget(reportFailure(QStringLiteral("Could not load: ") + summary.errorText(), this));
        else
            addLoadingRing(column, this);
        return;
    }
    const NutritionSummary& s = summary.value();
    // Without a logged day there is nothing to average, so the tiles and the note about averages
    // are skipped.
    if (s.loggedDays == 0) {
        column->addWidget(reportNothing(QStringLiteral("Nothing logged in this period."), this));
        return;
    }
    column->addWidget(new ReportFactTiles(nutritionFacts(s), this));
    column->addWidget(
        new StyledLabel(nutritionAveragedNote(s.loggedDays), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
    // Absent when the summary offers no comparison; the section then ends with the note.
    if (const std::optional<QString> target = nutritionTargetComparison(s)) {
        auto* label = new StyledLabel(*target, &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
        label->setObjectName(QStringLiteral("reportTargetComparison"));
        column->addWidget(label);
    }
}

ReportFastingSection::ReportFastingSection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportFasting"), parent) {
    rebuild();
}

// The constructor has already run rebuild by the time a frame can be set, so the frame's
// visibility is brought in line with shown_ here. Null is accepted and means that there is no
// frame to hide.
void ReportFastingSection::setFrame(QWidget* frame) {
    frame_ = frame;
    if (frame_) frame_->setVisible(shown_.has_value());
}

void ReportFastingSection::rebuild() {
    const DateRange range = watch(dateRangeProvider);
    // The provider is keyed by both ends of the range, so a new range selects another summary.
    const AsyncValue<FastingSummary>& summary = watch(fastingSummaryProvider({range.from(), range.to()}));
    std::optional<FastingSummary> now;
    // Loading, failure and an empty summary all become an empty optional. This section shows no
    // ring or message for them; it hides with its frame and appears once there are fasts to
    // report.
    if (summary.hasData() && !summary.value().isEmpty()) now = summary.value();
    // Set before the comparison, so the frame is right even when the content has not changed.
    if (frame_) frame_->setVisible(now.has_value());
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    if (!now) return;
    column->addWidget(new ReportFactTiles(fastingFacts(*now), this));
    column->addWidget(new StyledLabel(
        QStringLiteral("Counted from fasts you started and ended here. Fasts ended early are included; one still "
                       "running is not, because it has no length yet."),
        &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this));
}

// The series must hold at least one point, as last() may not be called on an empty list; rebuild
// drops empty tracks before calling this.
QString reportBodyReadingText(const MeasurementTrack& track, UnitSystem units) {
    const MeasurementDisplay display(track.definition.quantityKind, track.definition.canonicalUnit, units);
    return display.formatWithUnit(track.series.points().last().value);
}

QString reportBodyChangeText(const MeasurementTrack& track, UnitSystem units) {
    const QList<SeriesPoint>& points = track.series.points();
    if (points.size() < 2) return QStringLiteral("one reading");
    const MeasurementDisplay display(track.definition.quantityKind, track.definition.canonicalUnit, units);
    // Latest minus first, so a loss is negative: 82 followed by 80.5 gives -1.5. The difference is
    // taken in the stored unit and handed to the display for conversion. Readings in between do
    // not count.
    return display.formatDelta(points.last().value - points.first().value);
}

ReportBodySection::ReportBodySection(ProviderScope& scope, QWidget* parent)
    : ReportSectionBody(scope, QStringLiteral("reportBody"), parent) {
    rebuild();
}

void ReportBodySection::rebuild() {
    const AsyncValue<QList<MeasurementTrack>>& tracks = watch(measurementTracksProvider);
    Inputs now{{}, watch(unitSystemProvider)};
    // Tracks without points are dropped before the comparison, so a change in one of them does not
    // cause a redraw, and the rows below can rely on a last reading.
    for (const MeasurementTrack& t : tracks.valueOrNull().value_or(QList<MeasurementTrack>{}))
        if (!t.series.isEmpty()) now.tracks.append(t);
    if (shown_ == now) return;
    shown_ = now;
    QVBoxLayout* column = freshColumn();
    if (now.tracks.isEmpty()) {
        column->addWidget(reportNothing(QStringLiteral("No measurements recorded in this period."), this));
        return;
    }
    // Rows of one list sit closer together than the 12 the base class sets between blocks.
    column->setSpacing(8);
    for (const MeasurementTrack& t : now.tracks) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("reportBodyRow_") + trackKey(t));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new ReportElidedText(t.definition.name, &TvlTextTheme::bodyMedium, &TvlPalette::text, row), 1);
        line->addWidget(
            oneLineLabel(reportBodyReadingText(t, now.units), &TvlTextTheme::bodyMedium, &TvlPalette::text, row));
        auto* change =
            oneLineLabel(reportBodyChangeText(t, now.units), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, row);
        change->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A common minimum width, with the text aligned right, lines the changes up as a column
        // and keeps the readings before them level, as long as no change text needs more room.
        change->setMinimumWidth(kBodyChangeWidth);
        line->addWidget(change);
        column->addWidget(row);
    }
}

}  // namespace tvl
