#pragma once

// The invoice as an A4 document: who issues it, who is billed, the lines, the totals, the notes and a closing line
// that says the document collects no payment. It names no payment method. The page-flow engine lays it out, so the
// PDF and a real printer are painted by the same routine.
//
// The document's font covers Latin-1 only, so every text from the data goes through latin1Safe first.

#include "data/repositories/coaching/invoice_figures.h"
#include "features/common/pdf/page_flow.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tvl {

struct InvoicePdfData {
    InvoiceDetail detail;
    QString coachName = QStringLiteral("Coach");
    std::optional<QString> businessName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> clientEmail;

    // The business name when there is one, else the coach's name.
    QString issuerName() const;
};

// "€", "£", "¥" and "₹" become "EUR ", "GBP ", "JPY " and "INR "; long and short dashes and the middle dot "-";
// curly quotes straight ones; then every character above U+00FF (one outside the basic plane counts once) "?".
QString latin1Safe(const QString& text);

pdf::Document buildInvoiceDocument(const InvoicePdfData& data);
// The document's PDF bytes.
QByteArray buildInvoicePdf(const InvoicePdfData& data);
// "invoice-0007-2025-03-05.pdf": the number and the local issue date.
QString invoicePdfFilename(const Invoice& invoice);

}  // namespace tvl
