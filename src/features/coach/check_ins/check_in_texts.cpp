/*
 * Turns check-in data into display texts and converts between what is typed, what the inputs hold
 * and what is stored. Stored answers become a map of values by question id, and on submission that
 * map is read back in form order to make labelled answers. The number and scale helpers absorb
 * unusable input by returning nothing or a middle position. The functions keep no state, so they
 * can be called in any order.
 */
#include "features/coach/check_ins/check_in_texts.h"

#include <cmath>

namespace tvl {

QString checkInQuestionCount(int count) {
    // Only 1 takes the singular, so 0 reads "0 questions".
    return QString::number(count) + (count == 1 ? QStringLiteral(" question") : QStringLiteral(" questions"));
}

QString checkInFormSubtitle(int questionCount, CheckInCadence cadence) {
    return checkInQuestionCount(questionCount) + QStringLiteral(" · ") + CheckInCadences::label(cadence);
}

QString checkInFieldSubtitle(const CheckInField& field) {
    QString text = CheckInFieldTypes::label(field.type);
    if (field.required) text += QStringLiteral(" · required");
    return text;
}

QString checkInIntervalText(int days) { return QStringLiteral("Every ") + QString::number(days) + QStringLiteral(" days"); }

QStringList checkInChoicesFrom(const QString& typed) {
    QStringList choices;
    // "Yes, , No,Yes" splits into four pieces, the blank one is dropped, and the result is Yes,
    // No, Yes. A choice can therefore not contain a comma.
    for (const QString& piece : typed.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) choices.append(trimmed);
    }
    return choices;
}

QString checkInStillToAnswer(int count) { return checkInQuestionCount(count) + QStringLiteral(" still to answer."); }

CheckInAnswers checkInAnswersFrom(const CheckInForm& form, const CheckInValues& values) {
    CheckInAnswers answers;
    for (const CheckInField& field : form.fields) {
        const auto found = values.constFind(field.id);
        // A question without a value gets no entry at all, which lets the check for missing
        // required answers see it as unanswered. An empty string is not null and would pass this
        // line.
        if (found == values.constEnd() || found->is_null()) continue;
        answers.set(field.id, CheckInAnswer{field.label, *found});
    }
    return answers;
}

CheckInValues checkInValuesFrom(const CheckInAnswers& answers) {
    CheckInValues values;
    // The map holds one value per id, so a later entry with the same id replaces an earlier one.
    for (const CheckInAnswers::Entry& entry : answers.entries()) values.insert(entry.first, entry.second.value);
    return values;
}

std::optional<double> checkInNumberFrom(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Texts such as "nan" and "inf" convert successfully, so the success flag alone would let them
    // through. The conversion ignores the user's locale: "72.5" gives 72.5, while "72,5" gives
    // nothing.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString checkInValueText(const CheckInJson& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number()) return QString::fromStdString(value.dump());
    // A boolean, a null, a list or an object shows as an empty field.
    return QString();
}

int checkInScalePosition(const CheckInJson& value) {
    if (!value.is_number()) return 5;
    const double v = value.get<double>();
    if (!std::isfinite(v)) return 5;
    // The value is limited before it is rounded, so the result fits the scale and the integer: 0.2
    // gives 1, 7.5 gives 8 and 14 gives 10. The finite check above is needed because limiting
    // would not remove a NaN.
    return static_cast<int>(std::lround(std::clamp(v, 1.0, 10.0)));
}

QString intakeAddLabel(const IntakeContact& contact, bool saving) {
    // Saving is tested first, so the label shows progress even when a name is present.
    if (saving) return QStringLiteral("Saving…");
    if (contact.hasName()) return QStringLiteral("Add ") + contact.name;
    return QStringLiteral("A name is needed to add somebody");
}

QString intakeDraftName() { return QStringLiteral("New client intake"); }

QString intakeDraftDescription() { return QStringLiteral("Asked once, before somebody starts."); }

// Answers are keyed by these ids in checkInAnswersFrom, so changing an id detaches a question from
// answers already held under the old one, while a label can be reworded freely. Just the name and
// the goal are required; the health questions can be left blank.
CheckInForm intakeDraftForm() {
    using T = CheckInFieldType;
    const auto q = [](const char* id, const QString& label, T type, bool required,
                      std::optional<QString> help = std::nullopt) {
        CheckInField field;
        field.id = QString::fromLatin1(id);
        field.label = label;
        field.type = type;
        field.required = required;
        field.help = std::move(help);
        return field;
    };
    CheckInForm form;
    form.fields = {
        q("intake_name", QStringLiteral("Your name"), T::text, true),
        q("intake_email", QStringLiteral("Email"), T::text, false, QStringLiteral("So your coach can reach you.")),
        q("intake_phone", QStringLiteral("Phone"), T::text, false),
        q("intake_goal", QStringLiteral("What do you want to get out of this?"), T::longText, true),
        q("intake_experience", QStringLiteral("How long have you trained, if at all?"), T::longText, false,
          QStringLiteral("Including time away from it. Starting again is not starting over.")),
        q("intake_days", QStringLiteral("How many days a week can you train?"), T::number, false),
        q("intake_injuries", QStringLiteral("Any injuries, past or present?"), T::longText, false,
          QStringLiteral("Your coach needs this before putting you under a bar. It is kept in your record and "
                         "nowhere else.")),
        q("intake_conditions", QStringLiteral("Anything else about your health your coach should know?"), T::longText,
          false,
          QStringLiteral("Conditions, medication, pregnancy, anything a doctor has told you about exercise. Leave "
                         "blank if you would rather discuss it in person.")),
        q("intake_medical_clearance", QStringLiteral("Has a doctor ever told you not to exercise?"), T::yesNo, false),
        q("intake_equipment", QStringLiteral("Where will you train, and with what?"), T::longText, false),
        q("intake_anything_else", QStringLiteral("Anything else?"), T::longText, false),
    };
    return form;
}

}  // namespace tvl
