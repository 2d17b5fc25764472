#pragma once

// Small pieces of forms in sheets and dialogs (the medical record, the lab screens, a coach's client page): the date
// and time pickers (the kit's calendar and two number fields in an in-window dialog), labelled text fields, labels
// named for tests, and closing the sheet or dialog a widget sits in.

#include "platform/ui/text_style.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace tvl {

class TvlDialog;

// A one-line field under its label, with an optional help text under it, added to `column`. The field is named
// `name` and takes the label as its accessible name.
QLineEdit* addLabelledField(QVBoxLayout* column, QWidget* parent, const QString& label, const QString& name,
                            const QString& placeholder = {}, const QString& help = {}, QLineEdit* field = nullptr);

// Closes the sheet or dialog that `widget` is shown in with `result`; false when it is in none.
bool closeLayerOf(QWidget* widget, const QVariant& result = {});

// Opens the kit's calendar in a dialog over `from`'s window, limited to `first`..`last` and showing `initial`.
// `picked` runs with the chosen day on OK (or Enter on a day); cancelling runs nothing.
TvlDialog* pickDate(QWidget* from, const QString& title, const QDate& first, const QDate& last, const QDate& initial,
                    std::function<void(QDate)> picked);

// Asks for a time of day (hour 0-23, minute 0-59) in a dialog, starting at `initialMinutes` after midnight.
// `picked` runs with the minutes after midnight on OK; cancelling runs nothing.
TvlDialog* pickTime(QWidget* from, const QString& title, int initialMinutes, std::function<void(int)> picked);

}  // namespace tvl
