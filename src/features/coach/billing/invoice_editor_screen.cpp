/*
 * Collects a new invoice for one client and recalculates its figures while the user types. Edits
 * to the lines, discount, tax or currency lead to refresh(), which reads the widgets afresh, marks
 * refused amounts and rewrites the totals; the fields themselves are the only store of that text,
 * while the dates live in issue_ and due_. save() reads the fields again, stops with a message if
 * something is wrong, and otherwise creates the invoice and replaces this page with its detail
 * page. lines_ holds at least one line from the end of construction on, and other code relies on
 * that.
 */
#include "features/coach/billing/invoice_editor_screen.h"

#include "domain/coaching/money_format.h"
#include "features/coach/billing/billing_page.h"
#include "features/coach/billing/invoice_detail_screen.h"
#include "features/common/page_navigation.h"
#include "features/common/write_action.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/card.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Counted in characters, not digits: signs, the decimal point and an exponent use it up too.
constexpr int kEditorAmountMaxLength = 32;
constexpr int kEditorNotesLines = 3;
// The order is the one offered in the list, and the first entry is what a new invoice starts with.
const QStringList kEditorCurrencies{QStringLiteral("USD"), QStringLiteral("CAD"), QStringLiteral("AUD"),
                                    QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("NZD"),
                                    QStringLiteral("ZAR"), QStringLiteral("JPY"), QStringLiteral("INR")};

// A field for an amount: only the characters a decimal number is written with can be typed.
QLineEdit* editorAmountField(const QString& name, const QString& accessible, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(accessible);
    field->setMaxLength(kEditorAmountMaxLength);
    // The pattern limits which characters appear, not their order: "1-2" and "e" both pass. That
    // is why the text still goes through amountEntry() before it is used. The validator is a child
    // of the field and is freed with it.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.eE+-]*")), field));
    return field;
}

// Starts hidden and empty; refresh() gives it text and shows it when the amount beside it is
// refused.
QLabel* editorFieldError(QWidget* parent, const QString& name) {
    auto* error = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, parent);
    error->setObjectName(name);
    reserveMessageLine(*error);
    error->hide();
    return error;
}

// Marks `field` and shows `error` when its text is not an amount; true when it is refused.
bool markAmountField(QLineEdit& field, QLabel& error) {
    const bool refused = amountEntry(field.text()).refused();
    setFieldError(field, refused);
    // The text is cleared as well as hidden, so an old message does not linger in the label once
    // the amount is accepted.
    error.setText(refused ? notAnAmountMessage() : QString());
    error.setVisible(refused);
    return refused;
}

QLabel* editorCaption(const QString& text, QWidget* parent) {
    return new StyledLabel(text, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent);
}

// Midnight in local time. A picked date therefore has no time of day, whereas the initial issue
// date keeps the clock's time.
QDateTime editorMidnight(QDate day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

// The widgets of one invoice line. They are children of `row` and go when it goes; the struct
// itself belongs to lines_ and is deleted separately, by removeLine() or the destructor.
struct InvoiceEditorScreen::LineWidgets {
    QWidget* row = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* unit = nullptr;
    QLabel* amount = nullptr;
    QLabel* error = nullptr;
    IconButton* remove = nullptr;
};

// Builds the form from top to bottom, then adds the first line. The order matters: addLine() ends
// in refresh(), which uses the discount, tax and totals widgets without a null check, so these
// must exist before it is called or a signal can lead to it.
InvoiceEditorScreen::InvoiceEditorScreen(ProviderScope& scope, QString clientUuid, QWidget* parent)
    : ConsumerWidget(scope, parent),
      clientUuid_(std::move(clientUuid)),
      appBar_(new AppBar(QStringLiteral("Invoice for …"), this)),
      save_(new TvlButton(QStringLiteral("Save"), TvlButton::Variant::text, this)),
      currency_(new QComboBox),
      issueButton_(new TvlButton(QString(), TvlButton::Variant::outlined)),
      dueButton_(new TvlButton(QString(), TvlButton::Variant::outlined)),
      clearDue_(new IconButton(icon(u"close"), QStringLiteral("No due date"))),
      linesColumn_(new QVBoxLayout),
      discount_(nullptr),
      discountError_(nullptr),
      tax_(nullptr),
      taxError_(nullptr),
      totals_(nullptr),
      totalsColumn_(nullptr),
      notes_(new QPlainTextEdit) {
    setObjectName(QStringLiteral("invoiceEditor"));
    save_->setObjectName(QStringLiteral("invoiceSave"));
    appBar_->addTrailingWidget(save_);
    connect(save_, &QAbstractButton::clicked, this, &InvoiceEditorScreen::save);

    // Time comes from the clock provider rather than the system, so a substituted clock governs
    // the default dates too. The due date starts 14 days after issue: an invoice begun on 1 March
    // is due on 15 March.
    const qint64 now = read(clockProvider)->nowMs();
    issue_ = QDateTime::fromMSecsSinceEpoch(now);
    due_ = issue_.addDays(14);

    const BillingPage page = makeBillingPage(this, 24);
    QWidget* body = page.column;
    QVBoxLayout* column = page.layout;

    // Dates and currency.
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(12);
    head->setVerticalSpacing(4);
    head->addWidget(editorCaption(QStringLiteral("Issued"), body), 0, 0);
    head->addWidget(editorCaption(QStringLiteral("Due"), body), 0, 1);
    head->addWidget(editorCaption(QStringLiteral("Currency"), body), 0, 2);
    issueButton_->setObjectName(QStringLiteral("invoiceIssued"));
    dueButton_->setObjectName(QStringLiteral("invoiceDue"));
    clearDue_->setObjectName(QStringLiteral("invoiceClearDue"));
    head->addWidget(issueButton_, 1, 0);
    auto* dueRow = new QHBoxLayout;
    dueRow->setSpacing(2);
    dueRow->addWidget(dueButton_, 1);
    dueRow->addWidget(clearDue_);
    head->addLayout(dueRow, 1, 1);
    currency_->setObjectName(QStringLiteral("invoiceCurrency"));
    currency_->setAccessibleName(QStringLiteral("Currency"));
    // Filled before currentTextChanged is connected further down. Adding the first item selects
    // it, and with the connection in place that would run refresh() while discount_ and tax_ are
    // still null.
    currency_->addItems(kEditorCurrencies);
    head->addWidget(currency_, 1, 2);
    head->setColumnStretch(0, 1);
    head->setColumnStretch(1, 1);
    column->addLayout(head);
    // Serves both date buttons. The picker opens on the date the field holds, or on today when
    // there is no due date. It answers later, so the callback checks that the editor still exists.
    const auto pick = [this](bool dueField) {
        const QDate today = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs()).date();
        const std::optional<QDateTime> current = dueField ? due_ : std::optional<QDateTime>(issue_);
        DatePickerRequest request{dueField ? QStringLiteral("Due") : QStringLiteral("Issued"), QDate(2000, 1, 1),
                                  QDate(2100, 1, 1), current ? current->date() : today,
                                  dueField ? QStringLiteral("dueDatePicker") : QStringLiteral("issueDatePicker")};
        QPointer<InvoiceEditorScreen> self(this);
        showDatePicker(this, request, [self, dueField](QDate day) {
            if (!self) return;
            if (dueField) {
                self->setDueDate(editorMidnight(day));
            } else {
                self->setIssueDate(editorMidnight(day));
            }
        });
    };
    connect(issueButton_, &QAbstractButton::clicked, this, [pick] { pick(false); });
    connect(dueButton_, &QAbstractButton::clicked, this, [pick] { pick(true); });
    connect(clearDue_, &QAbstractButton::clicked, this, [this] {
        setDueDate(std::nullopt);
        // Clearing the date hides the very button that was pressed, so focus is moved to its
        // neighbour instead of being lost.
        dueButton_->setFocus(Qt::OtherFocusReason);
    });
    connect(currency_, &QComboBox::currentTextChanged, this, [this] { refresh(); });

    // Lines.
    linesColumn_->setSpacing(4);
    column->addLayout(linesColumn_);
    auto* addLine = new TvlButton(QStringLiteral("Add a line"), TvlButton::Variant::text, body);
    // Kept as a member because addLine() needs it as the end of the tab order.
    addLineButton_ = addLine;
    addLine->setObjectName(QStringLiteral("invoiceAddLine"));
    addLine->setGlyph(icon(u"add"));
    connect(addLine, &QAbstractButton::clicked, this, [this] {
        // The `this->` is required: the local button of the same name hides the method. The new
        // line is the last in lines_, so typing can go on in its description.
        this->addLine();
        lines_.back()->description->setFocus(Qt::OtherFocusReason);
    });
    column->addWidget(addLine, 0, Qt::AlignLeft);
    auto* divider = new QFrame(body);
    divider->setProperty("tvlRole", QStringLiteral("hdivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    // Discount and tax.
    auto* adjust = new QGridLayout;
    adjust->setHorizontalSpacing(12);
    adjust->setVerticalSpacing(4);
    adjust->addWidget(editorCaption(QStringLiteral("Discount"), body), 0, 0);
    adjust->addWidget(editorCaption(QStringLiteral("Tax %"), body), 0, 1);
    discount_ = editorAmountField(QStringLiteral("invoiceDiscount"), QStringLiteral("Discount"), body);
    tax_ = editorAmountField(QStringLiteral("invoiceTax"), QStringLiteral("Tax %"), body);
    adjust->addWidget(discount_, 1, 0);
    adjust->addWidget(tax_, 1, 1);
    discountError_ = editorFieldError(body, QStringLiteral("invoiceDiscountError"));
    taxError_ = editorFieldError(body, QStringLiteral("invoiceTaxError"));
    adjust->addWidget(discountError_, 2, 0);
    adjust->addWidget(taxError_, 2, 1);
    column->addLayout(adjust);
    connect(discount_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(tax_, &QLineEdit::textChanged, this, [this] { refresh(); });

    // Totals.
    auto* card = new TvlCard(body);
    card->setObjectName(QStringLiteral("invoiceTotals"));
    totals_ = card;
    totalsColumn_ = new QVBoxLayout;
    totalsColumn_->setSpacing(4);
    card->contentLayout()->addLayout(totalsColumn_);
    // Creates the four summary rows with empty amounts. Row names are the keys by which refresh()
    // and totalsRows() find them again, so a change here must be made there too. The label and
    // amount names repeat from row to row and are looked up within one row.
    for (const auto& [name, text] : {std::pair{QStringLiteral("totalsSubtotal"), QStringLiteral("Subtotal")},
                                     std::pair{QStringLiteral("totalsDiscount"), QStringLiteral("Discount")},
                                     std::pair{QStringLiteral("totalsTax"), QStringLiteral("Tax")},
                                     std::pair{QStringLiteral("totalsTotal"), QStringLiteral("Total")}}) {
        const bool total = name == QStringLiteral("totalsTotal");
        if (total) {
            auto* line = new QFrame(card);
            line->setProperty("tvlRole", QStringLiteral("hdivider"));
            line->setFixedHeight(1);
            totalsColumn_->addWidget(line);
        }
        // A widget and not a bare layout, so that refresh() can hide the whole row when there is
        // no discount or no tax.
        auto* row = new QWidget(card);
        row->setObjectName(name);
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        const TextStyleRole style = total ? &TvlTextTheme::titleMedium : &TvlTextTheme::bodyMedium;
        auto* l = new StyledLabel(text, style, &TvlPalette::text, row);
        l->setObjectName(QStringLiteral("totalsLabel"));
        auto* a = new StyledLabel(QString(), style, &TvlPalette::text, row);
        a->setObjectName(QStringLiteral("totalsAmount"));
        a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a->setWordWrap(false);
        r->addWidget(l, 1);
        r->addWidget(a);
        totalsColumn_->addWidget(row);
    }
    column->addWidget(card);

    // Notes.
    column->addWidget(editorCaption(QStringLiteral("Notes"), body));
    notes_->setObjectName(QStringLiteral("invoiceNotes"));
    notes_->setAccessibleName(QStringLiteral("Notes"));
    // Tab moves on to the next control instead of being typed into the notes.
    notes_->setTabChangesFocus(true);
    const int lineHeight = notes_->fontMetrics().lineSpacing();
    // Three text lines plus 16 pixels around them: with a line spacing of 18 the box is 3 * 18 +
    // 16 = 70 high.
    notes_->setFixedHeight(lineHeight * kEditorNotesLines + 16);
    column->addWidget(notes_);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(page.scroll, 1);

    // From here on there is a line to edit. This comes after the page has joined the layout,
    // because setTabOrder() needs its widgets to be in the same window.
    this->addLine();
    showDates();
    rebuild();
}

// Frees just the structs; the widgets they point to are deleted by their Qt parents.
InvoiceEditorScreen::~InvoiceEditorScreen() { qDeleteAll(lines_); }

// These accessors do not check the index, which must lie between 0 and the number of lines minus
// one. Index 0 is valid once the editor is constructed.
QLineEdit* InvoiceEditorScreen::descriptionField(int i) const { return lines_.at(i)->description; }
QLineEdit* InvoiceEditorScreen::quantityField(int i) const { return lines_.at(i)->quantity; }
QLineEdit* InvoiceEditorScreen::unitField(int i) const { return lines_.at(i)->unit; }
QString InvoiceEditorScreen::lineAmountText(int i) const { return lines_.at(i)->amount->text(); }
IconButton* InvoiceEditorScreen::removeButton(int i) const { return lines_.at(i)->remove; }

// Appends a line with quantity 1 and no description or price, links it into the tab order and
// recalculates. Focus is left alone, so callers that want it on the new line set it themselves.
void InvoiceEditorScreen::addLine() {
    auto* line = new LineWidgets;
    line->row = new QWidget;
    line->row->setObjectName(QStringLiteral("invoiceLine"));
    auto* grid = new QGridLayout(line->row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    line->description = new QLineEdit(line->row);
    line->description->setObjectName(QStringLiteral("lineDescription"));
    line->description->setPlaceholderText(QStringLiteral("Description"));
    line->description->setAccessibleName(QStringLiteral("Description"));
    line->quantity = editorAmountField(QStringLiteral("lineQuantity"), QStringLiteral("Qty"), line->row);
    line->quantity->setPlaceholderText(QStringLiteral("Qty"));
    // Set before textChanged is connected, so this default does not trigger a refresh() of a
    // half-built line.
    line->quantity->setText(QStringLiteral("1"));
    line->unit = editorAmountField(QStringLiteral("lineUnit"), QStringLiteral("Unit"), line->row);
    line->unit->setPlaceholderText(QStringLiteral("Unit"));
    line->amount = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, line->row);
    line->amount->setObjectName(QStringLiteral("lineAmount"));
    line->amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->amount->setWordWrap(false);
    line->remove = new IconButton(icon(u"remove_circle_outline"), QStringLiteral("Remove line"), line->row);
    line->remove->setObjectName(QStringLiteral("lineRemove"));
    line->error = editorFieldError(line->row, QStringLiteral("lineError"));
    grid->addWidget(line->description, 0, 0);
    grid->addWidget(line->quantity, 0, 1);
    grid->addWidget(line->unit, 0, 2);
    grid->addWidget(line->amount, 0, 3);
    grid->addWidget(line->remove, 0, 4);
    // Row 1, columns 1 to 3: one shared message below quantity, unit price and amount, used when
    // either number is refused.
    grid->addWidget(line->error, 1, 1, 1, 3);
    // Spare width is shared 5:1:2:2 between description, quantity, unit and amount. The minimum
    // widths below keep the three number columns readable on a narrow page.
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 2);
    line->quantity->setMinimumWidth(44);
    line->unit->setMinimumWidth(60);
    line->amount->setMinimumWidth(64);
    for (QLineEdit* field : {line->description, line->quantity, line->unit})
        connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The line is identified by its pointer, since its index shifts when an earlier line is
    // removed; removeLine() looks up the current position.
    connect(line->remove, &QAbstractButton::clicked, this, [this, line] { removeLine(line); });
    // Puts the parentless row into the page, which gives it its parent, before the tab order is
    // set.
    linesColumn_->addWidget(line->row);
    lines_.append(line);
    // Tab runs from the currency through the lines in order, then on to "Add a line".
    setTabOrder(lines_.size() > 1 ? static_cast<QWidget*>(lines_.at(lines_.size() - 2)->remove)
                                  : static_cast<QWidget*>(currency_),
                line->description);
    setTabOrder(line->description, line->quantity);
    setTabOrder(line->quantity, line->unit);
    setTabOrder(line->unit, line->remove);
    setTabOrder(line->remove, addLineButton_);
    refresh();
}

// Refuses to remove the last remaining line and ignores one that is no longer listed. The call
// comes from a button inside the row, so the row is hidden now and deleted once control is back in
// the event loop. The struct can be deleted straight away because it owns no widget.
void InvoiceEditorScreen::removeLine(LineWidgets* line) {
    if (lines_.size() <= 1) return;
    const int at = static_cast<int>(lines_.indexOf(line));
    if (at < 0) return;
    lines_.removeAt(at);
    line->row->hide();
    line->row->deleteLater();
    delete line;
    // Focus goes to the line that moved into the gap, or to the new last one. Of three lines,
    // removing index 0 focuses the new index 0, and removing index 2 gives min(2, 1) = 1.
    lines_.at(std::min<int>(at, static_cast<int>(lines_.size()) - 1))->description->setFocus(Qt::OtherFocusReason);
    refresh();
}

// Copies the text as typed, undescribed lines and refused amounts included; judging it is left to
// editorFigures().
QList<LineDraftText> InvoiceEditorScreen::drafts() const {
    QList<LineDraftText> out;
    for (const LineWidgets* l : lines_) out.append({l->description->text(), l->quantity->text(), l->unit->text()});
    return out;
}

// Recalculates everything from the fields on each change, so there are no running totals to keep
// in step. Results are written to labels, whose changes are not connected back to this method.
void InvoiceEditorScreen::refresh() {
    const QString currency = currency_->currentText().isEmpty() ? QStringLiteral("USD") : currency_->currentText();
    for (LineWidgets* l : lines_) {
        l->amount->setText(formatMoney(lineAmount({l->description->text(), l->quantity->text(), l->unit->text()}),
                                       currency));
        const bool qtyRefused = amountEntry(l->quantity->text()).refused();
        const bool unitRefused = amountEntry(l->unit->text()).refused();
        setFieldError(*l->quantity, qtyRefused);
        setFieldError(*l->unit, unitRefused);
        l->error->setText(qtyRefused || unitRefused ? notAnAmountMessage() : QString());
        l->error->setVisible(qtyRefused || unitRefused);
        // Set for the whole list on each pass, because adding a second line must also enable the
        // first one's button, and going back to one must disable it.
        l->remove->setEnabled(lines_.size() > 1);
    }
    markAmountField(*discount_, *discountError_);
    markAmountField(*tax_, *taxError_);

    const EditorFigures f = editorFigures(drafts(), discount_->text(), tax_->text());
    // Looks the row up by the name given in the constructor and assumes that it is found.
    const auto show = [this](const QString& name, const QString& amount, bool shown) {
        auto* row = totals_->findChild<QWidget*>(name);
        row->findChild<QLabel*>(QStringLiteral("totalsAmount"))->setText(amount);
        row->setVisible(shown);
    };
    show(QStringLiteral("totalsSubtotal"), formatMoney(f.subtotal, currency), true);
    // The discount is negated for display: 5 is shown as minus 5, as it is taken off. Discount and
    // tax rows disappear at zero, while subtotal and total stay.
    show(QStringLiteral("totalsDiscount"), formatMoney(-f.discount, currency), !f.discount.isZero());
    show(QStringLiteral("totalsTax"), formatMoney(f.tax, currency), !f.tax.isZero());
    show(QStringLiteral("totalsTotal"), formatMoney(f.total, currency), true);
}

// Returns the visible rows from top to bottom as "label|amount". isHidden() reflects what
// refresh() set even if the window itself is not showing.
QStringList InvoiceEditorScreen::totalsRows() const {
    QStringList out;
    for (const QString& name : {QStringLiteral("totalsSubtotal"), QStringLiteral("totalsDiscount"),
                                QStringLiteral("totalsTax"), QStringLiteral("totalsTotal")}) {
        auto* row = totals_->findChild<QWidget*>(name);
        if (row->isHidden()) continue;
        out.append(row->findChild<QLabel*>(QStringLiteral("totalsLabel"))->text() + QLatin1Char('|') +
                   row->findChild<QLabel*>(QStringLiteral("totalsAmount"))->text());
    }
    return out;
}

// Changes the issue date alone; the due date does not follow it.
void InvoiceEditorScreen::setIssueDate(const QDateTime& date) {
    issue_ = date;
    showDates();
}

// An empty value means no due date and is passed on as such by save().
void InvoiceEditorScreen::setDueDate(const std::optional<QDateTime>& date) {
    due_ = date;
    showDates();
}

void InvoiceEditorScreen::showDates() {
    issueButton_->setText(invoiceDate(issue_.date()));
    dueButton_->setText(due_ ? invoiceDate(due_->date()) : QStringLiteral("None"));
    // There is nothing to clear when no due date is set, so the button goes away with the date.
    clearDue_->setVisible(due_.has_value());
}

// Touches the title alone. The client may load or change while the user is typing, and the entered
// lines, dates and notes are not affected. Until a client is there, an ellipsis stands in for the
// name.
void InvoiceEditorScreen::rebuild() {
    const AsyncValue<std::optional<Client>>& client = watch(clientProvider(clientUuid_));
    const bool named = client.hasData() && client.value().has_value();
    appBar_->setTitle(QStringLiteral("Invoice for ") + (named ? client.value()->displayName : QStringLiteral("…")));
}

// Checks the whole form first and writes only if it passes. Bad amounts are reported before a lack
// of lines, so the user sees one message at a time and the form stays as it was.
void InvoiceEditorScreen::save() {
    // Applies the button's disabled state to direct calls as well, so save() cannot be entered
    // around it.
    if (!save_->isEnabled()) return;
    QList<InvoiceLine> lines;
    bool refused = amountEntry(discount_->text()).refused() || amountEntry(tax_->text()).refused();
    for (const LineWidgets* l : lines_) {
        const QString description = l->description->text().trimmed();
        // A line without a description is left out, and since this comes before the amounts are
        // read, a refused number in it does not block saving. An untouched extra line thus does no
        // harm.
        if (description.isEmpty()) continue;
        const AmountEntry qty = amountEntry(l->quantity->text());
        const AmountEntry unit = amountEntry(l->unit->text());
        if (qty.refused() || unit.refused()) refused = true;
        // An amount with no value becomes a default Decimal. This also happens to refused ones,
        // but those set `refused`, and the list is then dropped without being sent.
        lines.append({description, qty.value.value_or(Decimal()), unit.value.value_or(Decimal())});
    }
    OverlayHost& host = OverlayHost::of(this);
    if (refused) {
        host.showSnackBar(QStringLiteral("Some amounts are not numbers; correct the marked fields."));
        return;
    }
    if (lines.isEmpty()) {
        host.showSnackBar(QStringLiteral("An invoice needs at least one described line"));
        return;
    }
    const QString discount = discount_->text().trimmed();
    const QString tax = tax_->text().trimmed();
    const QString notes = notes_->toPlainText().trimmed();
    const QString currency = currency_->currentText().isEmpty() ? QStringLiteral("USD") : currency_->currentText();
    const std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    // Turns empty text into "not given", so a blank discount, tax or note is passed as absent
    // rather than as an empty string.
    const auto optionalText = [](const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
    QPointer<InvoiceEditorScreen> self(this);
    runAction(
        host, {save_},
        [=, client = clientUuid_, issue = issue_, due = due_] {
            return actions->createInvoice(client, currency, optionalText(discount), due, issue, lines,
                                          optionalText(notes), optionalText(tax));
        },
        [self](const QString& invoiceUuid) {
            if (!self) return;
            PageStack* stack = PageStack::of(self);
            if (!stack) return;
            // Taken before the pop, after which the editor may be gone; nothing below uses `self`
            // again.
            ProviderScope& scope = self->scope();
            // The new invoice takes the editor's place: going back leaves the editor behind.
            stack->pop();
            auto* detail = new InvoiceDetailScreen(scope, invoiceUuid);
            stack->push(detail);
            detail->setFocus(Qt::OtherFocusReason);
        });
}

// Done on showing, since the page is not on a stack yet while it is being constructed.
void InvoiceEditorScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    showBackWhenPushed(this, appBar_);
}

void InvoiceEditorScreen::keyPressEvent(QKeyEvent* event) {
    // A key that popOnEscape() has dealt with goes no further, as the page may be on its way out;
    // other keys get the usual handling.
    if (popOnEscape(this, event)) return;
    ConsumerWidget::keyPressEvent(event);
}

void openInvoiceEditor(QWidget* from, ProviderScope& scope, const QString& clientUuid) {
    PageStack* stack = PageStack::of(from);
    if (!stack) return;
    auto* editor = new InvoiceEditorScreen(scope, clientUuid);
    stack->push(editor);
    editor->descriptionField(0)->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
