/*
 * Supplies the shared pieces of the nutrition pages: a clickable card with a title and a status
 * line, a padded column that holds such cards, a page frame without margins of its own, and a
 * one-line text prompt. The card and the prompt report back through a callback handed in by the
 * caller. In the prompt, both buttons only close the dialog; its finished signal then turns the
 * close result into the answer, so a cancelled and a confirmed dialog leave by the same path.
 */
#include "features/nutrition/nutrition_page.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvl {

ListEntryCard::ListEntryCard(ProviderScope& scope, const Names& names, const QString& key, const QString& title,
                             StyledLabel::Style statusStyle, std::function<void(const QString&)> open,
                             QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(names.card);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TvlCard(this);
    card->setClickable(true);
    card->setAccessibleName(title);
    card_ = card;
    outer->addWidget(card);
    row_ = new QHBoxLayout;
    row_->setSpacing(8);
    card->contentLayout()->addLayout(row_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new StyledLabel(title, &TvlTextTheme::titleMedium, &TvlPalette::text, card, names.title));
    // The ellipsis stands in the status line until a subclass writes the real text through
    // status().
    status_ = new StyledLabel(QStringLiteral("\u2026"), statusStyle, &TvlPalette::textMuted, card, names.status);
    texts->addWidget(status_);
    row_->addLayout(texts, 1);
    // The handler owns the callback and a copy of the key, so it does not depend on the
    // constructor's arguments after the card is built.
    connect(card, &TvlCard::clicked, this, [open = std::move(open), key] { open(key); });
}

QWidget* cardColumn(const std::function<void(QWidget* parent, QVBoxLayout* column)>& fill) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The bottom margin keeps the last card clear of the floating button.
    column->setContentsMargins(16, 12, 16, 96);
    column->setSpacing(8);
    fill(content, column);
    // The stretch takes up spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    return content;
}

QString countedWords(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// Pops only while the page is the top one, so a late call cannot remove another page opened above
// it. The depth is tested before top() is asked for.
bool popPageIfTop(QWidget* page, const QVariant& result) {
    PageStack* stack = PageStack::of(page);
    if (!stack || stack->depth() == 0 || stack->top() != page) return false;
    stack->pop(result);
    return true;
}

NutritionPage::NutritionPage(ProviderScope& scope, const QString& name, QWidget* parent)
    : RecordPage(scope, name, QString(), parent, &TvlTextTheme::bodyMedium) {
    appBar()->setObjectName(QStringLiteral("appBar"));
    // Zero margins here keep a column from cardColumn(), which brings its own, from being indented
    // twice.
    setColumnSpacing(QMargins(), 0);
    setMaxContentWidth(QWIDGETSIZE_MAX);
}

namespace {

// Enter in a prompt's field with nothing typed but blanks is not an answer: the dialog stays open for the text,
// where Enter with a text in it answers as the confirming button does.
class BlankEnterFilter final : public QObject {
public:
    // The field is the filter's parent, so the filter is deleted with it and field_ stays valid
    // for as long as events arrive. This is why askForText() does not keep the pointer.
    explicit BlankEnterFilter(QLineEdit* field) : QObject(field), field_(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field_->text().trimmed().isEmpty()) {
                // Returning true ends the event here, before the line edit handles Enter.
                // Key_Enter is the key on the numeric keypad.
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* field_;
};

}  // namespace

void askForText(QWidget* from, const TextPrompt& prompt, std::function<void(std::optional<QString>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(prompt.name + QStringLiteral("Content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(prompt.label, &TvlTextTheme::labelLarge, &TvlPalette::text, content));
    auto* field = new QLineEdit(content);
    field->setObjectName(prompt.name + QStringLiteral("Field"));
    field->setAccessibleName(prompt.label);
    field->setPlaceholderText(prompt.placeholder);
    field->setMaxLength(prompt.maxChars);
    new BlankEnterFilter(field);
    column->addWidget(field);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, prompt.title);
    dialog->setObjectName(prompt.name + QStringLiteral("Dialog"));
    // The buttons hold a QPointer, which turns null once the dialog is destroyed.
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(prompt.name + QStringLiteral("Cancel"));
    // Copied out because the prompt is only borrowed and may be gone by the time the button is
    // clicked.
    const bool trimmed = prompt.trimmed;
    dialog->addButton(prompt.confirmLabel, TvlDialog::Role::primary, [guard, field, trimmed] {
        if (guard) guard->close(trimmed ? field->text().trimmed() : field->text());
    })->setObjectName(prompt.name + QStringLiteral("Confirm"));
    // "Cancel" closes without a value, which arrives as an invalid QVariant and becomes nullopt. A
    // confirmed text is a valid QVariant even when it is empty, so an empty answer stays distinct
    // from none.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer](const QVariant& result) {
        answer(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    field->setFocus();
}

}  // namespace tvl
