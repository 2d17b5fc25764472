/*
 * Works out invoice money: what the lines come to, what is still owed, which status follows from
 * the payments, and totals per currency over many invoices. It uses no database, and the current
 * time is passed in where due dates matter. Stored amounts are text, read into Decimal for every
 * sum. A single threshold of half a cent decides when a balance is settled, so statuses, overdue
 * checks and outstanding totals agree.
 */
#include "data/repositories/coaching/invoice_figures.h"

#include <QMap>

#include <limits>

namespace tvl {

namespace {

// Half a cent: the largest balance that still counts as open is just above it.
const Decimal& halfCent() {
    static const Decimal value = *Decimal::parse(QStringLiteral("0.005"));
    return value;
}

// The value of the first run of ASCII digits, or none without one or when it passes 64 bits.
std::optional<quint64> firstDigitRun(const QString& text) {
    // Only the first run counts: "INV-0042/7" gives 42. The explicit '0' to '9' bounds keep out
    // digits of other scripts, which the subtraction below would turn into wrong values.
    qsizetype i = 0;
    while (i < text.size() && !(text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')))
        ++i;
    if (i == text.size()) return std::nullopt;
    constexpr quint64 kLargest = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + quint64(text[i].unicode() - u'0');
        if (value > kLargest) return std::nullopt;
    }
    return value;
}

// Total minus paid, each read as a decimal; zero once settled.
Decimal openBalance(const QString& total, const QString& paid) {
    const Decimal balance = Decimal::parseOrZero(total) - Decimal::parseOrZero(paid);
    // An overpayment also ends as zero, so it never reduces the sum owed on other invoices. A
    // balance of 0.004 becomes zero, while exactly 0.005 stays open.
    return balance < halfCent() ? Decimal() : balance;
}

}  // namespace

InvoiceFigures invoiceFigures(const QList<InvoiceLine>& lines, const std::optional<QString>& discount,
                              const std::optional<QString>& taxRate) {
    InvoiceFigures out;
    for (const InvoiceLine& line : lines) {
        const Decimal lineTotal = line.quantity * line.unitPrice;
        out.lineTotals << lineTotal;
        out.subtotal += lineTotal;
    }
    out.discount = Decimal::parseOrZero(discount);
    out.taxRate = Decimal::parseOrZero(taxRate);
    const Decimal net = out.subtotal - out.discount;
    // The discount comes off before tax, and the rate is a percentage. Lines of 2 × 30 and 1 × 40
    // with a discount of 10 and a rate of 20 give a net of 90, tax of 18 and a total of 108. Only
    // the tax is rounded.
    out.tax = (net * out.taxRate).shifted(-2).rounded(2);
    out.total = net + out.tax;
    return out;
}

// "INV-0007" and "12" lead to "0013", and an empty list to "0001". Prefixes are not carried over,
// and a number longer than four digits is not cut.
QString nextInvoiceNumberAfter(const QStringList& numbers) {
    quint64 largest = 0;
    for (const QString& number : numbers)
        if (const std::optional<quint64> value = firstDigitRun(number)) largest = std::max(largest, *value);
    // The largest value is at most 2^63 − 1, so one more still fits.
    return QString::number(largest + 1).rightJustified(4, QLatin1Char('0'));
}

bool isSettled(const Decimal& balance) { return balance < halfCent(); }

// The order of the tests matters. Void is final, and a zero total never becomes paid here. For a
// total of 100, 99.996 paid gives paid and 40 gives partially paid; with nothing paid, a recorded
// payment keeps the status and any other change returns it to sent.
InvoiceStatus statusAfterPayments(InvoiceStatus current, const Decimal& paid, const Decimal& total,
                                  PaymentChange change) {
    if (current == InvoiceStatus::voided) return current;
    if (total.isPositive() && isSettled(total - paid)) return InvoiceStatus::paid;
    if (paid.isPositive()) return InvoiceStatus::partiallyPaid;
    return change == PaymentChange::recorded ? current : InvoiceStatus::sent;
}

Decimal invoiceBalance(const Invoice& invoice) { return openBalance(invoice.total, invoice.amountPaid); }

BilledInvoice BilledInvoice::of(const Invoice& invoice) {
    return BilledInvoice{invoice.status, invoice.currencyCode, invoice.total, invoice.amountPaid, invoice.dueDate};
}

// Judged from the due date and the balance, not from a stored overdue status. An invoice due
// exactly at nowMs is not yet overdue.
bool isOverdue(const Invoice& invoice, qint64 nowMs) {
    return invoice.dueDate && *invoice.dueDate < nowMs && invoice.status != InvoiceStatus::draft &&
           invoice.status != InvoiceStatus::voided && !invoiceBalance(invoice).isZero();
}

BillingTotals billingTotalsOf(const QList<BilledInvoice>& invoices, const QList<ReceivedAmount>& paymentsThisMonth,
                              qint64 nowMs) {
    BillingTotals out;
    QMap<QString, CurrencyTotals> sums;  // by code
    const auto of = [&sums](const QString& code) -> CurrencyTotals& {
        CurrencyTotals& t = sums[code];
        t.currencyCode = code;
        return t;
    };
    for (const BilledInvoice& invoice : invoices) {
        if (invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::voided) continue;
        // Set before the balance test, so the main currency is that of the last issued invoice in
        // the list, even a settled one. The order of the list therefore matters.
        out.currencyCode = invoice.currencyCode;
        const Decimal balance = openBalance(invoice.total, invoice.amountPaid);
        if (balance.isZero()) continue;
        CurrencyTotals& t = of(invoice.currencyCode);
        t.outstanding += balance;
        if (invoice.dueDate && *invoice.dueDate < nowMs) t.overdue += balance;
    }
    for (const ReceivedAmount& payment : paymentsThisMonth)
        of(payment.currencyCode).paidThisMonth += Decimal::parseOrZero(payment.amount);

    const auto hasFigure = [](const CurrencyTotals& t) {
        return !t.outstanding.isZero() || !t.overdue.isZero() || !t.paidThisMonth.isZero();
    };
    // The main currency has no entry when its invoices are all settled and no payment came in; its
    // figures then keep their defaults.
    if (const auto main = sums.constFind(out.currencyCode); main != sums.constEnd()) {
        out.outstanding = main->outstanding;
        out.overdue = main->overdue;
        out.paidThisMonth = main->paidThisMonth;
        if (hasFigure(*main)) out.byCurrency << *main;
    }
    // The map is sorted by code, so the other currencies follow the main one alphabetically.
    for (const CurrencyTotals& t : std::as_const(sums))
        if (t.currencyCode != out.currencyCode && hasFigure(t)) out.byCurrency << t;
    return out;
}

Decimal InvoiceDetail::total() const { return Decimal::parseOrZero(invoice.total); }

Decimal InvoiceDetail::paid() const { return Decimal::parseOrZero(invoice.amountPaid); }

Decimal InvoiceDetail::balance() const { return invoiceBalance(invoice); }

QString invoiceStatusLabel(InvoiceStatus status) {
    // Without a default case, compilers can warn when a new status has no label.
    switch (status) {
        case InvoiceStatus::draft: return QStringLiteral("Draft");
        case InvoiceStatus::sent: return QStringLiteral("Sent");
        case InvoiceStatus::partiallyPaid: return QStringLiteral("Part paid");
        case InvoiceStatus::paid: return QStringLiteral("Paid");
        case InvoiceStatus::overdue: return QStringLiteral("Overdue");
        case InvoiceStatus::voided: return QStringLiteral("Void");
    }
    return {};
}

}  // namespace tvl
