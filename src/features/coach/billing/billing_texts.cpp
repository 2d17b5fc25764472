/*
 * Turns invoices and typed text into the strings and figures the billing widgets show, keeping no
 * state. Amounts arrive as text and are parsed to Decimal: the card and the editor's figures count
 * unreadable text as 0, while the functions that check a field or print a quantity tell it apart.
 */
#include "features/coach/billing/billing_texts.h"

#include "domain/coaching/money_format.h"
#include "domain/time/date_range.h"

namespace tvl {

QString invoiceDate(QDate date) {
    if (!date.isValid()) return QString();
    return shortDate(date) + QLatin1Char(' ') + QString::number(date.year());
}

// The day depends on the computer's time zone, so one instant can give different dates on two
// machines.
QString invoiceDate(qint64 ms) { return invoiceDate(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date()); }

bool looksOverdue(const Invoice& invoice, qint64 nowMs) {
    // An invoice due exactly at nowMs is not overdue yet, and one without a due date never is.
    if (!invoice.dueDate || *invoice.dueDate >= nowMs) return false;
    if (invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::voided) return false;
    const Decimal balance = Decimal::parseOrZero(invoice.total) - Decimal::parseOrZero(invoice.amountPaid);
    return balance.isPositive();
}

InvoiceCardTexts invoiceCardTexts(const Invoice& invoice, const QString& clientName, qint64 nowMs) {
    InvoiceCardTexts out;
    out.overdue = looksOverdue(invoice, nowMs);
    out.title = QStringLiteral("#") + invoice.invoiceNumber + QStringLiteral(" · ") + clientName;
    out.status = invoiceStatusLabel(invoice.status);
    if (invoice.dueDate) {
        out.status += QStringLiteral(" · ") + (out.overdue ? QStringLiteral("was due") : QStringLiteral("due")) +
                      QLatin1Char(' ') + invoiceDate(*invoice.dueDate);
    }
    const Decimal total = Decimal::parseOrZero(invoice.total);
    const Decimal paid = Decimal::parseOrZero(invoice.amountPaid);
    out.total = formatMoney(total, invoice.currencyCode);
    // For a total of 100, nothing paid leaves this empty, 40 paid gives 60 left, and 100 or more
    // gives "settled".
    if (paid.isPositive()) {
        const Decimal balance = total - paid;
        out.balance = balance.isPositive() ? formatMoney(balance, invoice.currencyCode) + QStringLiteral(" left")
                                           : QStringLiteral("settled");
    }
    return out;
}

AmountEntry amountEntry(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    return {false, Decimal::parse(trimmed)};
}

QString notAnAmountMessage() { return QStringLiteral("Not an amount"); }

std::optional<QString> paymentAmount(const QString& text) {
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || !value->isPositive()) return std::nullopt;
    return value->toString();
}

QString paymentPrefill(const std::optional<Decimal>& suggested) {
    if (!suggested || suggested->isZero()) return QString();
    return suggested->toFixedText(2);
}

Decimal lineAmount(const LineDraftText& line) {
    return Decimal::parseOrZero(line.quantity.trimmed()) * Decimal::parseOrZero(line.unitPrice.trimmed());
}

EditorFigures editorFigures(const QList<LineDraftText>& lines, const QString& discount, const QString& taxRate) {
    EditorFigures out;
    // A line with quantity 2 and price 12.50 adds 25; a blank price adds 0.
    for (const LineDraftText& line : lines) out.subtotal += lineAmount(line);
    out.discount = Decimal::parseOrZero(discount.trimmed());
    const Decimal rate = Decimal::parseOrZero(taxRate.trimmed());
    // The rate is a percentage of the discounted sum, and only the tax is rounded. A subtotal of
    // 200, a discount of 20 and a rate of 7.5 give 180 * 7.5 = 1350, shifted to 13.50, and a total
    // of 193.50.
    if (!rate.isZero()) out.tax = ((out.subtotal - out.discount) * rate).shifted(-2).rounded(2);
    out.total = out.subtotal - out.discount + out.tax;
    return out;
}

QString printedQuantity(const QString& stored) {
    const std::optional<Decimal> value = Decimal::parse(stored.trimmed());
    return value ? value->toString() : stored;
}

}  // namespace tvl
