#pragma once

// The arithmetic of the coach's invoices and payments in exact decimal money: numbering, line totals, subtotal,
// discount, tax and total, the status that payments move an invoice to, the derived overdue rule and the billing
// totals. Plain functions over rows; the repository reads and writes. Amount texts that are not numbers count as
// zero everywhere, and amounts of different currencies are never added together.

#include "coaching_tables.g.h"
#include "platform/text/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// One line handed to createInvoice.
struct InvoiceLine {
    QString description;
    Decimal quantity;
    Decimal unitPrice;
    bool operator==(const InvoiceLine&) const = default;
};

// What createInvoice stores: every figure exact, and only the tax rounded (two places, halves away from zero).
struct InvoiceFigures {
    QList<Decimal> lineTotals;  // quantity × unit price, line by line
    Decimal subtotal;
    Decimal discount;  // 0 when absent or not a number
    Decimal taxRate;   // percent; 0 when absent or not a number
    Decimal tax;       // (subtotal − discount) × rate ÷ 100, rounded
    Decimal total;     // subtotal − discount + tax; negative when the discount passes the subtotal
    bool operator==(const InvoiceFigures&) const = default;
};
InvoiceFigures invoiceFigures(const QList<InvoiceLine>& lines, const std::optional<QString>& discount,
                              const std::optional<QString>& taxRate);

// The number after the largest first run of digits among `numbers` (those without one, or with one past 64 bits,
// are skipped), padded with "0" to four characters and never cut: "0001", "0043", "10000".
QString nextInvoiceNumberAfter(const QStringList& numbers);

// A balance below half a cent (negative ones included) counts as settled: line totals are stored unrounded, so a
// client who pays the rounded figure may leave a fraction of a cent behind.
bool isSettled(const Decimal& balance);

enum class PaymentChange { recorded, removed };
// The status after the invoice's payments came to `paid`: a voided invoice stays voided; paid once the total is
// above zero and the balance is settled; part paid while anything is paid; otherwise the status it had after a
// payment was recorded, and sent after one was removed.
InvoiceStatus statusAfterPayments(InvoiceStatus current, const Decimal& paid, const Decimal& total,
                                  PaymentChange change);

// Total minus amount paid, each read as a decimal (0 when not a number); 0 once settled.
Decimal invoiceBalance(const Invoice& invoice);
// Due before `nowMs`, not settled, and neither draft nor voided. Never stored.
bool isOverdue(const Invoice& invoice, qint64 nowMs);

// The figures of one currency.
struct CurrencyTotals {
    QString currencyCode;
    Decimal outstanding;
    Decimal overdue;
    Decimal paidThisMonth;
    bool operator==(const CurrencyTotals&) const = default;
};

// The billing screen's three figures. `currencyCode` is the currency of the last non-draft, non-voided invoice
// read ("USD" when there is none) and the three figures are that currency's alone; `byCurrency` holds every
// currency that has a figure other than zero, that currency first and the others by code.
struct BillingTotals {
    QString currencyCode = QStringLiteral("USD");
    Decimal outstanding;
    Decimal overdue;
    Decimal paidThisMonth;
    QList<CurrencyTotals> byCurrency;
    bool operator==(const BillingTotals&) const = default;
};
// What the billing totals read of an invoice and of a payment.
struct BilledInvoice {
    InvoiceStatus status = InvoiceStatus::draft;
    QString currencyCode;
    QString total;
    QString amountPaid;
    std::optional<qint64> dueDate;
    static BilledInvoice of(const Invoice& invoice);
};
struct ReceivedAmount {
    QString currencyCode;
    QString amount;
};
// Over the coach's live invoices in storage order and the month's live payments of the coach's clients (deleted
// clients included).
BillingTotals billingTotalsOf(const QList<BilledInvoice>& invoices, const QList<ReceivedAmount>& paymentsThisMonth,
                              qint64 nowMs);

// Every non-deleted line of an invoice and its payments, and the client's name ("Unknown client" without a client
// row).
struct InvoiceDetail {
    Invoice invoice;
    QList<InvoiceItem> items;       // by position
    QList<PaymentRecord> payments;  // latest first
    QString clientName;

    Decimal total() const;    // the stored total, 0 when not a number
    Decimal paid() const;     // the stored amount paid (not a sum of `payments`), 0 when not a number
    Decimal balance() const;  // invoiceBalance
    bool operator==(const InvoiceDetail&) const = default;
};

// The list label of a status: "Draft", "Sent", "Part paid", "Paid", "Overdue", "Void".
QString invoiceStatusLabel(InvoiceStatus status);

}  // namespace tvl
