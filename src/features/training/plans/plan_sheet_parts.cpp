/*
 * Draws a themed divider line and runs a dialog that asks for one name. The dialog can end by its
 * confirm button, Enter, Cancel or dismissal, and all of these go through one closure that closes
 * it and answers the caller a single time.
 */
#include "features/training/plans/plan_sheet_parts.h"

#include "platform/ui/enter_filter.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

SheetDivider::SheetDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(9);
    // The colour is read from the palette at each paint, so a repaint is all a theme change needs.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void SheetDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With a height of 9 the line sits at row 4, leaving four rows clear on either side.
    painter.fillRect(QRect(0, height() / 2, width(), 1), ThemeHost::instance().palette().border);
}

TvlDialog* askForName(QWidget* anchor, const NameRequest& request,
                      std::function<void(std::optional<QString>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("nameDialogContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!request.label.isEmpty()) {
        column->addWidget(new StyledLabel(request.label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, content));
    }
    auto* field = new QLineEdit(request.initial, content);
    field->setObjectName(QStringLiteral("nameField"));
    field->setPlaceholderText(request.hint);
    // Without a visible label the title names the field for screen readers.
    field->setAccessibleName(request.label.isEmpty() ? request.title : request.label);
    field->setMinimumWidth(320);
    column->addWidget(field);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, request.title);
    QPointer<TvlDialog> guard(dialog);
    auto answered = std::make_shared<bool>(false);
    auto reply = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(answer));
    auto finish = [guard, answered, reply](std::optional<QString> value) {
        // Closing can emit finished and come back in here, so the flag is set first; otherwise
        // nullopt could be answered ahead of the typed name.
        if (*answered) return;
        *answered = true;
        if (guard) guard->close();
        (*reply)(std::move(value));
    };
    QObject::connect(dialog, &ModalLayer::finished, dialog, [finish](const QVariant&) { finish(std::nullopt); });
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); });
    dialog->addButton(request.confirm, TvlDialog::Role::primary,
                      [finish, field] { finish(field->text().trimmed()); });
    // Enter answers exactly as the confirm button does, with the trimmed text, which may be empty.
    field->installEventFilter(new EnterFilter(field, [finish, field] { finish(field->text().trimmed()); }));
    field->setFocus(Qt::OtherFocusReason);
    if (request.selectAll) {
        field->selectAll();
    } else {
        field->setCursorPosition(static_cast<int>(field->text().size()));
    }
    return dialog;
}

}  // namespace tvl
