#include "features/coach/check_ins/check_in_templates_screen.h"

#include "features/coach/check_ins/check_in_form_builder.h"
#include "features/coach/check_ins/check_in_texts.h"
#include "platform/text/error_text.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/coaching/coach_providers.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The forms as rows: a click, Enter or Space on a row opens it.
class CheckInFormList final : public RowListView {
public:
    CheckInFormList(QWidget* parent, std::function<void(int)> open) : RowListView(parent), open_(std::move(open)) {
        setObjectName(QStringLiteral("checkInFormsList"));
        setAccessibleName(QStringLiteral("Check-in forms"));
        setFitsRows(true);
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { open_(index.row()); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (currentIndex().isValid() && event->modifiers() == Qt::NoModifier &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            event->accept();
            open_(currentIndex().row());
            return;
        }
        RowListView::keyPressEvent(event);
    }

private:
    std::function<void(int)> open_;
};

QString checkInFormRowSubtitle(const CheckInTemplate& t) {
    return checkInFormSubtitle(static_cast<int>(CheckInForm::decode(t.fieldsJson).fields.size()),
                               CheckInCadences::fromKey(t.cadence));
}

}  // namespace

CheckInTemplatesScreen::CheckInTemplatesScreen(ProviderScope& scope, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("checkInForms"), QStringLiteral("Check-in forms"), parent) {
    auto* empty = new EmptyState(
        QStringLiteral("checklist"), QStringLiteral("No forms yet"),
        QStringLiteral("Write the questions you ask your clients. The app does not supply any — what you ask is your "
                       "practice, not something the software should decide."));
    empty->setPartNames(QStringLiteral("checkInFormsEmpty"));
    setEmptyPage(empty);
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
    list_ = new CheckInFormList(this, [this](int row) { openForm(row); });
    list_->setModel(model_);
    column()->addWidget(list_);
    column()->addStretch(1);
    model_->follow(scope, checkInTemplatesProvider);
    addFab(icon(QStringLiteral("add")), QStringLiteral("New form"), QStringLiteral("checkInFormsNew"));
    connect(fab(), &QAbstractButton::clicked, this,
            [this] { openCheckInFormBuilder(this, this->scope(), std::nullopt, FormPurpose::checkIn); });
    rebuild();
}

CheckInTemplatesScreen::~CheckInTemplatesScreen() = default;

void CheckInTemplatesScreen::rebuild() {
    const AsyncValue<QList<CheckInTemplate>>& forms = watch(checkInTemplatesProvider);
    if (forms.hasData()) {
        if (forms.value().isEmpty()) {
            showEmpty();
        } else {
            showContent();
        }
    } else if (forms.hasError()) {
        showMessage(errorText(forms.exception()));
    } else {
        showLoading();
    }
}

void CheckInTemplatesScreen::openForm(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    openCheckInFormBuilder(this, scope(), model_->at(row), FormPurpose::checkIn);
}

QWidget* makeCheckInFormsSection(ProviderScope& scope, QWidget* parent) {
    auto* pages = new PageStack(parent);
    pages->setObjectName(QStringLiteral("checkInFormsSection"));
    pages->setBase(new CheckInTemplatesScreen(scope));
    return pages;
}

void openCheckInTemplates(QWidget* from, ProviderScope& scope) {
    PageStack* stack = PageStack::of(from);
    if (!stack) return;
    auto* screen = new CheckInTemplatesScreen(scope);
    stack->push(screen);
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
