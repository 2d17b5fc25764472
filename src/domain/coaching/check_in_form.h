#pragma once

// Check-in and intake forms and the answers given to them, as plain values, with the two stored texts: a form's
// questions (`fields_json`) and a client's answers (`answers_json`). Both are compact JSON in a fixed key order;
// reading never fails: damaged text reads as an empty form or as no answers.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace tvl {

// Key order and the difference between 3 and 3.0 matter to the stored texts.
using CheckInJson = nlohmann::ordered_json;

// How a question is answered, in the order the form builder lists them.
enum class CheckInFieldType { text, longText, number, scale, yesNo, choice };

struct CheckInFieldTypes {
    static const QList<CheckInFieldType>& all();
    static QString name(CheckInFieldType type);
    static QString label(CheckInFieldType type);
    // The type of that exact name; any other text is `text`.
    static CheckInFieldType fromKey(const QString& key);
};

// How often a check-in form is sent.
enum class CheckInCadence { daily, weekly, biweekly, monthly, custom };

struct CheckInCadences {
    static const QList<CheckInCadence>& all();
    static QString name(CheckInCadence cadence);
    static QString label(CheckInCadence cadence);
    // Days between two sendings; none for custom (the form's own interval counts).
    static std::optional<int> days(CheckInCadence cadence);
    // The cadence of that exact name; any other text, or none, is weekly.
    static CheckInCadence fromKey(const std::optional<QString>& key);
    // Local midnight of the local date of `from` plus the cadence's days (custom: `customDays`, else 7), carried
    // through the calendar: the time of day of `from` and any change of summer time in between play no part.
    static QDateTime nextAfter(CheckInCadence cadence, const QDateTime& from, std::optional<qint64> customDays);
};

// What a form is for.
enum class FormPurpose { checkIn, intake };

struct FormPurposes {
    static QString key(FormPurpose purpose);
    static QString label(FormPurpose purpose);
    // The purpose of that key; any other text is checkIn (the column's default).
    static FormPurpose fromKey(const QString& key);
};

// One question of a form.
struct CheckInField {
    QString id{};
    QString label{};
    CheckInFieldType type = CheckInFieldType::text;
    bool required = false;
    QStringList options{};
    std::optional<QString> help = std::nullopt;

    CheckInJson toJson() const;
    // Throws CheckInFormatError for a present value of the wrong JSON type.
    static CheckInField fromJson(const CheckInJson& object);

    bool operator==(const CheckInField&) const = default;
};

// A stored text that cannot be read; only the readers here see it.
struct CheckInFormatError {};

class CheckInAnswers;

// A form: its questions in order.
struct CheckInForm {
    QList<CheckInField> fields;

    bool isEmpty() const { return fields.isEmpty(); }
    // Required questions without an answer, with a null one or with blank text, in form order. Any other value
    // (0, false, a list) is an answer.
    QList<CheckInField> missingRequired(const CheckInAnswers& answers) const;
    QString encode() const;
    // The form held by a `fields_json` text; the empty form for anything that is not a readable array of questions.
    static CheckInForm decode(const QString& text);

    bool operator==(const CheckInForm&) const = default;
};

// One answer: the question's label when it was answered, and the value (JSON null for none).
struct CheckInAnswer {
    QString label;
    CheckInJson value;

    CheckInJson toJson() const;
    bool operator==(const CheckInAnswer&) const = default;
};

// Answers by question id, in the order they were added.
class CheckInAnswers {
public:
    using Entry = std::pair<QString, CheckInAnswer>;

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Adds the answer at the end, or replaces the one under the same id in its place.
    void set(const QString& id, CheckInAnswer answer);
    const CheckInAnswer* find(const QString& id) const;

    QString encode() const;
    // The answers held by an `answers_json` text; none for anything that is not a readable object of answers.
    static CheckInAnswers decode(const std::optional<QString>& text);

    bool operator==(const CheckInAnswers&) const = default;

private:
    QList<Entry> entries_;
};

// The contact details an intake form gives a new client.
struct IntakeContact {
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;

    bool hasName() const { return !name.trimmed().isEmpty(); }
    bool operator==(const IntakeContact&) const = default;
};

IntakeContact contactFromIntake(const CheckInAnswers& answers);

// Stored JSON texts read from the database are parsed with this nesting cap.
inline constexpr int kCheckInJsonMaxDepth = 32;

}  // namespace tvl
