/*
 * Shows the tracked measurements as cards and turns typed readings and flipped switches into
 * writes through ProgressActions. MeasurementsTab::rebuild() reads the providers, picks one of
 * four stacked pages and gives each listed track to a TrackCard, which passes the definition on to
 * its InlineRecord. MeasurementTracksSheet::rebuild() does the same with switch rows, from the
 * list that also holds switched-off measurements. Both keep their row widgets in a hash by
 * definition uuid, so a rebuild updates the existing widgets instead of replacing them, and a
 * half-typed reading survives it.
 */
#include "features/progress/measurements_tab.h"

#include "features/common/line_chart.h"
#include "features/common/range_selector.h"
#include "features/common/write_action.h"
#include "features/progress/log_measurement_sheet.h"
#include "features/progress/measurement_detail_screen.h"
#include "features/progress/progress_screen.h"
#include "platform/futures.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// TrackCard fixes its sparkline at this size, so width the card gains goes to the text column, the
// one part of the row with a stretch factor.
constexpr int kSparkWidth = 84;
constexpr int kSparkHeight = 34;

// The page comes back without a parent, so the caller must add it to a stack or layout that takes
// it over. The layout makes `inner` a child of the page, and the equal stretches above and below
// keep it in the middle at its own width.
QWidget* centred(QWidget* inner) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addStretch();
    l->addWidget(inner, 0, Qt::AlignHCenter);
    l->addStretch();
    return page;
}

}  // namespace

// With higherIsBetter false, a change of -0.5 gives success and +0.5 gives warning; with true the
// two swap. Without a direction either one is muted.
QColor deltaColour(std::optional<bool> higherIsBetter, double change) {
    const TvlPalette& p = tvlPalette();
    if (!higherIsBetter || change == 0) return p.textMuted;
    const bool good = *higherIsBetter ? change > 0 : change < 0;
    return good ? p.success : p.warning;
}

// --- InlineRecord ----------------------------------------------------------------------------------------------

InlineRecord::InlineRecord(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope), field_(readingField(this)),
      unit_(new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this)) {
    setObjectName(QStringLiteral("inlineRecord"));
    field_->setObjectName(QStringLiteral("inlineField"));
    field_->setPlaceholderText(QStringLiteral("Add"));
    field_->setAlignment(Qt::AlignRight);
    field_->setFixedWidth(kFieldWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(field_);
    row->addWidget(unit_);
    // returnPressed covers both the main Return key and the keypad's Enter, and it is the sole way
    // into submit().
    connect(field_, &QLineEdit::returnPressed, this, &InlineRecord::submit);
}

// QLineEdit ignores Return after emitting returnPressed, so the key travels up to this widget once
// submit() has already run. Accepting it ends the journey here; other keys take the normal route.
void InlineRecord::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs on each refresh of the card, also while somebody is typing, so it leaves the field's text
// alone. submit() reads the definition stored here, which makes it the one the next Enter records
// against.
void InlineRecord::setTrack(const MeasurementDefinition& definition, const QString& unitLabel) {
    definition_ = definition;
    unit_->setText(unitLabel);
    field_->setAccessibleName(QStringLiteral("Today's ") + definition.name);
}

// Takes the text through parsing, the plausibility check and conversion to the stored unit, then
// starts one write and follows it to its end. Text that doesn't parse stays in the field and
// nothing is written.
void InlineRecord::submit() {
    const std::optional<double> value = parseReading(field_->text());
    // Written as !(value > 0) so that zero, negatives and NaN are all turned away. saving_ drops a
    // second Enter while the first write is still running, which would otherwise record the
    // reading twice.
    if (!value || !(*value > 0) || saving_) return;
    // The number was typed in the unit shown beside the field, so the same unit system has to
    // interpret it: the plausibility check takes the figure as typed, and toCanonical() converts
    // it for storage.
    const MeasurementDisplay display = displayFor(definition_, scope_.read(unitSystemProvider));
    // An implausible figure is refused as any other unreadable one is, with the reason as the field's tool tip.
    const QString implausible = implausibleReadingText(definition_, display, *value);
    // Set before the test on purpose: for a plausible figure the text is empty, which clears the
    // reason left by an earlier refusal.
    field_->setToolTip(implausible);
    if (!implausible.isEmpty()) return;
    // From here on `done` must run exactly once, on success or failure, or the field would refuse
    // every later Enter.
    saving_ = true;
    const ProgressActions actions = scope_.read(progressActionsProvider);
    const QString uuid = definition_.uuid;
    const double canonical = display.toCanonical(*value);
    // The time comes from clockProvider rather than the system clock, so a scope with another
    // clock also decides the time of the reading.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(scope_.read(clockProvider)->nowMs());
    QPointer<InlineRecord> self(this);
    // The card may be removed while the write is running, hence the QPointer check before any
    // member is touched. A failed write keeps the text, so the same reading can be sent again with
    // Enter.
    const auto done = [self](bool ok) {
        if (!self) return;
        self->saving_ = false;
        if (ok) self->field_->clear();
        // After the write helper has enabled the field again.
        QTimer::singleShot(0, self, [self] {
            if (self) self->field_->setFocus(Qt::OtherFocusReason);
        });
    };
    // The write starts here, once. The future is then shared by two observers: runAction() gets a
    // lambda that merely returns it, and whenDone() watches it for the flag. Calling record()
    // inside the lambda as well would store the reading twice.
    const QFuture<void> write = actions.record(uuid, now, canonical);
    // The helper disables the field while the write runs and reports a failure; the flag follows either end.
    runAction(OverlayHost::of(this), {field_}, [write] { return write; });
    whenDone(write, this, [done] { done(true); }, [done](std::exception_ptr) { done(false); });
}

// --- TrackCard -------------------------------------------------------------------------------------------------

TrackCard::TrackCard(ProviderScope& scope, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      card_(new TvlCard(this)),
      name_(new ElidedLabel(QString(), &TvlTextTheme::titleSmall, &TvlPalette::text)),
      value_(new ElidedLabel(QString(), &TvlTextTheme::headlineSmall, &TvlPalette::text)),
      unit_(new ElidedLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted)),
      change_(new QLabel),
      spark_(new Sparkline),
      inline_(new InlineRecord(scope)),
      record_(new IconButton(icon(u"add"), QString())) {
    setObjectName(QStringLiteral("trackCard"));
    // The whole card opens the detail page, so child widgets that handle their own clicks or keys
    // have to keep them from reaching it.
    card_->setClickable(true);
    connect(card_, &TvlCard::clicked, this, &TrackCard::openDetail);
    name_->setObjectName(QStringLiteral("trackName"));
    value_->setObjectName(QStringLiteral("trackValue"));
    change_->setObjectName(QStringLiteral("trackChange"));
    // Plain text keeps the formatted change from being interpreted as rich text, which QLabel
    // would otherwise detect by itself.
    change_->setTextFormat(Qt::PlainText);
    record_->setObjectName(QStringLiteral("trackRecord"));
    spark_->setFixedSize(kSparkWidth, kSparkHeight);
    // The figure and its unit are short and never cut: the name gives way first.
    value_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    unit_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name_);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(value_, 0, Qt::AlignBottom);
    figures->addWidget(unit_, 0, Qt::AlignBottom);
    figures->addWidget(change_, 0, Qt::AlignBottom);
    figures->addStretch();
    text->addLayout(figures);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The stretch of 1 gives the text column all spare width; the sparkline, the field and the
    // button keep their own sizes at the right edge.
    row->addLayout(text, 1);
    row->addWidget(spark_, 0, Qt::AlignVCenter);
    row->addWidget(inline_, 0, Qt::AlignVCenter);
    row->addWidget(record_, 0, Qt::AlignVCenter);
    card_->contentLayout()->addLayout(row);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);

    // Reads track_ at the moment of the click, so the sheet starts from the newest reading the
    // card was given. The second value matters for paired measurements; without a latest reading
    // both are passed as nullopt.
    connect(record_, &QAbstractButton::clicked, this, [this] {
        const std::optional<MeasurementRecord>& latest = track_.latest;
        LogMeasurementSheet::open(scope_, this, track_.definition,
                                  latest ? std::optional<double>(latest->value) : std::nullopt,
                                  latest ? latest->valueSecondary : std::nullopt);
    });
    // applyTextStyle() and setSeries() are handed colours already taken from the palette, so a
    // theme change needs a full setTrack() with the stored track to fetch them anew.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { setTrack(track_, system_); });
}

// Puts a whole track on the card and may be called any number of times: from the tab's rebuild(),
// and from the theme handler with the card's own stored values. Every label that depends on the
// track has to be set on both paths below, since the card is reused and would otherwise show what
// the previous call left.
void TrackCard::setTrack(const MeasurementTrack& track, UnitSystem system) {
    track_ = track;
    system_ = system;
    const MeasurementDisplay display = displayFor(track.definition, system);
    // name_, value_ and unit_ are declared as QLabel but created as ElidedLabel in the
    // constructor, which is what makes these casts valid. setFullText() keeps the uncut text that
    // valueText() returns.
    static_cast<ElidedLabel*>(name_)->setFullText(track.definition.name);
    if (!track.latest) {
        static_cast<ElidedLabel*>(value_)->setFullText(QStringLiteral("Not recorded yet"));
        // The same label carries either a sentence or a figure, so each branch sets its own style;
        // without that, a first reading would keep the small muted look of the sentence.
        applyTextStyle(*value_, tvlText().bodyMedium, tvlPalette().textMuted);
        unit_->hide();
    } else {
        static_cast<ElidedLabel*>(value_)->setFullText(display.format(track.latest->value));
        applyTextStyle(*value_, tvlText().headlineSmall, tvlPalette().text);
        static_cast<ElidedLabel*>(unit_)->setFullText(display.unitLabel());
        unit_->show();
    }
    // The change belongs to the series, while `latest` is held separately and can exist when the
    // series is empty. The label therefore shows only when both are there; otherwise it is hidden
    // and its old text doesn't matter.
    const std::optional<double> change = track.series.change();
    change_->setVisible(track.latest && change.has_value());
    if (change) {
        change_->setText(display.formatDelta(*change));
        applyTextStyle(*change_, tvlText().bodySmall, deltaColour(track.definition.higherIsBetter, *change));
    }
    const TvlPalette& p = tvlPalette();
    spark_->setSeries(track.series, p.accent, p.border);
    inline_->setTrack(track.definition, display.unitLabel());
    record_->setToolTip(QStringLiteral("Record ") + track.definition.name);
    record_->setAccessibleName(record_->toolTip());
    card_->setAccessibleName(track.definition.name);
    // Needed here as well as on resize, because a new definition can change whether the
    // measurement is paired.
    placeInline();
}

QString TrackCard::valueText() const { return static_cast<ElidedLabel*>(value_)->fullText(); }

void TrackCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInline();
}

// Decides on the width inside the card's padding, not the card's own. With a padding of 16 on each
// side, a contents width of 492 leaves 460 and shows the field, while 491 leaves 459 and hides it.
// Blood pressure never gets the field, since InlineRecord sends a single number; the record button
// remains for it at any width.
void TrackCard::placeInline() {
    const int content = card_->contentsRect().width() - 2 * card_->padding();
    const bool paired = track_.definition.quantityKind == QStringLiteral("bloodPressure");
    inline_->setVisible(!paired && content >= kInlineFromWidth);
}

void TrackCard::openDetail() {
    // Outside a page stack the click does nothing.
    if (PageStack* stack = PageStack::of(this)) stack->push(new MeasurementDetailScreen(scope_, track_.definition.uuid));
}

// --- MeasurementsTab -------------------------------------------------------------------------------------------

MeasurementsTab::MeasurementsTab(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("measurementsTab"));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("measurementsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);
    // The range selector and the header sit above the state stack, so they stay visible while the
    // measurements load, fail or are empty.
    column->addWidget(new RangeSelector(scope, body));
    column->addWidget(new BodyMetricsHeader(scope, body));
    // The pages go into a stack that already has its widget: one added to a stack without a widget is shown as a
    // window of its own.
    auto* statesBox = new QWidget(body);
    states_ = new QStackedLayout(statesBox);

    // The four pages are built once and kept; rebuild() only switches between them, and
    // shownState() compares against these pointers.
    loading_ = centred(new CircularProgress);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    message_->setObjectName(QStringLiteral("measurementsMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messagePage_ = centred(message_);

    auto* empty = new EmptyState(QString(), QString(), QStringLiteral("No measurements are switched on yet."));
    empty->setObjectName(QStringLiteral("measurementsEmpty"));
    empty->setPartNames(QStringLiteral("measurementsEmpty"));
    auto* chooseEmpty = new TvlButton(QStringLiteral("Choose measurements"), TvlButton::Variant::filled);
    chooseEmpty->setObjectName(QStringLiteral("chooseMeasurements"));
    chooseEmpty->setGlyph(icon(u"tune"));
    connect(chooseEmpty, &QPushButton::clicked, this, [this] { showMeasurementTracksSheet(this->scope(), this); });
    empty->addAction(chooseEmpty);
    emptyPage_ = centred(empty);

    cardsPage_ = new QWidget;
    list_ = new QVBoxLayout(cardsPage_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    choose_ = new TvlButton(QStringLiteral("Measurements you track"), TvlButton::Variant::outlined, cardsPage_);
    choose_->setObjectName(QStringLiteral("chooseTracksRow"));
    choose_->setGlyph(icon(u"tune"));
    choose_->setMinimumHeight(TvlButton::standardHeight);
    connect(choose_, &QPushButton::clicked, this, [this] { showMeasurementTracksSheet(this->scope(), this); });
    // choose_ and the stretch are the fixed tail of list_. rebuild() inserts cards by index from
    // 0, which keeps both behind the last card.
    list_->addWidget(choose_);
    // A short list stays at the top rather than stretching its cards over the window.
    list_->addStretch(1);

    states_->addWidget(loading_);
    states_->addWidget(messagePage_);
    states_->addWidget(emptyPage_);
    states_->addWidget(cardsPage_);
    column->addWidget(statesBox, 1);
    scroll->setWidget(body);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The first build has to come last, because it uses choose_, message_ and the pages already in
    // the stack.
    rebuild();
}

QString MeasurementsTab::shownState() const {
    QWidget* w = states_->currentWidget();
    if (w == loading_) return QStringLiteral("loading");
    if (w == messagePage_) return QStringLiteral("error");
    if (w == emptyPage_) return QStringLiteral("empty");
    return QStringLiteral("cards");
}

QString MeasurementsTab::message() const { return message_->text(); }

// Walks the layout rather than shown_, because the hash has no order and the layout has the one on
// screen. The button fails the cast, and the stretch has no widget, which the cast turns into null
// too.
QList<TrackCard*> MeasurementsTab::cards() const {
    QList<TrackCard*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* c = qobject_cast<TrackCard*>(list_->itemAt(i)->widget())) out.append(c);
    return out;
}

// Moves the tab to the state of its providers. All three are watched before the first early
// return, so the subscriptions don't depend on which page ends up showing.
void MeasurementsTab::rebuild() {
    const AsyncValue<QList<MeasurementTrack>>& tracks = watch(measurementTracksProvider);
    const UnitSystem system = watch(unitSystemProvider);
    const AsyncValue<QList<MeasurementTrack>>& all = watch(allMeasurementTracksProvider);
    // With 12 measurements of which 5 are enabled, the button reads "7 more you can track". As
    // long as the full list has no data the count stays 0 and the plain label is used.
    int hidden = 0;
    if (all.hasData())
        for (const MeasurementTrack& t : all.value()) hidden += t.definition.enabled ? 0 : 1;
    choose_->setText(hidden == 0 ? QStringLiteral("Measurements you track")
                                 : QString::number(hidden) + QStringLiteral(" more you can track"));

    // An error counts only when there is no data to show: after a failed refresh that still has
    // its earlier list, the cards stay up.
    if (tracks.hasError() && !tracks.hasData()) {
        message_->setText(QStringLiteral("Could not load measurements: ") + tracks.errorText());
        states_->setCurrentWidget(messagePage_);
        return;
    }
    if (!tracks.hasData()) {
        states_->setCurrentWidget(loading_);
        return;
    }
    const QList<MeasurementTrack>& list = tracks.value();
    if (list.isEmpty()) {
        states_->setCurrentWidget(emptyPage_);
        return;
    }
    // Matches new tracks to existing cards by uuid. Each card used is taken out of shown_, so
    // whatever is left there after the loop belongs to measurements no longer listed.
    QHash<QString, TrackCard*> kept;
    int at = 0;
    for (const MeasurementTrack& t : list) {
        TrackCard* card = shown_.take(t.definition.uuid);
        if (!card) card = new TrackCard(scope(), cardsPage_);
        card->setTrack(t, system);
        // Positions below `at` are already final, so a card that has to move always comes from
        // further down, and taking it out doesn't shift the target index. Going from A, B, C to C,
        // A, B moves only C to 0; A and B are then found at 1 and 2. A new card has index -1 and
        // is always inserted.
        if (list_->indexOf(card) != at) list_->insertWidget(at, card);
        ++at;
        kept.insert(t.definition.uuid, card);
    }
    for (TrackCard* gone : std::as_const(shown_)) {
        list_->removeWidget(gone);
        // deleteLater() waits for the event loop, so the card is hidden at once; out of the layout
        // but still a child of the page, it would otherwise stay painted over the others.
        gone->hide();
        gone->deleteLater();
    }
    shown_ = kept;
    states_->setCurrentWidget(cardsPage_);
}

// --- MeasurementTracksSheet ------------------------------------------------------------------------------------

MeasurementTracksSheet::MeasurementTracksSheet(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent),
      title_(new StyledLabel(QStringLiteral("Measurements you track"), &TvlTextTheme::titleLarge, &TvlPalette::text,
                             this)),
      summary_(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this)),
      rows_(new QVBoxLayout) {
    setObjectName(QStringLiteral("tracksSheet"));
    summary_->setObjectName(QStringLiteral("tracksSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addWidget(title_);
    column->addWidget(summary_);
    rows_->setSpacing(0);
    column->addLayout(rows_);
    // rebuild() fills rows_ and both labels, so it runs after the layout is complete.
    rebuild();
}

QString MeasurementTracksSheet::summary() const { return summary_->text(); }

QWidget* MeasurementTracksSheet::switchFor(const QString& definitionUuid) const {
    return switches_.value(definitionUuid);
}

// Without data the sheet shows nothing or the error, and existing rows are left as they are. With
// data it updates, adds, reorders and removes rows by uuid, as the tab does with its cards.
void MeasurementTracksSheet::rebuild() {
    const AsyncValue<QList<MeasurementTrack>>& all = watch(allMeasurementTracksProvider);
    if (!all.hasData()) {
        // The title makes way for the error message; the show() below brings it back once data
        // arrives.
        title_->setVisible(!all.hasError());
        summary_->setText(all.hasError() ? QStringLiteral("Could not load your measurements: ") + all.errorText()
                                         : QString());
        return;
    }
    title_->show();
    const QList<MeasurementTrack>& tracks = all.value();
    int on = 0;
    for (const MeasurementTrack& t : tracks) on += t.definition.enabled ? 1 : 0;
    summary_->setText(QString::number(on) + QStringLiteral(" of ") + QString::number(tracks.size()) +
                      QStringLiteral(" switched on. Turning one off keeps every reading you have taken — switch it "
                                     "back on and the whole history comes with it."));
    QHash<QString, QWidget*> kept;
    int at = 0;
    for (const MeasurementTrack& t : tracks) {
        const qsizetype n = t.series.size();
        // An empty series has two meanings: with a latest reading the chosen range merely holds
        // none, without one nothing was ever recorded. Otherwise 1 gives "1 reading kept" and 5
        // gives "5 readings kept".
        const QString subtitle = n == 0 ? (t.latest ? QStringLiteral("No readings in this range") : QStringLiteral("No readings yet"))
                                        : QString::number(n) + (n == 1 ? QStringLiteral(" reading") : QStringLiteral(" readings")) +
                                              QStringLiteral(" kept");
        // The hash stores plain QWidget pointers, but only SwitchRow objects are ever put in, by
        // the insert at the end of this loop.
        auto* row = static_cast<SwitchRow*>(switches_.take(t.definition.uuid));
        if (!row) {
            row = new SwitchRow(t.definition.name, subtitle, this);
            row->setObjectName(QStringLiteral("trackSwitch"));
            const QString uuid = t.definition.uuid;
            ProviderScope* s = &scope();
            // Connected only when the row is created; doing it on each rebuild would send one
            // write per past rebuild for a single flip. The uuid is copied, since the track
            // belongs to the provider's list and may be gone by the time the switch is used.
            connect(row, &SwitchRow::toggled, this, [this, s, uuid](bool enabled) {
                const ProgressActions actions = s->read(progressActionsProvider);
                runAction(OverlayHost::of(this), {}, [=] { return actions.setMeasurementEnabled(uuid, enabled); });
            });
        }
        row->setTitle(t.definition.name);
        row->setSubtitle(subtitle);
        {
            // setChecked() would emit toggled for a change that came from the data, and the
            // handler above would write that value straight back.
            const QSignalBlocker quiet(row);
            row->setChecked(t.definition.enabled);
        }
        // Same reordering as for the cards: rows before `at` are settled, so a moved row always
        // comes from a later place.
        if (rows_->indexOf(row) != at) rows_->insertWidget(at, row);
        ++at;
        kept.insert(t.definition.uuid, row);
    }
    for (QWidget* gone : std::as_const(switches_)) {
        rows_->removeWidget(gone);
        gone->deleteLater();
    }
    switches_ = kept;
}

// Both buttons of the tab open the sheet through here. It is created without a parent and handed
// to the overlay host found from `from`.
BottomSheet* showMeasurementTracksSheet(ProviderScope& scope, QWidget* from) {
    auto* sheet = new MeasurementTracksSheet(scope);
    return OverlayHost::of(from).showBottomSheet(sheet);
}

}  // namespace tvl
