#pragma once

// The texts of the check-in and intake screens and the answers they build, apart from their widgets.

#include "domain/coaching/check_in_form.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// What the coach has entered so far, by question id; a missing id or a JSON null is no answer.
using CheckInValues = QHash<QString, CheckInJson>;

// "1 question", "11 questions".
QString checkInQuestionCount(int count);
// A form row of the forms list: "1 question · Weekly".
QString checkInFormSubtitle(int questionCount, CheckInCadence cadence);
// A question row of the builder: the type's label, then " · required" for a question that must be answered.
QString checkInFieldSubtitle(const CheckInField& field);
// "Every 10 days".
QString checkInIntervalText(int days);
// The choices typed for a "Choose one" question: split at every comma, each piece trimmed, empty ones dropped,
// order and repeats kept.
QStringList checkInChoicesFrom(const QString& typed);
// "1 question still to answer.", "3 questions still to answer."
QString checkInStillToAnswer(int count);

// The answers to store: for each question of the form in order whose value is set, its current label and value.
// Values under ids that are no question of the form are left out.
CheckInAnswers checkInAnswersFrom(const CheckInForm& form, const CheckInValues& values);
// The values held by stored answers, their labels dropped.
CheckInValues checkInValuesFrom(const CheckInAnswers& answers);

// A number answer as typed: the text trimmed and read as a real; none for anything that does not read as a finite
// one (empty, a lone minus sign, two decimal points).
std::optional<double> checkInNumberFrom(const QString& typed);
// How a stored value shows in a text or number field: text as it is, a number in its JSON form (3.0 stays 3.0).
QString checkInValueText(const CheckInJson& value);
// Where a scale stands for a value: a number limited to 1..10 and rounded, else 5.
int checkInScalePosition(const CheckInJson& value);

// The label of the intake's add button.
QString intakeAddLabel(const IntakeContact& contact, bool saving);
// The form "Start from the draft" stores, with its name and description.
CheckInForm intakeDraftForm();
QString intakeDraftName();
QString intakeDraftDescription();

}  // namespace tvl
