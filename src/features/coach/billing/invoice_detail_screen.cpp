/*
 * Shows one invoice from a watched provider and turns the commands given on it into write actions.
 * rebuild() alone picks which of three stacked pages is in front, and it keeps the invoice in
 * shown_, the copy that the menu, the payment dialog and the print sheet work from. A command
 * reads shown_ or uuid_ and hands its write to runAction() without touching the body. The new
 * figures appear once the provider's value changes and rebuild() runs again. Menu callbacks can
 * outlive the page, so they hold it through a QPointer.
 */
#include "features/coach/billing/invoice_detail_screen.h"

#include "domain/coaching/money_format.h"
#include "features/coach/billing/billing_page.h"
#include "features/coach/billing/billing_texts.h"
#include "features/coach/billing/invoice_pdf.h"
#include "features/coach/billing/record_payment_dialog.h"
#include "features/common/menu.h"
#include "features/common/page_navigation.h"
#include "features/common/pdf/print_sheet.h"
#include "features/common/write_action.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Space handed to makeBillingPage() on account of the floating button; the invoice editor, which
// has no such button, passes 24.
constexpr int kDetailSpaceForFab = 112;

// Empties a layout and those nested in it. Widgets are hidden at once but deleted later, because
// the refill may be running while a button in the body is still handling its click. A nested
// layout is its own item, so it is emptied first and then freed by the same delete; spacers are
// just deleted.
void clearDetailLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) clearDetailLayout(l);
        delete item;
    }
}

// For amounts the invoice stores as text; the computed totals are Decimals and go through
// formatMoney() instead.
QString detailMoney(const QString& stored, const QString& currency) {
    return formatMoneyString(stored, currency);
}

PrintSheet::Setup invoicePrintSetup() {
    PrintSheet::Setup setup;
    setup.name = QStringLiteral("invoicePrintSheet");
    setup.layouts = {{QStringLiteral("Invoice"), QStringLiteral("A4: the lines, the totals, what was paid and the "
                                                                 "balance due")}};
    setup.nothingText = QStringLiteral("That invoice is gone.");
    return setup;
}

// The one print sheet over one invoice: a single layout, and the document as it stands when the sheet opened.
class InvoicePrintSheet final : public PrintSheet {
public:
    InvoicePrintSheet(ProviderScope& scope, InvoicePdfData data)
        : PrintSheet(scope, invoicePrintSetup(), nullptr), data_(std::move(data)) {
        // Called here and not from the base constructor, where virtual calls would not yet reach
        // the overrides below and data_ would not exist.
        rebuild();
    }

protected:
    int countAll() override { return 1; }
    MakePrintout prepare(int, bool) override {
        // The closure carries its own copy of the data, so it can run on another thread, or after
        // the sheet has gone, without reading the widget.
        return [data = data_]() -> std::optional<Printout> {
            return Printout{buildInvoiceDocument(data), invoicePdfFilename(data.detail.invoice)};
        };
    }

private:
    InvoicePdfData data_;
};


}  // namespace

// Builds the fixed frame; the body's contents come from fillBody(). The final rebuild() has to
// stay last, since it fills column_ and reaches the stacked pages through the finished outer
// layout.
InvoiceDetailScreen::InvoiceDetailScreen(ProviderScope& scope, QString invoiceUuid, QWidget* parent)
    : ConsumerWidget(scope, parent),
      uuid_(std::move(invoiceUuid)),
      appBar_(new AppBar(QStringLiteral("Invoice"), this)),
      menu_(new IconButton(icon(u"more_vert"), QStringLiteral("Invoice actions"))),
      fab_(new ExtendedFab(icon(u"payments"), QStringLiteral("Record payment"), this)),
      message_(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      scroll_(nullptr),
      body_(nullptr),
      column_(nullptr),
      loading_(new QWidget) {
    setObjectName(QStringLiteral("invoiceDetail"));
    menu_->setObjectName(QStringLiteral("invoiceMenu"));
    appBar_->addTrailingWidget(menu_);
    connect(menu_, &QAbstractButton::clicked, this, &InvoiceDetailScreen::openMenu);
    fab_->setObjectName(QStringLiteral("recordPayment"));
    connect(fab_, &QAbstractButton::clicked, this, &InvoiceDetailScreen::recordPayment);

    message_->setObjectName(QStringLiteral("invoiceMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new CircularProgress(32, loading_), 0, Qt::AlignCenter);

    const BillingPage page = makeBillingPage(this, kDetailSpaceForFab);
    page.scroll->setObjectName(QStringLiteral("invoiceScroll"));
    body_ = page.column;
    body_->setObjectName(QStringLiteral("invoiceBody"));
    column_ = page.layout;
    column_->setSpacing(8);
    scroll_ = page.scroll;

    // setState() finds this layout as item 1 of the outer one, so the app bar must stay the single
    // item before it.
    auto* states = new QStackedLayout;
    states->addWidget(loading_);
    states->addWidget(message_);
    states->addWidget(scroll_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addLayout(states, 1);
    fab_->floatInCorner();
    rebuild();
}

InvoiceDetailScreen::~InvoiceDetailScreen() = default;

// Brings the named page to the front and records the name for shownState(). The text in `message`
// is used just for "message"; the other two states leave the label as it was.
void InvoiceDetailScreen::setState(const QString& state, const QString& message) {
    state_ = state;
    auto* states = static_cast<QStackedLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout());
    if (state == QStringLiteral("loading")) states->setCurrentWidget(loading_);
    if (state == QStringLiteral("message")) {
        message_->setText(message);
        states->setCurrentWidget(message_);
    }
    if (state == QStringLiteral("content")) states->setCurrentWidget(scroll_);
}

QString InvoiceDetailScreen::shownState() const { return state_; }
// The label keeps its last text after the page moves on, so the state is checked before that text
// is reported.
QString InvoiceDetailScreen::message() const { return state_ == QStringLiteral("message") ? message_->text() : QString(); }

// An invoice in hand wins over an error, and data holding no invoice means it was deleted. With
// neither data nor error the provider is still loading: a first load shows the spinner, while a
// reload leaves the last body in place because shown_ is still set. The menu is hidden during such
// a reload, since it follows `exists` and not shown_.
void InvoiceDetailScreen::rebuild() {
    const AsyncValue<std::optional<InvoiceDetail>>& value = watch(invoiceDetailProvider(uuid_));
    if (value.hasData() && value.value()) {
        // These values are not used here. exportPdf() takes both with read() and leaves out
        // whatever has no data, so watching them now asks for them before the sheet is opened.
        watch(clientProvider(value.value()->invoice.clientUuid));
        watch(coachProfileProvider);
    }
    const bool exists = value.hasData() && value.value().has_value();
    menu_->setVisible(exists);
    if (exists) {
        shown_ = *value.value();
        fillBody(*shown_);
        setState(QStringLiteral("content"));
    } else if (value.hasError()) {
        shown_.reset();
        setState(QStringLiteral("message"), errorText(value.exception()));
    } else if (value.hasData()) {
        shown_.reset();
        setState(QStringLiteral("message"), QStringLiteral("That invoice is gone."));
    } else if (!shown_) {
        setState(QStringLiteral("loading"));
    }
    // The button stays while a shown invoice reloads.
    fab_->setVisible(shown_.has_value());
}

// Rebuilds the whole column, so nothing in it may hold state that has to survive a change to the
// invoice. Labels get body_ as parent, which is where bodyTexts() looks for them.
void InvoiceDetailScreen::fillBody(const InvoiceDetail& detail) {
    clearDetailLayout(column_);
    const Invoice& inv = detail.invoice;
    const QString& currency = inv.currencyCode;
    const auto label = [this](const QString& text, TextStyleRole style, ColorRole colour, const QString& name = {}) {
        auto* l = new StyledLabel(text, style, colour, body_);
        if (!name.isEmpty()) l->setObjectName(name);
        return l;
    };
    column_->addWidget(label(QStringLiteral("#") + inv.invoiceNumber, &TvlTextTheme::headlineSmall, &TvlPalette::text,
                             QStringLiteral("invoiceNumber")));
    column_->addWidget(label(detail.clientName, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted,
                             QStringLiteral("invoiceClient")));
    column_->addSpacing(8);
    for (const InvoiceItem& item : detail.items) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(item.description, &TvlTextTheme::bodyLarge, &TvlPalette::text));
        // A quantity of "3" at a unit price of "20" reads "3 x " followed by 20 formatted in the
        // invoice's currency.
        texts->addWidget(label(item.quantity + QStringLiteral(" x ") + detailMoney(item.unitPrice, currency),
                               &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
        row->addLayout(texts, 1);
        auto* amount = label(detailMoney(item.lineTotal, currency), &TvlTextTheme::bodyLarge, &TvlPalette::text);
        amount->setWordWrap(false);
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(amount, 0, Qt::AlignTop);
        column_->addLayout(row);
    }
    auto* divider = new QFrame(body_);
    divider->setProperty("tvlRole", QStringLiteral("hdivider"));
    divider->setFixedHeight(1);
    column_->addWidget(divider);
    // One row of the summary: the name takes the spare width, and the amount stays on one line at
    // the right edge.
    const auto figure = [&](const QString& name, const Decimal& amount, bool bold) {
        auto* row = new QHBoxLayout;
        const TextStyleRole style = bold ? &TvlTextTheme::titleMedium : &TvlTextTheme::bodyMedium;
        row->addWidget(label(name, style, &TvlPalette::text), 1);
        auto* a = label(formatMoney(amount, currency), style, &TvlPalette::text);
        a->setWordWrap(false);
        a->setAlignment(Qt::AlignRight);
        row->addWidget(a);
        column_->addLayout(row);
    };
    figure(QStringLiteral("Total"), detail.total(), true);
    figure(QStringLiteral("Paid"), detail.paid(), false);
    figure(QStringLiteral("Balance"), detail.balance(), true);

    if (!detail.payments.isEmpty()) {
        column_->addSpacing(12);
        column_->addWidget(label(QStringLiteral("Payments received"), &TvlTextTheme::titleMedium, &TvlPalette::text));
        for (const PaymentRecord& p : detail.payments) {
            auto* row = new QHBoxLayout;
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(detailMoney(p.amount, currency), &TvlTextTheme::bodyLarge, &TvlPalette::text,
                                   QStringLiteral("paymentAmountText")));
            QString when = invoiceDate(p.receivedAt);
            // A reference follows the date after a dot; when it is absent or empty the date stands
            // alone, with no trailing separator.
            if (p.reference && !p.reference->isEmpty()) when += QStringLiteral(" · ") + *p.reference;
            texts->addWidget(label(when, &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
            row->addLayout(texts, 1);
            auto* remove = new IconButton(icon(u"delete_outline"), QStringLiteral("Remove this payment"), body_);
            remove->setObjectName(QStringLiteral("removePayment"));
            // Copied because the click comes long after the loop's `p` has gone. The handler
            // removes no row itself: the list is redrawn when the watched invoice changes. The
            // actions object is held by a shared pointer inside the closure, so it lives as long
            // as the write needs it.
            const QString paymentUuid = p.uuid;
            connect(remove, &QAbstractButton::clicked, this, [this, paymentUuid, remove] {
                const std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
                runAction(OverlayHost::of(this), {remove}, [actions, paymentUuid] {
                    return actions->deletePayment(paymentUuid);
                });
            });
            row->addWidget(remove, 0, Qt::AlignVCenter);
            column_->addLayout(row);
        }
    }
    // Notes made up of blanks alone count as none; otherwise they are shown as stored, untrimmed.
    if (inv.notes && !inv.notes->trimmed().isEmpty()) {
        column_->addSpacing(12);
        column_->addWidget(label(QStringLiteral("Notes"), &TvlTextTheme::titleMedium, &TvlPalette::text));
        column_->addWidget(label(*inv.notes, &TvlTextTheme::bodyMedium, &TvlPalette::text, QStringLiteral("invoiceNotes")));
    }
    // Takes the spare height so that short invoices sit at the top. clearDetailLayout() removes it
    // again before the next fill.
    column_->addStretch();
}

// Hidden labels are skipped because those of the previous fill stay children of body_ until their
// deferred deletion. isHidden() is used rather than isVisible(), so the result does not depend on
// the window being on screen.
QStringList InvoiceDetailScreen::bodyTexts() const {
    QStringList out;
    for (QLabel* l : body_->findChildren<QLabel*>())
        if (!l->text().isEmpty() && !l->isHidden()) out.append(l->text());
    return out;
}

// Repeats the conditions of openMenu() and must change together with them. A draft gives five
// entries; a voided invoice gives three: print, save and delete. The separator is not listed.
QStringList InvoiceDetailScreen::menuEntries() const {
    QStringList out{QStringLiteral("Print…"), QStringLiteral("Save as PDF…")};
    if (!shown_) return out;
    if (shown_->invoice.status == InvoiceStatus::draft) out.append(QStringLiteral("Mark as sent"));
    if (shown_->invoice.status != InvoiceStatus::voided) out.append(QStringLiteral("Void"));
    out.append(QStringLiteral("Delete"));
    return out;
}

// The entries are fixed by the status at opening time. Their callbacks run later, so they copy the
// uuid and check `self` before using the page, which may have been closed meanwhile.
void InvoiceDetailScreen::openMenu() {
    if (!shown_) return;
    const InvoiceStatus status = shown_->invoice.status;
    const QString uuid = uuid_;
    QPointer<InvoiceDetailScreen> self(this);
    const auto setStatus = [self, uuid](InvoiceStatus to) {
        if (!self) return;
        const std::shared_ptr<CoachBusinessActions> actions = self->read(coachBusinessActionsProvider);
        runAction(OverlayHost::of(self), {}, [actions, uuid, to] { return actions->setInvoiceStatus(uuid, to); });
    };
    QList<MenuEntry> entries{
        {QStringLiteral("menuPrint"), icon(u"print"), QStringLiteral("Print…"),
         [self] {
             if (self) self->exportPdf();
         }},
        {QStringLiteral("menuSavePdf"), icon(u"picture_as_pdf"), QStringLiteral("Save as PDF…"),
         [self] {
             if (self) self->exportPdf();
         }},
        {QString(), TvlIcon{}, QString(), {}}};
    if (status == InvoiceStatus::draft)
        entries.append({QStringLiteral("menuMarkSent"), icon(u"send"), QStringLiteral("Mark as sent"),
                        [setStatus] { setStatus(InvoiceStatus::sent); }});
    if (status != InvoiceStatus::voided)
        entries.append({QStringLiteral("menuVoid"), icon(u"block"), QStringLiteral("Void"),
                        [setStatus] { setStatus(InvoiceStatus::voided); }});
    entries.append({QStringLiteral("menuDelete"), icon(u"delete_outline"), QStringLiteral("Delete"), [self, uuid] {
                        if (!self) return;
                        const std::shared_ptr<CoachBusinessActions> actions =
                            self->read(coachBusinessActionsProvider);
                        // The page is popped in the follow-up and not at the click, so it stays in
                        // place while the deletion is under way.
                        runAction(
                            OverlayHost::of(self), {}, [actions, uuid] { return actions->deleteInvoice(uuid); },
                            [self] {
                                if (self) popPage(self);
                            });
                    }});

    showMenuAt(this, QStringLiteral("invoiceMenuContent"), entries, menu_);
}

// Passes the balance as it stands in shown_ at this moment, with the client, currency and invoice
// the payment belongs to.
void InvoiceDetailScreen::recordPayment() {
    if (!shown_) return;
    const Invoice& inv = shown_->invoice;
    showRecordPaymentDialog(this, scope(), {inv.clientUuid, inv.currencyCode, inv.uuid, shown_->balance()});
}

// Gathers a snapshot, so later changes to the invoice do not reach an open sheet. Coach and client
// details are optional: if either provider has no data yet, those fields keep their defaults and
// the sheet still opens.
void InvoiceDetailScreen::exportPdf() {
    if (!shown_) return;
    InvoicePdfData data;
    data.detail = *shown_;
    const AsyncValue<std::optional<CoachProfile>>& profile = read(coachProfileProvider);
    if (profile.hasData() && profile.value()) {
        const CoachProfile& p = *profile.value();
        data.coachName = p.coachName;
        data.businessName = p.businessName;
        data.email = p.email;
        data.phone = p.phone;
    }
    const AsyncValue<std::optional<Client>>& client = read(clientProvider(shown_->invoice.clientUuid));
    if (client.hasData() && client.value()) data.clientEmail = client.value()->email;
    showPrintSheet(this, new InvoicePrintSheet(scope(), std::move(data)));
}

// The back button is settled on showing, because the constructor runs before openInvoiceDetail()
// has pushed the page.
void InvoiceDetailScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    showBackWhenPushed(this, appBar_);
}

void InvoiceDetailScreen::keyPressEvent(QKeyEvent* event) {
    if (popOnEscape(this, event)) return;
    ConsumerWidget::keyPressEvent(event);
}

// The stack is looked up before the screen is created, so without one nothing is built and nothing
// happens. Focus is given after the push so that key presses, Escape among them, reach the page.
void openInvoiceDetail(QWidget* from, ProviderScope& scope, const QString& invoiceUuid) {
    PageStack* stack = PageStack::of(from);
    if (!stack) return;
    auto* detail = new InvoiceDetailScreen(scope, invoiceUuid);
    stack->push(detail);
    detail->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
