/*
 * Shows the diet plans as cards and leads from them to the editor and the print sheet. rebuild
 * watches the one summaries provider and hands each summary to its row; a click on a row comes
 * back to openPlan with the plan's uuid. New and drafted plans join the same path: their sheets
 * report a uuid, and the page opens the editor on it if it is still showing.
 */
#include "features/nutrition/plans/diet_plans_screen.h"

#include "features/common/keyed_widgets.h"
#include "features/nutrition/plans/diet_plan_editor_screen.h"
#include "features/nutrition/plans/diet_plan_print_sheet.h"
#include "features/nutrition/plans/generate_plan_sheet.h"
#include "features/nutrition/plans/new_diet_plan_sheet.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "state/nutrition/diet_plan_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

// One plan of the list: its name and counts, a print button and a way into the editor. It watches nothing: the
// page hands it the plan with its counts from its one list.
class DietPlanRow final : public ConsumerWidget {
public:
    DietPlanRow(ProviderScope& scope, const DietPlanSummary& plan, std::function<void(const QString&)> open,
                QWidget* parent = nullptr)
        : ConsumerWidget(scope, parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        card_ = new TvlCard(this);
        card_->setClickable(true);
        card_->setObjectName(QStringLiteral("planCard"));
        outer->addWidget(card_);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        card_->contentLayout()->addLayout(row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card_,
                                QStringLiteral("planTitle"));
        subtitle_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card_,
                                   QStringLiteral("planSubtitle"));
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        auto* print = new IconButton(icon(u"print"), QStringLiteral("Print this plan"), card_);
        print->setObjectName(QStringLiteral("printPlan"));
        // plan_ is read at the click, not copied now, so the sheet gets the plan as setPlan last
        // left it.
        connect(print, &QAbstractButton::clicked, this,
                [this] { showDietPlanPrintSheet(this, this->scope(), plan_); });
        row->addWidget(print);
        row->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textMuted, 24, card_));
        connect(card_, &TvlCard::clicked, this, [this, open = std::move(open)] { open(plan_.uuid); });
        // Comes last, since setPlan writes to the card and to both labels made above.
        setPlan(plan);
    }

    // Fills a new row and also brings a kept one up to date, so whatever is drawn from the plan
    // has to be set here. The object name follows the plan's name and changes when the plan is
    // renamed.
    void setPlan(const DietPlanSummary& summary) {
        plan_ = summary.plan;
        setObjectName(QStringLiteral("planRow_") + plan_.name);
        card_->setAccessibleName(plan_.name);
        title_->setText(plan_.name);
        QString text = countedWords(summary.days, QStringLiteral("day")) + QStringLiteral(", ") +
                       countedWords(summary.meals, QStringLiteral("meal"));
        if (plan_.active) text += QStringLiteral(" - active");
        subtitle_->setText(text);
    }

protected:
    // Changes arrive through setPlan, so there is nothing to read again.
    void rebuild() override {}

private:
    DietPlan plan_{};
    TvlCard* card_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

DietPlansScreen::DietPlansScreen(ProviderScope& scope, DietPlanHooks hooks, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("plans"), parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("dietPlansScreen"));
    appBar()->setTitle(QStringLiteral("Diet plans"));
    appBar()->addAction(icon(u"auto_awesome"), QStringLiteral("Draft a plan from your own food"),
                        [this] { draft(); });
    // No plan is passed, which the print sheet takes as all the active plans.
    appBar()->addAction(icon(u"print"), QStringLiteral("Print active plans"),
                        [this] { showDietPlanPrintSheet(this, this->scope(), std::nullopt); });


    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("New plan"), this);
    fab->setObjectName(QStringLiteral("newPlan"));
    connect(fab, &QAbstractButton::clicked, this, [this] { create(); });
    setFab(fab);
    // The cards' margins, keeping the last row clear of the floating button.
    setColumnSpacing(QMargins(16, 12, 16, 96), 8);
    // Takes up the spare height, so a short list stays at the top and its cards are not stretched.
    column()->addStretch(1);
    rebuild();
}

DietPlansScreen::~DietPlansScreen() = default;

// Ends in one of four states, tested in this order: error, loading, empty, list. The first two
// return before the sync, so cards made earlier stay in rows_ and can be reused when data comes
// back.
void DietPlansScreen::rebuild() {
    const AsyncValue<QList<DietPlanSummary>>& plans = watch(dietPlanSummariesProvider);
    if (plans.hasError()) return showMessage(plans.errorText(), true);
    if (!plans.hasData()) return showLoading();
    // A plan's card is kept by its uuid and brought up to date; only new plans get a new one.
    syncKeyedWidgets(
        column(), 0, rows_, plans.value(), [](const DietPlanSummary& p) { return p.plan.uuid; },
        [this](const DietPlanSummary& p) {
            return new DietPlanRow(scope(), p, [this](const QString& uuid) { openPlan(uuid); });
        },
        [](DietPlanRow* row, const DietPlanSummary& p) { row->setPlan(p); });
    // Tested after the sync, so a list that has just become empty goes through it too and rows_
    // keeps in step.
    if (plans.value().isEmpty()) {
        return showMessage(QStringLiteral("No diet plans yet. A plan is a set of days, the meals on them, and the "
                                          "foods on those — something to cook from and to print."),
                           false);
    }
    showContent();
}

// Does nothing when the page is on no stack. hooks_ is passed without a move, since the page may
// open further editors with it.
void DietPlansScreen::openPlan(const QString& planUuid) {
    PageStack* stack = PageStack::of(this);
    if (!stack) return;
    stack->push(new DietPlanEditorScreen(scope(), planUuid, hooks_));
}

void DietPlansScreen::create() {
    // The sheet answers later, when the page may be gone; the pointer is null then. An answer
    // without a uuid means there is no plan to open, and a page that is no longer visible does not
    // push an editor over what the user has moved on to.
    QPointer<DietPlansScreen> self(this);
    showNewDietPlanSheet(this, scope(), [self](const std::optional<QString>& uuid) {
        if (self && uuid && self->isVisible()) self->openPlan(*uuid);
    });
}

void DietPlansScreen::draft() {
    // This sheet can call back twice, with the uuid after a build and with nothing on dismissal;
    // the uuid check keeps the second call from opening anything.
    QPointer<DietPlansScreen> self(this);
    showGeneratePlanSheet(this, scope(), [self](const std::optional<QString>& uuid) {
        if (self && uuid && self->isVisible()) self->openPlan(*uuid);
    });
}

// Without a page stack around `host` no page is made and the hooks are dropped.
void pushDietPlansScreen(QWidget* host, ProviderScope& scope, DietPlanHooks hooks) {
    if (PageStack* stack = PageStack::of(host)) stack->push(new DietPlansScreen(scope, std::move(hooks)));
}

}  // namespace tvl
