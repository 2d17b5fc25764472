/*
 * Lists the plans as cards and keeps them in step with one watched list. PlansScreen::rebuild
 * picks the error, loading, empty or filled state, and showCards matches plans to existing cards
 * by uuid, so a changed plan reaches its card through setPlan. Changes travel in a circle: a
 * card's switch writes through the repository, and the card shows the new flag once the list
 * delivers it. Opening, training, creating and printing are handed to other screens and sheets.
 */
#include "features/training/plans/plans_screen.h"

#include "features/common/write_action.h"
#include "features/training/plan_editor/plan_day_start.h"
#include "features/training/plan_editor/plan_editor_screen.h"
#include "features/training/plans/new_plan_sheet.h"
#include "features/training/plans/plan_print_sheet.h"
#include "features/training/plans/plan_texts.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "state/training/plan_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvl {

PlanCard::PlanCard(ProviderScope& scope, PlanSummary plan, QWidget* parent)
    : ConsumerWidget(scope, parent), plan_(std::move(plan)) {
    // The parameter has been moved from by now, so the body reads plan_ instead.
    setObjectName(QStringLiteral("planCard_") + plan_.plan.uuid);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new TvlCard(this);
    card_->setObjectName(QStringLiteral("planCardFrame"));
    card_->setClickable(true);
    card_->setAccessibleName(plan_.plan.name);
    outer->addWidget(card_);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    name_ = new ElidedLabel(plan_.plan.name, &TvlTextTheme::titleMedium, &TvlPalette::text, card_);
    name_->setObjectName(QStringLiteral("planCardName"));
    top->addWidget(name_, 1);
    active_ = new TvlSwitch(card_);
    active_->setObjectName(QStringLiteral("planCardActive"));
    active_->setCheckable(true);
    active_->setAccessibleName(QStringLiteral("Active"));
    active_->setToolTip(QStringLiteral("Active"));
    top->addWidget(active_, 0, Qt::AlignVCenter);
    card_->contentLayout()->addLayout(top);

    days_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card_);
    days_->setObjectName(QStringLiteral("planCardDays"));
    card_->contentLayout()->addWidget(days_);

    train_ = new TvlButton(QStringLiteral("Train"), TvlButton::Variant::text, card_);
    train_->setObjectName(QStringLiteral("planCardTrain"));
    train_->setGlyph(icon(u"play_arrow"));
    train_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    card_->contentLayout()->addWidget(train_, 0, Qt::AlignLeft);

    // The handlers read plan_ when the click happens instead of capturing a copy, so after setPlan
    // they use the current uuid and name.
    connect(card_, &TvlCard::clicked, this, [this] { openPlanEditor(this, this->scope(), plan_.plan.uuid); });
    // clicked comes from the user's press and not from setChecked, so the setChecked calls in
    // setPlan and toggle do not start another write.
    connect(active_, &QAbstractButton::clicked, this, &PlanCard::toggle);
    connect(train_, &QPushButton::clicked, this,
            [this] { read(planDayStarterProvider)->pickDay(this, plan_.plan.name, plan_.plan.uuid); });
    // Comes last because setPlan writes to the widgets created above. It also gives the switch its
    // first state and fills the days line, which was created empty.
    setPlan(plan_);
}

PlanCard::~PlanCard() = default;

void PlanCard::setPlan(const PlanSummary& plan) {
    plan_ = plan;
    name_->setFullText(plan.plan.name);
    card_->setAccessibleName(plan.plan.name);
    card_->setAccentBorder(plan.plan.active);
    active_->setChecked(plan.plan.active);
    days_->setText(planDaysLine(plan.days, plan.trainingDays));
    // A plan without days, or with rest days only, has nothing to start, so its button is hidden.
    train_->setVisible(plan.trainingDays > 0);
}

QString PlanCard::daysLine() const { return days_->text(); }

// `wanted` is the state the click has already given the switch. For an inactive plan it arrives as
// true, is undone on screen and is then written.
void PlanCard::toggle(bool wanted) {
    // The switch shows what is stored: it moves when the plan list brings the written flag back, so a write that
    // fails leaves it where it was.
    active_->setChecked(plan_.plan.active);
    // The write captures the repository pointer and a copy of the uuid but not the card, so it
    // does not depend on the card still existing.
    std::shared_ptr<PlanRepository> plans = read(planRepositoryProvider);
    runAction(OverlayHost::of(this), {active_}, [plans, uuid = plan_.plan.uuid, wanted] { return plans->setActive(uuid, wanted); });
}

PlansScreen::PlansScreen(ProviderScope& scope, QWidget* parent) : RecordPage(scope, QStringLiteral("plansScreen"), QString(), parent) {
    appBar()->setTitle(QStringLiteral("Plans"));
    appBar()->addAction(icon(u"print"), QStringLiteral("Print active plans"), [this] { printActive(); })
        ->setObjectName(QStringLiteral("plansPrint"));
    setEmptyState(QStringLiteral("event_note"), QStringLiteral("No plans yet"),
                  QStringLiteral("A plan holds the days you train and the sets on each of them. You do not need one "
                                 "\u2014 sessions can be logged as you go \u2014 but a plan means the numbers are "
                                 "decided before you are under a bar."));
    addFab(icon(u"add"), QStringLiteral("New plan"), QStringLiteral("plansNewPlan"));
    connect(fab(), &QAbstractButton::clicked, this, &PlansScreen::create);
    rebuild();
}

PlansScreen::~PlansScreen() = default;

void PlansScreen::rebuild() {
    const auto& value = watch(planSummariesProvider);
    // The error is tested first, so it is shown even if the value also holds data.
    if (value.hasError()) return showMessage(QStringLiteral("Could not load plans: ") + value.errorText(), true);
    if (!value.hasData()) return showLoading();
    if (value.value().isEmpty()) {
        // The sync runs with an empty list as well, so that cards left from the previous list, say
        // after the last plan was deleted, are not kept.
        showCards({});
        return showEmpty();
    }
    showCards(value.value());
    showContent();
}

// A plan whose uuid already has a card goes to setPlan, a new uuid to the factory; a renamed plan
// therefore keeps its widget. The uuids in one list have to be unique.
void PlansScreen::showCards(const QList<PlanSummary>& plans) {
    syncKeyedWidgets(
        column(), 0, cards_, plans, [](const PlanSummary& p) { return p.plan.uuid; },
        [this](const PlanSummary& p) { return new PlanCard(scope(), p); },
        [](PlanCard* card, const PlanSummary& p) { card->setPlan(p); });
}

QList<PlanCard*> PlansScreen::cards() const {
    QList<PlanCard*> out;
    // Walks the layout and not cards_, because a hash has no order and the result should follow
    // the screen. Items that are not plan cards fail the cast and are skipped.
    for (int i = 0; i < column()->count(); ++i) {
        if (auto* card = qobject_cast<PlanCard*>(column()->itemAt(i)->widget())) out.append(card);
    }
    return out;
}

void PlansScreen::create() {
    // The answer comes after this method may have returned, when the page could be gone; the
    // guarded pointer is null then. A sheet closed without a plan answers nothing, and no editor
    // opens.
    QPointer<PlansScreen> self(this);
    showNewPlanSheet(this, scope(), [self](std::optional<QString> planUuid) {
        if (self && planUuid) openPlanEditor(self, self->scope(), *planUuid);
    });
}

void PlansScreen::printActive() { showPlanPrintSheet(this, scope(), std::nullopt); }

}  // namespace tvl
