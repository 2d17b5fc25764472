/*
 * Shows the diary of one day: a bar to change the date, the totals, the fasting strip and the
 * blocks of the meal slots. Control runs in a circle: the bar's buttons change diaryDateProvider,
 * the watched providers lead to rebuild, and showDay then brings the existing widgets up to date.
 * The content is made when the first day arrives and is kept through later loading and errors.
 * Other pages are pushed on the PageStack around the screen, and the table behind links() says
 * which page opens for the recipes, plans, shopping lists and fasting.
 */
#include "features/nutrition/diary/diary_screen.h"

#include "features/common/keyed_widgets.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_entries.h"
#include "features/nutrition/diary/diary_links.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "features/nutrition/diary/meal_search_screen.h"
#include "features/nutrition/diary/sheets.h"
#include "features/nutrition/fasting/fasting_screen.h"
#include "features/nutrition/nutrition_page.h"
#include "features/nutrition/plans/diet_plans_screen.h"
#include "features/nutrition/recipes/recipes_screen.h"
#include "features/nutrition/shopping/grocery_screen.h"
#include "domain/training/interval_plan.h"
#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"
#include "domain/time/date_range.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The diet plan pages add foods through the diary's picker, in pick mode over their own page stack.
DietPlanHooks dietPlanHooks(ProviderScope& scope) {
    // The hook is called long after this function has returned, so it holds a pointer to the
    // scope, which must outlive the plan pages.
    DietPlanHooks hooks;
    ProviderScope* s = &scope;
    hooks.pickFood = [s](QWidget* page, MealSlot slot, std::function<void(std::optional<FoodPick>)> done) {
        PageStack* stack = PageStack::of(page);
        // Without a stack no picker can open. The callback still gets its answer, an empty one, so
        // the caller is not left waiting.
        if (!stack) {
            done(std::nullopt);
            return;
        }
        stack->push(new FoodPickerScreen(*s, slot, true), [done](const QVariant& result) {
            // A result that holds no FoodPick, for example an empty QVariant, becomes an empty
            // optional.
            done(result.canConvert<FoodPick>() ? std::optional<FoodPick>(result.value<FoodPick>()) : std::nullopt);
        });
    };
    return hooks;
}

DiaryLinks& links() {
    // Built at the first call and the same object from then on. The functions stand in the order
    // of the struct's fields: recipes, diet plans, shopping lists, fasting. They are in force
    // until setDiaryLinks puts others in their place.
    static DiaryLinks l{
        [](ProviderScope& scope) -> QWidget* { return new RecipesScreen(scope); },
        [](ProviderScope& scope) -> QWidget* { return new DietPlansScreen(scope, dietPlanHooks(scope)); },
        [](ProviderScope& scope) -> QWidget* { return new GroceryScreen(scope); },
        [](ProviderScope& scope) -> QWidget* { return new FastingScreen(scope); },
    };
    return l;
}

// A thin bar of a share from 0 to 1 in a colour of the theme over the sunken tone.
class MacroBar final : public QWidget {
public:
    // The fill names a colour of the palette instead of holding one, so the repaint after a theme
    // change picks up the new theme's colour.
    MacroBar(ColorRole fill, QWidget* parent) : QWidget(parent), fill_(fill) {
        setFixedHeight(6);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }
    void setShare(double share) {
        // The figures are set again whenever the day is shown, and an unchanged share then costs
        // no repaint.
        if (share == share_) return;
        share_ = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const TvlPalette& pal = tvlPalette();
        p.setBrush(pal.surfaceSunken);
        p.drawRoundedRect(rect(), 3, 3);
        // With nothing eaten or no target, the empty track is all there is to draw.
        if (share_ <= 0) return;
        QRectF filled(rect());
        // A bar 200 wide with a share of 0.25 is filled for 50. Past the target the share is above
        // 1, for example 1.3, and the limit keeps the fill within the track.
        filled.setWidth(filled.width() * std::clamp(share_, 0.0, 1.0));
        p.setBrush(pal.*fill_);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    ColorRole fill_;
    double share_ = 0;
};

// One macro of the totals: its name, the grams eaten (of the target) and the bar of the share eaten.
class MacroView final : public QWidget {
public:
    MacroView(const QString& label, ColorRole colour, const QString& name, QWidget* parent)
        : QWidget(parent), label_(label) {
        setObjectName(name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new StyledLabel(label, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this));
        figure_ = new StyledLabel(QString(), &TvlTextTheme::labelLarge, &TvlPalette::text, this,
                                  name + QStringLiteral("Text"));
        column->addWidget(figure_);
        bar_ = new MacroBar(colour, this);
        bar_->setObjectName(name + QStringLiteral("Bar"));
        column->addWidget(bar_);
    }

    // With 80 g eaten of 120 the text is "80 / 120 g" and the share about 0.67. Without a target
    // the text is "80 g" and the bar stays empty.
    void setFigures(double eaten, std::optional<double> target) {
        figure_->setText(target ? roundedText(eaten) + QStringLiteral(" / ") + roundedText(*target) +
                                      QStringLiteral(" g")
                                : roundedText(eaten) + QStringLiteral(" g"));
        // A target of 0 still appears in the text, but its share is set to 0, which avoids
        // dividing by zero.
        const double share = target && *target > 0 ? eaten / *target : 0.0;
        bar_->setShare(share);
        // The property holds the share as it is drawn, limited to the range from 0 to 1.
        bar_->setProperty("share", std::clamp(share, 0.0, 1.0));
        // The bar is only painted, so its meaning is put into words for screen readers, including
        // that no target is set.
        bar_->setAccessibleName(target ? label_ + QLatin1Char(' ') + roundedText(eaten) + QStringLiteral(" of ") +
                                             roundedText(*target) + QStringLiteral(" grams")
                                       : label_ + QLatin1Char(' ') + roundedText(eaten) +
                                             QStringLiteral(" grams, no target set"));
    }

private:
    QString label_;
    QLabel* figure_;
    MacroBar* bar_;
};

QString weekdayName(const QDate& date) {
    // The locale is fixed so that the weekday is in English like the rest of the page's text,
    // whatever the system's language.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).dayName(date.dayOfWeek(), QLocale::LongFormat);
}

// The slot choices the day shows: the four main meals always, the workout slots only when they hold entries.
QList<MealSlotChoice> visibleSlots(const DiaryDay& day) {
    // Keeps the order of mealSlotChoices. The slot "other" is not covered by a choice, so showDay
    // adds it separately.
    QList<MealSlotChoice> out;
    for (MealSlotChoice choice : mealSlotChoices()) {
        // A workout slot goes by its entries alone; planned items do not bring its block up.
        const bool always = choice != MealSlotChoice::preWorkout && choice != MealSlotChoice::postWorkout;
        if (always || !day.forSlot(mealSlotOf(choice)).isEmpty()) out.append(choice);
    }
    return out;
}

}  // namespace

// The day's totals against its targets; a click opens the targets.
class DiaryTotalsCard final : public TvlCard {
public:
    // Builds the labels empty. setDay fills them and can be called again for any later state of
    // the day, and the click is connected in makeContent.
    explicit DiaryTotalsCard(QWidget* parent) : TvlCard(parent) {
        setObjectName(QStringLiteral("diaryTotals"));
        setClickable(true);
        setAccessibleName(QStringLiteral("Daily targets"));
        auto* top = new QHBoxLayout;
        auto* eatenRow = new QHBoxLayout;
        eatenRow->setSpacing(6);
        eaten_ = new StyledLabel(QString(), &TvlTextTheme::headlineLarge, &TvlPalette::text, this,
                                 QStringLiteral("eatenEnergy"));
        eaten_->setWordWrap(false);
        eatenRow->addWidget(eaten_, 0, Qt::AlignBottom);
        of_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this,
                              QStringLiteral("energyTarget"));
        of_->setWordWrap(false);
        eatenRow->addWidget(of_, 0, Qt::AlignBottom);
        eatenRow->addStretch(1);
        top->addLayout(eatenRow, 3);
        remaining_ = new StyledLabel(QString(), &TvlTextTheme::labelMedium, &TvlPalette::accent, this,
                                     QStringLiteral("energyRemaining"));
        remaining_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(remaining_, 2);
        contentLayout()->addLayout(top);
        auto* macros = new QHBoxLayout;
        macros->setSpacing(12);
        protein_ = new MacroView(QStringLiteral("Protein"), &TvlPalette::accent, QStringLiteral("macroProtein"), this);
        carbs_ = new MacroView(QStringLiteral("Carbs"), &TvlPalette::info, QStringLiteral("macroCarbs"), this);
        fat_ = new MacroView(QStringLiteral("Fat"), &TvlPalette::warning, QStringLiteral("macroFat"), this);
        macros->addWidget(protein_, 1);
        macros->addWidget(carbs_, 1);
        macros->addWidget(fat_, 1);
        contentLayout()->addLayout(macros);
    }

    void setDay(const DiaryDay& day) {
        const std::optional<MacroGoal>& goal = day.goal;
        // There are two ways to have no target: no goal at all, or a goal without this figure.
        // Both end as an empty optional, here and for the macros below.
        const std::optional<double> energyTarget = goal ? goal->energyKcal : std::nullopt;
        eaten_->setText(roundedText(day.energyKcal()));
        of_->setText(energyTarget ? QStringLiteral("of ") + roundedText(*energyTarget) + QStringLiteral(" kcal")
                                  : QStringLiteral("kcal"));
        // remainingText sets this flag besides returning the text, so the wording and the colour
        // come from the same comparison.
        bool over = false;
        remaining_->setText(DiaryScreen::remainingText(day.energyKcal(), energyTarget, &over));
        // Without a target the text invites the user to set one and takes the accent colour. With
        // a target it is muted, and takes the warning colour once the target is passed.
        followTextStyle(*remaining_, energyTarget ? &TvlTextTheme::titleSmall : &TvlTextTheme::labelMedium,
                        !energyTarget ? &TvlPalette::accent
                        : over        ? &TvlPalette::warning
                                      : &TvlPalette::textMuted);
        remaining_->setProperty("over", over);
        protein_->setFigures(day.proteinG(), goal ? goal->proteinGrams : std::nullopt);
        carbs_->setFigures(day.carbG(), goal ? goal->carbGrams : std::nullopt);
        fat_->setFigures(day.fatG(), goal ? goal->fatGrams : std::nullopt);
        // Only a target taken from a plan carries the note.
        const bool fromPlan = goal && goal->source && goal->source->startsWith(QStringLiteral("dietPlan:"));
        // The note is made or deleted only when the answer changes, so setting several days with a
        // plan target in a row does not pile up notes.
        if (fromPlan && !planNote_) {
            planNote_ = new StyledLabel(
                QStringLiteral("From an average day of your meal plan. Change it and it stays changed."),
                &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("planNote"));
            contentLayout()->addWidget(planNote_);
        } else if (!fromPlan && planNote_) {
            delete planNote_;
            planNote_ = nullptr;
        }
    }

private:
    QLabel* eaten_;
    QLabel* of_;
    QLabel* remaining_;
    MacroView* protein_;
    MacroView* carbs_;
    MacroView* fat_;
    QLabel* planNote_ = nullptr;
};

// The running fast, or that there is none; a click opens the fasting page.
class DiaryFastingStrip final : public TvlCard {
public:
    explicit DiaryFastingStrip(QWidget* parent) : TvlCard(parent) {
        setObjectName(QStringLiteral("fastingStrip"));
        setClickable(true);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The hourglass is lit while a fast runs: two glyphs, one shown.
        running_ = glyphLabel(QStringLiteral("hourglass_bottom"), &TvlPalette::accent, 24, this);
        idle_ = glyphLabel(QStringLiteral("hourglass_bottom"), &TvlPalette::textSubtle, 24, this);
        row->addWidget(running_);
        row->addWidget(idle_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            new StyledLabel(QStringLiteral("Fasting"), &TvlTextTheme::bodyMedium, &TvlPalette::text, this));
        status_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this,
                                  QStringLiteral("fastingStatus"));
        texts->addWidget(status_);
        row->addLayout(texts, 1);
        row->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textSubtle, 24, this));
        contentLayout()->addLayout(row);
    }

    // Shows the state at the time of the call. Nothing here counts on by itself, so the clock
    // moves only when this is called again with newer progress.
    void setFast(const std::optional<DiaryFast>& fast) {
        QString status = QStringLiteral("Not fasting");
        if (fast) {
            // From the goal on, the elapsed time is shown in place of the time left.
            if (fast->progress.reachedGoal()) {
                status = QStringLiteral("Goal reached \u2014 ") + formatClock(fast->progress.elapsed) +
                         QStringLiteral(" elapsed");
            } else {
                // The goal is stored as a plain number of seconds and gets its unit here: 57600
                // becomes a duration of 16 hours.
                status = formatClock(fast->progress.remaining()) + QStringLiteral(" left of ") +
                         describeDuration(std::chrono::seconds(fast->goalSeconds));
            }
        }
        running_->setVisible(fast.has_value());
        idle_->setVisible(!fast);
        status_->setText(status);
        // The card is one control to a screen reader, so its name carries the status and has to be
        // renewed together with it.
        setAccessibleName(QStringLiteral("Fasting: ") + status);
    }

private:
    QLabel* running_;
    QLabel* idle_;
    QLabel* status_;
};

// Replaces the whole set: a field left empty takes that page away and does not fall back to the
// default. The menu follows when it is next opened, the fasting strip when showDay next runs.
void setDiaryLinks(DiaryLinks l) { links() = std::move(l); }
const DiaryLinks& diaryLinks() { return links(); }

// Compares the unrounded figures. For a target of 2000, 1800 eaten gives "200 left", exactly 2000
// gives "0 left" and is not over, and 2150 gives "150 over". The flag pointer may be null;
// otherwise it is set on every path, so the caller need not prepare it.
QString DiaryScreen::remainingText(double eaten, std::optional<double> target, bool* over) {
    if (over) *over = false;
    if (!target) return QStringLiteral("Set a target");
    const double remaining = *target - eaten;
    if (remaining >= 0) return roundedText(remaining) + QStringLiteral(" left");
    if (over) *over = true;
    return roundedText(eaten - *target) + QStringLiteral(" over");
}

// The pushed flag tells a page lying on top of others from the base page of a stack. Only a pushed
// one gets a back button and reacts to Escape.
DiaryScreen::DiaryScreen(ProviderScope& scope, bool pushed, QWidget* parent)
    : ConsumerWidget(scope, parent), pushed_(pushed) {
    setObjectName(QStringLiteral("diaryScreen"));
    // The page can take the focus itself, so keyPressEvent can get Escape even when none of its
    // controls has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dayBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    if (pushed_) {
        back_ = new IconButton(icon(u"arrow_back"), QStringLiteral("Back"), bar);
        back_->setObjectName(QStringLiteral("diaryBack"));
        connect(back_, &QAbstractButton::clicked, this, [this] {
            // Pops only while this page is on top, so a click that comes late cannot close another
            // page lying over it.
            if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
        });
        row->addWidget(back_);
    }
    previous_ = new IconButton(icon(u"chevron_left"), QStringLiteral("Previous day"), bar);
    previous_->setObjectName(QStringLiteral("previousDay"));
    // The bar's buttons change nothing but the date in the provider. Title and content follow
    // through rebuild, which is the one place that sets them.
    connect(previous_, &QAbstractButton::clicked, this, [this] { notifier(diaryDateProvider).shift(-1); });
    row->addWidget(previous_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new StyledLabel(QString(), &TvlTextTheme::titleSmall, &TvlPalette::text, bar, QStringLiteral("dayTitle"));
    title_->setAlignment(Qt::AlignCenter);
    date_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, bar, QStringLiteral("dayDate"));
    date_->setAlignment(Qt::AlignCenter);
    titles->addWidget(title_);
    titles->addWidget(date_);
    row->addLayout(titles, 1);
    next_ = new IconButton(icon(u"chevron_right"), QStringLiteral("Next day"), bar);
    next_->setObjectName(QStringLiteral("nextDay"));
    connect(next_, &QAbstractButton::clicked, this, [this] { notifier(diaryDateProvider).shift(1); });
    row->addWidget(next_);
    today_ = diaryButton(QStringLiteral("Today"), TvlButton::Variant::text, QStringLiteral("todayButton"), bar);
    today_->setCompact(true);
    connect(today_, &QAbstractButton::clicked, this, [this] { notifier(diaryDateProvider).today(); });
    row->addWidget(today_);
    menu_ = new IconButton(icon(u"restaurant_menu"), QStringLiteral("Recipes, diet plans and shopping"), bar);
    menu_->setObjectName(QStringLiteral("diaryMenu"));
    connect(menu_, &QAbstractButton::clicked, this, &DiaryScreen::openMenu);
    row->addWidget(menu_);
    column->addWidget(bar);
    // This widget paints nothing itself. paintEvent finds it by its object name and fills its area
    // in the border colour, so the name here and the one there have to agree.
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("dayBarBorder"));
    line->setAutoFillBackground(false);
    column->addWidget(line);

    auto* body = new QWidget(this);
    // Shows either the message or the scrolling page. Both exist from the start, so rebuildContent
    // only has to choose between them.
    body_ = new QStackedLayout(body);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, body, QStringLiteral("diaryMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body_->addWidget(message_);
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("diaryScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->addWidget(scroll_);
    column->addWidget(body, 1);
    // Has to come last, as it writes to the labels, the "Today" button and the stacked layout made
    // above.
    rebuild();
}

DiaryScreen::~DiaryScreen() = default;

void DiaryScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TvlPalette& pal = tvlPalette();
    p.fillRect(rect(), pal.background);
    // The line is a direct child, so its geometry is already in this widget's coordinates.
    // Children are painted after their parent, but this one fills no background, so the colour
    // stays visible.
    if (QWidget* line = findChild<QWidget*>(QStringLiteral("dayBarBorder"))) p.fillRect(line->geometry(), pal.border);
}

void DiaryScreen::keyPressEvent(QKeyEvent* event) {
    // Escape goes through the back button's click, so the check that this page is on top applies
    // to the key too. A base page passes the key on.
    if (event->key() == Qt::Key_Escape && pushed_ && back_) {
        back_->click();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

// Can run any number of times, so both parts set the state of existing widgets and do not add to
// it.
void DiaryScreen::rebuild() {
    rebuildBar();
    rebuildContent();
}

void DiaryScreen::rebuildBar() {
    const QDateTime date = watch(diaryDateProvider);
    // Asked after the date is watched, so a new date leads back here and the title, the date line
    // and the button change together.
    const bool isToday = notifier(diaryDateProvider).isToday();
    title_->setText(isToday ? QStringLiteral("Today") : weekdayName(date.date()));
    date_->setText(longDate(date.date()));
    today_->setVisible(!isToday);
}

void DiaryScreen::rebuildContent() {
    const AsyncValue<std::optional<DiaryDay>>& day = watch(diaryDayProvider);
    // The results are not used here. Watching makes a change of the units, the plan, the plan day
    // or the fast rebuild the page, while showDay gets the values with read. The calls stand
    // before the early returns, so they are made while the day is loading or has failed as well.
    watch(unitSystemProvider);
    watch(diaryPlanProvider);
    watch(diaryPlanDayIndexProvider);
    watch(diaryFastProvider);
    // An error message covers the content but does not delete it. The next day that loads is shown
    // in the same widgets.
    if (day.hasError()) {
        message_->setText(QStringLiteral("Could not load the diary: ") + day.errorText());
        body_->setCurrentWidget(message_);
        return;
    }
    if (day.isLoading()) {
        // The previous day stays in view while the next one is read, so moving between days does not flash.
        if (!content_) {
            message_->setText(QStringLiteral("Loading\u2026"));
            body_->setCurrentWidget(message_);
        }
        // Once there is content, the stacked layout is left as it is, so an error message that was
        // showing also stays until the read ends.
        return;
    }
    // A value that has loaded but is empty stands for a missing profile. A day without entries is
    // a value too, and is shown as usual.
    if (!day.value()) {
        message_->setText(QStringLiteral("No profile yet."));
        body_->setCurrentWidget(message_);
        return;
    }
    // The order matters: showDay needs the widgets that makeContent creates, and the page comes to
    // the front once it is filled.
    if (!content_) makeContent();
    showDay(*day.value());
    body_->setCurrentWidget(scroll_);
}

// Called once, for the first day that arrives. It fixes the frame of the column: the totals at 0,
// the strip at 1 and a stretch at the end. showDay puts the blocks between them, from position 2
// on.
void DiaryScreen::makeContent() {
    content_ = new QWidget(scroll_);
    content_->setObjectName(QStringLiteral("diaryContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(16, 16, 16, 96);
    column_->setSpacing(12);
    QPointer<DiaryScreen> self(this);
    totals_ = new DiaryTotalsCard(content_);
    connect(totals_, &TvlCard::clicked, this, [self] {
        if (self) showMacroGoalSheet(self, self->scope());
    });
    column_->addWidget(totals_);
    fasting_ = new DiaryFastingStrip(content_);
    connect(fasting_, &TvlCard::clicked, this, [self] {
        // The link is looked up at the click and not when the strip is made, so a page set or
        // taken away since then counts.
        if (!self || !links().fasting) return;
        if (PageStack* stack = PageStack::of(self)) stack->push(links().fasting(self->scope()));
    });
    column_->addWidget(fasting_);
    // Takes up the spare height, so a short day stays at the top and is not spread over the
    // window.
    column_->addStretch(1);
    // The layout is already set on the content at this point, as QScrollArea requires. The scroll
    // area owns the widget from here on.
    scroll_->setWidget(content_);
}

void DiaryScreen::showDay(const DiaryDay& day) {
    totals_->setDay(day);
    // The fasting strip is there while the fasting page is there to open.
    fasting_->setVisible(static_cast<bool>(links().fasting));
    if (links().fasting) fasting_->setFast(read(diaryFastProvider));

    // The blocks in slot order after the totals and the strip. Entries of the slot "other" (logged from a plan meal
    // without a slot, or by another program) are listed too, so they can be seen, changed and removed.
    struct Block {
        std::optional<MealSlotChoice> choice;
        SlotContent content;
    };
    // What the blocks share is read once and copied into each of them. The plan is copied as a
    // shared_ptr, so they get the same pointer, by which SlotBlock tells whether its planned box
    // still holds.
    SlotContent base;
    base.date = day.date;
    base.units = read(unitSystemProvider);
    base.plan = read(diaryPlanProvider);
    base.planDay = read(diaryPlanDayIndexProvider);
    QList<Block> blocks;
    // A main meal without entries gets a block too, so its buttons are there to add the first one.
    for (MealSlotChoice choice : visibleSlots(day)) {
        Block b{choice, base};
        b.content.items = day.forSlot(mealSlotOf(choice));
        blocks.append(b);
    }
    // This block comes last, and only when it has entries. Its empty choice makes SlotBlock leave
    // out the buttons and the planned box.
    if (QList<DiaryItem> others = day.forSlot(MealSlot::other); !others.isEmpty()) {
        Block b{std::nullopt, base};
        b.content.items = std::move(others);
        blocks.append(b);
    }
    // The key decides which block widget is kept from one day to the next, so it depends on the
    // slot and not on the date or the entries.
    const auto keyOf = [](const Block& b) {
        return b.choice ? enumName(mealSlotOf(*b.choice)) : QStringLiteral("other");
    };
    // The 2 skips the totals and the strip. A block that is kept gets its content in place, and a
    // new one is filled before it is handed over. A workout block whose last entry is removed
    // drops out of the list, so its widget goes as well.
    syncKeyedWidgets(
        column_, 2, blocks_, blocks, keyOf,
        [this](const Block& b) {
            auto* block = new SlotBlock(scope(), b.choice, content_);
            block->setContent(b.content);
            return block;
        },
        [](SlotBlock* block, const Block& b) { block->setContent(b.content); });
}

void DiaryScreen::openMenu() {
    QPointer<DiaryScreen> self(this);
    const DiaryLinks& l = links();
    QList<MenuEntry> entries;
    // The page function is copied into the menu entry, so a menu already on the screen keeps its
    // pages even if setDiaryLinks is called meanwhile.
    const auto add = [&](const QString& text, const QString& value, DiaryLinks::OpenPage open) {
        if (!open) return;
        entries.append({QStringLiteral("diaryMenu_") + value, {}, text, [self, open] {
                            if (!self) return;
                            // The page is created only after a stack has been found, so none is
                            // made that could not be shown.
                            if (PageStack* stack = PageStack::of(self)) stack->push(open(self->scope()));
                        }});
    };
    add(QStringLiteral("Recipes"), QStringLiteral("recipes"), l.recipes);
    add(QStringLiteral("Diet plans"), QStringLiteral("plans"), l.dietPlans);
    add(QStringLiteral("Shopping lists"), QStringLiteral("groceries"), l.shoppingLists);
    // This page is not one of the links, so its item is there whatever setDiaryLinks was given.
    add(QStringLiteral("What fits"), QStringLiteral("fits"),
        [](ProviderScope& scope) -> QWidget* { return new MealSearchScreen(scope); });
    showMenuAt(this, QStringLiteral("diaryMenuPopup"), entries, menu_);
}

// Gives the nutrition section a page stack of its own with the diary as its base. The diary and
// its blocks look for the stack around them with PageStack::of when they open a page. Passing
// false leaves out the back button, as there is nothing beneath the base to go back to.
QWidget* createNutritionDestination(ProviderScope& scope, QWidget* parent) {
    auto* stack = new PageStack(parent);
    stack->setObjectName(QStringLiteral("screen_nutrition"));
    stack->setBase(new DiaryScreen(scope, false));
    return stack;
}

}  // namespace tvl
