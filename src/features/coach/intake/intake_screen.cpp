/*
 * Lists the coach's intake forms as cards that lead to a run of the form or to the form builder,
 * and runs one form until its answers have become a client. The list page redraws from
 * intakeFormsProvider, while the run page watches nothing and keeps its own state. There each
 * input writes its value into a map under the field's id, and one routine derives the button, the
 * error and the enabled state from that map and the saving flag. Saving goes through takeOnClient,
 * and the uuid it returns opens the client's page where the run page was.
 */
#include "features/coach/intake/intake_screen.h"

#include "features/coach/check_ins/check_in_field_input.h"
#include "features/coach/check_ins/check_in_form_builder.h"
#include "features/coach/coach_openers.h"
#include "features/common/keyed_widgets.h"
#include "features/common/write_action.h"
#include "platform/text/error_text.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/futures.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_intake_providers.h"
#include "state/coaching/coach_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// One intake form: its name, its number of questions, and the two ways on.
class IntakeFormCard final : public TvlCard {
public:
    // The scope is held by reference, so it must outlive the card. The object names take the
    // form's uuid here and are not renewed later, which fits because cards are keyed by that uuid.
    IntakeFormCard(const CheckInTemplate& form, ProviderScope& scope, QWidget* parent) : TvlCard(parent), scope_(scope) {
        setObjectName(QStringLiteral("intakeCard_") + form.uuid);
        QVBoxLayout* col = contentLayout();
        name_ = new QLabel(this);
        name_->setTextFormat(Qt::PlainText);
        name_->setWordWrap(true);
        followTextStyle(*name_, &TvlTextTheme::titleSmall, &TvlPalette::text);
        col->addWidget(name_);
        count_ = new QLabel(this);
        count_->setTextFormat(Qt::PlainText);
        followTextStyle(*count_, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle);
        col->addWidget(count_);
        auto* buttons = new QWidget(this);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 8, 0, 0);
        auto* run = new TvlButton(QStringLiteral("Take on a client"), TvlButton::Variant::filled, buttons);
        run->setObjectName(QStringLiteral("intakeRun_") + form.uuid);
        run->setGlyph(icon(QStringLiteral("person_add")));
        auto* edit = new TvlButton(QStringLiteral("Edit the questions"), TvlButton::Variant::outlined, buttons);
        edit->setObjectName(QStringLiteral("intakeEdit_") + form.uuid);
        row->addWidget(run);
        row->addWidget(edit);
        row->addStretch(1);
        col->addWidget(buttons);
        // The form is read from form_ at the click, not captured when the card is built, so a card
        // refreshed since then runs the form it shows now.
        connect(run, &QPushButton::clicked, this, [this] {
            PageStack* stack = PageStack::of(this);
            if (!stack) return;
            auto* screen = new IntakeRunScreen(scope_, form_);
            stack->push(screen);
            // Focus goes to the first question so that typing can start at once. A form with no
            // fields has no input to find, and focus is then left alone.
            if (QWidget* first = screen->findChild<CheckInFieldInput*>()) {
                if (QWidget* target = static_cast<CheckInFieldInput*>(first)->focusTarget()) {
                    target->setFocus(Qt::OtherFocusReason);
                }
            }
        });
        connect(edit, &QPushButton::clicked, this,
                [this] { openCheckInFormBuilder(this, scope_, form_, FormPurpose::intake); });
        show(form);
    }

    // Also called by IntakeScreen::rebuild() for a card that stays on the page. The question count
    // is not stored with the form; it is decoded from the fields' JSON on each call. The name
    // hides QWidget::show() for callers that hold an IntakeFormCard.
    void show(const CheckInTemplate& form) {
        form_ = form;
        name_->setText(form.name);
        count_->setText(checkInQuestionCount(static_cast<int>(CheckInForm::decode(form.fieldsJson).fields.size())));
    }

private:
    ProviderScope& scope_;
    CheckInTemplate form_;
    QLabel* name_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace

// Every part is built once here; rebuild() afterwards only shows or hides them and syncs the
// cards. That is why rebuild() is called last: it uses failure_, none_, cards_ and another_, which
// must all be set by then.
IntakeScreen::IntakeScreen(ProviderScope& scope, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("intakeScreen"), QStringLiteral("New client intake"), parent) {
    QVBoxLayout* col = column();
    col->addWidget(pageText(QStringLiteral("What you ask somebody before they start. Fill it in with them at a first "
                                           "meeting, or work through it on the phone — the answers become their "
                                           "record, and their name, email and phone become the client."),
                            QStringLiteral("intakeIntro"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
    failure_ = pageText(QString(), QStringLiteral("intakeFailure"), &TvlTextTheme::bodySmall, &TvlPalette::danger);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failure_->setAlignment(Qt::AlignCenter);
    col->addWidget(failure_);

    none_ = new QWidget(this);
    auto* noneColumn = new QVBoxLayout(none_);
    noneColumn->setContentsMargins(0, 8, 0, 0);
    noneColumn->setSpacing(8);
    noneColumn->addWidget(pageText(QStringLiteral("You have no intake form yet."), QStringLiteral("intakeNone"),
                                   &TvlTextTheme::bodyMedium, &TvlPalette::text));
    noneColumn->addWidget(pageText(QStringLiteral("Start from a draft covering what most coaches ask — goals, "
                                                  "training history, injuries, availability — and then cut and "
                                                  "reword it until it is yours. Nothing on the draft is compulsory."),
                                   QStringLiteral("intakeNoneText"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
    startDraft_ = new TvlButton(QStringLiteral("Start from the draft"), TvlButton::Variant::filled, none_);
    startDraft_->setObjectName(QStringLiteral("intakeStartDraft"));
    startDraft_->setGlyph(icon(QStringLiteral("note_add")));
    connect(startDraft_, &QPushButton::clicked, this, [this] { createDefault(); });
    noneColumn->addWidget(startDraft_, 0, Qt::AlignLeft);
    col->addWidget(none_);

    // The cards have a layout to themselves, so that position 0 in rebuild() is the first card
    // whatever else stands in the page's column.
    auto* cards = new QWidget(this);
    cards_ = new QVBoxLayout(cards);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    col->addWidget(cards);
    another_ = new TvlButton(QStringLiteral("Another form"), TvlButton::Variant::outlined, this);
    another_->setObjectName(QStringLiteral("intakeAnother"));
    another_->setGlyph(icon(QStringLiteral("add")));
    // Inside the lambda, plain `scope` would name the constructor's parameter, which is not
    // captured; this->scope() reaches the page's own. No form is passed, so the builder starts a
    // new one.
    connect(another_, &QPushButton::clicked, this,
            [this] { openCheckInFormBuilder(this, this->scope(), std::nullopt, FormPurpose::intake); });
    col->addWidget(another_, 0, Qt::AlignLeft);
    col->addStretch(1);
    rebuild();
}

IntakeScreen::~IntakeScreen() = default;

// Data is tested before the error: a state holding both shows the forms and no message, and the
// loading view appears only when there is neither.
void IntakeScreen::rebuild() {
    const AsyncValue<QList<CheckInTemplate>>& forms = watch(intakeFormsProvider);
    if (!forms.hasData() && !forms.hasError()) {
        showLoading();
        return;
    }
    const QList<CheckInTemplate> rows = forms.hasData() ? forms.value() : QList<CheckInTemplate>();
    const bool failed = !forms.hasData();
    failure_->setText(failed ? QStringLiteral("Your intake forms could not be read: ") + errorText(forms.exception())
                             : QString());
    failure_->setVisible(failed);
    // After a failed read `rows` is empty too, so the failure has to be tested as well, or the
    // draft would be offered to a coach whose forms merely could not be read. Read with no forms,
    // the draft offer shows; with two forms, "Another form" shows; after a failure, neither does.
    none_->setVisible(!failed && rows.isEmpty());
    another_->setVisible(!failed && !rows.isEmpty());
    QWidget* cardsParent = cards_->parentWidget();
    // Cards are matched to forms by uuid, with shownCards_ remembering them between calls. The
    // cast in the last callback holds because the callback before it makes nothing but
    // IntakeFormCard.
    syncKeyedWidgets(
        cards_, 0, shownCards_, rows, [](const CheckInTemplate& t) { return t.uuid; },
        [this, cardsParent](const CheckInTemplate& t) -> QWidget* { return new IntakeFormCard(t, scope(), cardsParent); },
        [](QWidget* card, const CheckInTemplate& t) { static_cast<IntakeFormCard*>(card)->show(t); });
    showContent();
}

// Nothing here adds a card: the page changes only when rebuild() sees the new form in the watched
// list.
void IntakeScreen::createDefault() {
    std::shared_ptr<CoachActions> coaches = read(coachActionsProvider);
    std::shared_ptr<CoachBusinessRepository> repo = read(coachBusinessRepositoryProvider);
    // Without a coach profile the draft would have nobody to belong to: the profile is made first, as every other
    // first write in the coach workspace makes it.
    runAction(OverlayHost::of(this), {startDraft_}, [coaches, repo] {
        // The callbacks hold the shared pointers and not the page, so the write does not depend on
        // the page staying open. then() yields a future inside a future, and unwrap() flattens it
        // so that the result is that of the template's write. If the profile fails, then() skips
        // its callback and passes the error on, so no draft is written.
        return coaches->ensureProfile()
            .then([repo](const QString& coach) {
                return repo->saveCheckInTemplate(coach, intakeDraftDescription(), intakeDraftForm(), intakeDraftName(),
                                                 FormPurpose::intake);
            })
            .unwrap();
    });
}

// The base class is initialised first, so form.name is read before `form` is moved from. form_ is
// decoded out of formRow_, so formRow_ must stay declared ahead of it in the class.
IntakeRunScreen::IntakeRunScreen(ProviderScope& scope, CheckInTemplate form, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("intakeRun"), form.name, parent), formRow_(std::move(form)),
      form_(CheckInForm::decode(formRow_.fieldsJson)) {
    QVBoxLayout* col = column();
    for (const CheckInField& field : form_.fields) {
        const QString id = field.id;
        // The callback ends in showState(), which uses errorLabel_ and add_. Both are created
        // after this loop, so an input must not report a value while it is being constructed.
        auto* input = new CheckInFieldInput(
            field, CheckInJson(), true, false,
            [this, id](const CheckInJson& value) {
                values_.insert(id, value);
                showState();
            },
            this);
        // The name becomes the client's, which holds no more than a line's worth.
        if (id == QStringLiteral("intake_name")) input->capText(kCheckInLineLimit);
        inputs_.append(input);
        col->addWidget(input);
    }
    errorLabel_ = pageText(QString(), QStringLiteral("intakeRunError"), &TvlTextTheme::bodySmall, &TvlPalette::danger);
    col->addWidget(errorLabel_);
    add_ = new TvlButton(QString(), TvlButton::Variant::filled, this);
    add_->setObjectName(QStringLiteral("intakeAdd"));
    connect(add_, &QPushButton::clicked, this, [this] { create(); });
    setDefaultButton(*this, *add_);
    col->addWidget(add_, 0, Qt::AlignLeft);
    col->addWidget(pageText(QStringLiteral("Their answers are kept on their record. Nothing here is scored or "
                                           "interpreted, and nothing on this form changes a figure the app works "
                                           "out."),
                            QStringLiteral("intakeRunNote"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle));
    col->addStretch(1);
    // The button was made without a text; this call gives it its first label and enabled state.
    showState();
    showContent();
}

IntakeRunScreen::~IntakeRunScreen() = default;

// Call this after each change to values_, saving_ or error_. The contact is worked out afresh from
// the answers, so the button's label and whether it can be pressed follow the name as it is typed.
// During a save the inputs and the button are all disabled.
void IntakeRunScreen::showState() {
    const IntakeContact contact = contactFromIntake(checkInAnswersFrom(form_, values_));
    add_->setText(intakeAddLabel(contact, saving_));
    add_->setEnabled(!saving_ && contact.hasName());
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());
    for (CheckInFieldInput* input : std::as_const(inputs_)) input->setInputEnabled(!saving_);
}

// Both conditions the button shows are checked again here, so a second call during a save, or one
// without a name, does nothing.
void IntakeRunScreen::create() {
    if (saving_) return;
    const CheckInAnswers answers = checkInAnswersFrom(form_, values_);
    if (!contactFromIntake(answers).hasName()) return;
    // Set before the job starts, so that a repeated press is turned away at the top. Only the
    // failure path clears it.
    saving_ = true;
    error_.clear();
    showState();
    QPointer<IntakeRunScreen> guard(this);
    // Taken now because the success callback needs the scope after this page has been popped, when
    // the page itself should no longer be used to reach it.
    ProviderScope* scope = &this->scope();
    QFuture<QString> job;
    // An exception thrown before there is a future is turned into a failed one, so both kinds of
    // failure reach the same handler below and saving_ is cleared either way.
    try {
        job = read(coachActionsProvider)->takeOnClient(formRow_.uuid, answers);
    } catch (...) {
        job = QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
    whenDone(
        job, this,
        [guard, scope](const QString& clientUuid) {
            // When the page has been closed meanwhile, the client is still saved but their page is
            // not opened.
            if (!guard) return;
            // The client's page takes this page's place; the intake list stays beneath it.
            PageStack* stack = PageStack::of(guard);
            if (!stack) return;
            stack->pop();
            // The opener needs a widget that is still on the stack, so it gets the page beneath
            // and not this one. With nothing beneath, no page is opened.
            if (QWidget* under = stack->top()) openCoachClient(under, *scope, clientUuid);
        },
        [guard](std::exception_ptr error) {
            if (!guard) return;
            // values_ is left as it was, so pressing the button again sends the same answers. The
            // flag is cleared before showState() so that the controls come back, and focus moves
            // last because a disabled button cannot take it.
            guard->saving_ = false;
            guard->error_ = QStringLiteral("Nothing was saved: ") + errorText(error);
            guard->showState();
            guard->add_->setFocus(Qt::OtherFocusReason);
        });
}

// Does nothing when `from` is not on a page stack.
void openIntake(QWidget* from, ProviderScope& scope) {
    PageStack* stack = PageStack::of(from);
    if (!stack) return;
    auto* screen = new IntakeScreen(scope);
    stack->push(screen);
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
