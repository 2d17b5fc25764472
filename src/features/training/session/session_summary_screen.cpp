/*
 * Lays out the summary of one workout and fills it from the watched session. The constructor makes
 * the fixed frame, and rebuild() picks between spinner, message and content and passes a usable
 * session to showDetail(). That method refreshes the duration each time but recreates the record
 * and exercise lines only when the session or the unit system differs from the copy in shown_. The
 * records come in through the constructor, while the other figures are worked out from the
 * session. The muscle map and the photo section get the scope and the uuid and are not touched
 * again here.
 */
#include "features/training/session/session_summary_screen.h"

#include "features/common/write_action.h"
#include "features/training/session/session_dialogs.h"
#include "features/training/session/session_muscle_map.h"
#include "features/training/session/session_widgets.h"
#include "features/training/session/summary_texts.h"
#include "features/training/session/workout_photos.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/workout_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kSummaryMaxWidth = 720;

MeasurementDisplay summaryDistanceDisplay(UnitSystem units) {
    return MeasurementDisplay(QStringLiteral("distance"), QStringLiteral("km"), units);
}

// A figure of the summary: a small capital label, the value large, and an optional note under it.
QLabel* summaryFigure(FlowLayout* flow, const QString& label, const QString& name, QWidget* parent,
                      QLabel** note = nullptr) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new SectionLabel(label.toUpper(), box));
    auto* value = new StyledLabel(QString(), &TvlTextTheme::headlineSmall, &TvlPalette::text, box);
    value->setObjectName(name);
    value->setWordWrap(false);
    column->addWidget(value);
    // note is an out parameter and may be null, in which case no second label is made. Only the
    // volume figure passes one; its label is named summaryVolumeNote.
    if (note) {
        *note = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, box);
        (*note)->setObjectName(name + QStringLiteral("Note"));
        (*note)->setWordWrap(false);
        column->addWidget(*note);
    }
    flow->addWidget(box);
    return value;
}

// Takes items at index keep until only keep remain: with 5 items and keep 2, index 2 is taken
// three times. A widget is hidden first because deleteLater leaves it alive until the event loop
// runs, and it would otherwise stay visible outside the layout. takeAt hands over the item, so it
// is deleted here.
void clearColumn(QVBoxLayout* column, int keep = 0) {
    while (column->count() > keep) {
        QLayoutItem* item = column->takeAt(keep);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace

SessionSummaryScreen::SessionSummaryScreen(ProviderScope& scope, QString sessionUuid, QList<NewRecord> records,
                                           bool fromHistory, QWidget* parent)
    : ConsumerWidget(scope, parent),
      sessionUuid_(std::move(sessionUuid)),
      records_(std::move(records)),
      fromHistory_(fromHistory) {
    setObjectName(QStringLiteral("sessionSummaryScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(fromHistory_ ? QStringLiteral("Workout") : QStringLiteral("Workout complete"), this);
    bar_->setObjectName(QStringLiteral("summaryAppBar"));
    if (fromHistory_) {
        // Pops only while this page is on top, so a late click cannot close a different page.
        bar_->setBackAction([this] {
            if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
        });
    }
    renameAction_ = bar_->addAction(icon(u"edit"), QStringLiteral("Rename this workout"), [this] { rename(); });
    renameAction_->setObjectName(QStringLiteral("summaryRename"));
    if (!fromHistory_) {
        // done_ exists only after a live finish. It stays null for a page opened from the history,
        // so any new use has to test it.
        done_ = new TvlButton(QStringLiteral("Done"), TvlButton::Variant::text);
        done_->setObjectName(QStringLiteral("summaryDone"));
        bar_->addTrailingWidget(done_);
        connect(done_, &QPushButton::clicked, this, &SessionSummaryScreen::done);
    }
    outer->addWidget(bar_);

    spinner_ = new CircularProgress(32, this);
    spinner_->setObjectName(QStringLiteral("summaryLoading"));
    outer->addWidget(spinner_, 1, Qt::AlignCenter);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, this);
    message_->setObjectName(QStringLiteral("summaryMessage"));
    message_->setAlignment(Qt::AlignCenter);
    outer->addWidget(message_, 1);

    QScrollArea* scroll = pageScroll(QStringLiteral("summaryScroll"), this);
    // The member is a plain QWidget, enough for showing and hiding. The typed local is kept
    // because setWidget below needs a QScrollArea.
    scroll_ = scroll;
    auto* page = new QWidget(scroll);
    QVBoxLayout* column = centredColumn(page, kSummaryMaxWidth, {16, 16, 16, 0});
    QWidget* content = column->parentWidget();

    // The figures.
    auto* numbers = new TvlCard(content);
    numbers->setObjectName(QStringLiteral("summaryNumbers"));
    numbers->setPadding(16);
    auto* figures = new QWidget(numbers);
    auto* flow = new FlowLayout(figures, 32, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    duration_ = summaryFigure(flow, QStringLiteral("Duration"), QStringLiteral("summaryDuration"), figures);
    exercises_ = summaryFigure(flow, QStringLiteral("Exercises"), QStringLiteral("summaryExercises"), figures);
    sets_ = summaryFigure(flow, QStringLiteral("Working sets"), QStringLiteral("summarySets"), figures);
    volume_ = summaryFigure(flow, QStringLiteral("Volume"), QStringLiteral("summaryVolume"), figures, &volumeNote_);
    numbers->contentLayout()->addWidget(figures);
    column->addWidget(numbers);

    // The records the finish produced; they do not change while the page is shown.
    recordsPanel_ = new AccentPanel(0.10, 0.35, content);
    recordsPanel_->setObjectName(QStringLiteral("summaryRecords"));
    // Left empty here. showDetail() fills it, because the text of a broken record depends on the
    // mass unit and has to be written again when that changes.
    recordsColumn_ = new QVBoxLayout(recordsPanel_);
    recordsColumn_->setContentsMargins(16, 12, 16, 12);
    recordsColumn_->setSpacing(6);
    column->addSpacing(12);
    column->addWidget(recordsPanel_);
    recordsPanel_->setVisible(!records_.isEmpty());

    column->addSpacing(16);
    column->addWidget(new SectionLabel(QStringLiteral("WHAT YOU DID"), content));
    column->addSpacing(8);
    lines_ = new QWidget(content);
    lines_->setObjectName(QStringLiteral("summaryLines"));
    linesColumn_ = new QVBoxLayout(lines_);
    linesColumn_->setContentsMargins(0, 0, 0, 0);
    linesColumn_->setSpacing(8);
    column->addWidget(lines_);
    column->addSpacing(16);
    // This section and the photos below receive the scope and the uuid, not a detail, so rebuild()
    // has nothing to pass on to them.
    column->addWidget(new SessionMuscleMap(scope, sessionUuid_, content));
    column->addSpacing(20);
    column->addWidget(new WorkoutPhotosSection(scope, sessionUuid_, content));
    column->addSpacing(32);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    rebuild();
}

// Runs from the constructor and again when the unit system or the session changes. An error takes
// precedence: it hides the content and the rename action even if a session is still at hand, and
// its text can be selected for copying.
void SessionSummaryScreen::rebuild() {
    const UnitSystem units = watch(unitSystemProvider);
    const AsyncValue<std::optional<SessionDetail>>& value = watch(sessionDetailProvider(sessionUuid_));
    // Two levels have to be present: loaded data, and a session inside it. Data without a session
    // leads to the message that it no longer exists.
    const SessionDetail* detail = value.hasData() && value.value() ? &*value.value() : nullptr;
    // Only a page from the history shows the session's name as its title. After a finish the bar
    // keeps Workout complete, even when the workout is renamed.
    if (fromHistory_) {
        bar_->setTitle(detail && detail->session.name ? *detail->session.name : QStringLiteral("Workout"));
    }
    renameAction_->setVisible(detail != nullptr && !value.hasError());
    spinner_->setVisible(value.isLoading());
    QString message;
    if (value.hasError()) {
        message = value.errorText();
    } else if (value.hasData() && !detail) {
        message = QStringLiteral("This session no longer exists.");
    }
    message_->setText(message);
    message_->setTextInteractionFlags(value.hasError() ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                       : Qt::NoTextInteraction);
    message_->setVisible(!message.isEmpty());
    scroll_->setVisible(detail != nullptr && !value.hasError());
    if (detail && !value.hasError()) showDetail(*detail, units);
}

// Expects a session that loaded without an error. The duration is set before the early return
// because it depends on the clock as well as on the session; everything after that return depends
// only on the session, the units and the fixed records.
void SessionSummaryScreen::showDetail(const SessionDetail& detail, UnitSystem units) {
    const MeasurementDisplay mass = MeasurementDisplay::forMass(units);
    const MeasurementDisplay distance = summaryDistanceDisplay(units);
    // The duration of an open session runs on; a finished one (the usual case) is worked out once per change.
    duration_->setText(QString::number(summaryMinutes(detail, read(clockProvider)->nowMs())) + QStringLiteral(" min"));
    // shown_ holds a copy of the session, so the comparison is with what was last drawn and not
    // with the provider's current value. The units belong in the test too: switching them leaves
    // the session equal but makes each mass and distance text out of date. Without this return,
    // each rebuild would recreate the lines.
    if (shown_ && shown_->first == detail && shown_->second == units) return;
    shown_ = std::pair(detail, units);

    exercises_->setText(QString::number(detail.exercises.size()));
    sets_->setText(QString::number(detail.completedSets()));
    const double volume = detail.totalVolumeKg();
    // A total of exactly 0 shows a dash, and the note that explains the figure is hidden with it.
    volume_->setText(volume == 0 ? QStringLiteral("\u2014") : mass.formatWithUnit(volume));
    volumeNote_->setText(QStringLiteral("load \u00d7 reps, working sets only"));
    volumeNote_->setVisible(volume != 0);

    clearColumn(recordsColumn_);
    if (!records_.isEmpty()) {
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(glyphLabel(QStringLiteral("emoji_events_outlined"), &TvlPalette::accent, 18, recordsPanel_));
        auto* heading = new StyledLabel(recordsHeading(records_), &TvlTextTheme::titleSmall, &TvlPalette::accent,
                                        recordsPanel_);
        heading->setObjectName(QStringLiteral("summaryRecordsHeading"));
        head->addWidget(heading, 1);
        recordsColumn_->addLayout(head);
        for (const NewRecord& record : records_) {
            // A record without a previous value gets no line of its own. With three records, one
            // of them lacking a previous value, two lines are made here. firstRecordsText then
            // gets the whole list and adds at most one closing line.
            if (!record.previousValue) continue;
            auto* line = new StyledLabel(brokenRecordText(record, mass), &TvlTextTheme::bodyMedium, &TvlPalette::text,
                                         recordsPanel_);
            line->setObjectName(QStringLiteral("summaryRecord"));
            recordsColumn_->addWidget(line);
        }
        if (const QString first = firstRecordsText(records_); !first.isEmpty()) {
            auto* line = new StyledLabel(first, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, recordsPanel_);
            line->setObjectName(QStringLiteral("summaryFirstRecords"));
            recordsColumn_->addWidget(line);
        }
    }

    clearColumn(linesColumn_);
    for (const SessionExercise& exercise : detail.exercises) {
        const QString text = exerciseLineText(exercise, mass, distance);
        // An exercise whose text is empty is left out of the list but still counts in the figure
        // above: with four exercises and one empty text, the figure says 4 and three lines follow.
        if (text.isEmpty()) continue;
        auto* line = new QWidget(lines_);
        line->setObjectName(QStringLiteral("summaryLine"));
        auto* lineColumn = new QVBoxLayout(line);
        lineColumn->setContentsMargins(0, 0, 0, 0);
        lineColumn->setSpacing(2);
        auto* name = new StyledLabel(exercise.exercise.name, &TvlTextTheme::bodyLarge, &TvlPalette::text, line);
        name->setObjectName(QStringLiteral("summaryLineName"));
        lineColumn->addWidget(name);
        auto* sets = new StyledLabel(text, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, line);
        sets->setObjectName(QStringLiteral("summaryLineSets"));
        lineColumn->addWidget(sets);
        linesColumn_->addWidget(line);
    }
}

void SessionSummaryScreen::rename() {
    const auto& value = read(sessionDetailProvider(sessionUuid_));
    if (!value.hasData() || !value.value()) return;
    QPointer<SessionSummaryScreen> self(this);
    // The callback may outlive the page, so it tests self before use. The action closure takes its
    // own copies of the uuid and the name, since the callback's parameter is gone once it returns.
    showRenameSessionDialog(this, value.value()->session.name.value_or(QString()), [self](std::optional<QString> name) {
        if (!self || !name) return;
        std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
        runAction(OverlayHost::of(self), {self->renameAction_},
                  [actions, session = self->sessionUuid_, name = *name] { return actions->rename(session, name); });
    });
}

// The stack is held in a local, so the loop touches no member of this page after the first pop may
// have removed it. At depth 0 the loop ends and the base page stays.
void SessionSummaryScreen::done() {
    PageStack* stack = PageStack::of(this);
    if (!stack) return;
    while (stack->depth() > 0) stack->pop();
}

}  // namespace tvl
