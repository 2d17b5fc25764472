/*
 * Builds one measurement's page from watched providers and turns clicks, drags and keys on its
 * history rows into requests to edit or delete. rebuild() finds the track by uuid, copies it to
 * track_ and refills the containers the constructor laid out; openSheet() works from that copy and
 * does nothing without it. The summary and chart draw on the track, while the history rows come
 * from a records provider of their own. ReadingList holds the drag state, which DraggedRowDelegate
 * reads while painting. The list only emits signals: a deletion runs through the progress actions,
 * and rows change only when rebuild() sets them.
 */
#include "features/progress/measurement_detail_screen.h"

#include "data/repositories/progress/body_fat_estimator.h"
#include "domain/body/bra_size.h"
#include "domain/body/measurement_guidance.h"
#include "domain/time/date_range.h"
#include "features/common/range_selector.h"
#include "features/common/write_action.h"
#include "features/progress/log_measurement_sheet.h"
#include "features/progress/measurement_chart.h"
#include "features/progress/progress_layout.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/date_range_providers.h"
#include "state/services/platform_providers.h"
#include "platform/ui/retired_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

constexpr int kChartHeight = 260;
constexpr double kSwipeShare = 0.4;  // how far left a row must be dragged to delete it

// Closes the how-to card, so it appears only for measurements that have guidance of their own.
const QString kAdvice = QStringLiteral(
    "Measure at the same time of day, ideally first thing, before eating or training. Keep the tape flat against "
    "the skin and level all the way round — snug enough not to slide, not tight enough to press in. Take it twice; "
    "if the two differ by more than about half a centimetre, take a third.");


// The result is in local time, so its date() is the local calendar day that relativeDay() expects.
QDateTime dayOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// Null means either that the list has no data yet or that the uuid is not in it. The pointer leads
// into the list held by tracks and must not outlive it, which is why rebuild() copies the track
// for later use.
const MeasurementTrack* findTrack(const AsyncValue<QList<MeasurementTrack>>& tracks, const QString& uuid) {
    if (!tracks.hasData()) return nullptr;
    for (const MeasurementTrack& t : tracks.value())
        if (t.definition.uuid == uuid) return &t;
    return nullptr;
}

// "Where." in bold, a space and the text; the pieces are escaped, so no text is read as markup.
QLabel* guidanceLine(const QString& glyph, const QString& lead, const QString& text, QWidget* parent,
                     QVBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Aligned to the top, the glyph stays beside the first line when the text runs over several.
    row->addWidget(glyphLabel(glyph, &TvlPalette::textMuted, 18, parent), 0, Qt::AlignTop);
    auto* label = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<b>") + lead.toHtmlEscaped() + QStringLiteral("</b> ") + text.toHtmlEscaped());
    row->addWidget(label, 1);
    into->addLayout(row);
    return label;
}

}  // namespace

QString relativeDay(QDate day, QDate today) {
    // Whole days between the two dates. A day after today gives a negative count and reads "today"
    // as well.
    const qint64 d = day.daysTo(today);
    if (d < 1) return QStringLiteral("today");
    if (d == 1) return QStringLiteral("yesterday");
    if (d <= 13) return QString::number(d) + QStringLiteral(" days ago");
    // Rounded to the nearest week: 17 days are 2.43 and read "2 weeks ago", 18 are 2.57 and read
    // "3 weeks ago". The switch to months at 60 days keeps both counts at 2 or more, so the plural
    // always fits.
    if (d <= 59) return QString::number(std::lround(d / 7.0)) + QStringLiteral(" weeks ago");
    return QString::number(std::lround(d / 30.0)) + QStringLiteral(" months ago");
}

// --- ReadingList -----------------------------------------------------------------------------------------------

QString readingTitle(const ReadingRow& row) {
    const MeasurementRecord& r = row.record;
    return r.valueSecondary ? row.display.format(r.value) + QStringLiteral(" / ") +
                                  row.display.formatWithUnit(*r.valueSecondary)
                            : row.display.formatWithUnit(r.value);
}

// The record's context alone marks an estimate. Callers test the result for emptiness to decide
// whether to add a separator, so it must stay empty for other readings.
QString estimateNote(const MeasurementRecord& record) {
    return record.context == BodyFatEstimator::estimateContext
               ? QStringLiteral("estimated by the Navy circumference method")
               : QString();
}

QString readingSubtitle(const ReadingRow& row) {
    QString sub = dateWithYear(dayOf(row.record.recordedAt).toLocalTime().date());
    if (const QString estimate = estimateNote(row.record); !estimate.isEmpty()) sub += QStringLiteral(" · ") + estimate;
    // Notes that are set but empty count as none, otherwise the subtitle would end in a bare
    // separator.
    if (row.record.notes && !row.record.notes->isEmpty()) sub += QStringLiteral(" · ") + *row.record.notes;
    return sub;
}

QString readingTrailing(const ReadingRow& row) {
    // The difference is taken between stored values and formatDelta() puts it into display units:
    // 80.4 after 81.0 gives −0.6. The second value of a paired reading plays no part.
    return row.olderValue ? row.display.formatDelta(row.record.value - *row.olderValue).trimmed() : QString();
}

namespace {

// The kit's row, shifted left while it is dragged, with the danger tint and a delete icon showing behind it.
class DraggedRowDelegate final : public QAbstractItemDelegate {
public:
    DraggedRowDelegate(QAbstractItemDelegate* row, ReadingList* list)
        : QAbstractItemDelegate(list), row_(row), list_(list) {
        // The view listens only to the delegate it was given, so size changes of the wrapped one
        // have to be passed on.
        connect(row_, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return row_->sizeHint(option, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int offset = list_->dragOffset();
        // The list's state decides, not the option: all rows but the dragged one, and that one too
        // while its offset is 0, are drawn by the kit's delegate unchanged.
        if (offset >= 0 || index != list_->draggedRow()) return row_->paint(painter, option, index);
        // Only the strip the row has uncovered shows what lies behind it.
        const TvlPalette& pal = tvlPalette();
        // offset is negative here, and QRect::right() is the last pixel inside, hence the + 1. For
        // a row from x 0 to 399 dragged by -100, the strip starts at 300 and is 100 wide.
        const QRect behind(option.rect.right() + 1 + offset, option.rect.top(), -offset, option.rect.height());
        painter->save();
        // The icon keeps its place near the right edge and the clip uncovers it bit by bit. In
        // that 400 pixel row a drag of 10 shows only x 390 to 399, while the icon's box starts at
        // 359 and is 24 wide, so nothing of it is seen yet.
        painter->setClipRect(behind);
        QColor tint = pal.danger;
        tint.setAlphaF(0.18f);
        painter->fillRect(behind, tint);
        paintIcon(*painter, QRectF(option.rect.right() - 40, option.rect.top(), 24, option.rect.height()),
                  icon(u"delete_outline"), pal.danger, 20);
        // The clip has to go before the row is drawn, or the row would appear only inside the
        // strip.
        painter->restore();
        // The option is const, so a copy is shifted. The row keeps its full width and slides out
        // at the left instead of being squeezed.
        QStyleOptionViewItem moved(option);
        moved.rect.translate(offset, 0);
        row_->paint(painter, moved, index);
    }

private:
    QAbstractItemDelegate* row_;
    const ReadingList* list_;
};

}  // namespace

// The model gets two functions: one gives a row's uuid, the other its text for each role. Both use
// the free reading functions, so the accessors title(), subtitle() and trailing() return the same
// texts as the model.
ReadingList::ReadingList(QWidget* parent)
    : RowListView(parent),
      model_(new ReadingModel(
          [](const ReadingRow& r) { return r.record.uuid; },
          [](const ReadingRow& r, int role) -> QVariant {
              switch (role) {
                  case RowDelegate::headlineRole: return readingTitle(r);
                  case RowDelegate::supportingRole: return readingSubtitle(r);
                  case RowDelegate::trailingRole: return readingTrailing(r);
                  // A screen reader gets value and subtitle as one text, such as "80.4 kg, 14 Mar
                  // 2026"; the change from the older reading is not part of it.
                  case Qt::AccessibleTextRole: return readingTitle(r) + QStringLiteral(", ") + readingSubtitle(r);
                  default: return {};
              }
          },
          this)) {
    setObjectName(QStringLiteral("readingList"));
    setAccessibleName(QStringLiteral("Every reading"));
    // Every row has a date under its value, so all rows are as tall as the first: thousands lay out at once.
    setUniformItemSizes(true);
    // Wraps the delegate the base view offers, so rows at rest look like those of other lists. The
    // list is the new delegate's parent and deletes it.
    setItemDelegate(new DraggedRowDelegate(rowDelegate(), this));
    setFitsRows(true);
    setModel(model_);
    setCursor(Qt::PointingHandCursor);
}

void ReadingList::mousePressEvent(QMouseEvent* event) {
    RowListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Held as a persistent index, so it follows its row if rows are inserted or removed during the
    // drag, and turns invalid if the row itself goes.
    pressed_ = indexAt(event->position().toPoint());
    // pressX_ is what marks a drag as running. A press below the last row leaves it unset, and the
    // move and release handlers then leave the event to the base view.
    if (pressed_.isValid()) pressX_ = qRound(event->position().x());
}

void ReadingList::mouseMoveEvent(QMouseEvent* event) {
    // During a drag the base view does not see the moves, so it cannot start a selection or a drag
    // of its own.
    if (!pressX_) return RowListView::mouseMoveEvent(event);
    // Capped at 0, so a row moves only to the left. Pressed at x 300, the pointer at 180 gives
    // -120 and at 350 gives 0.
    offset_ = std::min(0, qRound(event->position().x()) - *pressX_);
    viewport()->update(visualRect(pressed_));
}

void ReadingList::mouseReleaseEvent(QMouseEvent* event) {
    RowListView::mouseReleaseEvent(event);
    if (!pressX_) return;
    // The drag state is copied and cleared before any signal goes out. A slot may open a sheet or
    // replace the rows, and must not find a drag still running or a row painted out of place.
    const int moved = offset_;
    const QPersistentModelIndex row = pressed_;
    pressX_.reset();
    pressed_ = QPersistentModelIndex();
    offset_ = 0;
    viewport()->update();
    // The row may have left the model between press and release; nothing is opened or deleted
    // then.
    if (!row.isValid()) return;
    // In a list 400 wide a drag of 160 or more to the left deletes. One of 8 up to 159 does
    // nothing, so a swipe can be taken back by moving the pointer right again before letting go.
    if (moved <= -viewport()->width() * kSwipeShare) {
        Q_EMIT deleted(model_->at(row.row()).record.uuid);
    } else if (moved > -8 && indexAt(event->position().toPoint()) == row) {
        Q_EMIT opened(model_->at(row.row()).record);
    }
}

void ReadingList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Without a current row, or with a modifier held, the key keeps its usual meaning in the base
    // view.
    if (!current.isValid() || event->modifiers() != Qt::NoModifier) return RowListView::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: Q_EMIT opened(model_->at(current.row()).record); break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: Q_EMIT deleted(model_->at(current.row()).record.uuid); break;
        default: return RowListView::keyPressEvent(event);
    }
    event->accept();
}

// --- MeasurementDetailScreen -----------------------------------------------------------------------------------

MeasurementDetailScreen::MeasurementDetailScreen(ProviderScope& scope, QString definitionUuid, QWidget* parent)
    : ConsumerWidget(scope, parent),
      uuid_(std::move(definitionUuid)),
      appBar_(new AppBar(QStringLiteral("Measurement"), this)),
      fab_(new ExtendedFab(icon(u"add"), QStringLiteral("Record"), this)),
      page_(new QWidget),
      notFound_(new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, this)),
      summary_(new QWidget),
      chart_(new MeasurementChart(kChartHeight)),
      bra_(new QWidget),
      howTo_(new QWidget),
      historyMessage_(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      readings_(new ReadingList) {
    setObjectName(QStringLiteral("measurementDetail"));
    fab_->setObjectName(QStringLiteral("recordButton"));
    fab_->floatInCorner();
    // No record means a new reading, for which openSheet() fills in the latest values.
    connect(fab_, &QAbstractButton::clicked, this, [this] { openSheet(std::nullopt); });
    notFound_->setObjectName(QStringLiteral("detailNotFound"));
    notFound_->setAlignment(Qt::AlignCenter);
    historyMessage_->setObjectName(QStringLiteral("historyMessage"));
    historyMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* scroll = new QScrollArea(page_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 112);  // room under the list for the floating button
    column->setSpacing(16);
    column->addWidget(new RangeSelector(scope, body));
    summary_->setObjectName(QStringLiteral("detailSummary"));
    // The layout installs itself on the widget. rebuild() gets it back through layout() and casts
    // it to QVBoxLayout without a check, so this type must stay the same here and there; that goes
    // for bra_ and howTo_ too.
    new QVBoxLayout(summary_);
    summary_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(summary_);
    column->addWidget(chart_);
    new QVBoxLayout(bra_);
    bra_->layout()->setContentsMargins(0, 0, 0, 0);
    bra_->setObjectName(QStringLiteral("braSizeCard"));
    column->addWidget(bra_);
    new QVBoxLayout(howTo_);
    howTo_->layout()->setContentsMargins(0, 0, 0, 0);
    howTo_->setObjectName(QStringLiteral("howToMeasure"));
    column->addWidget(howTo_);
    // The heading and the message line up with the texts of the rows under them.
    auto* everyReading =
        new StyledLabel(QStringLiteral("EVERY READING"), &TvlTextTheme::labelMedium, &TvlPalette::textSubtle, body);
    everyReading->setContentsMargins(RowDelegate::horizontalPadding, 0, 0, 0);
    column->addWidget(everyReading);
    historyMessage_->setContentsMargins(RowDelegate::horizontalPadding, 0, 0, 0);
    column->addWidget(historyMessage_);
    column->addWidget(readings_);
    connect(readings_, &ReadingList::opened, this, [this](const MeasurementRecord& r) { openSheet(r); });
    connect(readings_, &ReadingList::deleted, this, [this](const QString& recordUuid) {
        const ProgressActions actions = read(progressActionsProvider);
        // The lambda copies the actions and the uuid, since it may run after this slot has
        // returned and the row that supplied the uuid is gone.
        runAction(OverlayHost::of(this), {}, [=] { return actions.deleteRecord(recordUuid); });
    });
    // Takes up spare height, so a short page stays at the top.
    column->addStretch();
    scroll->setWidget(body);
    auto* pageLayout = new QVBoxLayout(page_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    // page_ and notFound_ have the same stretch because they take turns: rebuild() shows one and
    // hides the other.
    layout->addWidget(page_, 1);
    layout->addWidget(notFound_, 1);
    // Comes last, as rebuild() uses the widgets and layouts made above. The class is final, so the
    // call from the constructor reaches the right override.
    rebuild();
}

QStringList MeasurementDetailScreen::summaryTexts() const {
    QStringList out;
    // The search goes down into the stat boxes too. isVisibleTo() asks whether a label would show
    // if summary_ did, so the answer does not depend on the page being on screen.
    for (QLabel* l : summary_->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->isVisibleTo(summary_)) out.append(l->text());
    return out;
}

QString MeasurementDetailScreen::historyMessage() const {
    // The label keeps its last text while rows are shown, so a hidden one has to count as no
    // message. isHidden() looks at the label's own state, not at whether the window is open.
    return historyMessage_->isHidden() ? QString() : historyMessage_->text();
}

QString MeasurementDetailScreen::notFoundText() const { return notFound_->isHidden() ? QString() : notFound_->text(); }

void MeasurementDetailScreen::rebuild() {
    const AsyncValue<QList<MeasurementTrack>>& enabled = watch(measurementTracksProvider);
    const AsyncValue<QList<MeasurementTrack>>& all = watch(allMeasurementTracksProvider);
    const UnitSystem system = watch(unitSystemProvider);
    // The value is not used here; the watch is there so that a change of range rebuilds the page.
    watch(dateRangeProvider);
    const MeasurementTrack* track = findTrack(enabled, uuid_);
    // The full list is asked second, so a measurement that is switched off still gets its page.
    if (!track) track = findTrack(all, uuid_);
    if (!track) {
        // Without this openSheet() could still record against a track that is no longer found.
        track_.reset();
        appBar_->setTitle(QStringLiteral("Measurement"));
        page_->hide();
        fab_->hide();
        notFound_->show();
        notFound_->setText(enabled.isLoading() ? QStringLiteral("Loading…")
                                               : QStringLiteral("That measurement is no longer in your list."));
        return;
    }
    // A copy, because track points into a provider's list while the sheet is opened later from a
    // click.
    track_ = *track;
    notFound_->hide();
    page_->show();
    fab_->show();
    const MeasurementDefinition& def = track->definition;
    const MeasurementDisplay display = displayFor(def, system);
    appBar_->setTitle(def.name);
    fab_->setAccessibleName(QStringLiteral("Record ") + def.name);

    // The summary: the latest reading of all time, then the stats of the range.
    auto* summary = static_cast<QVBoxLayout*>(summary_->layout());
    // The section is built anew at each rebuild; without clearing, the old labels would pile up.
    // The bra and how-to sections do the same.
    clearLayout(summary);
    // latest does not depend on the range, so a range without readings still shows the last value,
    // only without stats.
    if (!track->latest) {
        summary->addWidget(new StyledLabel(QStringLiteral("No readings yet. Record one and it will appear here."),
                                           &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, summary_));
    } else {
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(6);
        auto* value = new StyledLabel(display.format(track->latest->value), &TvlTextTheme::headlineMedium,
                                      &TvlPalette::text, summary_);
        value->setObjectName(QStringLiteral("summaryValue"));
        // The number must not break across lines, as the unit stands beside it on the same
        // baseline row.
        value->setWordWrap(false);
        valueRow->addWidget(value, 0, Qt::AlignBottom);
        valueRow->addWidget(new StyledLabel(display.unitLabel(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted,
                                            summary_),
                            0, Qt::AlignBottom);
        valueRow->addStretch();
        summary->addLayout(valueRow);
        // Today comes from the provided clock, not from the system directly, so "Last recorded"
        // follows whatever clock the scope supplies.
        const QDate today = read(clockProvider)->today();
        summary->addWidget(new StyledLabel(
            QStringLiteral("Last recorded ") + relativeDay(dayOf(track->latest->recordedAt).date(), today) +
                (estimateNote(*track->latest).isEmpty() ? QString()
                                                        : QStringLiteral(", ") + estimateNote(*track->latest)),
            &TvlTextTheme::bodySmall, &TvlPalette::textMuted, summary_));
        auto* stats = new FlowLayout;
        // Makes one box of label, value and optional note and adds it to the flow layout, which
        // can wrap the boxes on a narrow page. The right margin keeps neighbours apart.
        const auto stat = [&](const QString& label, const QString& valueText, const QString& note) {
            auto* box = new QWidget(summary_);
            box->setObjectName(QStringLiteral("stat"));
            auto* col = new QVBoxLayout(box);
            col->setContentsMargins(0, 0, 16, 0);
            col->setSpacing(2);
            col->addWidget(new StyledLabel(label.toUpper(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, box));
            col->addWidget(new StyledLabel(valueText, &TvlTextTheme::titleMedium, &TvlPalette::text, box));
            if (!note.isEmpty())
                col->addWidget(new StyledLabel(note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box));
            stats->addWidget(box);
        };
        const MeasurementSeries& s = track->series;
        // change() and slopePerWeek() may have no result for the range; the stat is then left out
        // rather than shown as zero.
        if (const std::optional<double> change = s.change())
            stat(QStringLiteral("Change in range"), display.formatDelta(*change).trimmed(), {});
        if (const std::optional<double> slope = s.slopePerWeek())
            stat(QStringLiteral("Trend"), display.formatDelta(*slope).trimmed() + QStringLiteral(" / week"),
                 QStringLiteral("line fitted to ") + QString::number(s.size()) + QStringLiteral(" readings"));
        // minValue() and maxValue() are dereferenced unchecked, which this test has to cover. A
        // single reading would also give the same number twice.
        if (s.size() >= 2)
            stat(QStringLiteral("Range"),
                 display.format(*s.minValue()) + QStringLiteral("–") + display.formatWithUnit(*s.maxValue()), {});
        summary->addLayout(stats);
    }

    chart_->setSeries(track->series, display);

    // The bra size, on the chest and under-bust pages of a woman's profile.
    auto* bra = static_cast<QVBoxLayout*>(bra_->layout());
    clearLayout(bra);
    // Hidden first and shown again only when the conditions below hold, so leaving them at a later
    // rebuild removes the section.
    bra_->hide();
    const auto& profile = watch(primaryProfileProvider).valueOrNull();
    const bool chestPage = def.builtinKey == QStringLiteral("chest") || def.builtinKey == QStringLiteral("chest_under");
    // profile may be missing altogether or hold no profile, hence the two tests before its sex is
    // read. The data test guards the all.value() that follows.
    if (chestPage && profile && profile->has_value() && (*profile)->sex == SexValue::female && all.hasData()) {
        std::optional<double> chest, under;
        // Both values come from the full list, so a counterpart that is switched off still counts,
        // and they are the latest of all time whatever the range. For each key the first track
        // with a reading wins.
        for (const MeasurementTrack& t : all.value()) {
            if (!t.latest) continue;
            if (!chest && t.definition.builtinKey == QStringLiteral("chest")) chest = t.latest->value;
            if (!under && t.definition.builtinKey == QStringLiteral("chest_under")) under = t.latest->value;
        }
        bra_->show();
        if (!chest || !under) {
            bra->addWidget(new StyledLabel(QStringLiteral("Record ") +
                                               (!chest ? QStringLiteral("a chest") : QStringLiteral("an under-bust")) +
                                               QStringLiteral(" measurement as well and a bra size estimate appears "
                                                              "here."),
                                           &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, bra_));
        } else if (const std::optional<BraSize> size = braSizeFrom(system, *chest, *under)) {
            auto* card = new TvlCard(bra_);
            card->contentLayout()->addWidget(new StyledLabel(QStringLiteral("BRA SIZE ESTIMATE"),
                                                             &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, card));
            auto* line = new QHBoxLayout;
            auto* label = new StyledLabel(size->label(), &TvlTextTheme::headlineMedium, &TvlPalette::text, card);
            label->setObjectName(QStringLiteral("braSize"));
            // Like the summary value, the size stays in one piece beside the name of its sizing
            // system.
            label->setWordWrap(false);
            line->addWidget(label, 0, Qt::AlignBottom);
            line->addWidget(new StyledLabel(braSizingSystemLabel(size->system), &TvlTextTheme::bodyMedium,
                                            &TvlPalette::textMuted, card),
                            0, Qt::AlignBottom);
            line->addStretch();
            card->contentLayout()->addLayout(line);
            card->contentLayout()->addWidget(
                new StyledLabel(size->note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
            bra->addWidget(card);
        } else {
            bra->addWidget(new StyledLabel(
                QStringLiteral("Those two measurements do not come to a size that is made — check the under-bust is "
                               "the smaller of the two and that both were taken the same way."),
                &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, bra_));
        }
    }

    // How to measure.
    auto* how = static_cast<QVBoxLayout*>(howTo_->layout());
    clearLayout(how);
    const std::optional<MeasurementGuidance> guidance = guidanceFor(def.builtinKey);
    // A measurement without guidance, for which guidanceFor() returns nothing, has no how-to
    // section at all.
    howTo_->setVisible(guidance.has_value());
    if (guidance) {
        auto* card = new TvlCard(howTo_);
        QVBoxLayout* c = card->contentLayout();
        c->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->addWidget(glyphLabel(QStringLiteral("straighten"), &TvlPalette::accent, 20, card));
        head->addWidget(new StyledLabel(QStringLiteral("How to measure"), &TvlTextTheme::titleSmall, &TvlPalette::text,
                                        card),
                        1);
        c->addLayout(head);
        guidanceLine(QStringLiteral("place"), QStringLiteral("Where."), guidance->where, card, c);
        guidanceLine(QStringLiteral("accessibility"), QStringLiteral("How."), guidance->how, card, c);
        // This line is optional within the guidance, unlike the where and how lines.
        if (guidance->everyTime)
            guidanceLine(QStringLiteral("repeat"), QStringLiteral("Every time."), *guidance->everyTime, card, c);
        c->addWidget(new StyledLabel(kAdvice, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
        how->addWidget(card);
    }

    // Every reading, newest first.
    const AsyncValue<QList<MeasurementRecord>>& records = watch(measurementRecordsProvider(uuid_));
    QList<ReadingRow> newest;
    if (records.hasData()) {
        const QList<MeasurementRecord>& oldestFirst = records.value();
        newest.reserve(oldestFirst.size());
        // The provider's order is oldest first, so the loop runs backwards and the older neighbour
        // is at i - 1. Values 81.0, 80.6, 80.4 become rows 80.4 (older 80.6), 80.6 (older 81.0)
        // and 81.0 with none. Each row also carries the display, so a change of units makes the
        // rows compare as different.
        for (qsizetype i = oldestFirst.size() - 1; i >= 0; --i) {
            newest.append({oldestFirst[i], i > 0 ? std::optional<double>(oldestFirst[i - 1].value) : std::nullopt,
                           display});
        }
    }
    // An error counts only when there is no data; with data at hand the readings stay on show.
    if (records.hasError() && !records.hasData()) {
        historyMessage_->setText(QStringLiteral("Could not load the history: ") + records.errorText());
    } else if (!records.hasData()) {
        historyMessage_->setText(QStringLiteral("Loading…"));
    } else if (newest.isEmpty()) {
        historyMessage_->setText(QStringLiteral("Nothing recorded yet."));
    }
    // Message and list exclude each other. With rows present none of the branches above sets a
    // text, and the old one is merely hidden.
    historyMessage_->setVisible(newest.isEmpty());
    readings_->readings()->setRows(newest);
    readings_->setVisible(!newest.isEmpty());
}

void MeasurementDetailScreen::openSheet(std::optional<MeasurementRecord> record) {
    if (!track_) return;
    // An existing reading opens with its own values and its own time.
    if (record) {
        LogMeasurementSheet::open(scope(), this, track_->definition, record->value, record->valueSecondary,
                                  dayOf(record->recordedAt));
        return;
    }
    const std::optional<MeasurementRecord>& latest = track_->latest;
    // A new reading starts from the latest values, or from none if nothing was ever recorded. No
    // time is passed, which leaves that to the sheet's default.
    LogMeasurementSheet::open(scope(), this, track_->definition,
                              latest ? std::optional<double>(latest->value) : std::nullopt,
                              latest ? latest->valueSecondary : std::nullopt);
}

void MeasurementDetailScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // Done at each show, after the base class has handled the event.
    offerBack(this, appBar_);
}

}  // namespace tvl
