/*
 * Lists the check-in forms and opens the form builder on a chosen row or, through the floating
 * button, on nothing to start a new form. The rows come from a model that follows the templates
 * provider, so this code does not refresh the list by hand. Two entry functions place the list
 * either as the base of its own page stack or on top of an existing one.
 */
#include "features/coach/check_ins/check_in_templates_screen.h"

#include "features/coach/check_ins/check_in_form_builder.h"
#include "features/coach/check_ins/check_in_texts.h"
#include "platform/ui/fab.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "state/coaching/coach_providers.h"

namespace tvl {

namespace {

// The question count is not stored apart: the form's JSON is decoded on each call, and the
// headline's companion text and the accessible text both ask for it.
QString checkInFormRowSubtitle(const CheckInTemplate& t) {
    return checkInFormSubtitle(static_cast<int>(CheckInForm::decode(t.fieldsJson).fields.size()),
                               CheckInCadences::fromKey(t.cadence));
}

}  // namespace

CheckInTemplatesScreen::CheckInTemplatesScreen(ProviderScope& scope, QWidget* parent)
    : ListPage(scope, QStringLiteral("checkInForms"), QStringLiteral("Check-in forms"), parent) {
    setEmptyState(QStringLiteral("checklist"), QStringLiteral("No forms yet"),
                  QStringLiteral("Write the questions you ask your clients. The app does not supply any — what you "
                                 "ask is your practice, not something the software should decide."));
    // The first function gives each row its identity by uuid, so two forms with the same name stay
    // distinct. The second answers per role, and an empty variant leaves a role unset.
    model_ = new CheckInTemplatesModel(
        [](const CheckInTemplate& t) { return t.uuid; },
        [](const CheckInTemplate& t, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return t.name;
                case RowDelegate::supportingRole: return checkInFormRowSubtitle(t);
                case Qt::AccessibleTextRole: return t.name + QStringLiteral(", ") + checkInFormRowSubtitle(t);
                default: return {};
            }
        },
        this);
    model_->follow(scope, checkInTemplatesProvider);
    setModel(model_);
    setOpen([this](int row) {
        // The row is checked against the model as it is now before it is used as an index.
        if (row >= 0 && row < model_->rowCount()) {
            openCheckInFormBuilder(this, this->scope(), model_->at(row), FormPurpose::checkIn);
        }
    });
    addFab(icon(QStringLiteral("add")), QStringLiteral("New form"), QStringLiteral("checkInFormsNew"));
    connect(fab(), &QAbstractButton::clicked, this,
            [this] { openCheckInFormBuilder(this, this->scope(), std::nullopt, FormPurpose::checkIn); });
}

CheckInTemplatesScreen::~CheckInTemplatesScreen() = default;

QWidget* makeCheckInFormsSection(ProviderScope& scope, QWidget* parent) {
    // The screen gets a stack of its own, which is what lets the builder find a stack to open over
    // when the section is shown alone.
    auto* pages = new PageStack(parent);
    pages->setObjectName(QStringLiteral("checkInFormsSection"));
    pages->setBase(new CheckInTemplatesScreen(scope));
    return pages;
}

void openCheckInTemplates(QWidget* from, ProviderScope& scope) {
    PageStack* stack = PageStack::of(from);
    // Without a stack nothing is created, as the parentless screen would have no owner.
    if (!stack) return;
    auto* screen = new CheckInTemplatesScreen(scope);
    stack->push(screen);
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
