#include "features/progress/measurement_detail_screen.h"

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
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/date_range_providers.h"
#include "state/services/platform_providers.h"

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

const QString kAdvice = QStringLiteral(
    "Measure at the same time of day, ideally first thing, before eating or training. Keep the tape flat against "
    "the skin and level all the way round — snug enough not to slide, not tight enough to press in. Take it twice; "
    "if the two differ by more than about half a centimetre, take a third.");

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) clear(l);
        delete item;
    }
}

QString longDate(const QDateTime& t) {
    const QDate d = t.toLocalTime().date();
    return shortDate(d) + QLatin1Char(' ') + QString::number(d.year());
}

QDateTime dayOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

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
    const qint64 d = day.daysTo(today);
    if (d < 1) return QStringLiteral("today");
    if (d == 1) return QStringLiteral("yesterday");
    if (d <= 13) return QString::number(d) + QStringLiteral(" days ago");
    if (d <= 59) return QString::number(std::lround(d / 7.0)) + QStringLiteral(" weeks ago");
    return QString::number(std::lround(d / 30.0)) + QStringLiteral(" months ago");
}

// --- RecordRow -------------------------------------------------------------------------------------------------

RecordRow::RecordRow(QWidget* parent)
    : QWidget(parent),
      title_(new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::text)),
      subtitle_(new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted)),
      trailing_(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      content_(new QWidget(this)) {
    setObjectName(QStringLiteral("recordRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    title_->setWordWrap(false);
    subtitle_->setWordWrap(false);
    trailing_->setWordWrap(false);
    for (QLabel* l : {title_, subtitle_, trailing_}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(title_);
    text->addWidget(subtitle_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(12, 6, 12, 6);
    row->addLayout(text, 1);
    row->addWidget(trailing_);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content_);
}

void RecordRow::setRecord(const MeasurementRecord& record, const std::optional<MeasurementRecord>& older,
                          const MeasurementDisplay& display) {
    record_ = record;
    title_->setText(record.valueSecondary ? display.format(record.value) + QStringLiteral(" / ") +
                                                display.formatWithUnit(*record.valueSecondary)
                                          : display.formatWithUnit(record.value));
    QString sub = longDate(dayOf(record.recordedAt));
    if (record.notes && !record.notes->isEmpty()) sub += QStringLiteral(" · ") + *record.notes;
    subtitle_->setText(subtitle_->fontMetrics().elidedText(sub, Qt::ElideRight, std::max(80, width() - 140)));
    subtitle_->setToolTip(sub);
    subtitle_->setProperty("fullText", sub);
    trailing_->setText(older ? display.formatDelta(record.value - older->value).trimmed() : QString());
    trailing_->setVisible(older.has_value());
    setAccessibleName(title_->text() + QStringLiteral(", ") + sub);
}

QString RecordRow::title() const { return title_->text(); }
QString RecordRow::subtitle() const { return subtitle_->property("fullText").toString(); }
QString RecordRow::trailing() const { return trailing_->isHidden() ? QString() : trailing_->text(); }

void RecordRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TvlPalette& pal = tvlPalette();
    if (offset_ < 0) {
        QColor behind = pal.danger;
        behind.setAlphaF(0.18f);
        p.fillRect(rect(), behind);
        paintIcon(p, QRectF(width() - 40, 0, 24, height()), icon(u"delete_outline"), pal.danger, 20);
    }
    if (showsFocus(*this)) {
        p.setPen(QPen(pal.accent, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void RecordRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressX_ = qRound(event->position().x());
    QWidget::mousePressEvent(event);
}

void RecordRow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressX_) return QWidget::mouseMoveEvent(event);
    offset_ = std::min(0, qRound(event->position().x()) - *pressX_);
    content_->move(offset_, 0);
    update();
}

void RecordRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressX_) return QWidget::mouseReleaseEvent(event);
    const int moved = offset_;
    pressX_.reset();
    offset_ = 0;
    content_->move(0, 0);
    update();
    if (moved <= -width() * kSwipeShare) {
        Q_EMIT deleted();
    } else if (moved > -8 && rect().contains(event->position().toPoint())) {
        Q_EMIT opened();
    }
}

void RecordRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Q_EMIT opened(); break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: Q_EMIT deleted(); break;
    default: return QWidget::keyPressEvent(event);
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
      history_(new QVBoxLayout) {
    setObjectName(QStringLiteral("measurementDetail"));
    fab_->setObjectName(QStringLiteral("recordButton"));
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
    column->addWidget(new StyledLabel(QStringLiteral("EVERY READING"), &TvlTextTheme::labelMedium,
                                      &TvlPalette::textSubtle, body));
    column->addWidget(historyMessage_);
    history_->setSpacing(2);
    column->addLayout(history_);
    column->addStretch();
    scroll->setWidget(body);
    auto* pageLayout = new QVBoxLayout(page_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(page_, 1);
    layout->addWidget(notFound_, 1);
    rebuild();
}

QStringList MeasurementDetailScreen::summaryTexts() const {
    QStringList out;
    for (QLabel* l : summary_->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->isVisibleTo(summary_)) out.append(l->text());
    return out;
}

QList<RecordRow*> MeasurementDetailScreen::rows() const {
    QList<RecordRow*> out;
    for (int i = 0; i < history_->count(); ++i)
        if (auto* r = qobject_cast<RecordRow*>(history_->itemAt(i)->widget())) out.append(r);
    return out;
}

QString MeasurementDetailScreen::historyMessage() const {
    return historyMessage_->isHidden() ? QString() : historyMessage_->text();
}

QString MeasurementDetailScreen::notFoundText() const { return notFound_->isHidden() ? QString() : notFound_->text(); }

void MeasurementDetailScreen::rebuild() {
    const AsyncValue<QList<MeasurementTrack>>& enabled = watch(measurementTracksProvider);
    const AsyncValue<QList<MeasurementTrack>>& all = watch(allMeasurementTracksProvider);
    const UnitSystem system = watch(unitSystemProvider);
    watch(dateRangeProvider);
    const MeasurementTrack* track = findTrack(enabled, uuid_);
    if (!track) track = findTrack(all, uuid_);
    if (!track) {
        track_.reset();
        appBar_->setTitle(QStringLiteral("Measurement"));
        page_->hide();
        fab_->hide();
        notFound_->show();
        notFound_->setText(enabled.isLoading() ? QStringLiteral("Loading…")
                                               : QStringLiteral("That measurement is no longer in your list."));
        return;
    }
    track_ = *track;
    notFound_->hide();
    page_->show();
    fab_->show();
    placeFab();
    const MeasurementDefinition& def = track->definition;
    const MeasurementDisplay display = displayFor(def, system);
    appBar_->setTitle(def.name);
    fab_->setAccessibleName(QStringLiteral("Record ") + def.name);

    // The summary: the latest reading of all time, then the stats of the range.
    auto* summary = static_cast<QVBoxLayout*>(summary_->layout());
    clear(summary);
    if (!track->latest) {
        summary->addWidget(new StyledLabel(QStringLiteral("No readings yet. Record one and it will appear here."),
                                           &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, summary_));
    } else {
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(6);
        auto* value = new StyledLabel(display.format(track->latest->value), &TvlTextTheme::headlineMedium,
                                      &TvlPalette::text, summary_);
        value->setObjectName(QStringLiteral("summaryValue"));
        value->setWordWrap(false);
        valueRow->addWidget(value, 0, Qt::AlignBottom);
        valueRow->addWidget(new StyledLabel(display.unitLabel(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted,
                                            summary_),
                            0, Qt::AlignBottom);
        valueRow->addStretch();
        summary->addLayout(valueRow);
        const QDate today = read(clockProvider)->today();
        summary->addWidget(new StyledLabel(
            QStringLiteral("Last recorded ") + relativeDay(dayOf(track->latest->recordedAt).date(), today),
            &TvlTextTheme::bodySmall, &TvlPalette::textMuted, summary_));
        auto* stats = new FlowLayout;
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
        if (const std::optional<double> change = s.change())
            stat(QStringLiteral("Change in range"), display.formatDelta(*change).trimmed(), {});
        if (const std::optional<double> slope = s.slopePerWeek())
            stat(QStringLiteral("Trend"), display.formatDelta(*slope).trimmed() + QStringLiteral(" / week"),
                 QStringLiteral("line fitted to ") + QString::number(s.size()) + QStringLiteral(" readings"));
        if (s.size() >= 2)
            stat(QStringLiteral("Range"),
                 display.format(*s.minValue()) + QStringLiteral("–") + display.formatWithUnit(*s.maxValue()), {});
        summary->addLayout(stats);
    }

    chart_->setSeries(track->series, display);

    // The bra size, on the chest and under-bust pages of a woman's profile.
    auto* bra = static_cast<QVBoxLayout*>(bra_->layout());
    clear(bra);
    bra_->hide();
    const auto& profile = watch(primaryProfileProvider).valueOrNull();
    const bool chestPage = def.builtinKey == QStringLiteral("chest") || def.builtinKey == QStringLiteral("chest_under");
    if (chestPage && profile && profile->has_value() && (*profile)->sex == SexValue::female && all.hasData()) {
        std::optional<double> chest, under;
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
    clear(how);
    const std::optional<MeasurementGuidance> guidance = guidanceFor(def.builtinKey);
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
        if (guidance->everyTime)
            guidanceLine(QStringLiteral("repeat"), QStringLiteral("Every time."), *guidance->everyTime, card, c);
        c->addWidget(new StyledLabel(kAdvice, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
        how->addWidget(card);
    }

    // Every reading, newest first.
    const AsyncValue<QList<MeasurementRecord>>& records = watch(measurementRecordsProvider(uuid_));
    QList<MeasurementRecord> newest;
    if (records.hasData()) {
        newest = records.value();
        std::reverse(newest.begin(), newest.end());
    }
    if (records.hasError() && !records.hasData()) {
        historyMessage_->setText(QStringLiteral("Could not load the history: ") + records.errorText());
    } else if (!records.hasData()) {
        historyMessage_->setText(QStringLiteral("Loading…"));
    } else if (newest.isEmpty()) {
        historyMessage_->setText(QStringLiteral("Nothing recorded yet."));
    }
    historyMessage_->setVisible(newest.isEmpty());
    QHash<QString, RecordRow*> kept;
    int at = 0;
    for (qsizetype i = 0; i < newest.size(); ++i) {
        const MeasurementRecord& r = newest[i];
        RecordRow* row = rows_.take(r.uuid);
        if (!row) {
            row = new RecordRow(page_);
            connect(row, &RecordRow::opened, this, [this, row] { openSheet(row->record()); });
            connect(row, &RecordRow::deleted, this, [this, row] {
                const ProgressActions actions = read(progressActionsProvider);
                const QString recordUuid = row->record().uuid;
                runAction(OverlayHost::of(this), {}, [=] { return actions.deleteRecord(recordUuid); });
            });
        }
        row->setRecord(r, i + 1 < newest.size() ? std::optional<MeasurementRecord>(newest[i + 1]) : std::nullopt,
                       display);
        if (history_->indexOf(row) != at) history_->insertWidget(at, row);
        ++at;
        kept.insert(r.uuid, row);
    }
    for (RecordRow* gone : std::as_const(rows_)) {
        history_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    rows_ = kept;
}

void MeasurementDetailScreen::openSheet(std::optional<MeasurementRecord> record) {
    if (!track_) return;
    if (record) {
        LogMeasurementSheet::open(scope(), this, track_->definition, record->value, record->valueSecondary,
                                  dayOf(record->recordedAt));
        return;
    }
    const std::optional<MeasurementRecord>& latest = track_->latest;
    LogMeasurementSheet::open(scope(), this, track_->definition,
                              latest ? std::optional<double>(latest->value) : std::nullopt,
                              latest ? latest->valueSecondary : std::nullopt);
}

void MeasurementDetailScreen::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    placeFab();
}

void MeasurementDetailScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    offerBack(this, appBar_);
    placeFab();
}

void MeasurementDetailScreen::placeFab() { placeFloatingButton(fab_, this); }

}  // namespace tvl
