#pragma once

// Writes a new invoice for one client: the dates, the currency, the lines, a discount, a tax rate and notes, with
// the totals worked out as the coach types. Amount fields take what the decimal rule reads and say "Not an amount"
// beside a field that holds anything else; an invoice with such a field is not saved. Saving replaces the editor
// by the new invoice's page. Nothing is stored until then.

#include "features/coach/billing/billing_texts.h"
#include "platform/ui/consumer_widget.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tvl {

class AppBar;
class IconButton;
class TvlButton;

class InvoiceEditorScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    InvoiceEditorScreen(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~InvoiceEditorScreen() override;

    AppBar* appBar() const { return appBar_; }
    TvlButton* saveButton() const { return save_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The fields of line `i` and its amount as shown.
    QLineEdit* descriptionField(int i) const;
    QLineEdit* quantityField(int i) const;
    QLineEdit* unitField(int i) const;
    QString lineAmountText(int i) const;
    IconButton* removeButton(int i) const;
    QLineEdit* discountField() const { return discount_; }
    QLineEdit* taxField() const { return tax_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QComboBox* currencyBox() const { return currency_; }
    // The totals card's rows as "label|amount".
    QStringList totalsRows() const;
    std::optional<QDateTime> dueDate() const { return due_; }
    QDateTime issueDate() const { return issue_; }
    void setIssueDate(const QDateTime& date);
    void setDueDate(const std::optional<QDateTime>& date);

    void addLine();
    void save();

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct LineWidgets;
    void removeLine(LineWidgets* line);
    void refresh();
    void showDates();
    QList<LineDraftText> drafts() const;

    QString clientUuid_;
    AppBar* appBar_;
    TvlButton* save_;
    QComboBox* currency_;
    TvlButton* issueButton_;
    TvlButton* dueButton_;
    IconButton* clearDue_;
    QVBoxLayout* linesColumn_;
    TvlButton* addLineButton_ = nullptr;
    QList<LineWidgets*> lines_;
    QLineEdit* discount_;
    QLabel* discountError_;
    QLineEdit* tax_;
    QLabel* taxError_;
    QWidget* totals_;
    QVBoxLayout* totalsColumn_;
    QPlainTextEdit* notes_;
    QDateTime issue_;
    std::optional<QDateTime> due_;
};

// Pushes the editor for `clientUuid` on the page stack `from` stands on.
void openInvoiceEditor(QWidget* from, ProviderScope& scope, const QString& clientUuid);

}  // namespace tvl
