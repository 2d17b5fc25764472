/*
 * Builds an invoice as a tree of page-flow blocks and turns that tree into PDF bytes.
 * buildInvoiceDocument stacks the header, the billed party, the lines table, the totals, the
 * optional notes and terms and a closing line in one section, and buildInvoicePdf renders the
 * result. The helpers keep no state: they take the invoice data and return blocks. Amounts are
 * printed from the stored figures or from InvoiceDetail's own sums, so no arithmetic is done here.
 */
#include "features/coach/billing/invoice_pdf.h"

#include "domain/coaching/money_format.h"
#include "features/coach/billing/billing_texts.h"
#include "features/common/pdf_delivery.h"

#include <QDateTime>

namespace tvl {

namespace {

constexpr double kInvoiceDefaultSize = 12;
// Width of the totals column; the labels and amounts of all totals rows share it.
constexpr double kInvoiceTotalsWidth = 220;
const QColor kInvoiceClosingGrey(97, 97, 97);

// Alignment comes before colour here, but after it in pdf::TextStyle, so the arguments are
// reordered on the way through.
pdf::TextStyle invoiceStyle(double size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft,
                       QColor color = Qt::black) {
    return pdf::TextStyle{size, bold, false, color, alignment};
}

// Formats first and replaces characters second, so a currency sign that formatMoney puts in is
// spelled out too: "€" in its result becomes "EUR ".
QString invoiceMoney(const Decimal& amount, const QString& currency) {
    return latin1Safe(formatMoney(amount, currency));
}

// Text made of blanks counts as none, so it brings no heading with nothing below it.
bool invoiceHasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

pdf::BlockPtr invoiceHeader(const InvoicePdfData& data) {
    const Invoice& inv = data.detail.invoice;
    QList<pdf::BlockPtr> left{pdf::text(latin1Safe(data.issuerName()), invoiceStyle(16, true))};
    // The coach's name gets its own line only under a business name. Without one, issuerName has
    // already printed it in the line above.
    if (data.businessName) left.append(pdf::text(latin1Safe(data.coachName), invoiceStyle(10)));
    if (data.email) left.append(pdf::text(latin1Safe(*data.email), invoiceStyle(10)));
    if (data.phone) left.append(pdf::text(latin1Safe(*data.phone), invoiceStyle(10)));
    QList<pdf::BlockPtr> right{
        pdf::text(QStringLiteral("INVOICE"), invoiceStyle(20, true, Qt::AlignRight)),
        pdf::text(QStringLiteral("#") + latin1Safe(inv.invoiceNumber), invoiceStyle(kInvoiceDefaultSize, false, Qt::AlignRight)),
        pdf::space(4),
        pdf::text(QStringLiteral("Issued ") + invoiceDate(inv.issueDate), invoiceStyle(10, false, Qt::AlignRight))};
    if (inv.dueDate)
        right.append(pdf::text(QStringLiteral("Due ") + invoiceDate(*inv.dueDate), invoiceStyle(10, false, Qt::AlignRight)));
    return pdf::row({pdf::RowCell{pdf::column(left), 1, std::nullopt, false, 12}, pdf::RowCell{pdf::column(right), 1}});
}

pdf::BlockPtr invoiceLinesTable(const InvoiceDetail& detail) {
    const QString& currency = detail.invoice.currencyCode;
    const auto cell = [](const QString& text, bool bold, Qt::Alignment alignment) {
        return pdf::TableCell{pdf::text(text, invoiceStyle(10, bold, alignment))};
    };
    pdf::Table table;
    // Relative widths of the four columns, in the order of the cells below: the description gets
    // two and a half times the width of an amount (5 against 2). A column added here needs a cell
    // in the header and in the rows.
    table.flex = {5, 1.2, 2, 2};
    table.header = pdf::TableRow{{cell(QStringLiteral("Description"), true, Qt::AlignLeft),
                             cell(QStringLiteral("Qty"), true, Qt::AlignRight),
                             cell(QStringLiteral("Unit"), true, Qt::AlignRight),
                             cell(QStringLiteral("Amount"), true, Qt::AlignRight)}};
    // Rows keep the order of detail.items. The line total is printed as stored, not worked out
    // again from quantity and unit price, and an amount that does not parse prints as zero.
    for (const InvoiceItem& item : detail.items) {
        table.rows.append(pdf::TableRow{{cell(latin1Safe(item.description), false, Qt::AlignLeft),
                                    cell(printedQuantity(item.quantity), false, Qt::AlignRight),
                                    cell(invoiceMoney(Decimal::parseOrZero(item.unitPrice), currency), false,
                                         Qt::AlignRight),
                                    cell(invoiceMoney(Decimal::parseOrZero(item.lineTotal), currency), false,
                                         Qt::AlignRight)}});
    }
    return pdf::table(std::move(table));
}

pdf::BlockPtr invoiceTotalsBlock(const InvoiceDetail& detail) {
    const Invoice& inv = detail.invoice;
    const QString& currency = inv.currencyCode;
    QList<pdf::BlockPtr> rows;
    // Appends one label and amount pair to `rows`, so the order of the calls below is the order on
    // the page.
    const auto line = [&rows](const QString& label, const QString& amount, bool bold) {
        rows.append(pdf::row({pdf::RowCell{pdf::text(label, invoiceStyle(10, bold), pdf::Spacing{1, 1, 0}), 1},
                              pdf::RowCell{pdf::text(amount, invoiceStyle(10, bold, Qt::AlignRight), pdf::Spacing{1, 1, 0}), 0,
                                      std::nullopt, true}}));
    };
    line(QStringLiteral("Subtotal"), invoiceMoney(Decimal::parseOrZero(inv.subtotal), currency), false);
    // A zero discount gets no row. The minus sign is added here, as the stored discount is a
    // positive figure to take off.
    if (const Decimal discount = Decimal::parseOrZero(inv.discountAmount); !discount.isZero())
        line(QStringLiteral("Discount"), QStringLiteral("-") + invoiceMoney(discount, currency), false);
    if (const Decimal tax = Decimal::parseOrZero(inv.taxAmount); !tax.isZero()) {
        // With a rate of "8.25" the label reads "Tax (8.25%)"; a tax amount stored without a rate
        // is plain "Tax".
        const QString label = inv.taxRate ? QStringLiteral("Tax (") + *inv.taxRate + QStringLiteral("%)")
                                          : QStringLiteral("Tax");
        line(label, invoiceMoney(tax, currency), false);
    }
    rows.append(pdf::space(2));
    rows.append(pdf::rule(0.5, Qt::black));
    rows.append(pdf::space(2));
    line(QStringLiteral("Total"), invoiceMoney(detail.total(), currency), true);
    // Until something has been paid the block ends at the total, since the balance would only
    // repeat it.
    if (detail.paid().isPositive()) {
        line(QStringLiteral("Paid"), invoiceMoney(detail.paid(), currency), false);
        line(QStringLiteral("Balance due"), invoiceMoney(detail.balance(), currency), true);
    }
    // The empty first cell takes up the spare width and so pushes the totals to the right edge.
    return pdf::row({pdf::RowCell{pdf::space(0), 1}, pdf::RowCell{pdf::column(rows), 0, kInvoiceTotalsWidth}});
}

}  // namespace

QString InvoicePdfData::issuerName() const { return businessName ? *businessName : coachName; }

QString latin1Safe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The replacements must come before the range test below: the pound sign, the yen sign and
        // the middle dot lie under U+0100 and would otherwise be kept as they are. Each `continue`
        // goes on with the loop's next character.
        switch (c.unicode()) {
            case 0x20AC: out += QStringLiteral("EUR "); continue;
            case 0x00A3: out += QStringLiteral("GBP "); continue;
            case 0x00A5: out += QStringLiteral("JPY "); continue;
            case 0x20B9: out += QStringLiteral("INR "); continue;
            case 0x2014:
            case 0x2013:
            case 0x00B7: out += QLatin1Char('-'); continue;
            case 0x2018:
            case 0x2019: out += QLatin1Char('\''); continue;
            case 0x201C:
            case 0x201D: out += QLatin1Char('"'); continue;
            default: break;
        }
        // Line breaks are in this range as well, so notes of several lines keep them.
        if (c.unicode() <= 0xFF) {
            out += c;
            continue;
        }
        // A pair of surrogates is one character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        // A surrogate without its partner also ends here and gives one "?" of its own.
        out += QLatin1Char('?');
    }
    return out;
}

pdf::Document buildInvoiceDocument(const InvoicePdfData& data) {
    const InvoiceDetail& detail = data.detail;
    const Invoice& inv = detail.invoice;
    pdf::Section section;
    section.margins = QMarginsF(36, 36, 36, 36);
    // Refers into `section`, so the whole body has to be filled before the section is moved into
    // the document at the end.
    QList<pdf::BlockPtr>& body = section.body;
    body.append(invoiceHeader(data));
    body.append(pdf::space(24));
    body.append(pdf::text(QStringLiteral("Billed to"), invoiceStyle(10)));
    body.append(pdf::text(latin1Safe(detail.clientName), invoiceStyle(kInvoiceDefaultSize, true)));
    if (data.clientEmail) body.append(pdf::text(latin1Safe(*data.clientEmail), invoiceStyle(10)));
    body.append(pdf::space(20));
    body.append(invoiceLinesTable(detail));
    body.append(pdf::space(12));
    body.append(invoiceTotalsBlock(detail));
    // Trimming serves only the test; the notes are printed with their own blanks and line breaks.
    // Terms are treated the same way.
    if (invoiceHasText(inv.notes)) {
        body.append(pdf::space(20));
        body.append(pdf::text(QStringLiteral("Notes"), invoiceStyle(kInvoiceDefaultSize, true)));
        body.append(pdf::text(latin1Safe(*inv.notes), invoiceStyle(10)));
    }
    if (invoiceHasText(inv.terms)) {
        body.append(pdf::space(12));
        body.append(pdf::text(QStringLiteral("Terms"), invoiceStyle(kInvoiceDefaultSize, true)));
        body.append(pdf::text(latin1Safe(*inv.terms), invoiceStyle(10)));
    }
    body.append(pdf::space(24));
    body.append(pdf::text(QStringLiteral("Amounts in ") + latin1Safe(inv.currencyCode) +
                              QStringLiteral(". Payment is made by arrangement with ") + latin1Safe(data.issuerName()) +
                              QStringLiteral("; this document does not collect payment."),
                          invoiceStyle(8, false, Qt::AlignLeft, kInvoiceClosingGrey)));

    pdf::Document document;
    document.title = QStringLiteral("Invoice ") + latin1Safe(inv.invoiceNumber);
    document.author = latin1Safe(data.issuerName());
    document.creator = QStringLiteral("Tarvolin");
    document.sections.append(std::move(section));
    return document;
}

QByteArray buildInvoicePdf(const InvoicePdfData& data) { return buildInvoiceDocument(data).toPdf(); }

QString invoicePdfFilename(const Invoice& invoice) {
    // The issue date is stored as milliseconds since the epoch, so the day in the name depends on
    // the local time zone. The number is handed over as stored, without latin1Safe.
    return pdfFilename(QStringLiteral("invoice-") + invoice.invoiceNumber,
                       QDateTime::fromMSecsSinceEpoch(invoice.issueDate).toLocalTime());
}

}  // namespace tvl
