#include "features/coach/billing/payment_methods_screen.h"

#include "features/coach/billing/billing_page.h"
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

constexpr int kMethodsSpaceForFab = 112;
constexpr int kMethodInstructionLines = 3;
constexpr int kQrPanelPadding = 12;

QString methodText(const std::optional<QString>& text) { return text.value_or(QString()); }

QLabel* methodCaption(const QString& text, QWidget* parent) {
    return new StyledLabel(text, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent);
}

QLineEdit* methodField(const QString& name, const QString& placeholder, const QString& accessible, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessible);
    return field;
}

// What the sheet hands back.
struct MethodSheetDraft {
    PaymentMethodDraft values;
    bool enabled = true;
    bool remove = false;
};

// The editing sheet. `done` gets the draft once, when Save or Remove is pressed; Cancel and dismissing give
// nothing.
BottomSheet* showMethodSheet(QWidget* context, const std::optional<PaymentMethod>& method,
                             std::function<void(MethodSheetDraft)> done) {
    const bool editing = method.has_value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("methodSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(editing ? QStringLiteral("Edit this method") : QStringLiteral("Add a method"),
                                      &TvlTextTheme::titleLarge, &TvlPalette::text, content));
    column->addSpacing(6);

    column->addWidget(methodCaption(QStringLiteral("Kind"), content));
    auto* kind = new QComboBox(content);
    kind->setObjectName(QStringLiteral("methodKind"));
    kind->setAccessibleName(QStringLiteral("Kind"));
    for (const PaymentMethodKindInfo& k : paymentMethodKinds()) kind->addItem(k.label, static_cast<int>(k.kind));
    const PaymentMethodKind startKind = editing ? paymentMethodKindByKey(method->kind) : PaymentMethodKind::other;
    kind->setCurrentIndex(kind->findData(static_cast<int>(startKind)));
    column->addWidget(kind);

    column->addWidget(methodCaption(QStringLiteral("What to call it"), content));
    auto* name = methodField(QStringLiteral("methodName"), QStringLiteral("Venmo"), QStringLiteral("What to call it"),
                             content);
    column->addWidget(name);

    auto* linkPart = new QWidget(content);
    auto* linkColumn = new QVBoxLayout(linkPart);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    linkColumn->setSpacing(6);
    linkColumn->addWidget(methodCaption(QStringLiteral("Handle (optional)"), linkPart));
    auto* handle = methodField(QStringLiteral("methodHandle"), QStringLiteral("@your-handle"),
                               QStringLiteral("Handle"), linkPart);
    linkColumn->addWidget(handle);
    linkColumn->addWidget(methodCaption(QStringLiteral("Link (optional)"), linkPart));
    auto* link = methodField(QStringLiteral("methodLink"), QString(), QStringLiteral("Link"), linkPart);
    link->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    linkColumn->addWidget(link);
    linkColumn->addWidget(new StyledLabel(QStringLiteral("What a scanned code will open."), &TvlTextTheme::bodySmall,
                                          &TvlPalette::textSubtle, linkPart));
    column->addWidget(linkPart);

    column->addWidget(methodCaption(QStringLiteral("Instructions (optional)"), content));
    auto* instructions = new QPlainTextEdit(content);
    instructions->setObjectName(QStringLiteral("methodInstructions"));
    instructions->setAccessibleName(QStringLiteral("Instructions"));
    instructions->setPlaceholderText(QStringLiteral("Reference your invoice number, please."));
    instructions->setTabChangesFocus(true);
    instructions->setFixedHeight(instructions->fontMetrics().lineSpacing() * kMethodInstructionLines + 16);
    column->addWidget(instructions);

    auto* showOnInvoice = new SwitchRow(QStringLiteral("Show on invoices"), QString(), content);
    showOnInvoice->setObjectName(QStringLiteral("methodShowOnInvoice"));
    column->addWidget(showOnInvoice);
    SwitchRow* inUse = nullptr;
    if (editing) {
        inUse = new SwitchRow(QStringLiteral("In use"),
                              QStringLiteral("Turning it off keeps it on invoices you have already sent."), content);
        inUse->setObjectName(QStringLiteral("methodInUse"));
        column->addWidget(inUse);
    }
    auto* warning = new StyledLabel(
        QStringLiteral("Never put a password, a card number or anything you would not write on a paper invoice "
                       "here. There is nowhere in this app that treats what you type as secret."),
        &TvlTextTheme::bodySmall, &TvlPalette::warning, content);
    warning->setObjectName(QStringLiteral("methodWarning"));
    column->addWidget(warning);

    name->setText(editing ? method->displayName : QString());
    handle->setText(editing ? methodText(method->handle) : QString());
    link->setText(editing ? methodText(method->link) : QString());
    instructions->setPlainText(editing ? methodText(method->instructions) : QString());
    showOnInvoice->setChecked(editing ? method->showOnInvoice : true);
    if (inUse) inUse->setChecked(method->enabled);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    TvlButton* remove = nullptr;
    if (editing) {
        remove = new TvlButton(QStringLiteral("Remove"), TvlButton::Variant::danger, content);
        remove->setObjectName(QStringLiteral("methodRemove"));
        actions->addWidget(remove);
    }
    actions->addStretch();
    auto* cancel = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, content);
    cancel->setObjectName(QStringLiteral("methodCancel"));
    auto* save = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, content);
    save->setObjectName(QStringLiteral("methodSave"));
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);

    const auto currentKind = [kind] {
        const QVariant data = kind->currentData();
        return data.isValid() ? static_cast<PaymentMethodKind>(data.toInt()) : PaymentMethodKind::other;
    };
    const auto showLinkPart = [linkPart, currentKind] {
        const PaymentMethodKind k = currentKind();
        // Hidden fields keep what they hold.
        linkPart->setVisible(k != PaymentMethodKind::cash && k != PaymentMethodKind::check);
    };
    showLinkPart();
    const auto canSave = [save, name] { save->setEnabled(!name->text().trimmed().isEmpty()); };
    canSave();
    QObject::connect(kind, &QComboBox::currentIndexChanged, content, showLinkPart);
    QObject::connect(name, &QLineEdit::textChanged, content, canSave);

    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    sheet->setObjectName(QStringLiteral("methodBottomSheet"));
    QPointer<BottomSheet> guard(sheet);
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, [guard] {
        if (guard) guard->close();
    });
    QObject::connect(save, &QAbstractButton::clicked, sheet, [=] {
        if (name->text().trimmed().isEmpty()) return;
        MethodSheetDraft draft;
        draft.values = {name->text().trimmed(),        handle->text().trimmed(), instructions->toPlainText().trimmed(),
                        currentKind(),                 link->text().trimmed(),   showOnInvoice->isChecked()};
        draft.enabled = inUse ? inUse->isChecked() : true;
        if (guard) guard->close();
        done(draft);
    });
    if (remove) {
        QObject::connect(remove, &QAbstractButton::clicked, sheet, [=] {
            MethodSheetDraft draft;
            draft.values.displayName = name->text().trimmed();
            draft.values.kind = currentKind();
            draft.remove = true;
            if (guard) guard->close();
            done(draft);
        });
    }
    name->setFocus(Qt::OtherFocusReason);
    return sheet;
}

}  // namespace

// --- QrCodeView ----------------------------------------------------------------------------------------------------

QrCodeView::QrCodeView(const QString& payload, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qrCode"));
    if (std::optional<QrCode> code = QrCode::encode(payload)) code_ = std::make_unique<QrCode>(*code);
    setAccessibleName(QStringLiteral("QR code"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QrCodeView::~QrCodeView() = default;

bool QrCodeView::hasCode() const { return code_ != nullptr; }

int QrCodeView::modulePx() const { return code_ ? code_->modulePixels(side, minModulePx) : 0; }

QSize QrCodeView::sizeHint() const {
    if (!code_) return {side, side};
    const int whole = (code_->size() + 2 * QrCode::quietModules) * modulePx();
    return {std::max(side, whole), std::max(side, whole)};
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!code_) return;
    const int whole = (code_->size() + 2 * QrCode::quietModules) * modulePx();
    // Centred on whole pixels, so every module edge falls on a pixel edge.
    const QPoint at((width() - whole) / 2, (height() - whole) / 2);
    code_->paint(painter, at, modulePx());
}

TvlDialog* showPaymentQr(QWidget* context, const PaymentMethod& method) {
    const std::optional<QString> payload = paymentQrPayload(method);
    if (!payload) return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paymentQrContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel = new QWidget(content);
    panel->setObjectName(QStringLiteral("qrPanel"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(kQrPanelPadding, kQrPanelPadding, kQrPanelPadding, kQrPanelPadding);
    panelLayout->addWidget(new QrCodeView(*payload, panel), 0, Qt::AlignCenter);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addSpacing(12);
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
    connect(fab_, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });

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
    message_->hide();
    column->addWidget(message_);
    nothing_->setObjectName(QStringLiteral("methodsNothing"));
    nothing_->hide();
    column->addWidget(nothing_);
    cardsColumn_->setSpacing(8);
    column->addLayout(cardsColumn_);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(page.scroll, 1);
    fab_->floatInCorner();
    rebuild();
}

PaymentMethodsScreen::~PaymentMethodsScreen() = default;

QStringList PaymentMethodsScreen::shownMethods() const {
    QStringList out;
    for (const PaymentMethod& m : shown_) out.append(m.uuid);
    return out;
}

QString PaymentMethodsScreen::message() const { return message_->isHidden() ? QString() : message_->text(); }

QWidget* PaymentMethodsScreen::makeCard(const PaymentMethod& method) {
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
    if (!methodText(method.handle).isEmpty())
        selectable(*method.handle, &TvlTextTheme::bodyMedium, &TvlPalette::text, QStringLiteral("methodHandleText"));
    if (!methodText(method.link).isEmpty())
        selectable(*method.link, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("methodLinkText"));
    if (!methodText(method.instructions).isEmpty()) {
        auto* l = new StyledLabel(*method.instructions, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card);
        l->setObjectName(QStringLiteral("methodInstructionsText"));
        column->addWidget(l);
    }
    const PaymentMethod m = method;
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
    const AsyncValue<QList<PaymentMethod>>& methods = watch(paymentMethodsProvider);
    if (methods.hasError()) {
        message_->setText(QStringLiteral("Your payment methods could not be read: ") + errorText(methods.exception()));
        message_->show();
        return;
    }
    message_->hide();
    if (!methods.hasData()) return;
    if (methods.value() == shown_ && !cards_.isEmpty()) return;
    shown_ = methods.value();
    for (QWidget* c : std::as_const(cards_)) {
        c->hide();
        c->deleteLater();
    }
    cards_.clear();
    for (const PaymentMethod& m : shown_) {
        QWidget* card = makeCard(m);
        cardsColumn_->addWidget(card);
        cards_.insert(m.uuid, card);
    }
    nothing_->setVisible(shown_.isEmpty());
}

void PaymentMethodsScreen::edit(const std::optional<PaymentMethod>& method) {
    const std::optional<QString> coach = read(coachUuidProvider);
    if (!coach) return;
    QPointer<PaymentMethodsScreen> self(this);
    const QString coachUuid = *coach;
    showMethodSheet(this, method, [self, method, coachUuid](const MethodSheetDraft& draft) {
        if (!self) return;
        const std::shared_ptr<PaymentMethodRepository> repo = self->read(paymentMethodRepositoryProvider);
        OverlayHost& host = OverlayHost::of(self);
        if (draft.remove && method) {
            runAction(host, {}, [repo, uuid = method->uuid] { return repo->remove(uuid); });
        } else if (!method) {
            runAction(host, {}, [repo, coachUuid, draft] { return repo->add(coachUuid, draft.values); });
        } else {
            runAction(host, {}, [repo, uuid = method->uuid, draft] {
                return repo->update(uuid, draft.values, draft.enabled);
            });
        }
    });
}

void PaymentMethodsScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    showBackWhenPushed(this, appBar_);
}

void PaymentMethodsScreen::keyPressEvent(QKeyEvent* event) {
    if (popOnEscape(this, event)) return;
    ConsumerWidget::keyPressEvent(event);
}

}  // namespace tvl
