/*
 * Builds a form with an amount and a reference, hands it to the overlay host as a dialog and turns
 * a press on "Record" into one write through the coach's business actions. The press checks the
 * amount first: a bad one keeps the form open, a good one closes it and the write runs on without
 * it. So whatever the write needs is copied before the dialog closes, and the caller hears of the
 * result only while its widget still exists.
 */
#include "features/coach/billing/record_payment_dialog.h"

#include "features/coach/billing/billing_texts.h"
#include "features/common/write_action.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

// A limit on length only; the field's validator limits which characters go in, not how many.
constexpr int kPaymentAmountMaxLength = 32;

QLabel* paymentFieldLabel(const QString& text, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent);
    return label;
}

}  // namespace

TvlDialog* showRecordPaymentDialog(QWidget* context, ProviderScope& scope, const RecordPaymentRequest& request,
                                   std::function<void()> recorded) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("recordPaymentContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* note = new StyledLabel(
        QStringLiteral("This records money you have already received elsewhere. Tarvolin does not process payments."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content);
    column->addWidget(note);
    column->addSpacing(8);
    column->addWidget(paymentFieldLabel(QStringLiteral("Amount (") + request.currencyCode + QStringLiteral(")"), content));
    auto* amount = new QLineEdit(paymentPrefill(request.suggested), content);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setMaxLength(kPaymentAmountMaxLength);
    // Only digits and points can be typed; whether the text is an amount is checked on "Record".
    amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount));
    amount->setAccessibleName(QStringLiteral("Amount"));
    column->addWidget(amount);
    auto* error = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, content);
    error->setObjectName(QStringLiteral("paymentAmountError"));
    reserveMessageLine(*error);
    error->hide();
    column->addWidget(error);
    column->addWidget(paymentFieldLabel(QStringLiteral("Reference"), content));
    auto* reference = new QLineEdit(content);
    reference->setObjectName(QStringLiteral("paymentReference"));
    reference->setPlaceholderText(QStringLiteral("Bank transfer, cash, cheque number…"));
    reference->setAccessibleName(QStringLiteral("Reference"));
    column->addWidget(reference);

    OverlayHost& host = OverlayHost::of(context);
    TvlDialog* dialog = host.showDialog(content, QStringLiteral("Record a payment"));
    dialog->setObjectName(QStringLiteral("recordPaymentDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [dialog] { dialog->close(); });
    // The write can end after the calling page is gone. This pointer turns null when that widget
    // is destroyed, and `recorded` is then skipped.
    QPointer<QWidget> caller(context);
    // Everything but `scope` is captured by copy, the request included, so it stays valid after
    // this function returns. `scope` is a reference and must outlive the dialog.
    TvlButton* record = dialog->addButton(QStringLiteral("Record"), TvlDialog::Role::primary, [=, &scope] {
        // The validator lets through any mix of digits and points, such as "1.2.3", so the text is
        // parsed here before anything is written.
        const std::optional<QString> value = paymentAmount(amount->text());
        if (!value) {
            error->setText(QStringLiteral("Enter an amount greater than zero"));
            error->show();
            setFieldError(*amount, true);
            amount->setFocus(Qt::OtherFocusReason);
            return;
        }
        const QString ref = reference->text().trimmed();
        // A blank reference, or one of spaces only, is passed on as no reference and not as empty
        // text.
        const std::optional<QString> referenceText = ref.isEmpty() ? std::nullopt : std::optional<QString>(ref);
        const std::shared_ptr<CoachBusinessActions> actions = scope.read(coachBusinessActionsProvider);
        // Closing the dialog can destroy this closure with its captures, so the write gets its own
        // copy of the request.
        const RecordPaymentRequest r = request;
        // Looked up before close(), while the dialog is still in its window.
        OverlayHost& h = OverlayHost::of(dialog);
        dialog->close();
        // No busy controls are passed: the form that started the write is already closed.
        runAction(
            h, {},
            [actions, r, value, referenceText] {
                return actions->recordPayment(*value, r.clientUuid, r.currencyCode, r.invoiceUuid, referenceText);
            },
            [caller, recorded](const QString&) {
                if (caller && recorded) recorded();
            });
    });
    record->setObjectName(QStringLiteral("paymentRecord"));
    amount->setFocus(Qt::OtherFocusReason);
    // With the suggested amount selected, the first key typed replaces it.
    amount->selectAll();
    return dialog;
}

}  // namespace tvl
