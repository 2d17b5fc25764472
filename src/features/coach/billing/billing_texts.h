#pragma once

// The texts of the invoice and billing screens, apart from their widgets: dates, the invoice card's lines, what the
// amount fields accept and the editor's live figures.

#include "data/repositories/coaching/invoice_figures.h"
#include "platform/text/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// "5 Mar 2025": the local day of `ms` without a leading zero, the English month and the year.
QString invoiceDate(qint64 ms);
QString invoiceDate(QDate date);

// Due before `nowMs` (time of day included), a balance above zero and neither draft nor voided; a stored status of
// overdue alone is not enough.
bool looksOverdue(const Invoice& invoice, qint64 nowMs);

// The lines of one invoice card.
struct InvoiceCardTexts {
    QString title;        // "#0007 · Ann Lee"
    QString status;       // "Sent · was due 5 Mar 2025"
    QString total;        // "$100.00"
    QString balance;      // "$60.00 left", "settled", or empty while nothing is paid
    bool overdue = false;
};
InvoiceCardTexts invoiceCardTexts(const Invoice& invoice, const QString& clientName, qint64 nowMs);

// What an amount field holds: blank, an amount by the decimal rule (trimmed), or text that is not one.
struct AmountEntry {
    bool blank = true;
    std::optional<Decimal> value;  // set when the text is an amount
    bool refused() const { return !blank && !value; }
};
AmountEntry amountEntry(const QString& text);
// The message beside an amount field whose text is not an amount.
QString notAnAmountMessage();

// The record-payment dialog's check: the canonical text of an amount above zero ("12.50" gives "12.5", "007"
// gives "7", ".5" gives "0.5"), or none.
std::optional<QString> paymentAmount(const QString& text);
// What the amount field starts with: the suggestion with two decimals ("125.00"), empty for none or zero.
QString paymentPrefill(const std::optional<Decimal>& suggested);

// One line of the editor as typed.
struct LineDraftText {
    QString description;
    QString quantity = QStringLiteral("1");
    QString unitPrice;
};
// The editor's preview: every line counts (described or not); a blank or refused field counts as 0.
struct EditorFigures {
    Decimal subtotal;
    Decimal discount;
    Decimal tax;
    Decimal total;
};
EditorFigures editorFigures(const QList<LineDraftText>& lines, const QString& discount, const QString& taxRate);
Decimal lineAmount(const LineDraftText& line);

// The quantity as the invoice prints it: the shortest decimal text ("2.50" as "2.5", "3.0" as "3"), or the stored
// text unchanged when it is not a number.
QString printedQuantity(const QString& stored);

}  // namespace tvl
