/*
 * Fills five blocks of a client's page from providers and turns clicks on them into writes or
 * opened screens. Each constructor builds its fixed widgets and calls rebuild() last; rebuild()
 * watches the providers and fills the widgets. Lists that a later click needs stay in members
 * (offered_, forms_, shown_), so a chosen row number is looked up in the list the rows were made
 * from. Plan and check-in writes go through runAction() to CoachBusinessActions, while other
 * screens open through coachOpeners(). Dialog answers arrive after the click has returned, so they
 * hold a QPointer to their block and copies of the lists they index.
 */
#include "features/coach/clients/client_sections.h"

#include "data/repositories/coaching/invoice_figures.h"
#include "domain/coaching/coach_document_rules.h"
#include "domain/coaching/money_format.h"
#include "features/coach/clients/client_rows.h"
#include "features/coach/clients/client_texts.h"
#include "features/coach/coach_openers.h"
#include "features/common/medical/medical_section.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/coaching/client_page_providers.h"
#include "state/coaching/coach_business_actions.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Blocks list this many of their records at the most.
constexpr int kClientBlockRows = 5;

// Giving the block as parent installs the layout on it, and the block then owns it. Qt allows a
// widget one layout, so each constructor calls this once and adds its rows, labels and nested
// layouts to the result.
QVBoxLayout* clientBlockColumn(QWidget* block) {
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return column;
}

// Returns a list by value, so callers can cut it with mid(), store it in a member or loop over it
// without touching the provider's own value.
template <class T>
QList<T> clientLatestOrNone(const AsyncValue<QList<T>>& value) {
    return value.hasData() ? value.value() : QList<T>();
}

// Trims an amount that is there, so " 120.00 " is formatted as "120.00". A missing amount is
// passed on as missing, not as an empty string, and formatMoneyString() decides what is shown for
// it.
QString clientMoneyText(const std::optional<QString>& amount, const QString& currency) {
    return formatMoneyString(amount ? std::optional<QString>(amount->trimmed()) : std::nullopt, currency);
}

}  // namespace

// --- texts ----------------------------------------------------------------------------------------------------------

namespace client_section_texts {

// The frequency comes from the client's own plan, but price and currency come from the offered
// plan, so a changed price on the offer shows here at the next rebuild. Without a match or a price
// the frequency stands alone, with no separator after it.
QString planSubtitle(const ClientServicePlan& plan, const std::optional<ServicePlan>& offered) {
    QString text = billingFrequencyLabel(plan.billingFrequency);
    if (offered && offered->price) text += QStringLiteral(" · ") + clientMoneyText(offered->price, offered->currencyCode);
    return text;
}

// The answer is tested before the due time, so a check-in answered late reads "Answered" and is
// not overdue. The due moment itself still counts as on time: with dueAt 1000, a now of 1000 gives
// "Due" and a now of 1001 gives "Was due". `overdue` may be null; otherwise it is cleared first,
// so that no earlier value of the caller's survives an early return.
QString checkInSubtitle(const ClientCheckIn& checkIn, const QDateTime& now, bool* overdue) {
    if (overdue) *overdue = false;
    if (checkIn.submittedAt) return QStringLiteral("Answered");
    // Only the text is cut to a day; the comparison below works on milliseconds. A check-in due
    // earlier today therefore reads "Was due" with today's date.
    const QString due = client_texts::day(QDateTime::fromMSecsSinceEpoch(checkIn.dueAt));
    if (checkIn.dueAt < now.toMSecsSinceEpoch()) {
        if (overdue) *overdue = true;
        return QStringLiteral("Was due ") + due;
    }
    return QStringLiteral("Due ") + due;
}

// The signature part needs both the time and the name. A document with only one of them shows just
// its category.
QString documentSubtitle(const CoachDocument& document) {
    QString text = documentCategoryLabel(document.category);
    if (document.signedAt && document.signedByName) text += QStringLiteral(" · signed by ") + *document.signedByName;
    return text;
}

}  // namespace client_section_texts

// --- medical --------------------------------------------------------------------------------------------------------

ClientMedicalBlock::ClientMedicalBlock(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientMedical"));
    QVBoxLayout* column = clientBlockColumn(this);
    // The section needs its actions at construction, so they are read once here; rebuild() sets
    // them again from the watched repository.
    section_ = new MedicalSection(
        scope, clientMedicalActions(read(healthRepositoryProvider), clientUuid_),
        QStringLiteral("Nothing recorded. Anything you add here stays with this client and never changes a calculation."),
        this);
    column->addWidget(section_);
    // Comes last because rebuild() uses section_, which is null until the lines above have run.
    // The class is final, so the virtual call reaches this class's own rebuild().
    rebuild();
}

ClientMedicalBlock::~ClientMedicalBlock() = default;

void ClientMedicalBlock::rebuild() {
    section_->setActions(clientMedicalActions(watch(healthRepositoryProvider), clientUuid_));
    section_->setEntries(clientLatestOrNone(watch(clientHealthEntriesProvider(clientUuid_))), {});
}

// --- plan -----------------------------------------------------------------------------------------------------------

ClientPlanBlock::ClientPlanBlock(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientPlan"));
    QVBoxLayout* column = clientBlockColumn(this);
    // The heading's button is kept in a member because assign() passes it to runAction() along
    // with the write.
    assign_ = addClientHeadingRow(column, this, QStringLiteral("Plan"), QStringLiteral("Assign"), QStringLiteral("add"),
                                  QStringLiteral("clientPlan"));
    connect(assign_, &QAbstractButton::clicked, this, &ClientPlanBlock::assign);
    // The tiles get a layout of their own, added before the placeholder. rebuild() can then append
    // tiles to it and they still stand between the heading and the placeholder.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    placeholder_ = new StyledLabel(QStringLiteral("No plan assigned."), &TvlTextTheme::bodyMedium,
                                   &TvlPalette::textMuted, this);
    placeholder_->setObjectName(QStringLiteral("clientPlanPlaceholder"));
    column->addWidget(placeholder_);
    rebuild();
}

ClientPlanBlock::~ClientPlanBlock() = default;

// Throws away all tiles and builds one for each active plan. Ended plans are dropped before that,
// so they yield neither a tile nor a reason to hide the placeholder.
void ClientPlanBlock::rebuild() {
    offered_ = clientLatestOrNone(watch(servicePlansProvider(false)));
    QList<ClientServicePlan> active;
    for (const ClientServicePlan& p : clientLatestOrNone(watch(clientPlansProvider(clientUuid_))))
        if (p.active) active.append(p);
    // deleteLater() keeps an old tile alive until control is back in the event loop, so a rebuild
    // set off while its "End" button is still handling a click does not destroy that button under
    // it. Qt takes a deleted widget out of its layout, so rows_ needs no clearing; tiles_ does, or
    // the next rebuild would touch dead pointers.
    for (QWidget* tile : std::as_const(tiles_)) tile->deleteLater();
    tiles_.clear();
    for (const ClientServicePlan& plan : active) {
        std::optional<ServicePlan> offered;
        // Looks up the offered plan behind the client's plan for its name and price. A client plan
        // without a servicePlanUuid, or with one not among the offered plans, keeps `offered`
        // unset: its tile is titled "Plan" and shows the frequency only.
        for (const ServicePlan& s : std::as_const(offered_))
            if (plan.servicePlanUuid && s.uuid == *plan.servicePlanUuid) offered = s;
        auto* tile = new ListTile(TvlIcon(), offered ? offered->name : QStringLiteral("Plan"),
                                  client_section_texts::planSubtitle(plan, offered), this);
        tile->setObjectName(QStringLiteral("clientPlanRow"));
        auto* end = new TvlButton(QStringLiteral("End"), TvlButton::Variant::text);
        end->setObjectName(QStringLiteral("clientPlanEnd"));
        end->setCompact(true);
        // The uuid is copied into the lambda because `plan` refers to an element of `active`,
        // which is gone by the time of a click. The inner lambda holds its own shared pointer to
        // the actions, so the write does not depend on the block or the tile.
        connect(end, &QAbstractButton::clicked, this, [this, end, uuid = plan.uuid] {
            std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
            runAction(OverlayHost::of(this), {end}, [actions, uuid] { return actions->endClientPlan(uuid); });
        });
        tile->setTrailing(end);
        rows_->addWidget(tile);
        tiles_.append(tile);
    }
    // Decided by the active plans, not by all of the client's plans: a client with two ended plans
    // and no running one sees "No plan assigned."
    placeholder_->setVisible(active.isEmpty());
}

// Offers the names of the plans kept by the last rebuild() and assigns the chosen one. With
// nothing to offer it shows a hint instead of an empty dialog.
void ClientPlanBlock::assign() {
    if (offered_.isEmpty()) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("There are no plans yet. Add one under Services & Plans."));
        return;
    }
    QStringList names;
    for (const ServicePlan& p : std::as_const(offered_)) names.append(p.name);
    // The dialog answers with an index into `names`, so the list it was made from is copied too.
    // If a rebuild replaces offered_ while the dialog is open, index 1 still means the second name
    // shown.
    const QList<ServicePlan> offered = offered_;
    // The block may be destroyed while the dialog is open; the pointer is then null and the answer
    // is dropped.
    QPointer<ClientPlanBlock> self(this);
    showClientChoiceDialog(this, QStringLiteral("Which plan?"), names, QStringLiteral("clientPlanChoice"),
                           [self, offered](int i) {
                               if (!self) return;
                               std::shared_ptr<CoachBusinessActions> actions =
                                   self->read(coachBusinessActionsProvider);
                               // The client and plan uuids are copied into the write, so it no
                               // longer needs the block once it has started.
                               runAction(OverlayHost::of(self), {self->assign_},
                                         [actions, client = self->clientUuid_, plan = offered.at(i).uuid] {
                                             return actions->assignPlan(client, plan);
                                         });
                           });
}

// --- check-ins ------------------------------------------------------------------------------------------------------

ClientCheckInsBlock::ClientCheckInsBlock(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientCheckIns"));
    QVBoxLayout* column = clientBlockColumn(this);
    send_ = addClientHeadingRow(column, this, QStringLiteral("Check-ins"), QStringLiteral("Send one"),
                                QStringLiteral("add"), QStringLiteral("clientCheckIns"));
    connect(send_, &QAbstractButton::clicked, this, &ClientCheckInsBlock::send);
    rows_ = std::make_unique<ClientBlockRows>(column, this, QStringLiteral("clientCheckIns"), QStringLiteral("None yet."));
    // Row numbers index shown_, which rebuild() replaces together with the rows. Opening needs the
    // form as well as the check-in, so a check-in without a template, or whose form is not in
    // forms_, opens nothing.
    connect(rows_->view(), &RowListView::rowChosen, this, [this](int row) {
        if (row < 0 || row >= shown_.size()) return;
        const ClientCheckIn& checkIn = shown_.at(row);
        for (const CheckInTemplate& form : std::as_const(forms_)) {
            if (checkIn.templateUuid && form.uuid == *checkIn.templateUuid) {
                if (coachOpeners().openCheckIn) coachOpeners().openCheckIn(this, this->scope(), checkIn, form);
                return;
            }
        }
    });
    rebuild();
}

// Defaulted here rather than in the header, because destroying the unique_ptr needs the complete
// ClientBlockRows, which the header only declares.
ClientCheckInsBlock::~ClientCheckInsBlock() = default;

void ClientCheckInsBlock::rebuild() {
    forms_ = clientLatestOrNone(watch(checkInTemplatesProvider));
    // mid() keeps the provider's order and copes with short lists: 8 check-ins give the first 5,
    // and 3 give all 3.
    shown_ = clientLatestOrNone(watch(clientCheckInsProvider(clientUuid_))).mid(0, kClientBlockRows);
    // One time is taken for the whole pass, so all rows are judged against the same moment.
    // Overdue marks are as of this rebuild.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs());
    QList<ClientRowTexts> rows;
    // Each row takes its form's name as title and keeps "Check-in" when the form is not found.
    // checkInSubtitle() gives the text and the overdue flag in one call, so the two cannot
    // disagree.
    for (const ClientCheckIn& c : std::as_const(shown_)) {
        QString title = QStringLiteral("Check-in");
        for (const CheckInTemplate& form : std::as_const(forms_))
            if (c.templateUuid && form.uuid == *c.templateUuid) title = form.name;
        bool overdue = false;
        const QString subtitle = client_section_texts::checkInSubtitle(c, now, &overdue);
        rows.append({c.uuid, title, subtitle, QString(), false, overdue});
    }
    rows_->show(rows);
}

// Works like ClientPlanBlock::assign(): the forms are copied so that the dialog's index keeps its
// meaning, and the block is held through a QPointer.
void ClientCheckInsBlock::send() {
    if (forms_.isEmpty()) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("Write a check-in form first, under Clients."));
        return;
    }
    QStringList names;
    for (const CheckInTemplate& f : std::as_const(forms_)) names.append(f.name);
    const QList<CheckInTemplate> forms = forms_;
    QPointer<ClientCheckInsBlock> self(this);
    showClientChoiceDialog(this, QStringLiteral("Which form?"), names, QStringLiteral("clientCheckInChoice"),
                           [self, forms](int i) {
                               if (!self) return;
                               std::shared_ptr<CoachBusinessActions> actions =
                                   self->read(coachBusinessActionsProvider);
                               runAction(
                                   OverlayHost::of(self), {self->send_},
                                   [actions, client = self->clientUuid_, form = forms.at(i).uuid] {
                                       return actions->scheduleCheckIn(client, form);
                                   },
                                   [self](const std::optional<QString>& created) {
                                       // An answer without a value means that no check-in was
                                       // added, and only then is there something to tell. The
                                       // block is tested again because this runs after the write,
                                       // later than the test above.
                                       if (!self || created) return;
                                       OverlayHost::of(self).showSnackBar(QStringLiteral(
                                           "They already have one of these outstanding, so a second was not added."));
                                   });
                           });
}

// --- billing --------------------------------------------------------------------------------------------------------

ClientBillingBlock::ClientBillingBlock(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientBilling"));
    QVBoxLayout* column = clientBlockColumn(this);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 8, 0, 0);
    // The stretch of 1 gives the heading all spare width, which pushes the buttons to the right
    // edge.
    heading->addWidget(clientHeading(QStringLiteral("Billing"), this, QStringLiteral("clientBillingHeading")), 1);
    auto button = [&](const QString& text, const QString& glyph, const QString& name) {
        auto* b = new TvlButton(text, TvlButton::Variant::text, this);
        b->setObjectName(name);
        b->setGlyph(icon(glyph));
        b->setCompact(true);
        heading->addWidget(b);
        return b;
    };
    TvlButton* payment = button(QStringLiteral("Payment"), QStringLiteral("payments"), QStringLiteral("clientPayment"));
    TvlButton* invoice = button(QStringLiteral("Invoice"), QStringLiteral("note_add"), QStringLiteral("clientInvoice"));
    column->addLayout(heading);
    // An opener may be unset, in which case the click does nothing. The same test guards the
    // invoice button and the rows below.
    connect(payment, &QAbstractButton::clicked, this, [this] {
        if (coachOpeners().recordPayment) coachOpeners().recordPayment(this, this->scope(), clientUuid_);
    });
    connect(invoice, &QAbstractButton::clicked, this, [this] {
        if (coachOpeners().newInvoice) coachOpeners().newInvoice(this, this->scope(), clientUuid_);
    });
    rows_ = std::make_unique<ClientBlockRows>(column, this, QStringLiteral("clientInvoices"), QStringLiteral("No invoices."));
    connect(rows_->view(), &RowListView::rowChosen, this, [this](int row) {
        if (row >= 0 && row < shown_.size() && coachOpeners().openInvoice) {
            coachOpeners().openInvoice(this, this->scope(), shown_.at(row).uuid);
        }
    });
    // Added after the rows, so it stands beneath them. It starts without text; rebuild() fills and
    // shows it only when there is a payment.
    lastPayment_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
    lastPayment_->setObjectName(QStringLiteral("clientLastPayment"));
    column->addWidget(lastPayment_);
    rebuild();
}

ClientBillingBlock::~ClientBillingBlock() = default;

// Invoices and payments are both watched on every pass. Each amount is formatted with the currency
// of its own record, so invoices in different currencies can stand side by side.
void ClientBillingBlock::rebuild() {
    shown_ = clientLatestOrNone(watch(invoicesProvider(clientUuid_))).mid(0, kClientBlockRows);
    QList<ClientRowTexts> rows;
    for (const Invoice& inv : std::as_const(shown_)) {
        rows.append({inv.uuid, QStringLiteral("#") + inv.invoiceNumber, invoiceStatusLabel(inv.status),
                     clientMoneyText(inv.total, inv.currencyCode), false, false});
    }
    rows_->show(rows);
    const QList<PaymentRecord> payments = clientLatestOrNone(watch(clientPaymentsProvider(clientUuid_)));
    // The first payment is shown as the last one made, so the provider's list has to come latest
    // first. Without payments the old text stays in the label, which is hidden below, so the
    // setVisible() call has to follow in both cases.
    if (!payments.isEmpty()) {
        lastPayment_->setText(QStringLiteral("Last payment ") +
                              formatMoneyString(payments.front().amount, payments.front().currencyCode));
    }
    lastPayment_->setVisible(!payments.isEmpty());
}

// --- documents ------------------------------------------------------------------------------------------------------

ClientDocumentsBlock::ClientDocumentsBlock(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), clientUuid_(std::move(clientUuid)) {
    setObjectName(QStringLiteral("clientDocumentsBlock"));
    QVBoxLayout* column = clientBlockColumn(this);
    rows_ = std::make_unique<ClientBlockRows>(column, this, QStringLiteral("clientDocs"), QStringLiteral("Nothing filed."));
    // The opener gets the whole record from shown_ and the client's uuid, whereas the invoice
    // opener above gets only the invoice's uuid.
    connect(rows_->view(), &RowListView::rowChosen, this, [this](int row) {
        if (row >= 0 && row < shown_.size() && coachOpeners().openDocument) {
            coachOpeners().openDocument(this, this->scope(), shown_.at(row), clientUuid_);
        }
    });
    rebuild();
}

ClientDocumentsBlock::~ClientDocumentsBlock() = default;

// shown_ and the rows are made in the same order and to the same length, which is what lets the
// click handler use a row number as an index.
void ClientDocumentsBlock::rebuild() {
    shown_ = clientLatestOrNone(watch(coachDocumentsProvider(clientUuid_))).mid(0, kClientBlockRows);
    QList<ClientRowTexts> rows;
    for (const CoachDocument& d : std::as_const(shown_))
        rows.append({d.uuid, d.title, client_section_texts::documentSubtitle(d), QString(), false, false});
    rows_->show(rows);
}

}  // namespace tvl
