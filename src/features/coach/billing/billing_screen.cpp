/*
 * Shows the coach's invoices and money totals, and leads on to the invoice editor, the invoice
 * page and the payment methods. The constructor builds the widgets once and ends with rebuild(),
 * which watches the invoice, totals and client providers and writes their values into those
 * widgets. Invoices become InvoiceCardRow values, invoiceCardData() answers the model's roles from
 * them, and InvoiceCardDelegate paints what the roles return. A chosen card comes back as opened()
 * with the invoice's uuid. The figure labels are found again by object name, so the names set in
 * the constructor and those used later have to agree.
 */
#include "features/coach/billing/billing_screen.h"

#include "domain/coaching/money_format.h"
#include "features/coach/billing/billing_page.h"
#include "features/coach/billing/billing_texts.h"
#include "features/coach/billing/invoice_detail_screen.h"
#include "features/coach/billing/invoice_editor_screen.h"
#include "features/coach/billing/payment_methods_screen.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kInvoiceCardPadding = 14;
constexpr int kInvoiceCardGap = 8;
constexpr int kInvoiceCardRadius = 10;
constexpr int kInvoiceCardColumnGap = 16;
// Bottom margin of the column, so that the last card can be scrolled clear of the floating button.
constexpr int kBillingSpaceForFab = 112;
constexpr int kPickClientWidth = 360;

// Filled by position in invoiceCardFonts(), so the order of the members and of the values there
// has to match.
struct InvoiceCardFonts {
    QFont title, status, total, balance;
};

// Asks the theme for the fonts at each paint, so there is no cached copy to refresh when the theme
// changes.
InvoiceCardFonts invoiceCardFonts() {
    const ThemeHost& host = ThemeHost::instance();
    return {host.font(tvlText().bodyLarge), host.font(tvlText().bodySmall), host.font(tvlText().titleMedium),
            host.font(tvlText().bodySmall)};
}

// Paints an invoice card: a bordered box with two lines on each side; the right side takes what it needs (up to
// half the width) and the left side is elided to the rest.
class InvoiceCardDelegate final : public QAbstractItemDelegate {
public:
    explicit InvoiceCardDelegate(QObject* parent) : QAbstractItemDelegate(parent) {
        // A theme change can alter the line heights, so the view is told to lay its rows out
        // again. The invalid index stands for no particular row.
        connect(&ThemeHost::instance(), &ThemeHost::changed, this,
                [this] { Q_EMIT sizeHintChanged(QModelIndex()); });
    }

    // Adds the taller font of the first line, 2 between the lines, the second line, the padding
    // above and below and the gap under the card. Line heights of 24, 28 and 20 give 28 + 2 + 20 +
    // 28 + 8 = 86. The index is not looked at, so the rows are equally high, which the list's
    // uniform item sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const ThemeHost& host = ThemeHost::instance();
        const int lines = std::max(host.lineHeight(tvlText().bodyLarge), host.lineHeight(tvlText().titleMedium)) +
                          2 + host.lineHeight(tvlText().bodySmall);
        return {2 * kInvoiceCardPadding, lines + 2 * kInvoiceCardPadding + kInvoiceCardGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TvlPalette& p = tvlPalette();
        const ThemeHost& host = ThemeHost::instance();
        const bool overdue = index.data(InvoiceCardList::overdueRole).toBool();
        // The gap is taken off the bottom of the row, which keeps neighbouring cards apart. The
        // half-pixel inset puts the 1 wide border on pixel centres, so it is drawn sharp.
        const QRectF box = QRectF(option.rect.adjusted(0, 0, 0, -kInvoiceCardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
        // The view uses one painter for its rows, so the pen, brush, font and hints changed here
        // must not carry over to the next card.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(overdue ? p.danger : p.border, 1));
        painter->setBrush(p.surface);
        painter->drawRoundedRect(box, kInvoiceCardRadius, kInvoiceCardRadius);
        // Hover, selection and focus are tested separately because they can hold together. They go
        // over the surface but before the texts, which therefore stay untinted.
        if (option.state & QStyle::State_MouseOver) paintStateLayer(*painter, box, kInvoiceCardRadius, p.text, 0.05);
        if (option.state & QStyle::State_Selected) paintStateLayer(*painter, box, kInvoiceCardRadius, p.accent, 0.12);
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(*painter, box.adjusted(1, 1, -1, -1), kInvoiceCardRadius, p.accent);

        const InvoiceCardFonts f = invoiceCardFonts();
        // toAlignedRect() rounds the half-pixel box outwards to whole pixels again, so a card 400
        // wide leaves 400 - 28 = 372 for the texts.
        const QRect inner = box.toAlignedRect().adjusted(kInvoiceCardPadding, kInvoiceCardPadding, -kInvoiceCardPadding, -kInvoiceCardPadding);
        const QString total = index.data(InvoiceCardList::totalRole).toString();
        const QString balance = index.data(InvoiceCardList::balanceRole).toString();
        // Both right-hand texts share one width, that of the wider one. With 372 inside, a text 70
        // wide gets 70 and leaves 372 - 70 - 16 = 286 on the left; one 250 wide is held to 186 and
        // leaves 170.
        const int rightW = std::min(std::max(textWidth(f.total, total), textWidth(f.balance, balance)),
                                    inner.width() / 2);
        // In a very narrow view the column gap alone can be more than what is left: 20 inside
        // gives 20 - 10 - 16 = -6, which becomes 0 rather than a negative width.
        const int leftW = std::max(0, inner.width() - rightW - kInvoiceCardColumnGap);
        // These heights and the 2 between the lines repeat the sum in sizeHint(). Change both
        // together, or the texts no longer fit the row.
        const int firstH = std::max(host.lineHeight(tvlText().bodyLarge), host.lineHeight(tvlText().titleMedium));
        const int secondH = host.lineHeight(tvlText().bodySmall);
        const QRect left1(inner.left(), inner.top(), leftW, firstH);
        const QRect left2(inner.left(), inner.top() + firstH + 2, leftW, secondH);
        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1.
        // With the inner box from 14 to 385 and a width of 70, the text runs from 316 to 385.
        const QRect right1(inner.right() - rightW + 1, inner.top(), rightW, firstH);
        const QRect right2(inner.right() - rightW + 1, inner.top() + firstH + 2, rightW, secondH);

        painter->setFont(f.title);
        painter->setPen(p.text);
        painter->drawText(left1, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(f.title).elidedText(index.data(InvoiceCardList::titleRole).toString(),
                                                           Qt::ElideRight, leftW));
        painter->setFont(f.status);
        painter->setPen(overdue ? p.danger : p.textMuted);
        painter->drawText(left2, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(f.status).elidedText(index.data(InvoiceCardList::statusRole).toString(),
                                                            Qt::ElideRight, leftW));
        painter->setFont(f.total);
        painter->setPen(p.text);
        // Amounts lose their beginning when too wide, unlike the title and status, which lose
        // their end.
        painter->drawText(right1, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(f.total).elidedText(total, Qt::ElideLeft, rightW));
        // The balance text is empty while nothing is paid; the second right-hand line then stays
        // blank and the card keeps its height.
        if (!balance.isEmpty()) {
            painter->setFont(f.balance);
            painter->setPen(p.textMuted);
            painter->drawText(right2, Qt::AlignRight | Qt::AlignVCenter,
                              QFontMetrics(f.balance).elidedText(balance, Qt::ElideLeft, rightW));
        }
        painter->restore();
    }
};

// Works the texts out anew at each call and judges overdue by the row's own nowMs, so a card keeps
// its look until new rows are set. titleRole is the same value as Qt::DisplayRole, which is why
// the test does not name it. Other roles get an invalid QVariant.
QVariant invoiceCardData(const InvoiceCardRow& row, int role) {
    if (role == Qt::DisplayRole || role == InvoiceCardList::statusRole || role == InvoiceCardList::totalRole ||
        role == InvoiceCardList::balanceRole || role == InvoiceCardList::overdueRole ||
        role == Qt::AccessibleTextRole) {
        const InvoiceCardTexts t = invoiceCardTexts(row.invoice, row.clientName, row.nowMs);
        switch (role) {
            case InvoiceCardList::titleRole: return t.title;
            case InvoiceCardList::statusRole: return t.status;
            case InvoiceCardList::totalRole: return t.total;
            case InvoiceCardList::balanceRole: return t.balance;
            case InvoiceCardList::overdueRole: return t.overdue;
            default:
                // Reached only for the accessible text, the one role let through above without a
                // case of its own. It reads the whole card as one phrase, such as "#0007 · Ann
                // Lee, Sent · was due 5 Mar 2025, $100.00, $60.00 left", and drops the last comma
                // when there is no balance.
                return t.title + QStringLiteral(", ") + t.status + QStringLiteral(", ") + t.total +
                       (t.balance.isEmpty() ? QString() : QStringLiteral(", ") + t.balance);
        }
    }
    return {};
}

// One of the three figures: the amount over its label.
struct BillingFigure {
    QLabel* amount = nullptr;
    QLabel* label = nullptr;
};

}  // namespace

// --- InvoiceCardList ---------------------------------------------------------------------------------------------

InvoiceCardList::InvoiceCardList(QWidget* parent)
    : RowListView(parent),
      model_(new InvoiceCardModel([](const InvoiceCardRow& r) { return r.invoice.uuid; }, &invoiceCardData, this)) {
    setObjectName(QStringLiteral("invoiceList"));
    setAccessibleName(QStringLiteral("Invoices"));
    // Lets the view measure one row and use that size for the others, which holds only as long as
    // the delegate gives each row the same height.
    setUniformItemSizes(true);
    setItemDelegate(new InvoiceCardDelegate(this));
    setFitsRows(true);
    setModel(model_);
    setCursor(Qt::PointingHandCursor);
    // The row number is turned into a uuid at once, because a number would point at another
    // invoice after the rows change.
    connect(this, &RowListView::rowChosen, this, [this](int row) { Q_EMIT opened(model_->at(row).invoice.uuid); });
}

// Keeps the order of the invoices and gives the rows one common time, so the cards are judged
// against the same moment. That time takes part in comparing rows: a row built later differs from
// the earlier one even if its invoice did not change.
QList<InvoiceCardRow> invoiceCardRows(const QList<Invoice>& invoices, const QHash<QString, QString>& clientNames,
                                      qint64 nowMs) {
    QList<InvoiceCardRow> rows;
    rows.reserve(invoices.size());
    const QString unknown = QStringLiteral("Unknown client");
    for (const Invoice& inv : invoices) rows.append({inv, clientNames.value(inv.clientUuid, unknown), nowMs});
    return rows;
}

// --- BillingScreen -----------------------------------------------------------------------------------------------

namespace {
// The figures of the shown panel, found by their object names.
BillingFigure billingFigure(QWidget* panel, const QString& name) {
    // The name "overdue" finds "overdueAmount" and "overdueLabel". findChild() returns null for an
    // unknown name and the callers use the pointers directly, so the name must be one of the three
    // set in the constructor.
    return {panel->findChild<QLabel*>(name + QStringLiteral("Amount")),
            panel->findChild<QLabel*>(name + QStringLiteral("Label"))};
}
}  // namespace

// The totals card, the messages, the list and the stacked layout start without a parent. They get
// one, and with it an owner, when they are placed further down.
BillingScreen::BillingScreen(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent),
      appBar_(new AppBar(QStringLiteral("Billing"), this)),
      fab_(new ExtendedFab(icon(u"note_add"), QStringLiteral("New invoice"), this)),
      totals_(new TvlCard),
      totalsMessage_(new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger)),
      listStates_(new QStackedLayout),
      listLoading_(new QWidget),
      listMessage_(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      empty_(new EmptyState(QStringLiteral("receipt_long"), QString(), QString())),
      list_(new InvoiceCardList) {
    setObjectName(QStringLiteral("billingScreen"));
    appBar_->addAction(icon(u"qr_code_2"), QStringLiteral("How you take payment"), [this] { openPaymentMethods(); });
    fab_->setObjectName(QStringLiteral("newInvoice"));
    connect(fab_, &QAbstractButton::clicked, this, &BillingScreen::newInvoice);

    const BillingPage page = makeBillingPage(this, kBillingSpaceForFab);
    page.scroll->setObjectName(QStringLiteral("billingScroll"));
    QWidget* body = page.column;
    QVBoxLayout* column = page.layout;

    // The three figures, side by side in equal columns.
    totals_->setObjectName(QStringLiteral("billingTotals"));
    totals_->setParent(body);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    // The first text of each pair is the stem of two object names, by which billingFigure() finds
    // the labels later. Renaming one here means renaming it in showTotals() and totalsTexts() too.
    for (const auto& [name, label] : {std::pair{QStringLiteral("outstanding"), QStringLiteral("Outstanding")},
                                      std::pair{QStringLiteral("overdue"), QStringLiteral("Overdue")},
                                      std::pair{QStringLiteral("paidThisMonth"), QStringLiteral("Paid this month")}}) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* amount = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, totals_);
        amount->setObjectName(name + QStringLiteral("Amount"));
        auto* caption = new StyledLabel(label, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, totals_);
        caption->setObjectName(name + QStringLiteral("Label"));
        cell->addWidget(amount);
        cell->addWidget(caption);
        figures->addLayout(cell, 1);
    }
    // The header declares this member as a plain QWidget; the cast holds because the constructor
    // creates it as a TvlCard.
    static_cast<TvlCard*>(totals_)->contentLayout()->addLayout(figures);
    auto* others = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, totals_);
    others->setObjectName(QStringLiteral("otherCurrencies"));
    others->hide();
    static_cast<TvlCard*>(totals_)->contentLayout()->addWidget(others);
    // Hidden until showTotals() has figures to put in, so no empty card shows while they load.
    totals_->hide();
    column->addWidget(totals_);
    totalsMessage_->setObjectName(QStringLiteral("totalsMessage"));
    totalsMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    totalsMessage_->hide();
    column->addWidget(totalsMessage_);

    // The list and what stands in its place.
    auto* loadingLayout = new QVBoxLayout(listLoading_);
    loadingLayout->setContentsMargins(0, 48, 0, 0);
    loadingLayout->addWidget(new CircularProgress(32, listLoading_), 0, Qt::AlignHCenter | Qt::AlignTop);
    listMessage_->setObjectName(QStringLiteral("invoicesMessage"));
    listMessage_->setAlignment(Qt::AlignCenter);
    listMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    empty_->setObjectName(QStringLiteral("invoicesEmpty"));
    // emptyTitle() looks for a label named with this prefix followed by "Title".
    empty_->setPartNames(QStringLiteral("invoicesEmpty"));
    auto* listHolder = new QWidget(body);
    listHolder->setLayout(listStates_);
    listStates_->addWidget(listLoading_);
    listStates_->addWidget(listMessage_);
    listStates_->addWidget(empty_);
    listStates_->addWidget(list_);
    column->addWidget(listHolder);
    // Takes up the spare height, so that a short list stays directly under the figures.
    column->addStretch();
    // Written as this->scope() because the bare name would mean the constructor's parameter, which
    // the lambda does not capture.
    connect(list_, &InvoiceCardList::opened, this,
            [this](const QString& invoiceUuid) { openInvoiceDetail(this, this->scope(), invoiceUuid); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(page.scroll, 1);
    fab_->floatInCorner();
    // Has to come last, as it writes to the widgets and looks up the labels made above.
    rebuild();
}

BillingScreen::~BillingScreen() = default;

// Brings the figures and the list up to date independently, so one can show an error while the
// other shows data. Both test for data before an error, so an error is shown only when there is no
// data to show.
void BillingScreen::rebuild() {
    const AsyncValue<QList<Invoice>>& invoices = watch(invoicesProvider(std::nullopt));
    const AsyncValue<BillingTotals>& totals = watch(billingTotalsProvider);
    // newInvoice() reads this provider with the same argument, so the button and the client picker
    // go by the same list.
    const AsyncValue<QList<Client>>& clients = watch(clientsProvider(true));
    const QList<Client> clientList = clients.hasData() ? clients.value() : QList<Client>();
    // The list is also empty while the clients have no data yet, so the button stays disabled
    // until at least one client is known.
    fab_->setEnabled(!clientList.isEmpty());

    // With neither data nor an error, the figures and the message stay as they are, which at the
    // start means both hidden.
    if (totals.hasData()) {
        showTotals(totals.value());
    } else if (totals.hasError()) {
        totals_->hide();
        totalsMessage_->setText(errorText(totals.exception()));
        totalsMessage_->show();
    }

    if (invoices.hasData()) {
        // Empty until the clients have data, and the cards read "Unknown client" meanwhile. The
        // watch on the clients brings the rebuild that fills in the names.
        QHash<QString, QString> names;
        for (const Client& c : clientList) names.insert(c.uuid, c.displayName);
        // The time is taken once per rebuild, so a card whose due date passes while the screen is
        // idle changes its look at the next rebuild.
        list_->cards()->setRows(invoiceCardRows(invoices.value(), names, read(clockProvider)->nowMs()));
        if (invoices.value().isEmpty()) {
            // The same condition as for the button, so "Add a client first" goes with a disabled
            // button.
            const bool anyClient = !clientList.isEmpty();
            empty_->setTitle(anyClient ? QStringLiteral("No invoices yet") : QStringLiteral("Add a client first"));
            empty_->setText(anyClient ? QStringLiteral("An invoice here is a document you produce and send yourself. "
                                                       "Tarvolin does not take payments; it records the ones you "
                                                       "receive.")
                                      : QStringLiteral("An invoice is raised against a client, so there has to be "
                                                       "one before there can be an invoice."));
            listStates_->setCurrentWidget(empty_);
            listState_ = QStringLiteral("empty");
        } else {
            listStates_->setCurrentWidget(list_);
            listState_ = QStringLiteral("list");
        }
    } else if (invoices.hasError()) {
        listMessage_->setText(QStringLiteral("Could not load invoices: ") + errorText(invoices.exception()));
        listStates_->setCurrentWidget(listMessage_);
        // Only the first load shows the progress circle. Once a list, an empty state or a message
        // has been shown, a reload without data leaves it in place instead of flashing back to
        // loading.
        listState_ = QStringLiteral("message");
    } else if (listState_.isEmpty() || listState_ == QStringLiteral("loading")) {
        listStates_->setCurrentWidget(listLoading_);
        listState_ = QStringLiteral("loading");
    }
}

void BillingScreen::showTotals(const BillingTotals& totals) {
    // Clears away an error left by an earlier failed load, as the message and the figures take
    // turns.
    totalsMessage_->hide();
    totals_->show();
    const auto set = [this](const QString& name, const Decimal& amount, const QString& currency) {
        billingFigure(totals_, name).amount->setText(formatMoney(amount, currency));
    };
    set(QStringLiteral("outstanding"), totals.outstanding, totals.currencyCode);
    set(QStringLiteral("overdue"), totals.overdue, totals.currencyCode);
    set(QStringLiteral("paidThisMonth"), totals.paidThisMonth, totals.currencyCode);
    // Strictly above zero, so an overdue sum of 0 keeps the normal text colour.
    overdueAlert_ = totals.overdue.isPositive();
    // Set on each update and not only when the alert begins, so the colour also goes back to
    // normal once nothing is overdue.
    followTextStyle(*billingFigure(totals_, QStringLiteral("overdue")).amount, &TvlTextTheme::titleLarge,
                    overdueAlert_ ? &TvlPalette::danger : &TvlPalette::text);
    // Amounts in other currencies are never added to these; each has its own line.
    QStringList others;
    // The main currency is skipped because the three figures already show it. With USD as the main
    // one and USD and EUR in the list, a single line starting "EUR: " remains; with USD alone the
    // label is hidden.
    for (const CurrencyTotals& c : totals.byCurrency) {
        if (c.currencyCode == totals.currencyCode) continue;
        others.append(c.currencyCode + QStringLiteral(": ") + formatMoney(c.outstanding, c.currencyCode) +
                      QStringLiteral(" outstanding, ") + formatMoney(c.overdue, c.currencyCode) +
                      QStringLiteral(" overdue, ") + formatMoney(c.paidThisMonth, c.currencyCode) +
                      QStringLiteral(" paid this month"));
    }
    auto* otherLine = totals_->findChild<QLabel*>(QStringLiteral("otherCurrencies"));
    otherLine->setText(others.join(QLatin1Char('\n')));
    otherLine->setVisible(!others.isEmpty());
}

// Reads the labels themselves, so it gives what is on display. Before the first totals arrive the
// amounts are empty, as in "Outstanding|".
QStringList BillingScreen::totalsTexts() const {
    QStringList out;
    for (const QString& name : {QStringLiteral("outstanding"), QStringLiteral("overdue"), QStringLiteral("paidThisMonth")}) {
        const BillingFigure f = billingFigure(totals_, name);
        out.append(f.label->text() + QLatin1Char('|') + f.amount->text());
    }
    return out;
}

// The text is not cleared when the list comes back, so it is current only while listState() is
// "message".
QString BillingScreen::listMessage() const { return listMessage_->text(); }
QString BillingScreen::emptyTitle() const {
    auto* title = empty_->findChild<QLabel*>(QStringLiteral("invoicesEmptyTitle"));
    return title ? title->text() : QString();
}

// Shows a dialog with the clients and opens the editor for the one chosen. The picker is filled
// once and does not follow later changes to the clients. Cancel closes it without opening
// anything.
void BillingScreen::newInvoice() {
    const AsyncValue<QList<Client>>& clients = read(clientsProvider(true));
    // Checked here as well as on the button, because this method can be called directly. The
    // height worked out below also needs a first row to measure.
    if (!clients.hasData() || clients.value().isEmpty()) return;
    const QList<Client> list = clients.value();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pickClientContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new RowListView(content);
    view->setObjectName(QStringLiteral("pickClientList"));
    view->setAccessibleName(QStringLiteral("Clients"));
    // The view is the model's parent, so the model lives as long as the list that shows it, and
    // the raw pointer in the handler below is valid whenever the view reports a row.
    auto* model = new WatchedListModel<Client>(
        [](const Client& c) { return c.uuid; },
        [](const Client& c, int role) -> QVariant {
            return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(c.displayName) : QVariant();
        },
        view);
    model->setRows(list);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setMinimumWidth(kPickClientWidth);
    // Only meaningful after the model is set, since the view measures a real row.
    const int rowH = view->sizeHintForRow(0);
    // Shows at most six rows and leaves the rest to scrolling. With rows 40 high, three clients
    // give 3 * 40 + 4 = 124, and ten give 6 * 40 + 4 = 244.
    view->setFixedHeight(std::min<int>(static_cast<int>(list.size()) * rowH + 4, 6 * rowH + 4));
    view->setCurrentIndex(model->index(0));
    column->addWidget(view);

    OverlayHost& host = OverlayHost::of(this);
    TvlDialog* dialog = host.showDialog(content, QStringLiteral("Invoice which client?"));
    dialog->setObjectName(QStringLiteral("pickClientDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [dialog] { dialog->close(); });
    // The dialog stays open after this method returns, so the screen or the dialog may be
    // destroyed before a row is chosen. These pointers turn null in that case.
    QPointer<BillingScreen> self(this);
    QPointer<TvlDialog> guard(dialog);
    connect(view, &RowListView::rowChosen, dialog, [self, guard, model](int row) {
        // Copied before the dialog is closed, because the model belongs to the dialog's content
        // and may go away with it.
        const QString clientUuid = model->at(row).uuid;
        if (guard) guard->close();
        if (self) openInvoiceEditor(self, self->scope(), clientUuid);
    });
    // Done once the dialog is up, so the keyboard acts on the list at once, starting from the
    // first row made current above.
    view->setFocus(Qt::OtherFocusReason);
}

void BillingScreen::openPaymentMethods() {
    PageStack* stack = PageStack::of(this);
    // Outside a page stack there is nowhere to push to, so nothing happens. The page is created
    // only after this test, which avoids leaving one without an owner.
    if (!stack) return;
    auto* page = new PaymentMethodsScreen(scope());
    stack->push(page);
    // Moves the focus off the screen now covered, so keys go to the new page.
    page->setFocus(Qt::OtherFocusReason);
}

// Placing the screen in a stack is what lets openPaymentMethods() find one to push its page onto.
PageStack* createBillingDestination(ProviderScope& scope, QWidget* parent) {
    auto* pages = new PageStack(parent);
    pages->setObjectName(QStringLiteral("screen_billing"));
    pages->setBase(new BillingScreen(scope));
    return pages;
}

}  // namespace tvl
