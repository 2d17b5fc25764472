#include "domain/coaching/check_in_form.h"

#include <QDate>

#include <string>

namespace tvl {

namespace {

struct CheckInTooDeep {};

std::string checkInUtf8(const QString& text) { return text.toStdString(); }

QString checkInText(const CheckInJson& value) { return QString::fromStdString(value.get<std::string>()); }

// Compact JSON: no blanks between tokens, non-ASCII characters written as themselves, only the quotation mark,
// the backslash and control characters escaped.
QString checkInDump(const CheckInJson& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, CheckInJson::error_handler_t::replace));
}

// The parsed text, or none when it is not JSON or nests deeper than the cap (a stored text may come from a
// restored backup or another program, and a deep [[[[... would otherwise cost a parser's stack).
std::optional<CheckInJson> checkInParse(const QString& text) {
    const std::string bytes = checkInUtf8(text);
    try {
        return CheckInJson::parse(bytes, [](int depth, CheckInJson::parse_event_t, CheckInJson&) {
            if (depth > kCheckInJsonMaxDepth) throw CheckInTooDeep{};
            return true;
        });
    } catch (const nlohmann::json::exception&) {
    } catch (const CheckInTooDeep&) {
    }
    return std::nullopt;
}

// The member's text: empty (or none) when missing or null; a value of another type is a format error.
std::optional<QString> checkInOptionalText(const CheckInJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw CheckInFormatError{};
    return checkInText(*it);
}

}  // namespace

// --- question types, cadences and purposes -------------------------------------------------------------------------

const QList<CheckInFieldType>& CheckInFieldTypes::all() {
    static const QList<CheckInFieldType> types{CheckInFieldType::text,  CheckInFieldType::longText,
                                               CheckInFieldType::number, CheckInFieldType::scale,
                                               CheckInFieldType::yesNo, CheckInFieldType::choice};
    return types;
}

QString CheckInFieldTypes::name(CheckInFieldType type) {
    switch (type) {
        case CheckInFieldType::text: return QStringLiteral("text");
        case CheckInFieldType::longText: return QStringLiteral("longText");
        case CheckInFieldType::number: return QStringLiteral("number");
        case CheckInFieldType::scale: return QStringLiteral("scale");
        case CheckInFieldType::yesNo: return QStringLiteral("yesNo");
        case CheckInFieldType::choice: return QStringLiteral("choice");
    }
    return QStringLiteral("text");
}

QString CheckInFieldTypes::label(CheckInFieldType type) {
    switch (type) {
        case CheckInFieldType::text: return QStringLiteral("Short text");
        case CheckInFieldType::longText: return QStringLiteral("Paragraph");
        case CheckInFieldType::number: return QStringLiteral("Number");
        case CheckInFieldType::scale: return QStringLiteral("Scale of 1 to 10");
        case CheckInFieldType::yesNo: return QStringLiteral("Yes or no");
        case CheckInFieldType::choice: return QStringLiteral("Choose one");
    }
    return QString();
}

CheckInFieldType CheckInFieldTypes::fromKey(const QString& key) {
    for (CheckInFieldType type : all()) {
        if (name(type) == key) return type;
    }
    return CheckInFieldType::text;
}

const QList<CheckInCadence>& CheckInCadences::all() {
    static const QList<CheckInCadence> cadences{CheckInCadence::daily, CheckInCadence::weekly,
                                                CheckInCadence::biweekly, CheckInCadence::monthly,
                                                CheckInCadence::custom};
    return cadences;
}

QString CheckInCadences::name(CheckInCadence cadence) {
    switch (cadence) {
        case CheckInCadence::daily: return QStringLiteral("daily");
        case CheckInCadence::weekly: return QStringLiteral("weekly");
        case CheckInCadence::biweekly: return QStringLiteral("biweekly");
        case CheckInCadence::monthly: return QStringLiteral("monthly");
        case CheckInCadence::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("weekly");
}

QString CheckInCadences::label(CheckInCadence cadence) {
    switch (cadence) {
        case CheckInCadence::daily: return QStringLiteral("Daily");
        case CheckInCadence::weekly: return QStringLiteral("Weekly");
        case CheckInCadence::biweekly: return QStringLiteral("Fortnightly");
        case CheckInCadence::monthly: return QStringLiteral("Monthly");
        case CheckInCadence::custom: return QStringLiteral("Custom");
    }
    return QString();
}

std::optional<int> CheckInCadences::days(CheckInCadence cadence) {
    switch (cadence) {
        case CheckInCadence::daily: return 1;
        case CheckInCadence::weekly: return 7;
        case CheckInCadence::biweekly: return 14;
        case CheckInCadence::monthly: return 30;  // a fixed 30 days, not a calendar month
        case CheckInCadence::custom: return std::nullopt;
    }
    return std::nullopt;
}

CheckInCadence CheckInCadences::fromKey(const std::optional<QString>& key) {
    if (key) {
        for (CheckInCadence cadence : all()) {
            if (name(cadence) == *key) return cadence;
        }
    }
    return CheckInCadence::weekly;
}

QDateTime CheckInCadences::nextAfter(CheckInCadence cadence, const QDateTime& from, std::optional<qint64> customDays) {
    const std::optional<int> own = days(cadence);
    const qint64 step = own ? qint64(*own) : customDays.value_or(7);
    // By the calendar: a date plus whole days, then that date's own local midnight, so neither the time of day of
    // `from` nor a change of summer time in between moves the result off midnight.
    return from.toLocalTime().date().addDays(step).startOfDay();
}

QString FormPurposes::key(FormPurpose purpose) {
    return purpose == FormPurpose::intake ? QStringLiteral("intake") : QStringLiteral("checkIn");
}

QString FormPurposes::label(FormPurpose purpose) {
    return purpose == FormPurpose::intake ? QStringLiteral("New client intake") : QStringLiteral("Check-in");
}

FormPurpose FormPurposes::fromKey(const QString& key) {
    return key == QLatin1String("intake") ? FormPurpose::intake : FormPurpose::checkIn;
}

// --- forms ---------------------------------------------------------------------------------------------------------

CheckInJson CheckInField::toJson() const {
    CheckInJson out = CheckInJson::object();
    out["id"] = checkInUtf8(id);
    out["label"] = checkInUtf8(label);
    out["type"] = checkInUtf8(CheckInFieldTypes::name(type));
    if (required) out["required"] = true;
    if (!options.isEmpty()) {
        CheckInJson list = CheckInJson::array();
        for (const QString& option : options) list.push_back(checkInUtf8(option));
        out["options"] = std::move(list);
    }
    if (help) out["help"] = checkInUtf8(*help);
    return out;
}

CheckInField CheckInField::fromJson(const CheckInJson& object) {
    if (!object.is_object()) throw CheckInFormatError{};
    CheckInField field;
    field.id = checkInOptionalText(object, "id").value_or(QString());
    field.label = checkInOptionalText(object, "label").value_or(QString());
    field.type = CheckInFieldTypes::fromKey(checkInOptionalText(object, "type").value_or(QStringLiteral("text")));
    const auto required = object.find("required");
    field.required = required != object.end() && required->is_boolean() && required->get<bool>();
    const auto options = object.find("options");
    if (options != object.end() && !options->is_null()) {
        if (!options->is_array()) throw CheckInFormatError{};
        for (const CheckInJson& option : *options) {
            if (option.is_string()) field.options.append(checkInText(option));
        }
    }
    field.help = checkInOptionalText(object, "help");
    return field;
}

QString CheckInForm::encode() const {
    CheckInJson out = CheckInJson::array();
    for (const CheckInField& field : fields) out.push_back(field.toJson());
    return checkInDump(out);
}

CheckInForm CheckInForm::decode(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    const std::optional<CheckInJson> parsed = checkInParse(text);
    if (!parsed || !parsed->is_array()) return {};
    CheckInForm form;
    try {
        for (const CheckInJson& element : *parsed) {
            if (element.is_object()) form.fields.append(CheckInField::fromJson(element));
        }
    } catch (const CheckInFormatError&) {
        return {};  // no partial form
    }
    return form;
}

// --- answers -------------------------------------------------------------------------------------------------------

CheckInJson CheckInAnswer::toJson() const {
    CheckInJson out = CheckInJson::object();
    out["label"] = checkInUtf8(label);
    out["value"] = value;
    return out;
}

void CheckInAnswers::set(const QString& id, CheckInAnswer answer) {
    for (Entry& entry : entries_) {
        if (entry.first == id) {
            entry.second = std::move(answer);
            return;
        }
    }
    entries_.append({id, std::move(answer)});
}

const CheckInAnswer* CheckInAnswers::find(const QString& id) const {
    for (const Entry& entry : entries_) {
        if (entry.first == id) return &entry.second;
    }
    return nullptr;
}

QString CheckInAnswers::encode() const {
    CheckInJson out = CheckInJson::object();
    for (const Entry& entry : entries_) out[checkInUtf8(entry.first)] = entry.second.toJson();
    return checkInDump(out);
}

CheckInAnswers CheckInAnswers::decode(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return {};
    const std::optional<CheckInJson> parsed = checkInParse(*text);
    if (!parsed || !parsed->is_object()) return {};
    CheckInAnswers answers;
    try {
        for (const auto& [key, entry] : parsed->items()) {
            if (!entry.is_object()) continue;
            CheckInAnswer answer;
            answer.label = checkInOptionalText(entry, "label").value_or(QString());
            const auto value = entry.find("value");
            if (value != entry.end()) answer.value = *value;
            answers.set(QString::fromStdString(key), std::move(answer));
        }
    } catch (const CheckInFormatError&) {
        return {};
    }
    return answers;
}

QList<CheckInField> CheckInForm::missingRequired(const CheckInAnswers& answers) const {
    QList<CheckInField> missing;
    for (const CheckInField& field : fields) {
        if (!field.required) continue;
        const CheckInAnswer* answer = answers.find(field.id);
        const bool unanswered = !answer || answer->value.is_null() ||
                                (answer->value.is_string() && checkInText(answer->value).trimmed().isEmpty());
        if (unanswered) missing.append(field);
    }
    return missing;
}

IntakeContact contactFromIntake(const CheckInAnswers& answers) {
    const auto textOf = [&answers](const char* id) -> std::optional<QString> {
        const CheckInAnswer* answer = answers.find(QString::fromLatin1(id));
        if (!answer || !answer->value.is_string()) return std::nullopt;
        const QString trimmed = checkInText(answer->value).trimmed();
        if (trimmed.isEmpty()) return std::nullopt;
        return trimmed;
    };
    IntakeContact contact;
    contact.name = textOf("intake_name").value_or(QString());
    contact.email = textOf("intake_email");
    contact.phone = textOf("intake_phone");
    return contact;
}

}  // namespace tvl
