#include "features/nutrition/diary/diary_screen.h"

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

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The diet plan pages add foods through the diary's picker, in pick mode over their own page stack.
DietPlanHooks dietPlanHooks(ProviderScope& scope) {
    DietPlanHooks hooks;
    ProviderScope* s = &scope;
    hooks.pickFood = [s](QWidget* page, MealSlot slot, std::function<void(std::optional<FoodPick>)> done) {
        PageStack* stack = PageStack::of(page);
        if (!stack) {
            done(std::nullopt);
            return;
        }
        stack->push(new FoodPickerScreen(*s, slot, true), [done](const QVariant& result) {
            done(result.canConvert<FoodPick>() ? std::optional<FoodPick>(result.value<FoodPick>()) : std::nullopt);
        });
    };
    return hooks;
}

DiaryLinks& links() {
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
    MacroBar(ColorRole fill, double share, QWidget* parent) : QWidget(parent), fill_(fill), share_(share) {
        setFixedHeight(6);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const TvlPalette& pal = tvlPalette();
        p.setBrush(pal.surfaceSunken);
        p.drawRoundedRect(rect(), 3, 3);
        if (share_ <= 0) return;
        QRectF filled(rect());
        filled.setWidth(filled.width() * std::clamp(share_, 0.0, 1.0));
        p.setBrush(pal.*fill_);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    ColorRole fill_;
    double share_;
};

QWidget* macroView(const QString& label, double eaten, std::optional<double> target, ColorRole colour,
                   const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new StyledLabel(label, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, box));
    const QString figure = target ? roundedText(eaten) + QStringLiteral(" / ") + roundedText(*target) +
                                        QStringLiteral(" g")
                                  : roundedText(eaten) + QStringLiteral(" g");
    column->addWidget(new StyledLabel(figure, &TvlTextTheme::labelLarge, &TvlPalette::text, box, name + QStringLiteral("Text")));
    const double share = target && *target > 0 ? eaten / *target : 0.0;
    auto* bar = new MacroBar(colour, share, box);
    bar->setObjectName(name + QStringLiteral("Bar"));
    bar->setProperty("share", std::clamp(share, 0.0, 1.0));
    bar->setAccessibleName(target ? label + QLatin1Char(' ') + roundedText(eaten) + QStringLiteral(" of ") +
                                        roundedText(*target) + QStringLiteral(" grams")
                                  : label + QLatin1Char(' ') + roundedText(eaten) +
                                        QStringLiteral(" grams, no target set"));
    column->addWidget(bar);
    return box;
}

QString weekdayName(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom).dayName(date.dayOfWeek(), QLocale::LongFormat);
}

// The slot choices the day shows: the four main meals always, the workout slots only when they hold entries.
QList<MealSlotChoice> visibleSlots(const DiaryDay& day) {
    QList<MealSlotChoice> out;
    for (MealSlotChoice choice : mealSlotChoices()) {
        const bool always = choice != MealSlotChoice::preWorkout && choice != MealSlotChoice::postWorkout;
        if (always || !day.forSlot(mealSlotOf(choice)).isEmpty()) out.append(choice);
    }
    return out;
}

// Where the keyboard focus was inside the content before a rebuild: the named row or block and the named control
// in it, so the same control gets it back in the rebuilt content.
struct FocusPlace {
    QString container;
    QString control;
};

FocusPlace focusPlace(QWidget* content) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !content || !content->isAncestorOf(focused)) return {};
    for (QWidget* w = focused->parentWidget(); w && w != content; w = w->parentWidget()) {
        if (w->property("diaryFocusScope").toBool()) return {w->objectName(), focused->objectName()};
    }
    return {QString(), focused->objectName()};
}

void restoreFocus(QWidget* content, const FocusPlace& place) {
    if (place.control.isEmpty()) return;
    QWidget* scopeWidget = content;
    if (!place.container.isEmpty()) {
        if (QWidget* c = content->findChild<QWidget*>(place.container)) scopeWidget = c;
    }
    if (QWidget* w = scopeWidget->findChild<QWidget*>(place.control); w && w->isEnabled()) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

void setDiaryLinks(DiaryLinks l) { links() = std::move(l); }
const DiaryLinks& diaryLinks() { return links(); }

QString DiaryScreen::remainingText(double eaten, std::optional<double> target, bool* over) {
    if (over) *over = false;
    if (!target) return QStringLiteral("Set a target");
    const double remaining = *target - eaten;
    if (remaining >= 0) return roundedText(remaining) + QStringLiteral(" left");
    if (over) *over = true;
    return roundedText(eaten - *target) + QStringLiteral(" over");
}

DiaryScreen::DiaryScreen(ProviderScope& scope, bool pushed, QWidget* parent)
    : ConsumerWidget(scope, parent), pushed_(pushed) {
    setObjectName(QStringLiteral("diaryScreen"));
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
            if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
        });
        row->addWidget(back_);
    }
    previous_ = new IconButton(icon(u"chevron_left"), QStringLiteral("Previous day"), bar);
    previous_->setObjectName(QStringLiteral("previousDay"));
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
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("dayBarBorder"));
    line->setAutoFillBackground(false);
    column->addWidget(line);

    auto* body = new QWidget(this);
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
    rebuild();
}

DiaryScreen::~DiaryScreen() = default;

void DiaryScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TvlPalette& pal = tvlPalette();
    p.fillRect(rect(), pal.background);
    if (QWidget* line = findChild<QWidget*>(QStringLiteral("dayBarBorder"))) p.fillRect(line->geometry(), pal.border);
}

void DiaryScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && pushed_ && back_) {
        back_->click();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void DiaryScreen::rebuild() {
    rebuildBar();
    rebuildContent();
}

void DiaryScreen::rebuildBar() {
    const QDateTime date = watch(diaryDateProvider);
    const bool isToday = notifier(diaryDateProvider).isToday();
    title_->setText(isToday ? QStringLiteral("Today") : weekdayName(date.date()));
    date_->setText(longDate(date.date()));
    today_->setVisible(!isToday);
}

void DiaryScreen::rebuildContent() {
    const AsyncValue<std::optional<DiaryDay>>& day = watch(diaryDayProvider);
    watch(unitSystemProvider);
    watch(diaryPlanProvider);
    watch(diaryPlanDayIndexProvider);
    watch(diaryFastProvider);
    if (day.hasError()) {
        message_->setText(QStringLiteral("Could not load the diary: ") + day.errorText());
        body_->setCurrentWidget(message_);
        return;
    }
    if (day.isLoading()) {
        // The previous day stays in view while the next one is read, so moving between days does not flash.
        if (!scroll_->widget()) {
            message_->setText(QStringLiteral("Loading\u2026"));
            body_->setCurrentWidget(message_);
        }
        return;
    }
    if (!day.value()) {
        message_->setText(QStringLiteral("No profile yet."));
        body_->setCurrentWidget(message_);
        return;
    }
    const FocusPlace place = focusPlace(scroll_->widget());
    const int scrolled = scroll_->verticalScrollBar()->value();
    QWidget* old = scroll_->takeWidget();
    if (old) old->deleteLater();
    QWidget* content = buildDay(scroll_);
    scroll_->setWidget(content);
    body_->setCurrentWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(scrolled);
    restoreFocus(content, place);
}

QWidget* DiaryScreen::buildDay(QWidget* parent) {
    const DiaryDay& day = *read(diaryDayProvider).value();
    const UnitSystem units = read(unitSystemProvider);
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("diaryContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 96);
    column->setSpacing(12);

    // --- totals
    auto* totals = new TvlCard(content);
    totals->setObjectName(QStringLiteral("diaryTotals"));
    totals->setClickable(true);
    totals->setAccessibleName(QStringLiteral("Daily targets"));
    const std::optional<MacroGoal>& goal = day.goal;
    const std::optional<double> energyTarget = goal ? goal->energyKcal : std::nullopt;
    auto* top = new QHBoxLayout;
    auto* eatenRow = new QHBoxLayout;
    eatenRow->setSpacing(6);
    auto* eaten = new StyledLabel(roundedText(day.energyKcal()), &TvlTextTheme::headlineLarge, &TvlPalette::text, totals, QStringLiteral("eatenEnergy"));
    eaten->setWordWrap(false);
    eatenRow->addWidget(eaten, 0, Qt::AlignBottom);
    auto* of = new StyledLabel(energyTarget ? QStringLiteral("of ") + roundedText(*energyTarget) + QStringLiteral(" kcal")
                                      : QStringLiteral("kcal"), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, totals, QStringLiteral("energyTarget"));
    of->setWordWrap(false);
    eatenRow->addWidget(of, 0, Qt::AlignBottom);
    eatenRow->addStretch(1);
    top->addLayout(eatenRow, 3);
    bool over = false;
    const QString remaining = remainingText(day.energyKcal(), energyTarget, &over);
    auto* right = new StyledLabel(remaining, energyTarget ? &TvlTextTheme::titleSmall : &TvlTextTheme::labelMedium, !energyTarget ? &TvlPalette::accent : over ? &TvlPalette::warning : &TvlPalette::textMuted, totals, QStringLiteral("energyRemaining"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setProperty("over", over);
    top->addWidget(right, 2);
    totals->contentLayout()->addLayout(top);
    auto* macros = new QHBoxLayout;
    macros->setSpacing(12);
    macros->addWidget(macroView(QStringLiteral("Protein"), day.proteinG(), goal ? goal->proteinGrams : std::nullopt,
                                &TvlPalette::accent, QStringLiteral("macroProtein"), totals),
                      1);
    macros->addWidget(macroView(QStringLiteral("Carbs"), day.carbG(), goal ? goal->carbGrams : std::nullopt,
                                &TvlPalette::info, QStringLiteral("macroCarbs"), totals),
                      1);
    macros->addWidget(macroView(QStringLiteral("Fat"), day.fatG(), goal ? goal->fatGrams : std::nullopt,
                                &TvlPalette::warning, QStringLiteral("macroFat"), totals),
                      1);
    totals->contentLayout()->addLayout(macros);
    if (goal && goal->source && goal->source->startsWith(QStringLiteral("dietPlan:"))) {
        totals->contentLayout()->addWidget(
            new StyledLabel(QStringLiteral("From an average day of your meal plan. Change it and it stays changed."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, totals, QStringLiteral("planNote")));
    }
    QPointer<DiaryScreen> self(this);
    connect(totals, &TvlCard::clicked, this, [self] {
        if (self) showMacroGoalSheet(self, self->scope());
    });
    column->addWidget(totals);

    // --- fasting strip, when the fasting page is there to open
    if (links().fasting) {
        auto* strip = new TvlCard(content);
        strip->setObjectName(QStringLiteral("fastingStrip"));
        strip->setClickable(true);
        const std::optional<DiaryFast>& fast = read(diaryFastProvider);
        QString status = QStringLiteral("Not fasting");
        if (fast) {
            if (fast->progress.reachedGoal()) {
                status = QStringLiteral("Goal reached \u2014 ") + formatClock(fast->progress.elapsed) +
                         QStringLiteral(" elapsed");
            } else {
                status = formatClock(fast->progress.remaining()) + QStringLiteral(" left of ") +
                         describeDuration(std::chrono::seconds(fast->goalSeconds));
            }
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(glyphLabel(QStringLiteral("hourglass_bottom"),
                                  fast ? &TvlPalette::accent : &TvlPalette::textSubtle, 24, strip));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new StyledLabel(QStringLiteral("Fasting"), &TvlTextTheme::bodyMedium, &TvlPalette::text, strip));
        texts->addWidget(new StyledLabel(status, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, strip, QStringLiteral("fastingStatus")));
        row->addLayout(texts, 1);
        row->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textSubtle, 24, strip));
        strip->contentLayout()->addLayout(row);
        strip->setAccessibleName(QStringLiteral("Fasting: ") + status);
        connect(strip, &TvlCard::clicked, this, [self] {
            if (!self || !links().fasting) return;
            if (PageStack* stack = PageStack::of(self)) stack->push(links().fasting(self->scope()));
        });
        column->addWidget(strip);
    }

    // --- slot blocks
    const std::shared_ptr<const DietPlanDetail> plan = read(diaryPlanProvider);
    const int planDay = read(diaryPlanDayIndexProvider);
    for (MealSlotChoice choice : visibleSlots(day)) {
        column->addWidget(new SlotBlock(scope(), choice, day.forSlot(mealSlotOf(choice)), day.date, units, plan,
                                        planDay, content));
    }
    // Entries of the slot "other" (logged from a plan meal without a slot, or by another program) are listed too,
    // so they can be seen, changed and removed.
    const QList<DiaryItem> others = day.forSlot(MealSlot::other);
    if (!others.isEmpty()) column->addWidget(new OtherBlock(scope(), others, units, content));
    column->addStretch(1);
    return content;
}

void DiaryScreen::openMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("diaryMenuPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DiaryScreen> self(this);
    const auto push = [self](const DiaryLinks::OpenPage& open) {
        if (!self || !open) return;
        if (PageStack* stack = PageStack::of(self)) stack->push(open(self->scope()));
    };
    const DiaryLinks& l = links();
    const auto add = [&](const QString& text, const QString& value, DiaryLinks::OpenPage open) {
        if (!open) return;
        QAction* action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [push, open] { push(open); });
    };
    add(QStringLiteral("Recipes"), QStringLiteral("recipes"), l.recipes);
    add(QStringLiteral("Diet plans"), QStringLiteral("plans"), l.dietPlans);
    add(QStringLiteral("Shopping lists"), QStringLiteral("groceries"), l.shoppingLists);
    add(QStringLiteral("What fits"), QStringLiteral("fits"),
        [](ProviderScope& scope) -> QWidget* { return new MealSearchScreen(scope); });
    menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height())));
}

QWidget* createNutritionDestination(ProviderScope& scope, QWidget* parent) {
    auto* stack = new PageStack(parent);
    stack->setObjectName(QStringLiteral("screen_nutrition"));
    stack->setBase(new DiaryScreen(scope, false));
    return stack;
}

}  // namespace tvl
