/*
 * Asks which of the user's own recipes and foods fit a set of macro figures, and lists the
 * matches. The fields are filled once from what the diary day leaves of its goal, as soon as that
 * day is available, and can be edited freely afterwards. Pressing the button or Enter in a field
 * gathers the fields and the tolerance into a target and starts one search. Its answer is stored
 * in matches_, from which the result area is rebuilt, while a failure only restores the button's
 * label and leaves earlier results standing.
 */
#include "features/nutrition/diary/meal_search_screen.h"

#include "domain/units/plausible_ranges.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "state/nutrition/nutrition_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

// Foods are always stated per 100 g, and only recipes use the servings figure. The singular is
// kept for exactly 1, so 1 gives "1 serving", while 2 or a fraction such as 0.5 takes the plural.
QString MealSearchScreen::portionText(const MealMatch& match) {
    if (!match.isRecipe) return QStringLiteral("100 g");
    return figureText(match.servings) + QStringLiteral(" serving") +
           (match.servings == 1 ? QString() : QStringLiteral("s"));
}

MealSearchScreen::MealSearchScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("mealSearchScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("What fits"), this);
    bar->setBackAction([this] {
        // Pops only while this screen is on top, so a back action arriving when another page
        // covers it can't close that page instead.
        if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
    });
    outer->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(QStringLiteral("Filled in from what is left of today, if you have targets set. Change "
                                               "any of them, and leave blank anything you do not care about \u2014 a "
                                               "figure you leave empty is not scored against."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content));
    kcal_ = new FigureField(QStringLiteral("kcal"), QString(), kDailyEnergyKcalRange.max, QStringLiteral("fitKcal"), content);
    protein_ = new FigureField(QStringLiteral("Protein g"), QString(), kDailyMacroGramsRange.max,
                              QStringLiteral("fitProtein"), content);
    carbs_ = new FigureField(QStringLiteral("Carbs g"), QString(), kDailyMacroGramsRange.max,
                              QStringLiteral("fitCarbs"), content);
    fat_ = new FigureField(QStringLiteral("Fat g"), QString(), kDailyMacroGramsRange.max,
                              QStringLiteral("fitFat"), content);
    auto* first = new QHBoxLayout;
    first->addWidget(kcal_, 1);
    first->addWidget(protein_, 1);
    auto* second = new QHBoxLayout;
    second->addWidget(carbs_, 1);
    second->addWidget(fat_, 1);
    column->addLayout(first);
    column->addLayout(second);
    within_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, content, QStringLiteral("within"));
    column->addWidget(within_);
    slider_ = new QSlider(Qt::Horizontal, content);
    slider_->setObjectName(QStringLiteral("tolerance"));
    slider_->setAccessibleName(QStringLiteral("Tolerance"));
    slider_->setRange(1, 10);
    // Set before the handler is connected, so this call doesn't write tolerance_. The field's own
    // starting value has to agree with it: position 4 stands for 4 * 0.05 = 0.20.
    slider_->setValue(4);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // One slider step is five percentage points, so positions 1 to 10 run from 0.05 to 0.50.
        // Position 3, for example, stores 0.15 and reads "Within 15%".
        tolerance_ = v * 0.05;
        within_->setText(QStringLiteral("Within ") + roundedText(tolerance_ * 100) + QLatin1Char('%'));
    });
    // The handler has not fired yet, so the first label is written here from the starting
    // tolerance_.
    within_->setText(QStringLiteral("Within ") + roundedText(tolerance_ * 100) + QLatin1Char('%'));
    column->addWidget(slider_);
    find_ = diaryButton(QStringLiteral("Find something"), TvlButton::Variant::filled, QStringLiteral("findSomething"),
                        content);
    connect(find_, &QAbstractButton::clicked, this, &MealSearchScreen::run);
    // Enter goes through the button's click, so the keyboard and the mouse share one path into
    // run(), and a disabled button blocks both.
    for (FigureField* f : {kcal_, protein_, carbs_, fat_}) {
        connect(f->edit(), &QLineEdit::returnPressed, this, [this] {
            if (find_->isEnabled()) find_->click();
        });
    }
    column->addWidget(find_, 0, Qt::AlignLeft);
    results_ = new QWidget(content);
    results_->setObjectName(QStringLiteral("fitResults"));
    resultsLayout_ = new QVBoxLayout(results_);
    resultsLayout_->setContentsMargins(0, 0, 0, 0);
    resultsLayout_->setSpacing(6);
    column->addWidget(results_);
    // Takes up the spare height, keeping the form and a short result list at the top of the page.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Has to come last: when the day is already loaded, prefill() writes into the four fields at
    // once, so they must exist by then.
    rebuild();
}

void MealSearchScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void MealSearchScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop();
        // Escape counts as handled even when nothing was popped, so it isn't passed on to the base
        // class.
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void MealSearchScreen::rebuild() {
    if (!prefilled_) prefill();
}

// Runs from each rebuild until it has seen a loaded day once. After that the fields belong to the
// user, and later diary changes don't overwrite what was typed.
void MealSearchScreen::prefill() {
    // Read, not watched: the day is only consulted until the fields were filled once.
    const AsyncValue<std::optional<DiaryDay>>& day = read(diaryDayProvider);
    if (!day.hasData()) {
        // Asks again once the day has arrived.
        watch(diaryDayProvider);
        return;
    }
    // Set before the goal is looked at, so a loaded day without a goal also ends the prefilling
    // and the fields stay blank.
    prefilled_ = true;
    if (!day.value() || !day.value()->goal) return;
    const DiaryDay& d = *day.value();
    const MacroGoal& goal = *d.goal;
    // Writes target minus eaten: a goal of 2000 with 1450 eaten gives 550. A macro without a
    // target, or one already met or exceeded, leaves its field blank rather than showing zero or a
    // negative figure.
    const auto fill = [](FigureField* field, std::optional<double> target, double eaten) {
        if (!target) return;
        const double remaining = *target - eaten;
        if (remaining > 0) field->setText(roundedText(remaining));
    };
    fill(kcal_, goal.energyKcal, d.energyKcal());
    fill(protein_, goal.proteinGrams, d.proteinG());
    fill(carbs_, goal.carbGrams, d.carbG());
    fill(fat_, goal.fatGrams, d.fatG());
}

// Reads the fields once at the start, so edits made while the search is running have no effect
// until the next press.
void MealSearchScreen::run() {
    const std::shared_ptr<MealSearchRepository> repo = read(mealSearchRepositoryProvider);
    MacroTarget target;
    target.kcal = kcal_->value();
    target.proteinG = protein_->value();
    target.carbG = carbs_->value();
    target.fatG = fat_->value();
    target.tolerance = tolerance_;
    find_->setText(QStringLiteral("Looking\u2026"));
    // The screen can be closed before the answer comes, so the callbacks check this pointer before
    // touching any member.
    QPointer<MealSearchScreen> self(this);
    // Started once here and then shared: the failure handler and the action below both wait on
    // this same future, so one press makes one search.
    QFuture<QList<MealMatch>> search = repo->search(target);
    // A failed search gives the button its label back; the failure itself shows in the snack bar.
    whenDone(
        search, this, [](const QList<MealMatch>&) {},
        [self](std::exception_ptr) {
            if (self) self->find_->setText(QStringLiteral("Find something"));
        });
    runAction(OverlayHost::of(this), {find_}, [search] { return search; },
              [self](const QList<MealMatch>& found) {
                  if (!self) return;
                  // Stored first, because showResults() takes no argument and reads matches_.
                  self->matches_ = found;
                  self->showResults();
              });
}

void MealSearchScreen::showResults() {
    // Restores the label on success; the failure handler in run() does the same for the other
    // outcome.
    find_->setText(QStringLiteral("Find something"));
    QLayoutItem* item = nullptr;
    // takeAt() hands over only the layout item, so the widget needs its own removal. Deletion is
    // deferred to the event loop, and hiding it first keeps old rows from showing alongside the
    // new ones in the meantime.
    while ((item = resultsLayout_->takeAt(0))) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // No answer stored leaves the area empty, whereas an empty answer gets an explanation of what
    // to change.
    if (!matches_) return;
    if (matches_->isEmpty()) {
        resultsLayout_->addWidget(new StyledLabel(QStringLiteral("Nothing of yours lands inside that. Widen the tolerance, or leave a figure blank to stop it "
                           "being scored \u2014 the search only looks at recipes and foods you have entered yourself."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, results_, QStringLiteral("noFit")));
        return;
    }
    resultsLayout_->addWidget(new StyledLabel(QString::number(matches_->size()) + QStringLiteral(" that fit"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, results_, QStringLiteral("fitCount")));
    for (int i = 0; i < matches_->size(); ++i) {
        const MealMatch& m = matches_->at(i);
        auto* row = new QWidget(results_);
        // Named by position in the answer, starting at match_0, so a name can refer to a different
        // meal after the next search.
        row->setObjectName(QStringLiteral("match_%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new StyledLabel(m.name, &TvlTextTheme::bodyMedium, &TvlPalette::text, row, QStringLiteral("matchName")));
        texts->addWidget(new StyledLabel(roundedText(m.kcal) + QStringLiteral(" kcal \u00B7 P ") + roundedText(m.proteinG) +
                                       QStringLiteral(" \u00B7 C ") + roundedText(m.carbG) +
                                       QStringLiteral(" \u00B7 F ") + roundedText(m.fatG), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, row, QStringLiteral("matchFigures")));
        line->addLayout(texts, 1);
        auto* portion = new StyledLabel(portionText(m), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, row, QStringLiteral("matchPortion"));
        // The portion stays on one line, and the name and figures beside it take the remaining
        // width.
        portion->setWordWrap(false);
        line->addWidget(portion);
        resultsLayout_->addWidget(row);
    }
    resultsLayout_->addWidget(new StyledLabel(QStringLiteral("These are the ones whose numbers land inside your target. That "
                                                       "is all the app is saying about them."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, results_));
}

}  // namespace tvl
