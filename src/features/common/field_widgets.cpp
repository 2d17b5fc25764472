/*
 * Builds labelled one-line fields and the date and time dialogs, and closes the modal layer around
 * a widget. Both pickers return their dialog and deliver the choice later through a callback. The
 * date picker hands its limits to the kit's calendar, while the time picker builds two number
 * fields with the labelled-field helper and checks them when OK is pressed.
 */
#include "features/common/field_widgets.h"

#include "platform/ui/calendar.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

// A caller may bring its own field, as pickTime() does with a NumberField. Its placeholder is
// replaced as well, by an empty one when none is given.
QLineEdit* addLabelledField(QVBoxLayout* column, QWidget* parent, const QString& label, const QString& name,
                            const QString& placeholder, const QString& help, QLineEdit* field) {
    column->addWidget(new StyledLabel(label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent));
    if (!field) field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setPlaceholderText(placeholder);
    column->addWidget(field);
    if (!help.isEmpty()) {
        column->addWidget(
            new StyledLabel(help, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, parent, name + QStringLiteral("Help")));
    }
    return field;
}

bool closeLayerOf(QWidget* widget, const QVariant& result) {
    // Starts at the widget itself and stops at the nearest layer, so with one layer inside another
    // the inner one closes.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layer = qobject_cast<ModalLayer*>(w)) {
            layer->close(result);
            return true;
        }
    }
    return false;
}

TvlDialog* pickDate(QWidget* from, const QString& title, const QDate& first, const QDate& last, const QDate& initial,
                    std::function<void(QDate)> picked) {
    return showDatePicker(from, {title, first, last, initial}, std::move(picked));
}

TvlDialog* pickTime(QWidget* from, const QString& title, int initialMinutes, std::function<void(int)> picked) {
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto part = [content, row](const QString& label, const QString& name, int value) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* field = new NumberField(NumberField::Mode::integer, content);
        field->setMaxLength(2);
        // Padded to two digits, so 7 shows as "07".
        field->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
        addLabelledField(column, content, label, name, {}, {}, field);
        row->addLayout(column, 1);
        return field;
    };
    // 450 minutes start as "07" and "30". Nothing limits the start value here: 1440 would show
    // hour 24, which OK then refuses.
    NumberField* hour = part(QStringLiteral("Hour (0\u201323)"), QStringLiteral("timePickerHour"), initialMinutes / 60);
    NumberField* minute =
        part(QStringLiteral("Minute (0\u201359)"), QStringLiteral("timePickerMinute"), initialMinutes % 60);
    auto* error = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, content, QStringLiteral("timePickerError"));
    error->hide();
    auto* wrapper = new QWidget();
    auto* wrapperColumn = new QVBoxLayout(wrapper);
    wrapperColumn->setContentsMargins(0, 0, 0, 0);
    wrapperColumn->addWidget(content);
    wrapperColumn->addWidget(error);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(wrapper, title);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    TvlButton* ok = dialog->addButton(
        QStringLiteral("OK"), TvlDialog::Role::primary, [dialog, hour, minute, error, picked = std::move(picked)] {
            const std::optional<double> h = hour->value();
            const std::optional<double> m = minute->value();
            // An empty field has no value and is refused like an hour of 24 or a minute of 60; the
            // dialog stays open with what was typed.
            if (!h || !m || *h > 23 || *m > 59) {
                error->setText(QStringLiteral("Enter an hour from 0 to 23 and a minute from 0 to 59."));
                error->show();
                return;
            }
            // Read before the dialog closes, since the fields belong to it: 7 and 5 give 425.
            const int minutes = static_cast<int>(*h) * 60 + static_cast<int>(*m);
            dialog->close(QVariant(true));
            if (picked) picked(minutes);
        });
    ok->setObjectName(QStringLiteral("timePickerOk"));
    // Enter in either field clicks OK, so it passes the same check as the button.
    for (NumberField* f : {hour, minute}) QObject::connect(f, &QLineEdit::returnPressed, ok, [ok] { ok->click(); });
    return dialog;
}

}  // namespace tvl
