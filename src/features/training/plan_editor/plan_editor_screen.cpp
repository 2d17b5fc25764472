/*
 * Shows one plan as an editable page and turns its taps into repository writes. Data runs
 * downwards: rebuild() watches the plan, showPlan() gives each day to a PlanDayCard, and setDay()
 * spreads the day's exercises over group blocks and rows. Control runs back up: rows and cards
 * call the editor, whose write() runs a job on the repository. No widget is changed by hand after
 * a write; the new state arrives with the next rebuild(). Menus and dialogs answer later, when a
 * card or the page may be gone, so their callbacks hold guarded pointers and copies of the values
 * they need.
 */
#include "features/training/plan_editor/plan_editor_screen.h"

#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/training/exercise_picker.h"
#include "features/training/plan_editor/plan_day_start.h"
#include "features/training/plans/edit_sets_sheet.h"
#include "features/training/plans/plan_dialogs.h"
#include "features/training/plans/plan_print_sheet.h"
#include "features/training/plans/plan_texts.h"
#include "features/training/plans/set_structure_sheet.h"
#include "features/training/progression_sheet.h"
#include "platform/services/platform_services.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/plan_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Shared by the exercise row's highlight and the group frame, so both have the same corners.
constexpr int kGroupRadius = 6;
constexpr int kGroupInset = 8;

// The left part of an exercise row: one button made of the name and the summary.
class TapArea final : public QWidget {
public:
    // Tab focus only: the keyboard can reach the area, while a mouse click does not move the focus
    // to it.
    TapArea(QWidget* parent, std::function<void()> onClick) : QWidget(parent) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        clicks_ = new ClickTracker(this, std::move(onClick));
    }

protected:
    // The highlight and the ring are drawn separately, so a focused area that is also hovered
    // shows both, with the ring on top.
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts a one-pixel line onto whole pixels. A 100 by 40 widget
        // gives a box from 0.5 to 99.5 across and 0.5 to 39.5 down.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (clicks_->isHovered() || clicks_->isPressed()) {
            // Pressed is tested first for the strength, so an area both hovered and pressed gets
            // 0.10 and not 0.05.
            paintStateLayer(painter, box, kGroupRadius, p.text, clicks_->isPressed() ? 0.10 : 0.05);
        }
        if (showsFocus(*this)) paintFocusRing(painter, box, kGroupRadius, p.accent);
    }

private:
    ClickTracker* clicks_ = nullptr;
};

// The rows and cards pass an empty tooltip, because theirs contain the exercise or day name;
// setExercise() and setDay() fill it in.
IconButton* smallButton(const char16_t* glyph, const QString& tooltip, const QString& name, QWidget* parent) {
    auto* b = new IconButton(icon(glyph), tooltip, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// Does nothing when `from` is not on a page stack; the screen is only created once a stack has
// been found.
void openPlanEditor(QWidget* from, ProviderScope& scope, const QString& planUuid) {
    if (PageStack* stack = PageStack::of(from)) stack->push(new PlanEditorScreen(scope, planUuid));
}

// --- exercise row ---------------------------------------------------------------------------------------------------

PlanExerciseRow::PlanExerciseRow(PlanEditorScreen& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Reads exercise_ when the tap comes, not when the row is built, so a row that setExercise()
    // has refilled opens the sets it shows now without being connected again.
    area_ = new TapArea(this, [this] { editor_.editSets(exercise_); });
    area_->setObjectName(QStringLiteral("planExerciseOpen"));
    auto* texts = new QVBoxLayout(area_);
    texts->setContentsMargins(8, 6, 8, 6);
    texts->setSpacing(2);
    name_ = new ElidedLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::text, area_);
    name_->setObjectName(QStringLiteral("planExerciseName"));
    texts->addWidget(name_);
    summary_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, area_);
    summary_->setObjectName(QStringLiteral("planExerciseSummary"));
    texts->addWidget(summary_);
    // The stretch gives the text area all spare width; the buttons beside it keep their own size.
    row->addWidget(area_, 1);
    up_ = smallButton(u"arrow_upward", QString(), QStringLiteral("planExerciseUp"), this);
    down_ = smallButton(u"arrow_downward", QString(), QStringLiteral("planExerciseDown"), this);
    edit_ = smallButton(u"tune", QString(), QStringLiteral("planExerciseEdit"), this);
    menu_ = smallButton(u"more_vert", QString(), QStringLiteral("planExerciseMenu"), this);
    for (IconButton* b : {up_, down_, edit_, menu_}) row->addWidget(b);

    // One position per click: -1 moves towards the start of the day, 1 towards its end. The uuid
    // is copied at the click, so the job does not depend on the row still existing or still
    // showing the same exercise.
    auto move = [this](int by, QWidget* control) {
        editor_.write({control}, [uuid = exercise_.row.uuid, by](PlanRepository& plans) {
            return plans.moveExercise(uuid, by);
        });
    };
    connect(up_, &QToolButton::clicked, this, [this, move] { move(-1, up_); });
    connect(down_, &QToolButton::clicked, this, [this, move] { move(1, down_); });
    connect(edit_, &QToolButton::clicked, this, [this] { editor_.editSets(exercise_); });
    connect(menu_, &QToolButton::clicked, this, &PlanExerciseRow::openMenu);
}

PlanExerciseRow::~PlanExerciseRow() = default;

// Runs for new rows and again for kept ones, so everything that depends on the exercise, its group
// or its position has to be set here. `first` and `last` refer to the whole day, not to the group
// the row stands in.
void PlanExerciseRow::setExercise(const PlannedExercise& exercise, bool grouped, bool first, bool last,
                                  const MeasurementDisplay& load) {
    exercise_ = exercise;
    // Only kept for openMenu(), which offers the way out of a group to grouped rows alone.
    grouped_ = grouped;
    setObjectName(QStringLiteral("planExercise_") + exercise.row.uuid);
    const QString& name = exercise.exerciseName;
    name_->setFullText(name);
    summary_->setText(prescriptionSummary(exercise.prescriptions, load));
    area_->setAccessibleName(name);
    up_->setToolTip(QStringLiteral("Move ") + name + QStringLiteral(" up"));
    down_->setToolTip(QStringLiteral("Move ") + name + QStringLiteral(" down"));
    // The ends of the day have nowhere further to go. A day's only exercise is both first and
    // last, so both of its arrows are off.
    up_->setEnabled(!first);
    down_->setEnabled(!last);
    edit_->setToolTip(QStringLiteral("Edit the sets for ") + name);
    menu_->setToolTip(QStringLiteral("Options for ") + name);
}

QString PlanExerciseRow::summary() const { return summary_->text(); }

void PlanExerciseRow::openMenu() {
    // The menu can stay open while a rebuild refills or deletes this row. The entries therefore
    // work on this copy and on guarded pointers, never on the row itself.
    const PlannedExercise e = exercise_;
    QPointer<PlanEditorScreen> editor(&editor_);
    QPointer<IconButton> menu(menu_);
    QList<MenuEntry> items;
    items.append({QStringLiteral("exerciseProgression"), icon(u"trending_up"), QStringLiteral("How this progresses"),
                  [editor, e] {
                      if (editor) editor->progression(e);
                  }});
    if (grouped_) {
        items.append({QStringLiteral("exerciseUngroup"), icon(u"link_off"), QStringLiteral("Take out of the group"),
                      [editor, menu, e] {
                          if (!editor) return;
                          editor->write({menu}, [uuid = e.row.uuid](PlanRepository& plans) {
                              // Grouping a single exercise as `none` is how it leaves its group.
                              // The empty continuation drops the returned value, because write()
                              // takes a job whose future carries nothing.
                              return plans.group(ExerciseGrouping::none, {uuid}).then([](std::optional<QString>) {});
                          });
                      }});
    }
    items.append({QStringLiteral("exerciseRemove"), icon(u"close"), QStringLiteral("Remove from this day"),
                  [editor, menu, e] {
                      if (!editor) return;
                      editor->write({menu}, [uuid = e.row.uuid](PlanRepository& plans) {
                          return plans.removeExercise(uuid);
                      });
                  }});
    showMenuAt(this, QStringLiteral("exerciseOptions"), items, menu_, MenuWhenNarrow::sheet);
}

// --- group block ----------------------------------------------------------------------------------------------------

PlanGroupBlock::PlanGroupBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("planGroup"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    label_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::accent, this);
    label_->setObjectName(QStringLiteral("planGroupLabel"));
    column->addWidget(label_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    // Starts as a plain block; without this call the layout would keep the style's default margins
    // until a label is set.
    setLabel(QString());
}

// The label alone decides the look of the block. With text, the label shows and the content moves
// in by 8 pixels to clear the frame; when empty, the label is hidden, the margins are 0 and
// paintEvent() draws no frame.
void PlanGroupBlock::setLabel(const QString& label) {
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
    const int inset = label.isEmpty() ? 0 : kGroupInset;
    layout()->setContentsMargins(inset, inset, inset, inset);
    // The frame belongs to this widget and not to the label, so the block asks for its own repaint
    // when the text changes.
    update();
}

QString PlanGroupBlock::label() const { return label_->text(); }

void PlanGroupBlock::paintEvent(QPaintEvent*) {
    if (label_->text().isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = tvlPalette().accent;
    // Changes a copy of the palette colour, so the half strength applies to this frame only.
    border.setAlphaF(0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGroupRadius, kGroupRadius);
}

// --- day card -------------------------------------------------------------------------------------------------------

PlanDayCard::PlanDayCard(PlanEditorScreen& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 4);
    auto* card = new TvlCard(this);
    outer->addWidget(card);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    name_ = new ElidedLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card);
    name_->setObjectName(QStringLiteral("planDayName"));
    titles->addWidget(name_);
    summary_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card);
    summary_->setObjectName(QStringLiteral("planDaySummary"));
    titles->addWidget(summary_);
    header->addLayout(titles, 1);
    play_ = smallButton(u"play_arrow", QString(), QStringLiteral("planDayPlay"), card);
    up_ = smallButton(u"arrow_upward", QString(), QStringLiteral("planDayUp"), card);
    down_ = smallButton(u"arrow_downward", QString(), QStringLiteral("planDayDown"), card);
    menu_ = smallButton(u"more_vert", QString(), QStringLiteral("planDayMenu"), card);
    // Aligned to the top so that the buttons stay level with the day name instead of centring on
    // name and summary together.
    for (IconButton* b : {play_, up_, down_, menu_}) header->addWidget(b, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(header);

    // Holds everything a rest day has no use for, so setDay() can hide the exercises and the
    // buttons below them with one call.
    body_ = new QWidget(card);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);
    // Contains group blocks and nothing else, which lets setDay() treat a block's layout index as
    // the index of its run.
    groups_ = new QVBoxLayout;
    groups_->setSpacing(8);
    bodyColumn->addLayout(groups_);
    auto* buttons = new QWidget(body_);
    auto* flow = new FlowLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    add_ = new TvlButton(QStringLiteral("Add exercise"), TvlButton::Variant::text, buttons);
    add_->setObjectName(QStringLiteral("planDayAddExercise"));
    add_->setGlyph(icon(u"add"));
    superset_ = new TvlButton(QStringLiteral("Superset"), TvlButton::Variant::text, buttons);
    superset_->setObjectName(QStringLiteral("planDaySuperset"));
    superset_->setGlyph(icon(u"link"));
    start_ = new TvlButton(QStringLiteral("Start this day"), TvlButton::Variant::text, buttons);
    start_->setObjectName(QStringLiteral("planDayStart"));
    start_->setGlyph(icon(u"play_arrow"));
    for (TvlButton* b : {add_, superset_, start_}) flow->addWidget(b);
    bodyColumn->addWidget(buttons);
    card->contentLayout()->addWidget(body_);

    // Takes the day's uuid at the click, as the card may be given new data before the job runs.
    auto move = [this](int by, QWidget* control) {
        editor_.write({control}, [uuid = day_.day.uuid, by](PlanRepository& plans) { return plans.moveDay(uuid, by); });
    };
    connect(up_, &QToolButton::clicked, this, [this, move] { move(-1, up_); });
    connect(down_, &QToolButton::clicked, this, [this, move] { move(1, down_); });
    connect(play_, &QToolButton::clicked, this, [this] { editor_.startDay(day_); });
    // Same flow as the play button in the header. The two differ in when they show: the header's
    // on every training day, this one only when the day has exercises.
    connect(start_, &QPushButton::clicked, this, [this] { editor_.startDay(day_); });
    connect(menu_, &QToolButton::clicked, this, &PlanDayCard::openMenu);
    connect(add_, &QPushButton::clicked, this, &PlanDayCard::addExercise);
    connect(superset_, &QPushButton::clicked, this, &PlanDayCard::superset);
}

PlanDayCard::~PlanDayCard() = default;

// Brings the card in line with the day while reusing what is there. Texts and buttons come first,
// then blocks are added until there is one per run, then rows are moved or created, and only then
// are leftover rows and blocks dropped. Keep that order: rows that stay must have left a surplus
// block before it is deleted, since a block takes its child rows with it.
void PlanDayCard::setDay(const PlannedDay& day, bool first, bool last, const MeasurementDisplay& load) {
    day_ = day;
    setObjectName(QStringLiteral("planDay_") + day.day.uuid);
    const QString& name = day.day.name;
    name_->setFullText(name);
    summary_->setText(dayWorkingSetsText(day));
    const bool rest = day.day.isRestDay;
    play_->setVisible(!rest);
    play_->setToolTip(QStringLiteral("Start ") + name);
    up_->setToolTip(QStringLiteral("Move ") + name + QStringLiteral(" up"));
    down_->setToolTip(QStringLiteral("Move ") + name + QStringLiteral(" down"));
    up_->setEnabled(!first);
    down_->setEnabled(!last);
    menu_->setToolTip(QStringLiteral("Options for ") + name);
    body_->setVisible(!rest);
    // A superset needs two exercises to join, so the button appears from the second one on.
    superset_->setVisible(day.exercises.size() > 1);
    start_->setVisible(!day.exercises.isEmpty());

    // Group frames are cheap and follow the day's runs; the exercise rows inside them are kept and moved.
    const QList<QList<PlannedExercise>> runs = rest ? QList<QList<PlannedExercise>>() : day.groups();
    // Only grows the list. For the runs [A], [B, C] and [D], a card with one block gets two more;
    // surplus blocks are dealt with at the end.
    while (blocks_.size() < runs.size()) {
        auto* block = new PlanGroupBlock(body_);
        blocks_.append(block);
    }
    for (qsizetype i = 0; i < blocks_.size(); ++i) {
        // A new block is not in the layout yet, so indexOf() gives -1 and it is inserted; blocks
        // already in place are left alone.
        if (groups_->indexOf(blocks_.at(i)) != i) groups_->insertWidget(static_cast<int>(i), blocks_.at(i));
    }
    // Rows still wanted move from rows_ into this table one by one, so what is left in rows_ after
    // the loop belongs to exercises no longer shown.
    QHash<QString, PlanExerciseRow*> kept;
    // Counts through all runs without starting again. With the runs [A] and [B, C] the indexes are
    // 0, 1 and 2: A cannot go up, C cannot go down, and B can go both ways although it is first in
    // its group.
    qsizetype index = 0;
    const qsizetype count = day.exercises.size();
    for (qsizetype g = 0; g < runs.size(); ++g) {
        const QList<PlannedExercise>& run = runs.at(g);
        PlanGroupBlock* block = blocks_.at(g);
        // A run of one gets an empty label and so no frame; it looks like an exercise on its own.
        block->setLabel(run.size() > 1 ? groupBlockLabel(run) : QString());
        block->show();
        for (qsizetype r = 0; r < run.size(); ++r, ++index) {
            const PlannedExercise& e = run.at(r);
            // Gives null for an exercise this card has not shown before; the row made then gets
            // its parent when it is inserted into the block.
            PlanExerciseRow* row = rows_.take(e.row.uuid);
            if (!row) row = new PlanExerciseRow(editor_);
            // The positions before r are already final, so a row of this block stands at r or
            // later and can only move forward. One coming from another block is not found here and
            // is moved over by the insertion.
            if (block->rows()->indexOf(row) != r) block->rows()->insertWidget(static_cast<int>(r), row);
            row->setExercise(e, run.size() > 1, index == 0, index == count - 1, load);
            // Changing a widget's parent hides it, so a row that came from another block is shown
            // again here.
            row->show();
            kept.insert(e.row.uuid, row);
        }
    }
    for (PlanExerciseRow* gone : std::as_const(rows_)) {
        gone->hide();
        // Hidden at once but deleted only from the event loop, so a row whose own code is still on
        // the call stack is not destroyed under it.
        gone->deleteLater();
    }
    rows_ = kept;
    // The surplus is taken from the end, because the kept rows now all sit in the first
    // runs.size() blocks. Going from three runs to two drops the block at index 2; a rest day has
    // no runs and drops them all.
    while (blocks_.size() > runs.size()) {
        PlanGroupBlock* extra = blocks_.takeLast();
        extra->hide();
        extra->deleteLater();
    }
}

QString PlanDayCard::summary() const { return summary_->text(); }

// Walks the layouts rather than rows_, because a hash has no order and callers get the rows from
// top to bottom.
QList<PlanExerciseRow*> PlanDayCard::rows() const {
    QList<PlanExerciseRow*> out;
    for (PlanGroupBlock* block : blocks_) {
        for (int i = 0; i < block->rows()->count(); ++i) {
            if (auto* row = qobject_cast<PlanExerciseRow*>(block->rows()->itemAt(i)->widget())) out.append(row);
        }
    }
    return out;
}

void PlanDayCard::openMenu() {
    QPointer<PlanEditorScreen> editor(&editor_);
    QPointer<IconButton> menu(menu_);
    // A copy, since the card may be refilled or removed while the menu is open; the chosen entry
    // still acts on the day it was opened for.
    const PlannedDay day = day_;
    showMenuAt(this, QStringLiteral("dayOptions"),
               {{QStringLiteral("dayRename"), icon(u"edit"), QStringLiteral("Rename this day"),
                 [editor, menu, day] {
                     if (editor) editor->renameDay(day, menu);
                 }},
                {QStringLiteral("dayRemove"), icon(u"delete"), QStringLiteral("Remove this day"),
                 [editor, menu, uuid = day.day.uuid] {
                     if (!editor) return;
                     // Written straight from the menu entry, without the confirmation that
                     // deletePlan() asks for.
                     editor->write({menu}, [uuid](PlanRepository& plans) { return plans.deleteDay(uuid); });
                 }}},
               menu_, MenuWhenNarrow::sheet);
}

// Three steps in a row: pick an exercise, choose its sets, write. Each answer comes later and
// checks again that the card still exists, and closing either step without an answer ends the flow
// with nothing written. The scope is captured by reference, so it has to outlive both steps.
void PlanDayCard::addExercise() {
    QPointer<PlanDayCard> self(this);
    ProviderScope& scope = editor_.scope();
    scope.read(exercisePickerProvider)->pick(this, [self, &scope](const QStringList& uuids) {
        if (!self || uuids.isEmpty()) return;
        // A day takes one exercise per pass: if the picker returns several, the first is used.
        const QString exercise = uuids.front();
        showSetStructureSheet(self, scope, std::nullopt, QStringLiteral("Sets"), QStringLiteral("Add to the day"),
                              [self, &scope, exercise](std::optional<SetSpec> spec) {
                                  if (!self || !spec) return;
                                  // The unit system is read when the answer arrives, so a change
                                  // made while the sheet was open counts.
                                  const SetGeneration sets = setGenerationOf(*spec, scope.read(unitSystemProvider));
                                  self->editor_.write({self->add_}, [day = self->day_.day.uuid, exercise,
                                                                     sets](PlanRepository& plans) {
                                      return plans.addExercise(day, exercise, sets).then([](const QString&) {});
                                  });
                              });
    });
}

// The choice is made from the exercises the card holds at the click. Cancelling, or choosing fewer
// than two, writes nothing.
void PlanDayCard::superset() {
    QPointer<PlanDayCard> self(this);
    askSuperset(this, day_.exercises, [self](std::optional<QStringList> uuids) {
        if (!self || !uuids || uuids->size() < 2) return;
        self->editor_.write({self->superset_}, [uuids = *uuids](PlanRepository& plans) {
            return plans.group(ExerciseGrouping::superset, uuids).then([](std::optional<QString>) {});
        });
    });
}

// --- editor ---------------------------------------------------------------------------------------------------------

PlanEditorScreen::PlanEditorScreen(ProviderScope& scope, QString planUuid, QWidget* parent)
    : RecordPage(scope, QStringLiteral("planEditor"), QString(), parent), planUuid_(std::move(planUuid)) {
    column()->setSpacing(12);
    hint_ = new StyledLabel(noDaysHint(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    hint_->setObjectName(QStringLiteral("planEditorHint"));
    // The hint takes index 0 of the column and stays there even while hidden; showPlan() relies on
    // this when it places the cards from index 1.
    column()->addWidget(hint_);
    addFab(icon(u"add"), QStringLiteral("Add a day"), QStringLiteral("planEditorAddDay"));
    // Hidden until there is a plan to add a day to; showPlan() brings it back.
    fab()->hide();
    connect(fab(), &QAbstractButton::clicked, this, &PlanEditorScreen::addDay);
    // Has to come last, as it uses the hint and the floating button set up above. It also makes
    // the first watch of the plan, which later updates depend on.
    rebuild();
}

PlanEditorScreen::~PlanEditorScreen() = default;

// Reads the plan for a single action without subscribing to it. The pointer leads into the
// provider's value, so use it straight away and do not capture it in a callback; the callers here
// pass on what a dialog needs before they return.
const PlanDetail* PlanEditorScreen::detail() const {
    const auto& value = scope().read(planDetailProvider(planUuid_));
    // Two different gaps end in null: no data, and data saying that there is no such plan.
    if (!value.hasData() || !value.value().has_value()) return nullptr;
    return &*value.value();
}

// Takes the cards in column order, which days_ as a hash cannot give; the cast skips the hint.
QList<PlanDayCard*> PlanEditorScreen::dayCards() const {
    QList<PlanDayCard*> out;
    for (int i = 0; i < column()->count(); ++i) {
        if (auto* card = qobject_cast<PlanDayCard*>(column()->itemAt(i)->widget())) out.append(card);
    }
    return out;
}

// Picks one of four states: error, loading, plan gone, or plan shown. Both providers are watched
// before any return, so a change of units is followed in each of them.
void PlanEditorScreen::rebuild() {
    const auto& value = watch(planDetailProvider(planUuid_));
    const UnitSystem units = watch(unitSystemProvider);
    const PlanDetail* plan = value.hasData() && value.value().has_value() ? &*value.value() : nullptr;
    // Without a plan the rename, print and delete buttons have nothing to work on. The flag makes
    // sure they are cleared once and can be added again if the plan comes back.
    if (!plan && actionsShown_) {
        appBar()->clearActions();
        actionsShown_ = false;
    }
    if (!plan) {
        appBar()->setTitle(QString());
        fab()->hide();
    }
    // The order matters: an error is reported before the data is looked at, and a missing plan is
    // only claimed once there is data to say so.
    if (value.hasError()) return showMessage(value.errorText(), true);
    if (!value.hasData()) return showLoading();
    if (!plan) return showMessage(QStringLiteral("That plan no longer exists."), false);
    showPlan(*plan, units);
    showContent();
}

void PlanEditorScreen::showPlan(const PlanDetail& plan, UnitSystem units) {
    appBar()->setTitle(plan.plan.name);
    // Runs on every update, so without the flag each change to the plan would add another three
    // buttons.
    if (!actionsShown_) {
        appBar()->addAction(icon(u"drive_file_rename_outline"), QStringLiteral("Rename this plan"), [this] { renamePlan(); })
            ->setObjectName(QStringLiteral("planEditorRename"));
        appBar()->addAction(icon(u"print"), QStringLiteral("Print this plan"), [this] { printPlan(); })
            ->setObjectName(QStringLiteral("planEditorPrint"));
        appBar()->addAction(icon(u"delete"), QStringLiteral("Delete this plan"), [this] { deletePlan(); })
            ->setObjectName(QStringLiteral("planEditorDelete"));
        actionsShown_ = true;
    }
    fab()->show();
    hint_->setVisible(plan.days.isEmpty());
    const MeasurementDisplay load = MeasurementDisplay::forMass(units, 1);
    // This is -1 for a plan without days, which does no harm because the list below is then empty
    // and nothing is compared with it.
    const qsizetype last = plan.days.size() - 1;
    // Each day travels with its position, because the functions below see one item at a time and a
    // card must know whether it is first or last. With three days `last` is 2, so day 0 cannot go
    // up and day 2 cannot go down.
    QList<std::pair<qsizetype, PlannedDay>> numbered;
    for (qsizetype i = 0; i < plan.days.size(); ++i) numbered.append({i, plan.days.at(i)});
    auto place = [load, last](PlanDayCard* card, const std::pair<qsizetype, PlannedDay>& d) {
        card->setDay(d.second, d.first == 0, d.first == last, load);
    };
    // Cards are matched to days by uuid, so a moved day keeps its card. The 1 skips the hint at
    // the top of the column.
    syncKeyedWidgets(
        column(), 1, days_, numbered,
        [](const std::pair<qsizetype, PlannedDay>& d) { return d.second.day.uuid; },
        [this, place](const std::pair<qsizetype, PlannedDay>& d) {
            auto* card = new PlanDayCard(*this);
            place(card, d);
            return card;
        },
        place);
}

// The common way for cards, rows and dialogs to change the plan. The closure holds the shared
// repository, so it stays alive for the job even if this page closes meanwhile. Jobs return a
// future without a value; calls that yield an id drop it first.
void PlanEditorScreen::write(QList<QWidget*> controls, std::function<QFuture<void>(PlanRepository&)> job) {
    std::shared_ptr<PlanRepository> plans = read(planRepositoryProvider);
    runAction(OverlayHost::of(this), ActionControls(std::move(controls)), [plans, job] { return job(*plans); });
}

void PlanEditorScreen::renamePlan() {
    const PlanDetail* plan = detail();
    if (!plan) return;
    QPointer<PlanEditorScreen> self(this);
    askPlanName(this, plan->plan.name, [self](std::optional<QString> name) {
        // Cancelling gives no name and clearing the field gives an empty one; neither is written.
        if (!self || !name || name->isEmpty()) return;
        self->write({}, [uuid = self->planUuid_, name = *name](PlanRepository& plans) {
            return plans.renamePlan(uuid, name);
        });
    });
}

void PlanEditorScreen::printPlan() {
    const PlanDetail* plan = detail();
    if (!plan) return;
    showPlanPrintSheet(this, scope(), plan->plan);
}

void PlanEditorScreen::deletePlan() {
    const PlanDetail* plan = detail();
    if (!plan) return;
    QPointer<PlanEditorScreen> self(this);
    const ConfirmationRequest request{QStringLiteral("Delete this plan?"),
                                      deletePlanMessage(plan->plan.name, static_cast<int>(plan->days.size())),
                                      QStringLiteral("Delete"), QStringLiteral("Keep")};
    read(platformServicesProvider)->confirm(this, request, [self](bool yes) {
        if (!self || !yes) return;
        std::shared_ptr<PlanRepository> plans = self->read(planRepositoryProvider);
        // Calls runAction() directly because write() has no place for a follow-up, and here the
        // page has to be left afterwards.
        runAction(
            OverlayHost::of(self), {self->fab()}, [plans, uuid = self->planUuid_] { return plans->deletePlan(uuid); },
            [self] {
                // Checked once more, as the page may have been closed while the deletion was
                // running.
                if (self) self->leave();
            });
    });
}

void PlanEditorScreen::addDay() {
    QPointer<PlanEditorScreen> self(this);
    askDay(this, std::nullopt, false, [self](std::optional<DayAnswer> answer) {
        if (!self || !answer || answer->name.isEmpty()) return;
        self->write({self->fab()}, [uuid = self->planUuid_, answer = *answer](PlanRepository& plans) {
            // The new day's id is not needed: its card appears when the watched plan changes.
            return plans.addDay(answer.name, uuid, answer.restDay).then([](const QString&) {});
        });
    });
}

// Changes the name and the rest-day setting together, starting from the day's present values.
// `day` may belong to a card that is gone by the time the answer comes, so only its uuid is
// carried into the callback.
void PlanEditorScreen::renameDay(const PlannedDay& day, QWidget* control) {
    QPointer<PlanEditorScreen> self(this);
    QPointer<QWidget> guard(control);
    askDay(this, day.day.name, day.day.isRestDay, [self, guard, uuid = day.day.uuid](std::optional<DayAnswer> answer) {
        if (!self || !answer || answer->name.isEmpty()) return;
        QList<QWidget*> controls;
        // The button may have been deleted with its card while the dialog was open. The rename
        // still goes ahead, just with no control to disable.
        if (guard) controls.append(guard);
        self->write(controls, [uuid, answer = *answer](PlanRepository& plans) {
            return plans.renameDay(uuid, answer.name, answer.restDay);
        });
    });
}

void PlanEditorScreen::startDay(const PlannedDay& day) {
    read(planDayStarterProvider)->startDay(this, day.day.name, day.day.uuid, planUuid_);
}

void PlanEditorScreen::editSets(const PlannedExercise& exercise) {
    // Passes the uuid of the exercise's entry in the plan, the same one that moving and removing
    // use.
    showEditSetsSheet(this, scope(), exercise.exerciseName, exercise.prescriptions, exercise.row.uuid);
}

void PlanEditorScreen::progression(const PlannedExercise& exercise) {
    showProgressionSheet(this, scope(), exercise.exerciseName, exercise.row.uuid);
}

}  // namespace tvl
