/*
 * Holds a form being edited as a working copy in memory and hands it to the store in one go on
 * Save. Questions live in fields_, the frequency in cadence_ and customDays_, while the name stays
 * in its line edit until save() reads it. A change to the questions goes into fields_ first and is
 * then drawn by showQuestions(), which builds new rows so that their indexes match the list. The
 * question dialog, the row buttons and the store actions answer later through callbacks, so these
 * hold a QPointer to the screen and do nothing once it is gone.
 */
#include "features/coach/check_ins/check_in_form_builder.h"

#include "features/coach/check_ins/check_in_texts.h"
#include "features/common/dialog_answer.h"
#include "features/common/write_action.h"
#include "platform/errors.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

QLabel* builderFieldLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    followTextStyle(*label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted);
    return label;
}

// One question of the builder: its label over its type, with move and remove buttons; a click edits it.
ListTile* builderFieldRow(const CheckInField& field, int index, int count, QWidget* parent,
                          const std::function<void(int)>& edit, const std::function<void(int, int)>& move,
                          const std::function<void(int)>& remove) {
    // The index goes by value into the object names and the click handlers, so a row is right only
    // for the order and count it was built with. After a change to the list the rows are built
    // anew, not patched.
    auto* row = new ListTile(TvlIcon(), field.label, checkInFieldSubtitle(field), parent);
    row->setObjectName(QStringLiteral("builderField_") + QString::number(index));
    // A tile's fixed height is its size hint's, which is short of a long question wrapped in a narrow window; the
    // height for the row's width holds it instead.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* buttons = new QWidget;
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* up = new IconButton(icon(QStringLiteral("arrow_upward")), QStringLiteral("Move up"), buttons);
    up->setObjectName(QStringLiteral("builderFieldUp_") + QString::number(index));
    // The ends of the list have nowhere to go: with three questions, row 0 has Up off, row 2 has
    // Down off and row 1 has both on. A single question has both off.
    up->setEnabled(index > 0);
    auto* down = new IconButton(icon(QStringLiteral("arrow_downward")), QStringLiteral("Move down"), buttons);
    down->setObjectName(QStringLiteral("builderFieldDown_") + QString::number(index));
    down->setEnabled(index < count - 1);
    auto* cross = new IconButton(icon(QStringLiteral("close")), QStringLiteral("Remove"), buttons);
    cross->setObjectName(QStringLiteral("builderFieldRemove_") + QString::number(index));
    line->addWidget(up);
    line->addWidget(down);
    line->addWidget(cross);
    row->setTrailing(buttons);
    // The row is the context object of these connections, so they end together with it.
    QObject::connect(row, &ListTile::clicked, row, [edit, index] { edit(index); });
    QObject::connect(up, &QToolButton::clicked, row, [move, index] { move(index, index - 1); });
    QObject::connect(down, &QToolButton::clicked, row, [move, index] { move(index, index + 1); });
    QObject::connect(cross, &QToolButton::clicked, row, [remove, index] { remove(index); });
    return row;
}

}  // namespace

// The title is picked from `form` before it is moved into form_, because the base class is built
// before the members. In the body only form_ may be read.
CheckInFormBuilderScreen::CheckInFormBuilderScreen(ProviderScope& scope, std::optional<CheckInTemplate> form,
                                                   FormPurpose purpose, QWidget* parent)
    : CheckInPage(scope, QStringLiteral("checkInBuilder"),
                  form ? QStringLiteral("Edit form") : QStringLiteral("New form"), parent),
      form_(std::move(form)), purpose_(purpose) {
    if (form_) {
        fields_ = CheckInForm::decode(form_->fieldsJson).fields;
        cadence_ = CheckInCadences::fromKey(form_->cadence);
        // A form stored without an interval keeps the default of 10 days, which is where the
        // slider then starts if the coach picks the custom cadence.
        if (form_->customIntervalDays) customDays_ = static_cast<int>(*form_->customIntervalDays);
    }
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::text);
    save_->setObjectName(QStringLiteral("builderSave"));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    appBar()->addTrailingWidget(save_);
    setDefaultButton(*this, *save_);

    QVBoxLayout* col = column();
    col->addWidget(builderFieldLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(form_ ? form_->name : QString(), this);
    name_->setObjectName(QStringLiteral("builderName"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setPlaceholderText(QStringLiteral("Weekly check-in"));
    col->addWidget(name_);
    QLabel* nameLimit = plainLabel(QString(), this, QStringLiteral("builderNameLimit"));
    capCheckInLine(*name_, *nameLimit);
    col->addWidget(nameLimit);

    // For the other purpose the cadence box and the interval widgets stay null, which
    // showCadence() checks for, and cadence_ keeps the value it started with.
    if (purpose_ == FormPurpose::checkIn) {
        col->addWidget(builderFieldLabel(QStringLiteral("How often"), this));
        cadenceBox_ = new QComboBox(this);
        cadenceBox_->setObjectName(QStringLiteral("builderCadence"));
        cadenceBox_->setAccessibleName(QStringLiteral("How often"));
        // The items follow CheckInCadences::all() in order, so a row of the box and a position in
        // that list are the same number. The starting selection and the change handler both rely
        // on it.
        for (CheckInCadence c : CheckInCadences::all()) cadenceBox_->addItem(CheckInCadences::label(c));
        cadenceBox_->setCurrentIndex(static_cast<int>(CheckInCadences::all().indexOf(cadence_)));
        // Connected only after the items and the stored choice are in. The first item added to an
        // empty box becomes current by itself, and the handler would then overwrite cadence_ with
        // the first cadence of the list. An index of -1, no selection, counts as weekly.
        connect(cadenceBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
            cadence_ = index >= 0 ? CheckInCadences::all().at(index) : CheckInCadence::weekly;
            showCadence();
        });
        col->addWidget(cadenceBox_, 0, Qt::AlignLeft);

        interval_ = new QWidget(this);
        auto* intervalColumn = new QVBoxLayout(interval_);
        intervalColumn->setContentsMargins(0, 0, 0, 0);
        intervalText_ = plainLabel(QString(), interval_, QStringLiteral("builderInterval"));
        followTextStyle(*intervalText_, &TvlTextTheme::bodyMedium, &TvlPalette::text);
        intervalColumn->addWidget(intervalText_);
        intervalSlider_ = new QSlider(Qt::Horizontal, interval_);
        intervalSlider_->setObjectName(QStringLiteral("builderIntervalSlider"));
        intervalSlider_->setAccessibleName(QStringLiteral("Days between check-ins"));
        intervalSlider_->setRange(1, 90);
        intervalSlider_->setValue(customDays_);
        // customDays_ is what save() sends and what the line above the slider shows, so it has to
        // follow the slider at each step.
        connect(intervalSlider_, &QSlider::valueChanged, this, [this](int days) {
            customDays_ = days;
            showCadence();
        });
        intervalColumn->addWidget(intervalSlider_);
        col->addWidget(interval_);
        // The starting values were set before the handlers were connected, so the text and the
        // visibility need this one call by hand.
        showCadence();
    }

    auto* heading = new QWidget(this);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 8, 0, 0);
    headingRow->addWidget(new SectionLabel(QStringLiteral("QUESTIONS"), heading), 1);
    add_ = new TvlButton(QStringLiteral("Add"), TvlButton::Variant::text, heading);
    add_->setObjectName(QStringLiteral("builderAdd"));
    add_->setGlyph(icon(QStringLiteral("add")));
    connect(add_, &QPushButton::clicked, this, [this] { addQuestion(); });
    headingRow->addWidget(add_);
    col->addWidget(heading);

    // The rows get a layout of their own, so showQuestions() can empty it completely without
    // touching the heading or the rest of the page.
    auto* questions = new QWidget(this);
    questions_ = new QVBoxLayout(questions);
    questions_->setContentsMargins(0, 0, 0, 0);
    questions_->setSpacing(2);
    col->addWidget(questions);
    noQuestions_ = pageText(QStringLiteral("No questions yet. A form needs at least one."),
                            QStringLiteral("builderNoQuestions"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    col->addWidget(noQuestions_);
    // Needs noQuestions_ to exist already, since it also switches that line on or off.
    showQuestions();

    // A new form has nothing stored to delete, so delete_ stays null for it.
    if (form_) {
        delete_ = new TvlButton(QStringLiteral("Delete this form"), TvlButton::Variant::text, this);
        delete_->setObjectName(QStringLiteral("builderDelete"));
        delete_->setGlyph(icon(QStringLiteral("delete_outline")));
        connect(delete_, &QPushButton::clicked, this, [this] { deleteForm(); });
        col->addWidget(delete_, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that the inputs stay together at the top of a tall window.
    col->addStretch(1);
    showContent();
}

CheckInFormBuilderScreen::~CheckInFormBuilderScreen() = default;

// The text is set even while the interval is hidden, so it is already right when the custom
// cadence is chosen.
void CheckInFormBuilderScreen::showCadence() {
    if (!interval_) return;
    interval_->setVisible(cadence_ == CheckInCadence::custom);
    intervalText_->setText(checkInIntervalText(customDays_));
}

void CheckInFormBuilderScreen::showQuestions() {
    // takeAt() hands over the layout item but does not delete its widget, so the two are released
    // separately.
    while (QLayoutItem* item = questions_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once, so that nothing finds the old rows by name until they are gone.
            w->hide();
            w->setParent(nullptr);
            // Deleted later, not here: a move or remove runs inside the click signal of a button
            // in one of these rows, and that button must outlive its own signal.
            w->deleteLater();
        }
        delete item;
    }
    // Copies of these callbacks stay in the rows, so they reach the screen through a guard that
    // turns null when it is destroyed.
    QPointer<CheckInFormBuilderScreen> guard(this);
    const auto edit = [guard](int i) {
        if (guard) guard->editQuestion(i);
    };
    const auto move = [guard](int from, int to) {
        if (guard) guard->moveQuestion(from, to);
    };
    const auto remove = [guard](int i) {
        if (guard) guard->removeQuestion(i);
    };
    const int count = static_cast<int>(fields_.size());
    for (int i = 0; i < count; ++i) {
        questions_->addWidget(builderFieldRow(fields_[i], i, count, questions_->parentWidget(), edit, move, remove));
    }
    noQuestions_->setVisible(fields_.isEmpty());
}

void CheckInFormBuilderScreen::addQuestion() {
    QPointer<CheckInFormBuilderScreen> guard(this);
    // The first 8 characters of a UUID are its first group of hex digits: "3f2a9c1d-..." gives
    // "3f2a9c1d". The question keeps this id through later edits, because editQuestion() passes it
    // back into the dialog.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    askCheckInQuestion(add_, id, std::nullopt, [guard](std::optional<CheckInField> field) {
        // No field means the dialog was cancelled or dismissed, and the list stays as it was.
        if (!guard || !field) return;
        guard->fields_.append(*field);
        guard->showQuestions();
    });
}

void CheckInFormBuilderScreen::editQuestion(int index) {
    if (index < 0 || index >= fields_.size()) return;
    QPointer<CheckInFormBuilderScreen> guard(this);
    // The answer comes after this method has returned, so the index is checked again against the
    // list as it is by then. The answer replaces the question as a whole.
    askCheckInQuestion(this, fields_[index].id, fields_[index], [guard, index](std::optional<CheckInField> field) {
        if (!guard || !field || index >= guard->fields_.size()) return;
        guard->fields_[index] = *field;
        guard->showQuestions();
    });
}

void CheckInFormBuilderScreen::moveQuestion(int from, int to) {
    if (from < 0 || to < 0 || from >= fields_.size() || to >= fields_.size()) return;
    // The question is taken out and put back at `to`, and those between shift by one: moving 2 to
    // 1 in A, B, C gives A, C, B.
    fields_.move(from, to);
    showQuestions();
    // The keyboard stays on the moved question's button it pressed.
    const QString name = (to < from ? QStringLiteral("builderFieldUp_") : QStringLiteral("builderFieldDown_")) +
                         QString::number(to);
    // The pressed button went with the old rows, so its successor is looked up by the new index:
    // moving 2 to 1 looks for builderFieldUp_1. At the end of the list that button is disabled, as
    // Up is on row 0, and the focus is then not set here.
    if (auto* button = findChild<QWidget*>(name); button && button->isEnabled()) button->setFocus(Qt::TabFocusReason);
}

void CheckInFormBuilderScreen::removeQuestion(int index) {
    if (index < 0 || index >= fields_.size()) return;
    fields_.removeAt(index);
    showQuestions();
    // The pressed button is gone with its row, while Add is there even when the list is empty.
    add_->setFocus(Qt::TabFocusReason);
}

void CheckInFormBuilderScreen::save() {
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<CheckInFormBuilderScreen> guard(this);
    // The interval goes along only with the custom cadence: a weekly form sends none, although
    // customDays_ still holds a number.
    const std::optional<qint64> days =
        cadence_ == CheckInCadence::custom ? std::optional<qint64>(customDays_) : std::nullopt;
    CheckInForm form;
    form.fields = fields_;
    // An edited form is saved under its own uuid; a new one has none to give.
    const std::optional<QString> uuid = form_ ? std::optional<QString>(form_->uuid) : std::nullopt;
    // The action gets copies of the values as they are at the press and does not touch the screen,
    // so it does not depend on the page staying open. The page is left from the result callback,
    // not straight after this call.
    runAction(OverlayHost::of(this), {save_, delete_},
              [actions, cadence = cadence_, days, form, name = name_->text(), purpose = purpose_, uuid] {
                  return actions->saveCheckInTemplate(cadence, days, form, name, purpose, uuid);
              },
              [guard](const QString&) {
                  if (guard) guard->leave();
              });
}

void CheckInFormBuilderScreen::deleteForm() {
    if (!form_) return;
    std::shared_ptr<CoachBusinessActions> actions = read(coachBusinessActionsProvider);
    QPointer<CheckInFormBuilderScreen> guard(this);
    runAction(OverlayHost::of(this), {save_, delete_},
              [actions, uuid = form_->uuid] { return actions->deleteCheckInTemplate(uuid); },
              [guard] {
                  if (guard) guard->leave();
              });
}

// Returns as soon as the dialog is up; the result comes later through `answer`. The inputs are
// filled from `field` while the dialog is built, and the caller's question is not changed.
TvlDialog* askCheckInQuestion(QWidget* anchor, const QString& id, const std::optional<CheckInField>& field,
                              std::function<void(std::optional<CheckInField>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("questionDialogContent"));
    content->setMinimumWidth(280);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(builderFieldLabel(QStringLiteral("Question"), content));
    auto* question = new QLineEdit(field ? field->label : QString(), content);
    question->setObjectName(QStringLiteral("questionText"));
    question->setAccessibleName(QStringLiteral("Question"));
    col->addWidget(question);
    QLabel* questionLimit = plainLabel(QString(), content, QStringLiteral("questionLimit"));
    capCheckInLine(*question, *questionLimit);
    col->addWidget(questionLimit);
    col->addWidget(builderFieldLabel(QStringLiteral("Answered with"), content));
    auto* type = new QComboBox(content);
    type->setObjectName(QStringLiteral("questionType"));
    type->setAccessibleName(QStringLiteral("Answered with"));
    for (CheckInFieldType t : CheckInFieldTypes::all()) type->addItem(CheckInFieldTypes::label(t));
    // A new question starts as a scale. As with the cadences, the row of the box is the position
    // in CheckInFieldTypes::all().
    type->setCurrentIndex(static_cast<int>(CheckInFieldTypes::all().indexOf(field ? field->type : CheckInFieldType::scale)));
    col->addWidget(type, 0, Qt::AlignLeft);
    // Label, input and helper share one box, so they are shown and hidden together.
    auto* choicesBox = new QWidget(content);
    auto* choicesColumn = new QVBoxLayout(choicesBox);
    choicesColumn->setContentsMargins(0, 0, 0, 0);
    choicesColumn->setSpacing(4);
    choicesColumn->addWidget(builderFieldLabel(QStringLiteral("Choices"), choicesBox));
    // Options are edited as one line, so "Good" and "Bad" appear as "Good, Bad"; Save turns the
    // line back into a list.
    auto* choices = new QLineEdit(field ? field->options.join(QStringLiteral(", ")) : QString(), choicesBox);
    choices->setObjectName(QStringLiteral("questionChoices"));
    choices->setAccessibleName(QStringLiteral("Choices"));
    choicesColumn->addWidget(choices);
    QLabel* helper = plainLabel(QStringLiteral("Separated by commas"), choicesBox);
    followTextStyle(*helper, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    choicesColumn->addWidget(helper);
    col->addWidget(choicesBox);
    auto* required = new SwitchRow(QStringLiteral("Must be answered"), {}, content);
    required->setObjectName(QStringLiteral("questionRequired"));
    required->setChecked(field && field->required);
    col->addWidget(required);
    // Hiding the box does not clear it, so choices already typed are still there after switching
    // to another type and back.
    const auto showChoices = [type, choicesBox] {
        const int i = type->currentIndex();
        choicesBox->setVisible(i >= 0 && CheckInFieldTypes::all().at(i) == CheckInFieldType::choice);
    };
    QObject::connect(type, &QComboBox::currentIndexChanged, choicesBox, showChoices);
    showChoices();

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(
        content, field ? QStringLiteral("Edit question") : QStringLiteral("Add a question"));
    dialog->setObjectName(QStringLiteral("questionDialog"));
    const auto finish = answerOnce<CheckInField>(dialog, std::move(answer));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); });
    // `id` is captured as a copy. From editQuestion() it refers to a string inside fields_, which
    // may have changed or gone by the time Save is pressed.
    dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary,
                      [finish, id, question, type, choices, required] {
                          const QString label = question->text().trimmed();
                          // A text of only spaces is empty once trimmed, and `answer` is not
                          // called for it.
                          if (label.isEmpty()) return;
                          const int i = type->currentIndex();
                          CheckInField made;
                          made.id = id;
                          made.label = label;
                          made.type = i >= 0 ? CheckInFieldTypes::all().at(i) : CheckInFieldType::text;
                          made.required = required->isChecked();
                          // Other types leave the options out, even when the hidden line still has
                          // text in it.
                          if (made.type == CheckInFieldType::choice) made.options = checkInChoicesFrom(choices->text());
                          finish(made);
                      });
    question->setFocus(Qt::OtherFocusReason);
    return dialog;
}

void openCheckInFormBuilder(QWidget* from, ProviderScope& scope, const std::optional<CheckInTemplate>& form,
                            FormPurpose purpose) {
    PageStack* stack = PageStack::of(from);
    // Checked before the builder is made, as it has no parent until it is pushed and would
    // otherwise be left without an owner.
    if (!stack) return;
    auto* builder = new CheckInFormBuilderScreen(scope, form, purpose);
    stack->push(builder);
    // A new form starts with its name, so typing can begin there. For a stored form the page
    // itself takes the focus, not the name field.
    if (!form) {
        builder->nameField()->setFocus(Qt::OtherFocusReason);
    } else {
        builder->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace tvl
