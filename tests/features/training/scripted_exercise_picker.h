#pragma once

// An exercise picker for tests: each pick answers the next scripted list of exercise uuids (none scripted: the user
// left without choosing), on the next turn of the event loop as a real chooser would, and records who asked.

#include "features/training/exercise_picker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

namespace tvl::test {

class ScriptedExercisePicker final : public ExercisePicker {
public:
    void answer(QStringList uuids) { answers_.enqueue(std::move(uuids)); }
    int asked() const { return asked_; }

    void pick(QWidget* from, Answer answer) override {
        ++asked_;
        lastFrom_ = from;
        const QStringList uuids = answers_.isEmpty() ? QStringList() : answers_.dequeue();
        QTimer::singleShot(0, QCoreApplication::instance(), [answer = std::move(answer), uuids] { answer(uuids); });
    }

private:
    QQueue<QStringList> answers_;
    QPointer<QWidget> lastFrom_;
    int asked_ = 0;
};

}  // namespace tvl::test
