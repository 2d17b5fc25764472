#pragma once

// The "New task" dialog of the coach's to-do list: what needs doing and an optional due date.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

class TvlDialog;

struct NewTask {
    QString title;                   // exactly as typed
    std::optional<QDateTime> dueAt;  // the local midnight of the chosen day
};

// Opens the dialog over `from`'s window; the date picker opens on `today` until a day is chosen. "Add" (always
// enabled, and Enter) closes it and hands `added` what was entered, blank or not; Cancel and Escape hand nothing.
TvlDialog* showNewTaskDialog(QWidget* from, QDate today, std::function<void(const NewTask&)> added);

}  // namespace tvl
