/*
 * Turns a start request from a page into a session and its screen. startWorkoutFlow and
 * showPlanDayPicker look at the plan data already loaded and either start at once or show a bottom
 * sheet first. Both end in startPlanDay or startEmptyWorkout, which wrap the wanted SessionActions
 * call and pass it to startAndOpen. The sheet widgets know nothing of sessions: they report a
 * choice through callbacks, which close the sheet and then start from the page that opened it.
 * That page and the sheet may go away meanwhile, so both are held in QPointers; the scope is a
 * plain pointer and has to outlive the callbacks.
 */
#include "features/training/train/start_workout_flow.h"

#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "features/training/session/session_screen.h"
#include "features/training/train/train_texts.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "state/training/plan_providers.h"
#include "state/training/workout_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <functional>

namespace tvl {

namespace {

using StartCall = std::function<QFuture<std::optional<WorkoutSession>>(const SessionActions&)>;

// Runs one of the start operations and, when a session comes back while `from` is still there, pushes its page.
void startAndOpen(QWidget* from, ProviderScope& scope, StartCall call) {
    // Turns null when the page is deleted, which is how the result callback below learns that it
    // has gone.
    QPointer<QWidget> origin(from);
    ProviderScope* s = &scope;
    // The start lambda holds its own share of the actions, so they stay alive as long as the
    // lambda does, not just until this function returns.
    std::shared_ptr<SessionActions> actions = scope.read(sessionActionsProvider);
    runAction(
        OverlayHost::of(from), {from}, [actions, call = std::move(call)] { return call(*actions); },
        [origin, s](const std::optional<WorkoutSession>& session) {
            // An empty result means there is no session to open. The page stack is looked up only
            // now, from the page as it stands when the session comes back.
            if (!session || !origin) return;
            if (PageStack* stack = PageStack::of(origin)) stack->push(new SessionScreen(*s, session->uuid));
        });
}

// One training day as a tile: a play icon, the day's name and its counts.
ListTile* dayTile(const PlannedDay& day, QWidget* parent) {
    auto* tile = new ListTile(icon(u"play_arrow"), day.day.name, planDaySubtitle(day), parent);
    // Named by uuid, because two days may carry the same name, for instance "Push" in two plans.
    tile->setObjectName(QStringLiteral("startDay_") + day.day.uuid);
    tile->setAccessibleName(QStringLiteral("Start ") + day.day.name);
    return tile;
}

// Makes an empty, named sheet body and hands its layout back through `column`. The layout belongs
// to the returned widget, which has no parent yet: the caller has to pass it on, as
// showPlanDayPicker does with showBottomSheet.
QWidget* sheetColumn(const QString& name, QVBoxLayout*& column) {
    auto* content = new QWidget;
    content->setObjectName(name);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    return content;
}

// `parent` has to be the widget that `column` lays out, since the labels are created as its
// children. The side margins of 16 sit on the labels and not on the column, so tiles added to the
// same column keep its full width.
void addHeading(QVBoxLayout* column, QWidget* parent, const QString& title, const QString& text) {
    auto* heading = new StyledLabel(title, &TvlTextTheme::titleLarge, &TvlPalette::text, parent);
    heading->setContentsMargins(16, 0, 16, 0);
    column->addWidget(heading);
    auto* note = new StyledLabel(text, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, parent);
    note->setContentsMargins(16, 0, 16, 8);
    column->addWidget(note);
}

// A plan's name as a section label on one line, cut with an ellipsis when the sheet is too narrow for it.
class ElidedSectionLabel final : public SectionLabel {
public:
    ElidedSectionLabel(const QString& text, QWidget* parent) : SectionLabel(text, parent), full_(text) {
        setWordWrap(false);
        setMinimumWidth(0);
        // Ignored makes the layout disregard the text's own width. A long name then cannot push
        // the sheet wider, and the label takes whatever width is left, which resizeEvent fits the
        // text to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
    }
    const QString& fullText() const { return full_; }

protected:
    // Cuts the text again at each new width. It starts from full_ and not from text(), which may
    // already be shortened, so letters come back when the label grows. Setting the text only when
    // it differs avoids a needless layout pass.
    void resizeEvent(QResizeEvent* event) override {
        SectionLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
        if (shown != text()) setText(shown);
    }

private:
    QString full_;
};

// One plan in the start sheet: its name and whether it is active, then a tile per training day.
class PlanBlock final : public ConsumerWidget {
public:
    using DayChosen = std::function<void(const PlannedDay& day, const WorkoutPlan& plan)>;

    // `plan` is the entry from the plan list. It supplies the uuid to watch and the name to show
    // until the detail arrives. column_ has to exist before rebuild() runs, because rebuild()
    // empties and refills it.
    PlanBlock(ProviderScope& scope, WorkoutPlan plan, DayChosen chosen, QWidget* parent)
        : ConsumerWidget(scope, parent), plan_(std::move(plan)), chosen_(std::move(chosen)) {
        setObjectName(QStringLiteral("startPlan_") + plan_.uuid);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 8, 0, 0);
        column_->setSpacing(0);
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<std::optional<PlanDetail>>& detail = watch(planDetailProvider(plan_.uuid));
        // Null in two cases: the detail has no data, or it loaded but holds no plan. Both lead to
        // the bare plan name below.
        const PlanDetail* d = detail.hasData() && detail.value() ? &*detail.value() : nullptr;
        std::optional<PlanDetail> now = d ? std::optional<PlanDetail>(*d) : std::nullopt;
        // shown_ starts out empty, which equals the state "no detail yet". Without built_ the
        // first run would compare empty with empty, return here and leave the block blank. Later
        // runs with an unchanged detail do stop here and keep their tiles.
        if (built_ && now == shown_) return;
        built_ = true;
        shown_ = now;
        // Deleting a layout item does not delete its widget, so the two are released separately.
        // The widget is hidden at once, as deleteLater() leaves it alive until control returns to
        // the event loop and it would otherwise still be painted beside the new rows.
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        if (!d) {
            auto* name = new StyledLabel(plan_.name, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this);
            name->setContentsMargins(16, 4, 16, 4);
            column_->addWidget(name);
            return;
        }
        auto* header = new QWidget(this);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(16, 4, 16, 4);
        // Uses the name from the detail, not from plan_, so a rename that reaches the detail shows
        // here. The stretch of 1 below gives it all the width the "Active" label leaves.
        auto* name = new ElidedSectionLabel(d->plan.name.toUpper(), header);
        name->setObjectName(QStringLiteral("startPlanName"));
        row->addWidget(name, 1);
        if (d->plan.active) {
            auto* active = new SectionLabel(QStringLiteral("Active"), header);
            active->setTone(SectionLabel::Tone::accent);
            row->addWidget(active);
        }
        column_->addWidget(header);
        const QList<PlannedDay> days = trainingDaysOf(*d);
        if (days.isEmpty()) {
            auto* none = new StyledLabel(QStringLiteral("No training days on this plan yet."), &TvlTextTheme::bodySmall,
                                         &TvlPalette::textMuted, this);
            none->setContentsMargins(16, 4, 16, 4);
            column_->addWidget(none);
            return;
        }
        for (const PlannedDay& day : days) {
            ListTile* tile = dayTile(day, this);
            column_->addWidget(tile);
            // The day is captured by copy because `days` ends with this call. The plan is taken
            // from shown_ at the moment of the click, and the optional is tested before it is
            // read.
            connect(tile, &ListTile::clicked, this, [this, day] {
                if (shown_) chosen_(day, shown_->plan);
            });
        }
    }

private:
    WorkoutPlan plan_{};
    DayChosen chosen_;
    QVBoxLayout* column_ = nullptr;
    bool built_ = false;
    // The detail the present rows were built from; rebuild() compares against it, so it must
    // change together with the rows.
    std::optional<PlanDetail> shown_;
};

// The sheet of every plan's training days with "Empty session" under them.
class StartSheet final : public ConsumerWidget {
public:
    using DayChosen = PlanBlock::DayChosen;

    // `chosen` is kept and copied into each PlanBlock, while `empty` goes straight to the one tile
    // that needs it. rebuild() comes last because it fills plans_.
    StartSheet(ProviderScope& scope, DayChosen chosen, std::function<void()> empty)
        : ConsumerWidget(scope), chosen_(std::move(chosen)) {
        setObjectName(QStringLiteral("startSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(4);
        addHeading(column, this, QStringLiteral("Start a workout"),
                   QStringLiteral("Pick a day from a plan, or start with nothing and add exercises as you go. Any day, "
                                  "whatever day it is."));
        // A layout of its own for the plan blocks, so rebuild() can clear it without touching the
        // heading above or the "Empty session" tile below.
        plans_ = new QVBoxLayout;
        plans_->setSpacing(4);
        column->addLayout(plans_);
        column->addWidget(new SheetDivider(this));
        auto* emptyTile =
            new ListTile(icon(u"add"), QStringLiteral("Empty session"), QStringLiteral("Add exercises as you go."), this);
        emptyTile->setObjectName(QStringLiteral("startEmpty"));
        column->addWidget(emptyTile);
        connect(emptyTile, &ListTile::clicked, this, std::move(empty));
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<WorkoutPlan>>& plans = watch(plansProvider);
        const QList<WorkoutPlan> sorted = plansForStartSheet(plans.hasData() ? plans.value() : QList<WorkoutPlan>());
        // No data counts as an empty list. shown_ starts empty as well, so a first run without
        // plans returns here rightly: there is nothing to build, and no flag like PlanBlock's
        // built_ is needed.
        if (sorted == shown_) return;
        shown_ = sorted;
        while (QLayoutItem* item = plans_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        // Each block watches the detail of its own plan. A change to one plan's days that leaves
        // this list equal therefore rebuilds that block alone.
        for (const WorkoutPlan& plan : sorted) plans_->addWidget(new PlanBlock(scope(), plan, chosen_, this));
    }

private:
    DayChosen chosen_;
    QVBoxLayout* plans_ = nullptr;
    QList<WorkoutPlan> shown_;
};

}  // namespace

void startEmptyWorkout(QWidget* from, ProviderScope& scope) {
    startAndOpen(from, scope, [](const SessionActions& a) { return a.start(); });
}

void startPlanDay(QWidget* from, ProviderScope& scope, const QString& dayName, const QString& dayUuid,
                  const QString& planUuid) {
    // The strings are copied into the lambda because the references may be gone when it runs. Mind
    // the order: this function takes the name before the uuid, startFromPlanDay the uuid before
    // the name, and as all are QString a swap would still compile.
    startAndOpen(from, scope, [dayName, dayUuid, planUuid](const SessionActions& a) {
        return a.startFromPlanDay(dayUuid, dayName, planUuid);
    });
}

void startWorkoutFlow(QWidget* from, ProviderScope& scope) {
    const AsyncValue<QList<WorkoutPlan>>& plans = scope.read(plansProvider);
    if (!plans.hasData() || plans.value().isEmpty()) return startEmptyWorkout(from, scope);

    // The session page goes on the page stack of the page that opened the sheet, not of the sheet, which lives
    // over the whole window.
    QPointer<QWidget> origin(from);
    ProviderScope* s = &scope;
    // The callbacks need the sheet, yet it exists only once showBottomSheet() has been given the
    // content that holds them. They share this initially null pointer instead, and it is filled in
    // at the end. The QPointer inside turns null when the sheet is deleted, so close() then does
    // nothing.
    auto guard = std::make_shared<QPointer<BottomSheet>>();
    auto close = [guard] {
        if (*guard) (*guard)->close();
    };
    auto* sheet = new StartSheet(
        scope,
        [origin, s, close](const PlannedDay& day, const WorkoutPlan& plan) {
            close();
            if (origin) startPlanDay(origin, *s, day.day.name, day.day.uuid, plan.uuid);
        },
        [origin, s, close] {
            close();
            if (origin) startEmptyWorkout(origin, *s);
        });
    *guard = OverlayHost::of(from).showBottomSheet(sheet, {.dragHandle = true, .scrollable = true});
}

void showPlanDayPicker(QWidget* from, ProviderScope& scope, const QString& planName, const QString& planUuid) {
    // Read once, not watched: the picker's tiles are a snapshot and do not follow later changes to
    // the plan, unlike those of the start sheet.
    const AsyncValue<std::optional<PlanDetail>>& detail = scope.read(planDetailProvider(planUuid));
    if (!detail.hasData() || !detail.value()) return;
    const QList<PlannedDay> days = trainingDaysOf(*detail.value());
    if (days.isEmpty()) return;
    if (days.size() == 1) return startPlanDay(from, scope, days.front().day.name, days.front().day.uuid, planUuid);

    QVBoxLayout* column = nullptr;
    QWidget* content = sheetColumn(QStringLiteral("dayPicker"), column);
    addHeading(column, content, planName, QStringLiteral("Which day? Any of them, whatever day it is."));
    // Kept in the same order as `days`, so tiles[i] starts days[i] when the two are connected
    // below.
    QList<ListTile*> tiles;
    for (const PlannedDay& day : days) {
        tiles.append(dayTile(day, content));
        column->addWidget(tiles.back());
    }
    QPointer<QWidget> origin(from);
    ProviderScope* s = &scope;
    BottomSheet* sheet = OverlayHost::of(from).showBottomSheet(content, {.dragHandle = true, .scrollable = true});
    QPointer<BottomSheet> guard(sheet);
    // Connected only after the sheet is shown, because the handlers need its pointer to close it.
    // `content` is the context object, so the connections end with it, and each handler owns a
    // copy of its day.
    for (qsizetype i = 0; i < days.size(); ++i) {
        QObject::connect(tiles[i], &ListTile::clicked, content, [guard, origin, s, day = days[i], planUuid] {
            if (guard) guard->close();
            if (origin) startPlanDay(origin, *s, day.day.name, day.day.uuid, planUuid);
        });
    }
}

}  // namespace tvl
