/*
 * Shows one check-in as a column of question inputs and takes one of two paths, fixed at
 * construction by whether the check-in has a submission time. Stored answers are decoded into a
 * value map that fills the inputs, and each edit writes back to that map under its question's id.
 * An open check-in gets a submit button, which turns the map into answers, checks the required
 * ones and sends them. An answered one gets a reply editor with its own save button instead. Both
 * writes close the page through a guarded callback.
 */
#include "features/coach/check_ins/check_in_screen.h"

#include "features/coach/check_ins/check_in_field_input.h"
#include "features/common/page_navigation.h"
#include "features/common/write_action.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

CheckInScreen::CheckInScreen(ProviderScope& scope, ClientCheckIn checkIn, CheckInForm form, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("checkInScreen"), QStringLiteral("Check-in"), parent),
      checkIn_(std::move(checkIn)), form_(std::move(form)) {
    values_ = checkInValuesFrom(CheckInAnswers::decode(checkIn_.answersJson));
    const bool open = !isAnswered();
    if (open) {
        submit_ = new TvlButton(QStringLiteral("Submit"), TvlButton::Variant::text);
        submit_->setObjectName(QStringLiteral("checkInSubmit"));
        // Just one of submit_ and reply_ with saveReply_ is created, so the others stay null for
        // the life of the page. submit() is reached from this button alone, and saveReply() from
        // its own.
        connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
        appBar()->addTrailingWidget(submit_);
        setDefaultButton(*this, *submit_);
    }
    QVBoxLayout* col = column();
    for (const CheckInField& field : form_.fields) {
        const QString id = field.id;
        // The id is copied into the callback because the loop variable ends with the loop. The
        // input is a child of the page, and its edits land in values_, from which submit() reads;
        // the inputs themselves are not asked for their values.
        auto* input = new CheckInFieldInput(
            field, values_.value(id), open, false, [this, id](const CheckInJson& value) { values_.insert(id, value); },
            this);
        inputs_.append(input);
        col->addWidget(input);
    }
    if (!open) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
        auto* heading = new SectionLabel(QStringLiteral("YOUR REPLY"), this);
        heading->setObjectName(QStringLiteral("checkInReplyHeading"));
        col->addWidget(heading);
        reply_ = new QPlainTextEdit(this);
        reply_->setObjectName(QStringLiteral("checkInReply"));
        reply_->setAccessibleName(QStringLiteral("Your reply"));
        reply_->setPlaceholderText(QStringLiteral("What you want to say back."));
        reply_->setTabChangesFocus(true);
        reply_->setPlainText(checkIn_.coachResponse.value_or(QString()));
        reply_->setFixedHeight(reply_->fontMetrics().lineSpacing() * 5 + 24);
        col->addWidget(reply_);
        saveReply_ = new TvlButton(QStringLiteral("Save reply"), TvlButton::Variant::filled, this);
        saveReply_->setObjectName(QStringLiteral("checkInSaveReply"));
        connect(saveReply_, &QPushButton::clicked, this, [this] { saveReply(); });
        col->addWidget(saveReply_, 0, Qt::AlignLeft);
    }
    col->addStretch(1);
    showContent();
}

CheckInScreen::~CheckInScreen() = default;

void CheckInScreen::submit() {
    const CheckInAnswers answers = checkInAnswersFrom(form_, values_);
    // The check runs on the built answers, not on values_, so a question whose value is a JSON
    // null counts the same as one never touched.
    const QList<CheckInField> missing = form_.missingRequired(answers);
    if (!missing.isEmpty()) {
        missing_.clear();
        for (const CheckInField& field : missing) missing_.insert(field.id);
        // Every input is told its state, not just the missing ones, so a question answered since
        // the last refused attempt loses its mark. With three required questions missing and one
        // then filled, the next attempt marks two.
        for (CheckInFieldInput* input : std::as_const(inputs_)) input->setNeedsAnswer(missing_.contains(input->field().id));
        OverlayHost::of(this).showSnackBar(checkInStillToAnswer(static_cast<int>(missing.size())));
        return;
    }
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    // The write can outlast the page, so its end goes through a guarded pointer, and the actions
    // object, answers and uuid are held by value.
    QPointer<CheckInScreen> guard(this);
    QList<QWidget*> held{submit_};
    for (CheckInFieldInput* input : std::as_const(inputs_)) held << input;
    const ActionControls controls(held);
    runAction(OverlayHost::of(this), controls,
              [actions, answers, uuid = checkIn_.uuid] { return actions->submitCheckIn(answers, uuid); },
              [guard] {
                  if (guard) guard->leave();
              });
}

void CheckInScreen::saveReply() {
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<CheckInScreen> guard(this);
    // A reply of nothing but spaces or line breaks is sent as an empty text; it is not refused
    // here.
    const QString text = reply_->toPlainText().trimmed();
    runAction(OverlayHost::of(this), {saveReply_, reply_},
              [actions, text, uuid = checkIn_.uuid] { return actions->respondToCheckIn(text, uuid); },
              [guard] {
                  if (guard) guard->leave();
              });
}

void openCheckIn(QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn, const CheckInForm& form) {
    PageStack* stack = PageStack::of(from);
    // Tested before the screen is made, because the screen has no parent until it is pushed and
    // would leak on an early return.
    if (!stack) return;
    auto* screen = new CheckInScreen(scope, checkIn, form);
    stack->push(screen);
    // Focus is set after the push. It goes to the first question of an open check-in, or to the
    // page itself when the check-in is answered or its form has no questions.
    if (!screen->isAnswered() && !screen->findChildren<CheckInFieldInput*>().isEmpty()) {
        if (QWidget* first = screen->findChildren<CheckInFieldInput*>().constFirst()->focusTarget()) {
            first->setFocus(Qt::OtherFocusReason);
        }
    } else {
        screen->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace tvl
