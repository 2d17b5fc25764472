/*
 * Builds the dialog for a new to-do item and reports the entry through a callback, without storing
 * anything itself. A small due-date field keeps the chosen day, where an invalid QDate means none,
 * and redraws its two buttons after each change. Add and Enter run the same function, which copies
 * the fields into a shared NewTask and then closes the dialog with a result. The finished handler
 * passes that entry on only when a result came with the close, so the entry must be filled before
 * closing.
 */
#include "features/coach/dashboard/task_dialog.h"

#include "domain/time/date_range.h"
#include "features/common/text_limit.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

namespace {

// The due field: the chosen day (or "No date") on a button that opens the date picker, and a clear button beside
// it while a day is chosen.
class TaskDueField final : public QWidget {
public:
    TaskDueField(QDate today, QWidget* parent) : QWidget(parent), today_(today) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        pick_ = new TvlButton(QString(), TvlButton::Variant::outlined, this);
        pick_->setObjectName(QStringLiteral("taskDialogDue"));
        pick_->setGlyph(icon(u"event"));
        row->addWidget(pick_, 1);
        clear_ = new IconButton(icon(u"close"), QStringLiteral("Remove the due date"), this);
        clear_->setObjectName(QStringLiteral("taskDialogDueClear"));
        row->addWidget(clear_);
        connect(pick_, &QAbstractButton::clicked, this, [this] { pick(); });
        connect(clear_, &QAbstractButton::clicked, this, [this] {
            due_ = QDate();
            showDue();
            // The clear button has just hidden itself in showDue(), so keyboard focus is moved to
            // the button that remains.
            pick_->setFocus(Qt::OtherFocusReason);
        });
        // Gives the still textless button its "No date" label and hides the clear button, as due_
        // starts out invalid.
        showDue();
    }
    QDate due() const { return due_; }

private:
    void showDue() {
        pick_->setText(due_.isValid() ? shortWeekdayDate(due_) : QStringLiteral("No date"));
        // Read back from the button, so this has to follow setText(); otherwise a screen reader
        // would announce the previous day.
        pick_->setAccessibleName(QStringLiteral("Due: ") + pick_->text());
        clear_->setVisible(due_.isValid());
    }
    void pick() {
        DatePickerRequest request;
        request.title = QStringLiteral("Due");
        request.first = QDate(2000, 1, 1);
        request.last = QDate(2100, 1, 1);
        // Reopening the picker starts from the day already chosen; today is only the fallback.
        request.initial = due_.isValid() ? due_ : today_;
        request.name = QStringLiteral("taskDuePicker");
        // The answer arrives after this method has returned, and the field may have been destroyed
        // with its dialog by then.
        QPointer<TaskDueField> self(this);
        showDatePicker(this, request, [self](QDate day) {
            if (!self) return;
            self->due_ = day;
            self->showDue();
        });
    }

    QDate today_;
    QDate due_;
    TvlButton* pick_ = nullptr;
    IconButton* clear_ = nullptr;
};

}  // namespace

TvlDialog* showNewTaskDialog(QWidget* from, QDate today, std::function<void(const NewTask&)> added) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("taskDialogContent"));
    // Wide enough for the example in the empty field.
    content->setMinimumWidth(340);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        new StyledLabel(QStringLiteral("What needs doing"), &TvlTextTheme::labelLarge, &TvlPalette::text, content));
    auto* title = new QLineEdit(content);
    title->setObjectName(QStringLiteral("taskDialogTitle"));
    title->setAccessibleName(QStringLiteral("What needs doing"));
    title->setPlaceholderText(QStringLiteral("Send Sam their new training block"));
    column->addWidget(title);
    auto* limit = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content);
    limit->setObjectName(QStringLiteral("taskDialogTitleLimit"));
    limitOneLineText(*title, *limit);
    column->addWidget(limit);
    column->addWidget(new StyledLabel(QStringLiteral("Due"), &TvlTextTheme::labelLarge, &TvlPalette::text, content));
    auto* due = new TaskDueField(today, content);
    column->addWidget(due);

    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("New task"));
    dialog->setObjectName(QStringLiteral("taskDialog"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(QStringLiteral("taskDialogCancel"));
    // The entry is read when the dialog closes: the dialog hands back only that it was added.
    auto entered = std::make_shared<NewTask>();
    // The shared entry is held by this function and by the finished handler, so it lives until
    // both are gone. The raw title and due pointers are used only after the guard shows that the
    // dialog still exists.
    auto add = [guard, title, due, entered] {
        if (!guard) return;
        entered->title = title->text();
        // With no day chosen, dueAt stays empty instead of holding an invalid date.
        if (due->due().isValid()) entered->dueAt = due->due().startOfDay();
        // The value makes the result valid, which is how the finished handler tells Add from
        // Cancel's plain close().
        guard->close(true);
    };
    dialog->addButton(QStringLiteral("Add"), TvlDialog::Role::primary, add)
        ->setObjectName(QStringLiteral("taskDialogAdd"));
    QObject::connect(title, &QLineEdit::returnPressed, dialog, add);
    // Using the dialog as context ties the connection to its lifetime. An empty callback is
    // allowed and simply drops the entry.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [added = std::move(added), entered](const QVariant& r) {
        if (r.isValid() && added) added(*entered);
    });
    title->setFocus();
    return dialog;
}

}  // namespace tvl
