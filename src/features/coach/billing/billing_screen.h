#pragma once

// The coach's billing: what is outstanding, overdue and paid this month, every invoice newest first, a way to
// raise a new invoice for a client, and the way into the payment methods. The list is a model and a delegate, so
// thousands of invoices cost one layout. The screen follows the invoices, the totals and the clients as they change.

#include "data/repositories/coaching/invoice_figures.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"

#include <QPointer>

class QLabel;
class QStackedLayout;

namespace tvl {

class AppBar;
class EmptyState;
class ExtendedFab;
class PageStack;

// One card of the list: the invoice, its client's name and whether it looks overdue now.
struct InvoiceCardRow {
    Invoice invoice;
    QString clientName;
    qint64 nowMs = 0;
    bool operator==(const InvoiceCardRow&) const = default;
};
using InvoiceCardModel = WatchedListModel<InvoiceCardRow>;

// The cards as rows of the list: "#number · client" over the status line, the total over what is left. An
// overdue-looking card has its border and status line in the danger colour. A click, Enter or Space opens it.
class InvoiceCardList final : public RowListView {
    Q_OBJECT
public:
    static constexpr int titleRole = Qt::DisplayRole;
    static constexpr int statusRole = Qt::UserRole + 1;
    static constexpr int totalRole = Qt::UserRole + 2;
    static constexpr int balanceRole = Qt::UserRole + 3;
    static constexpr int overdueRole = Qt::UserRole + 4;

    explicit InvoiceCardList(QWidget* parent = nullptr);
    InvoiceCardModel* cards() const { return model_; }

Q_SIGNALS:
    void opened(const QString& invoiceUuid);

private:
    InvoiceCardModel* model_;
};

// Builds the rows of the list from the invoices and the clients' names ("Unknown client" for a client not among
// them).
QList<InvoiceCardRow> invoiceCardRows(const QList<Invoice>& invoices, const QHash<QString, QString>& clientNames,
                                      qint64 nowMs);

class BillingScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit BillingScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~BillingScreen() override;

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* newInvoiceButton() const { return fab_; }
    InvoiceCardList* invoiceList() const { return list_; }
    QWidget* totalsPanel() const { return totals_; }
    // The three figures as "label|amount" and whether the overdue one is in the danger colour.
    QStringList totalsTexts() const;
    bool overdueAlert() const { return overdueAlert_; }
    // "loading", "message", "empty" or "list"; the message, and the empty state's heading.
    QString listState() const { return listState_; }
    QString listMessage() const;
    QString emptyTitle() const;

    // The new-invoice flow: pick a client, then the editor.
    void newInvoice();
    void openPaymentMethods();

protected:
    void rebuild() override;

private:
    void showTotals(const BillingTotals& totals);

    AppBar* appBar_;
    ExtendedFab* fab_;
    QWidget* totals_;
    QLabel* totalsMessage_;
    QStackedLayout* listStates_;
    QWidget* listLoading_;
    QLabel* listMessage_;
    EmptyState* empty_;
    InvoiceCardList* list_;
    QString listState_;
    bool overdueAlert_ = false;
};

// The billing destination: the billing screen as the base of a page stack, with the invoice and payment method
// pages pushed over it.
PageStack* createBillingDestination(ProviderScope& scope, QWidget* parent = nullptr);

}  // namespace tvl
