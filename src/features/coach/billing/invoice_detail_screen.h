#pragma once

// One invoice: its number and client, the lines, the total with what was paid and the balance, the payments
// received and the notes. Its menu prints the invoice or saves it as a PDF, marks a draft as sent, voids it and
// deletes it; "Record payment" records money received against it. The page follows the invoice as it changes.

#include "data/repositories/coaching/invoice_figures.h"
#include "features/common/pdf_delivery.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ExtendedFab;
class IconButton;

class InvoiceDetailScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    InvoiceDetailScreen(ProviderScope& scope, QString invoiceUuid, QWidget* parent = nullptr);
    ~InvoiceDetailScreen() override;

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* recordButton() const { return fab_; }
    IconButton* menuButton() const { return menu_; }
    // "loading", "message" or "content", and the message shown.
    QString shownState() const;
    QString message() const;
    // The body's texts in order, for tests.
    QStringList bodyTexts() const;
    // The menu's entries as the current invoice offers them.
    QStringList menuEntries() const;
    void openMenu();
    void recordPayment();
    // Opens the one print sheet over the invoice ("Print…" and "Save as PDF…" both lead there): the sheet makes
    // the document off the UI thread and hands it to the printer or the save dialog.
    void exportPdf();

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillBody(const InvoiceDetail& detail);
    void setState(const QString& state, const QString& message = {});

    QString uuid_;
    AppBar* appBar_;
    IconButton* menu_;
    ExtendedFab* fab_;
    QLabel* message_;
    QWidget* scroll_;
    QWidget* body_;
    QVBoxLayout* column_;
    QWidget* loading_;
    std::optional<InvoiceDetail> shown_;
    QString state_;
};

// Pushes the invoice's page on the page stack `from` stands on.
void openInvoiceDetail(QWidget* from, ProviderScope& scope, const QString& invoiceUuid);

}  // namespace tvl
