/*
 * Shows a coach's payment methods as cards, edits them in a bottom sheet and draws a method's link
 * as a QR code. rebuild watches the provider's list and makes the cards from it. A press on the
 * add or edit button goes to edit, which opens the sheet; the sheet hands back a draft and the
 * screen writes it through the repository. Nothing touches the cards after a write: they change
 * when rebuild runs with a different list. paymentQrPayload decides both whether a card offers a
 * code and what the dialog draws.
 */
#include "features/coach/billing/payment_methods_screen.h"

#include "features/coach/billing/billing_page.h"
#include "features/common/form_sheet.h"
#include "features/common/page_navigation.h"
#include "features/common/write_action.h"
#include "platform/qr/qr_code.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Room handed to the page for the floating button, which lies over the content and would otherwise
// cover the end of the list.
constexpr int kMethodsSpaceForFab = 112;
constexpr int kMethodInstructionLines = 3;
// A one-line field's own limit: the names, handles and links of a method are taken at any length.
constexpr int kMethodTextChars = 32767;
// White border around the code view, on top of the quiet zone that the view itself counts in.
constexpr int kQrPanelPadding = 12;

// Makes an absent text and an empty one the same, both for filling the fields and for deciding
// what a card shows.
QString methodText(const std::optional<QString>& text) { return text.value_or(QString()); }

// What the sheet hands back.
struct MethodSheetDraft {
    PaymentMethodDraft values;
    // Stays true for a new method, whose sheet has no switch for it.
    bool enabled = true;
    // When set, the draft holds just the name and the kind besides this flag, and edit goes by the
    // stored method's uuid.
    bool remove = false;
};

// The editing sheet. `done` gets the draft once, when Save or Remove is pressed; Cancel and dismissing give
// nothing.
BottomSheet* showMethodSheet(QWidget* context, const std::optional<PaymentMethod>& method,
                             std::function<void(MethodSheetDraft)> done) {
    // Decides the title, the starting values and whether the "In use" switch and the Remove button
    // exist at all.
    const bool editing = method.has_value();
    auto* form = new FormSheet(QStringLiteral("methodSheet"),
                               editing ? QStringLiteral("Edit this method") : QStringLiteral("Add a method"));

    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("methodKind"));
    kind->setAccessibleName(QStringLiteral("Kind"));
    // The enum value travels as the item's data, so the choice is read back by value and does not
    // depend on the order of the list.
    for (const PaymentMethodKindInfo& k : paymentMethodKinds()) kind->addItem(k.label, static_cast<int>(k.kind));
    // The stored kind is a text key and is turned into the enum here; a new method starts as
    // "other".
    const PaymentMethodKind startKind = editing ? paymentMethodKindByKey(method->kind) : PaymentMethodKind::other;
    kind->setCurrentIndex(kind->findData(static_cast<int>(startKind)));
    form->addLabelled(QStringLiteral("Kind"), kind);

    TextFormField* name = form->addText(QStringLiteral("What to call it"), QStringLiteral("methodName"),
                                        {.maxChars = kMethodTextChars, .placeholder = QStringLiteral("Venmo")});

    // Shown only for the kinds a code can open; hidden, the fields keep what they hold.
    auto* linkPart = new QWidget;
    auto* linkColumn = new QVBoxLayout(linkPart);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    linkColumn->setSpacing(8);
    auto* handle = new TextFormField(QStringLiteral("Handle (optional)"), QStringLiteral("methodHandle"),
                                     {.required = false, .maxChars = kMethodTextChars,
                                      .placeholder = QStringLiteral("@your-handle")},
                                     linkPart);
    // The visible label carries "(optional)"; a screen reader gets the short name.
    handle->edit()->setAccessibleName(QStringLiteral("Handle"));
    linkColumn->addWidget(handle);
    auto* link = new TextFormField(QStringLiteral("Link (optional)"), QStringLiteral("methodLink"),
                                   {.required = false, .maxChars = kMethodTextChars,
                                    .help = QStringLiteral("What a scanned code will open.")},
                                   linkPart);
    link->edit()->setAccessibleName(QStringLiteral("Link"));
    // A hint for on-screen keyboards. It does not check what is typed.
    link->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    linkColumn->addWidget(link);
    form->addWidget(linkPart);

    auto* instructions = new QPlainTextEdit;
    instructions->setObjectName(QStringLiteral("methodInstructions"));
    instructions->setAccessibleName(QStringLiteral("Instructions"));
    instructions->setPlaceholderText(QStringLiteral("Reference your invoice number, please."));
    // Tab moves on to the next field instead of typing a tab, so the form can be walked through by
    // keyboard.
    instructions->setTabChangesFocus(true);
    // Three lines of text plus 16 pixels for frame and margins: with a line spacing of 17 pixels
    // the field is 3 * 17 + 16 = 67 pixels high.
    instructions->setFixedHeight(instructions->fontMetrics().lineSpacing() * kMethodInstructionLines + 16);
    form->addLabelled(QStringLiteral("Instructions (optional)"), instructions);

    auto* showOnInvoice = new SwitchRow(QStringLiteral("Show on invoices"), QString());
    showOnInvoice->setObjectName(QStringLiteral("methodShowOnInvoice"));
    form->addWidget(showOnInvoice);
    // Remains null when a method is being added, so each later use has to test it or stand behind
    // `editing`.
    SwitchRow* inUse = nullptr;
    if (editing) {
        inUse = new SwitchRow(QStringLiteral("In use"),
                              QStringLiteral("Turning it off keeps it on invoices you have already sent."));
        inUse->setObjectName(QStringLiteral("methodInUse"));
        form->addWidget(inUse);
    }
    auto* warning = new StyledLabel(
        QStringLiteral("Never put a password, a card number or anything you would not write on a paper invoice "
                       "here. There is nowhere in this app that treats what you type as secret."),
        &TvlTextTheme::bodySmall, &TvlPalette::warning, nullptr);
    warning->setObjectName(QStringLiteral("methodWarning"));
    form->addWidget(warning);

    // The fields are filled before any change signal is connected, which is why showLinkPart and
    // canSave are each called once by hand further down.
    name->setText(editing ? method->displayName : QString());
    handle->setText(editing ? methodText(method->handle) : QString());
    link->setText(editing ? methodText(method->link) : QString());
    instructions->setPlainText(editing ? methodText(method->instructions) : QString());
    showOnInvoice->setChecked(editing ? method->showOnInvoice : true);
    // The switch exists only when editing, so `method` is known to hold a value here.
    if (inUse) inUse->setChecked(method->enabled);

    // With no item selected the box gives an invalid QVariant, which would read as 0 and so as
    // whichever kind has that value; it is taken as "other" instead.
    const auto currentKind = [kind] {
        const QVariant data = kind->currentData();
        return data.isValid() ? static_cast<PaymentMethodKind>(data.toInt()) : PaymentMethodKind::other;
    };
    // Cash and checks have nothing to open, so handle and link are hidden for them. Choosing
    // another kind brings the fields back with their text.
    const auto showLinkPart = [linkPart, currentKind] {
        const PaymentMethodKind k = currentKind();
        linkPart->setVisible(k != PaymentMethodKind::cash && k != PaymentMethodKind::check);
    };
    showLinkPart();
    // `form` is the context object, so the connection ends with the form whose widgets the lambda
    // uses.
    QObject::connect(kind, &QComboBox::currentIndexChanged, form, showLinkPart);

    form->cancelButton()->setObjectName(QStringLiteral("methodCancel"));
    TvlButton* save = form->saveButton();
    save->setObjectName(QStringLiteral("methodSave"));
    // Save stays off until there is a name.
    const auto canSave = [save, name] { save->setEnabled(!name->text().isEmpty()); };
    canSave();
    QObject::connect(name->edit(), &QLineEdit::textChanged, form, canSave);
    // The sheet hands the draft back and closes; the screen writes it.
    form->setHandOn(QStringLiteral("Save"), [=] {
        MethodSheetDraft draft;
        // The values are matched to PaymentMethodDraft by position, and several are plain texts,
        // so a changed order could compile and still mix up handle, instructions and link. Handle
        // and link are sent even while their part is hidden.
        draft.values = {name->text(),  handle->text(), instructions->toPlainText().trimmed(),
                        currentKind(), link->text(),   showOnInvoice->isChecked()};
        // A new method counts as enabled, as there is no switch to ask.
        draft.enabled = inUse ? inUse->isChecked() : true;
        done(draft);
    });
    TvlButton* remove = nullptr;
    if (editing) {
        remove = new TvlButton(QStringLiteral("Remove"), TvlButton::Variant::danger);
        remove->setObjectName(QStringLiteral("methodRemove"));
        form->addLeadingButton(remove);
    }
    // The sheet exists only from here on, so Remove, which has to close it, is connected
    // afterwards and not where the button is made.
    BottomSheet* sheet = form->showFrom(context);
    sheet->setObjectName(QStringLiteral("methodBottomSheet"));
    if (remove) {
        // Becomes null if the sheet is destroyed first, so the handler does not call close on a
        // dead object.
        QPointer<BottomSheet> guard(sheet);
        QObject::connect(remove, &QAbstractButton::clicked, sheet, [=] {
            // The fields are read before the sheet closes, since they belong to it. After that
            // `done` needs nothing but the draft.
            MethodSheetDraft draft;
            draft.values.displayName = name->text();
            draft.values.kind = currentKind();
            draft.remove = true;
            if (guard) guard->close();
            done(draft);
        });
    }
    return sheet;
}

}  // namespace

// --- QrCodeView ----------------------------------------------------------------------------------------------------

QrCodeView::QrCodeView(const QString& payload, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qrCode"));
    // Encoding can fail, for example when the payload is too long for a QR code. Then code_ stays
    // null and the view remains a blank white square of `side` pixels.
    if (std::optional<QrCode> code = QrCode::encode(payload)) code_ = std::make_unique<QrCode>(*code);
    setAccessibleName(QStringLiteral("QR code"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QrCodeView::~QrCodeView() = default;

// Tells a real code from the blank square that is left when encoding failed.
bool QrCodeView::hasCode() const { return code_ != nullptr; }

// Pixels per module, worked out from the wanted side and the smallest module allowed; 0 without a
// code. sizeHint and paintEvent both use it, so the space asked for and the drawing agree.
int QrCodeView::modulePx() const { return code_ ? code_->modulePixels(side, minModulePx) : 0; }

QSize QrCodeView::sizeHint() const {
    if (!code_) return {side, side};
    // The quiet zone counts on both sides. If a code has 25 modules, the zone 4 and a module 6
    // pixels, the whole is (25 + 2 * 4) * 6 = 198 pixels.
    const int whole = (code_->size() + 2 * QrCode::quietModules) * modulePx();
    // `side` is the least size. A dense code whose modules may not shrink further makes the view
    // larger instead of being cut off.
    return {std::max(side, whole), std::max(side, whole)};
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White in dark themes as well, because scanners rely on dark modules against a light ground.
    painter.fillRect(rect(), Qt::white);
    if (!code_) return;
    const int whole = (code_->size() + 2 * QrCode::quietModules) * modulePx();
    // Centred on whole pixels, so every module edge falls on a pixel edge.
    const QPoint at((width() - whole) / 2, (height() - whole) / 2);
    code_->paint(painter, at, modulePx());
}

TvlDialog* showPaymentQr(QWidget* context, const PaymentMethod& method) {
    // Without a payload no dialog opens and the caller gets null.
    const std::optional<QString> payload = paymentQrPayload(method);
    if (!payload) return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paymentQrContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel = new QWidget(content);
    panel->setObjectName(QStringLiteral("qrPanel"));
    // A plain QWidget does not paint its palette's background by itself; without this the white
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(kQrPanelPadding, kQrPanelPadding, kQrPanelPadding, kQrPanelPadding);
    panelLayout->addWidget(new QrCodeView(*payload, panel), 0, Qt::AlignCenter);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // The payload is also written out and can be selected, so it can be checked or copied, and it
    // is still there when no code could be drawn.
    auto* text = new StyledLabel(*payload, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content);
    text->setObjectName(QStringLiteral("qrPayload"));
    text->setAlignment(Qt::AlignHCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text);
    column->addSpacing(8);
    auto* note = new StyledLabel(
        QStringLiteral("This is your own payment link. Scanning it opens whatever app the client uses — it does not "
                       "tell Tarvolin anything, and it does not mark an invoice paid."),
        &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, content);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    // The content is built in full before it is handed to the overlay host; the dialog takes the
    // method's name as its title.
    TvlDialog* dialog = OverlayHost::of(context).showDialog(content, method.displayName);
    dialog->setObjectName(QStringLiteral("paymentQrDialog"));
    dialog->addButton(QStringLiteral("Close"), TvlDialog::Role::primary);
    return dialog;
}

// --- PaymentMethodsScreen ------------------------------------------------------------------------------------------

PaymentMethodsScreen::PaymentMethodsScreen(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent),
      appBar_(new AppBar(QStringLiteral("How you take payment"), this)),
      fab_(new ExtendedFab(icon(u"add"), QStringLiteral("Add a method"), this)),
      message_(new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger)),
      nothing_(new StyledLabel(QStringLiteral("Nothing added yet. A method is a name, a handle or a link, and any "
                                              "instructions you want a client to read."),
                               &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      cardsColumn_(new QVBoxLayout) {
    setObjectName(QStringLiteral("paymentMethodsScreen"));
    fab_->setObjectName(QStringLiteral("addMethod"));
    // No method means a new one; the cards' edit buttons call the same function with theirs.
    connect(fab_, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });

    // Gives the scroll area, its content widget and that widget's layout. The texts and cards go
    // into the layout, and the scroll area is placed under the app bar below.
    const BillingPage page = makeBillingPage(this, kMethodsSpaceForFab);
    QWidget* body = page.column;
    QVBoxLayout* column = page.layout;
    column->addWidget(new StyledLabel(
        QStringLiteral("These appear on your invoices and can be shown to a client to scan. Tarvolin does not take "
                       "payments — it shows what you type here, and nothing more."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, body));
    message_->setObjectName(QStringLiteral("methodsMessage"));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setAlignment(Qt::AlignCenter);
    // Message and hint both start hidden, so neither shows while the list is still loading.
    message_->hide();
    column->addWidget(message_);
    nothing_->setObjectName(QStringLiteral("methodsNothing"));
    nothing_->hide();
    column->addWidget(nothing_);
    cardsColumn_->setSpacing(8);
    // The cards have a layout of their own, so rebuild can append new ones without landing behind
    // the stretch that follows.
    column->addLayout(cardsColumn_);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(page.scroll, 1);
    // The button is in no layout: it floats over the page in the corner.
    fab_->floatInCorner();
    // Comes last because rebuild uses the labels and the cards' layout set up above. It also makes
    // the first watch on the provider.
    rebuild();
}

PaymentMethodsScreen::~PaymentMethodsScreen() = default;

QStringList PaymentMethodsScreen::shownMethods() const {
    QStringList out;
    for (const PaymentMethod& m : shown_) out.append(m.uuid);
    return out;
}

// isHidden asks whether the label itself was hidden, not whether it is on screen, so the answer is
// right even before the screen is shown.
QString PaymentMethodsScreen::message() const { return message_->isHidden() ? QString() : message_->text(); }

QWidget* PaymentMethodsScreen::makeCard(const PaymentMethod& method) {
    // Made without a parent; it gets one when rebuild adds it to the cards' layout.
    auto* card = new TvlCard;
    card->setObjectName(QStringLiteral("methodCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* title = new StyledLabel(method.displayName, &TvlTextTheme::titleMedium, &TvlPalette::text, card);
    title->setObjectName(QStringLiteral("methodTitle"));
    names->addWidget(title);
    auto* kindLabel = new StyledLabel(paymentMethodKindInfo(paymentMethodKindByKey(method.kind)).label,
                                      &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card);
    kindLabel->setObjectName(QStringLiteral("methodKindLabel"));
    names->addWidget(kindLabel);
    top->addLayout(names, 1);
    // Only a method that is switched off is marked; one in use carries no label.
    if (!method.enabled) {
        auto* off = new StyledLabel(QStringLiteral("Off"), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card);
        off->setObjectName(QStringLiteral("methodOff"));
        top->addWidget(off, 0, Qt::AlignVCenter);
    }
    auto* editButton = new IconButton(icon(u"edit"), QStringLiteral("Edit ") + method.displayName, card);
    editButton->setObjectName(QStringLiteral("methodEdit"));
    top->addWidget(editButton, 0, Qt::AlignVCenter);
    column->addLayout(top);
    const auto selectable = [card, column](const QString& text, TextStyleRole style, ColorRole colour,
                                           const QString& name) {
        auto* l = new StyledLabel(text, style, colour, card);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(l);
    };
    // An empty text gets no row, just like an absent one. Passing this test also proves that the
    // optional holds a value, so it can be dereferenced.
    if (!methodText(method.handle).isEmpty())
        selectable(*method.handle, &TvlTextTheme::bodyMedium, &TvlPalette::text, QStringLiteral("methodHandleText"));
    if (!methodText(method.link).isEmpty())
        selectable(*method.link, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("methodLinkText"));
    if (!methodText(method.instructions).isEmpty()) {
        auto* l = new StyledLabel(*method.instructions, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card);
        l->setObjectName(QStringLiteral("methodInstructionsText"));
        column->addWidget(l);
    }
    // The handlers below keep this copy. `method` refers to an element of shown_, which a later
    // rebuild replaces while buttons made from it may still exist.
    const PaymentMethod m = method;
    // showPaymentQr asks the same function, so a method that has nothing to encode gets no button
    // rather than one that opens nothing.
    if (paymentQrPayload(method)) {
        auto* show = new TvlButton(QStringLiteral("Show the code"), TvlButton::Variant::outlined, card);
        show->setObjectName(QStringLiteral("methodShowCode"));
        show->setGlyph(icon(u"qr_code_2"));
        column->addWidget(show, 0, Qt::AlignLeft);
        connect(show, &QAbstractButton::clicked, this, [this, m] { showPaymentQr(this, m); });
    }
    connect(editButton, &QAbstractButton::clicked, this, [this, m] { edit(m); });
    return card;
}

void PaymentMethodsScreen::rebuild() {
    // Watching, unlike the read calls in edit, makes this widget rebuild when the list changes.
    const AsyncValue<QList<PaymentMethod>>& methods = watch(paymentMethodsProvider);
    // On an error the cards already made stay in place under the message.
    if (methods.hasError()) {
        message_->setText(QStringLiteral("Your payment methods could not be read: ") + errorText(methods.exception()));
        message_->show();
        return;
    }
    message_->hide();
    // Still loading with nothing to show yet: whatever is on screen stays.
    if (!methods.hasData()) return;
    // An unchanged list keeps its cards. The second test lets an empty list through: on the first
    // run shown_ and the new list are both empty and so equal, yet the hint at the end still has
    // to be shown.
    if (methods.value() == shown_ && !cards_.isEmpty()) return;
    shown_ = methods.value();
    for (QWidget* c : std::as_const(cards_)) {
        // deleteLater waits for the event loop, so hiding takes the old cards out of the layout at
        // once and they never stand beside the new ones.
        c->hide();
        c->deleteLater();
    }
    cards_.clear();
    // Cards follow the order of the list. The map beside them finds a card by the method's uuid.
    for (const PaymentMethod& m : shown_) {
        QWidget* card = makeCard(m);
        cardsColumn_->addWidget(card);
        cards_.insert(m.uuid, card);
    }
    nothing_->setVisible(shown_.isEmpty());
}

void PaymentMethodsScreen::edit(const std::optional<PaymentMethod>& method) {
    // Read once, without watching. With no coach known the sheet does not open, as a new method
    // could not be assigned to anyone.
    const std::optional<QString> coach = read(coachUuidProvider);
    if (!coach) return;
    // The callback may come after the screen is gone, so it holds a guarded pointer and gives up
    // when that is null.
    QPointer<PaymentMethodsScreen> self(this);
    // The coach is fixed when the sheet opens; a change of account meanwhile does not redirect the
    // new method.
    const QString coachUuid = *coach;
    showMethodSheet(this, method, [self, method, coachUuid](const MethodSheetDraft& draft) {
        if (!self) return;
        const std::shared_ptr<PaymentMethodRepository> repo = self->read(paymentMethodRepositoryProvider);
        OverlayHost& host = OverlayHost::of(self);
        // Removal is tested first, because its draft lacks most fields and must not reach the
        // update below.
        if (draft.remove && method) {
            // The action holds its own share of the repository and a copy of the uuid, so it
            // depends on neither the screen nor the sheet once it has started.
            runAction(host, {}, [repo, uuid = method->uuid] { return repo->remove(uuid); });
        } else if (!method) {
            // Only the values are sent; draft.enabled matters for updates alone.
            runAction(host, {}, [repo, coachUuid, draft] { return repo->add(coachUuid, draft.values); });
        } else {
            runAction(host, {}, [repo, uuid = method->uuid, draft] {
                return repo->update(uuid, draft.values, draft.enabled);
            });
        }
    });
}

void PaymentMethodsScreen::showEvent(QShowEvent* event) {
    // The base class handles the event first, then the back button is settled. This runs on each
    // show, so it goes by where the screen stands at that moment.
    ConsumerWidget::showEvent(event);
    showBackWhenPushed(this, appBar_);
}

void PaymentMethodsScreen::keyPressEvent(QKeyEvent* event) {
    // True means Escape was handled and the page popped, so the event must not go on to the base
    // class.
    if (popOnEscape(this, event)) return;
    ConsumerWidget::keyPressEvent(event);
}

}  // namespace tvl
