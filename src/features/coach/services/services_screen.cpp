/*
 * Lists a coach's service plans as cards and lets them be added, edited, retired, offered again
 * and deleted. rebuild() watches the "show retired" switch and the plan list that belongs to it,
 * then hands the list to showPlans(), which builds a card for each plan. The buttons and the form
 * write through the coach's business actions and do not touch the cards; those are redrawn when
 * the watched list comes back different. shown_ remembers the list last drawn, so that an
 * unchanged one costs nothing.
 */
#include "features/coach/services/services_screen.h"

#include "domain/coaching/money_format.h"
#include "features/common/form_sheet.h"
#include "features/common/write_action.h"
#include "platform/text/decimal.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The codes are both shown and saved. The first one is what planChoice() falls back to for a value
// that is not in the list.
const QStringList& planCurrencies() {
    static const QStringList codes{QStringLiteral("USD"), QStringLiteral("CAD"), QStringLiteral("AUD"),
                                   QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("NZD"),
                                   QStringLiteral("ZAR"), QStringLiteral("JPY"), QStringLiteral("INR")};
    return codes;
}

// These keys are what a plan stores in billingFrequency; the form shows them through
// billingFrequencyLabel(). A plan's stored key has to match one of them exactly to be preselected.
const QStringList& planFrequencies() {
    static const QStringList keys{QStringLiteral("oneTime"),   QStringLiteral("weekly"),   QStringLiteral("biweekly"),
                                  QStringLiteral("monthly"),   QStringLiteral("quarterly"), QStringLiteral("annual"),
                                  QStringLiteral("perSession")};
    return keys;
}

// A labelled drop-down for the plan sheet: `values` shown through `shown`, `current` chosen.
QComboBox* planChoice(const QString& label, const QString& name, const QStringList& values,
                      QString (*shown)(const QString&), const QString& current, QWidget* parent,
                      QVBoxLayout* column) {
    auto* caption = new StyledLabel(label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent);
    column->addWidget(caption);
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(label);
    // Each item carries the raw value as its data, and the save handler reads that, so the wording
    // of a label can change without affecting what is stored.
    for (const QString& v : values) box->addItem(shown ? shown(v) : v, v);
    // "EUR" among the currencies gives index 3. A value that is not in the list gives -1, which is
    // raised to 0, so the box still has a selection.
    box->setCurrentIndex(std::max<qsizetype>(0, values.indexOf(current)));
    caption->setBuddy(box);
    column->addWidget(box);
    return box;
}

// Returns the code unchanged. It serves as the `shown` function for currencies, where the code is
// its own label.
QString planCode(const QString& code) { return code; }

}  // namespace

// Holds the state of the "Show retired" chip outside the screen: the chip writes it, and rebuild()
// reads it back and picks the plan list by it.
const NotifierProvider<ShowRetiredPlans> showRetiredPlansProvider("showRetiredPlansProvider");

// Adds the session count to the billing label only if the plan has one: 1 gives " · 1 session", 8
// gives " · 8 sessions". A stored 0 is still a count and reads " · 0 sessions", while a missing
// count adds nothing.
QString servicePlanTerms(const ServicePlan& plan) {
    QString text = billingFrequencyLabel(plan.billingFrequency);
    if (plan.sessionCount) {
        text += QStringLiteral(" \u00b7 ") + QString::number(*plan.sessionCount) +
                (*plan.sessionCount == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
    }
    return text;
}

// Empty text, text that is not a whole number and a number too large for 64 bits all give no
// count, which the form describes as unlimited or not applicable. " 12 " gives 12, and "0" gives
// 0, which is not the same as none.
std::optional<qint64> planSessionCount(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

ServicesScreen::ServicesScreen(ProviderScope& scope, QWidget* parent)
    : StatePage(scope, QStringLiteral("services"), new QWidget, &TvlTextTheme::bodyMedium, parent) {
    auto* bar = new QHBoxLayout(topBar());
    bar->setContentsMargins(16, 12, 16, 4);
    bar->addStretch(1);
    retired_ = new TvlChip(QStringLiteral("Show retired"), TvlChip::Kind::choice, topBar());
    retired_->setObjectName(QStringLiteral("servicesShowRetired"));
    retired_->setCheckable(true);
    bar->addWidget(retired_);
    // The constructor's parameter `scope` hides the member function of that name, so the function
    // has to be called through `this`.
    connect(retired_, &QAbstractButton::toggled, this,
            [this](bool on) { this->scope().notifier(showRetiredPlansProvider).set(on); });

    auto* empty = new EmptyState(QStringLiteral("sell"), QStringLiteral("Nothing on offer yet"),
                                 QStringLiteral("A plan records what something costs and how often it is charged, so "
                                                "an invoice can be raised from it in one step."),
                                 this);
    empty->setObjectName(QStringLiteral("servicesEmpty"));
    setEmptyPage(empty);
    addFab(icon(u"add"), QStringLiteral("New plan"), QStringLiteral("servicesNewPlan"));
    connect(fab(), &QAbstractButton::clicked, this, [this] { editPlan(std::nullopt); });
    // Runs once the chip and the empty page are in place, because rebuild() may need either
    // straight away.
    rebuild();
}

void ServicesScreen::rebuild() {
    const bool showRetired = watch(showRetiredPlansProvider);
    if (retired_->isChecked() != showRetired) {
        // Without the blocker, setChecked() would emit toggled and write to the provider in the
        // middle of the rebuild that is reading it.
        const QSignalBlocker quiet(retired_);
        retired_->setChecked(showRetired);
    }
    const AsyncValue<QList<ServicePlan>>& plans = watch(servicePlansProvider(showRetired));
    // Data is tested first, so plans that are at hand stay on screen even when an error comes with
    // them.
    if (plans.hasData()) {
        showPlans(plans.value());
    } else if (plans.hasError()) {
        // Forgets the drawn list. Otherwise, if the same plans arrived after the error,
        // showPlans() would take them for unchanged and leave the message up.
        shown_.reset();
        showMessage(QStringLiteral("Could not load plans: ") + plans.errorText());
    } else if (!shown_) {
        showLoading();
    }
}

void ServicesScreen::showPlans(const QList<ServicePlan>& plans) {
    // An equal list keeps the existing cards, and with them the keyboard focus. Before the first
    // list shown_ is empty and equals nothing, so even an empty list gets past this check and
    // brings up the empty page.
    if (shown_ == plans) return;
    shown_ = plans;
    if (plans.isEmpty()) {
        showEmpty();
        return;
    }
    QVBoxLayout* cards = column();
    // The old cards go first; the new ones would otherwise be added below them.
    clearLayout(cards);
    for (const ServicePlan& plan : plans) cards->addWidget(planCard(plan));
    showContent();
}

// Builds one card from a snapshot of the plan. It is not updated afterwards: a changed plan makes
// the list differ, and showPlans() then builds all cards anew.
QWidget* ServicesScreen::planCard(const ServicePlan& plan) {
    auto* card = new TvlCard(this);
    card->setObjectName(QStringLiteral("servicePlan_") + plan.uuid);
    card->setClickable(true);
    card->setAccessibleName(plan.name);
    QVBoxLayout* lines = card->contentLayout();
    lines->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* name = new StyledLabel(plan.name, &TvlTextTheme::titleSmall, &TvlPalette::text, card);
    name->setObjectName(QStringLiteral("servicePlanName"));
    // The name takes all the spare width, which pushes the "Retired" mark and the price to the
    // right edge.
    top->addWidget(name, 1);
    if (!plan.active) {
        auto* retired = new StyledLabel(QStringLiteral("Retired"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, card);
        retired->setObjectName(QStringLiteral("servicePlanRetired"));
        retired->setWordWrap(false);
        top->addWidget(retired, 0, Qt::AlignTop);
    }
    auto* price = new StyledLabel(formatMoneyString(plan.price, plan.currencyCode), &TvlTextTheme::titleSmall,
                                  &TvlPalette::accent, card);
    price->setObjectName(QStringLiteral("servicePlanPrice"));
    price->setWordWrap(false);
    top->addWidget(price, 0, Qt::AlignTop);
    lines->addLayout(top);
    auto* terms = new StyledLabel(servicePlanTerms(plan), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, card);
    terms->setObjectName(QStringLiteral("servicePlanTerms"));
    lines->addWidget(terms);
    // A description of nothing but spaces is treated as missing, so it leaves no blank line on the
    // card.
    if (plan.description && !plan.description->trimmed().isEmpty()) {
        lines->addWidget(new StyledLabel(*plan.description, &TvlTextTheme::bodySmall, &TvlPalette::text, card));
    }
    auto* actions = new QHBoxLayout;
    auto* toggle = new TvlButton(plan.active ? QStringLiteral("Retire") : QStringLiteral("Offer again"),
                                 TvlButton::Variant::text, card);
    toggle->setObjectName(QStringLiteral("servicePlanToggle"));
    actions->addWidget(toggle);
    actions->addStretch(1);
    auto* remove = new IconButton(icon(u"delete_outline"), QStringLiteral("Delete"), card);
    remove->setObjectName(QStringLiteral("servicePlanDelete"));
    actions->addWidget(remove);
    lines->addLayout(actions);

    ProviderScope& s = scope();
    // The handlers keep copies, because `plan` refers to an element of a list that may be gone by
    // the time of a click.
    const QString uuid = plan.uuid;
    const bool active = plan.active;
    connect(toggle, &QAbstractButton::clicked, this, [this, &s, uuid, active, toggle] {
        runAction(OverlayHost::of(this), {toggle},
                  [&s, uuid, active] { return s.read(coachBusinessActionsProvider)->setServicePlanActive(uuid, !active); });
    });
    // A plan that clients took is refused with the reason, which the snack bar shows.
    connect(remove, &QAbstractButton::clicked, this, [this, &s, uuid, remove] {
        runAction(OverlayHost::of(this), {remove},
                  [&s, uuid] { return s.read(coachBusinessActionsProvider)->deleteServicePlan(uuid); });
    });
    connect(card, &TvlCard::clicked, this, [this, plan] { editPlan(plan); });
    return card;
}

// Opens the form for a new plan, or filled in for an existing one. Both cases share the fields and
// the save handler and differ only in the starting values, `active` and `uuid`.
void ServicesScreen::editPlan(const std::optional<ServicePlan>& plan) {
    auto* form = new FormSheet(QStringLiteral("planForm"), plan ? QStringLiteral("Edit plan") : QStringLiteral("New plan"));
    TextFormField* name = form->addText(QStringLiteral("Name"), QStringLiteral("planName"),
                                        {.maxChars = 160,
                                         .missing = QStringLiteral("Give the plan a name."),
                                         .placeholder = QStringLiteral("Online coaching")});
    TextFormField* description = form->addText(QStringLiteral("What it includes"), QStringLiteral("planDescription"),
                                               {.required = false, .maxChars = 2000});
    TextFormField* price = form->addText(
        QStringLiteral("Price"), QStringLiteral("planPrice"),
        {.required = false, .maxChars = 40, .check = [](const QString& text) {
             return text.isEmpty() || Decimal::parse(text) ? QString() : QStringLiteral("That is not an amount");
         }});
    // Limits typing to digits and dots, so signs, commas and currency symbols cannot be entered.
    // The pattern still admits text such as "1.2.3", which is why the field also has the Decimal
    // check above.
    price->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), price->edit()));
    auto* choices = new QWidget;
    auto* choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(4);
    QComboBox* currency = planChoice(QStringLiteral("Currency"), QStringLiteral("planCurrency"), planCurrencies(),
                                     &planCode, plan ? plan->currencyCode : QStringLiteral("USD"), choices, choiceColumn);
    QComboBox* frequency = planChoice(QStringLiteral("Billed"), QStringLiteral("planFrequency"), planFrequencies(),
                                      &billingFrequencyLabel, plan ? plan->billingFrequency : QStringLiteral("monthly"),
                                      choices, choiceColumn);
    form->addWidget(choices);
    TextFormField* sessions = form->addText(QStringLiteral("Sessions included"), QStringLiteral("planSessions"),
                                            {.required = false,
                                             .maxChars = 9,
                                             .placeholder = QStringLiteral("Leave empty for unlimited or not applicable")});
    // Digits only, so a negative count cannot be typed. Nine of them are well within what
    // planSessionCount() can read.
    sessions->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sessions->edit()));
    if (plan) {
        name->setText(plan->name);
        description->setText(plan->description.value_or(QString()));
        price->setText(plan->price.value_or(QString()));
        // A plan without a count leaves the field empty, which planSessionCount() turns back into
        // no count on saving.
        if (plan->sessionCount) sessions->setText(QString::number(*plan->sessionCount));
    }
    ProviderScope& s = scope();
    // The form has no field for this, so it is carried over: editing a retired plan keeps it
    // retired, and a new plan starts as active.
    const bool active = plan ? plan->active : true;
    // Present only when editing; it tells the save which plan is meant, and without it the draft
    // is a new one.
    const std::optional<QString> uuid = plan ? std::optional(plan->uuid) : std::nullopt;
    form->setSave(QStringLiteral("Save"), [&s, name, description, price, currency, frequency, sessions, active, uuid] {
        PlanDraft d;
        d.name = name->text();
        // Optional fields left blank stay unset instead of being saved as empty strings. Clearing
        // the description of an existing plan therefore sends none.
        if (!description->text().isEmpty()) d.description = description->text();
        // The price is passed on as the text that was typed, without a detour through floating
        // point that could alter it.
        if (!price->text().isEmpty()) d.price = price->text();
        d.currencyCode = currency->currentData().toString();
        // currentData() is empty if a box has no current item. The fallbacks here and below are
        // the same values a new plan starts with.
        if (d.currencyCode.isEmpty()) d.currencyCode = QStringLiteral("USD");
        d.billingFrequency = frequency->currentData().toString();
        if (d.billingFrequency.isEmpty()) d.billingFrequency = QStringLiteral("monthly");
        d.sessionCount = planSessionCount(sessions->text());
        // Several neighbouring arguments share a type, such as the frequency and the currency
        // code, so the compiler would not notice if two were swapped. Check the order against the
        // declaration when changing this call.
        return s.read(coachBusinessActionsProvider)
            ->saveServicePlan(active, d.billingFrequency, d.currencyCode, d.description, d.name, d.price,
                              d.sessionCount, uuid);
    });
    form->showFrom(this);
    // Puts the cursor in the name field, the only one that must be filled in, once the sheet is
    // up.
    name->edit()->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
