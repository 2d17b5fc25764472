/*
 * Writes a feedback payload as an indented JSON document and reads one back, from text or from a
 * file. Encoding uses ordered JSON, so members keep the order they are added in. Decoding refuses
 * on size, readability, format name, version and item list, in that order, and only then fills the
 * payload, where an unusable text or time is dropped or replaced instead of refused. The file
 * methods add the disk limit and the UTF-8 conversion around encode and decode.
 */
#include "data/transfer/feedback_package.h"

#include "platform/text/text_cut.h"
#include "platform/utf8_text.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tvl {

namespace {

using Json = nlohmann::ordered_json;

// Thrown by the parser callback to stop at once. It is not a JSON library exception, so decode
// needs a separate handler for it.
struct FeedbackTooDeep {};

const QString& feedbackTooLarge() {
    static const QString message =
        QStringLiteral("That file is far larger than a feedback package should be, so it was not opened.");
    return message;
}

// Null means the key is missing. The pointer leads into the document and must not outlive it.
const Json* feedbackMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The text rule: text only, trimmed, cut to the length limit (trimmed again, so the cut leaves no blank at the end
// and reading the encoding back gives the same text); empty or anything but text gives none.
std::optional<QString> feedbackText(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = leftWithoutSplitting(textFromUtf8(value->get_ref<const std::string&>()).trimmed(),
                                              FeedbackPayload::kMaxTextLength)
                             .trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The time rule: an integer from 0 to the first instant of 2100, UTC, as a local time; anything else is `now`.
QDateTime feedbackTime(const Json* value, const QDateTime& now) {
    if (value && value->is_number_integer()) {
        // The library keeps the non-negative integers it parses as unsigned. Comparing those as
        // unsigned matters for huge values: 18446744073709551615 read as signed would be -1.
        const bool inRange = value->is_number_unsigned()
                                 ? value->get<quint64>() <= quint64(FeedbackPayload::kLatestMs)
                                 : value->get<qint64>() >= 0 && value->get<qint64>() <= FeedbackPayload::kLatestMs;
        if (inRange) return QDateTime::fromMSecsSinceEpoch(value->get<qint64>());
    }
    return now.toLocalTime();
}

std::string feedbackUtf8(const QString& s) { return s.toStdString(); }

}  // namespace

Json FeedbackItem::toJson() const {
    Json out = Json::object();
    out["kind"] = feedbackUtf8(kind);
    out["body"] = feedbackUtf8(body);
    if (label) out["label"] = feedbackUtf8(*label);
    return out;
}

QString FeedbackPayload::encode() const {
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["formatVersion"] = kFormatVersion;
    doc["generatedAt"] = generatedAt.toMSecsSinceEpoch();
    doc["feedbackDate"] = feedbackDate.toMSecsSinceEpoch();
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        {"coachName", &coachName}, {"coachBusiness", &coachBusiness}, {"clientName", &clientName}, {"title", &title},
        {"summary", &summary},
    };
    for (const auto& [key, value] : texts)
        if (*value) doc[key] = feedbackUtf8(**value);
    Json list = Json::array();
    for (const FeedbackItem& item : items)
        list.push_back(item.toJson());
    doc["items"] = std::move(list);
    // Characters beyond ASCII are written unescaped, and a byte sequence that is not valid UTF-8
    // is replaced instead of making dump throw.
    return textFromUtf8(doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

FeedbackPayload FeedbackPayload::decode(const QString& text, const QDateTime& now) {
    if (text.size() > kMaxCharacters) throw FeedbackFormatException(feedbackTooLarge());
    Json doc;
    try {
        const QByteArray bytes = text.toUtf8();
        // The callback throws while the parser is still going down, so the rest of a too deep
        // document is not built. Returning true keeps the value.
        doc = Json::parse(bytes.constBegin(), bytes.constEnd(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw FeedbackTooDeep{};
            return true;
        });
    } catch (const nlohmann::json::exception&) {
        throw FeedbackFormatException(
            QStringLiteral("That file is not a feedback package \u2014 it is not readable as one."));
    } catch (const FeedbackTooDeep&) {
        throw FeedbackFormatException(
            QStringLiteral("That file is not a feedback package \u2014 it is not readable as one."));
    }
    if (!doc.is_object()) throw FeedbackFormatException(QStringLiteral("That file is not a feedback package."));
    const Json* format = feedbackMember(doc, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        throw FeedbackFormatException(QStringLiteral("That file is not a Tarvolin feedback package."));
    const Json* version = feedbackMember(doc, "formatVersion");
    if (!version || !version->is_number_integer())
        throw FeedbackFormatException(QStringLiteral("That package does not say which version of the format it uses."));
    // Tested before the item list is looked at, so a newer package gets the update message
    // whatever shape its items have.
    const bool newer = version->is_number_unsigned() ? version->get<quint64>() > quint64(kFormatVersion)
                                                     : version->get<qint64>() > kFormatVersion;
    if (newer)
        throw FeedbackFormatException(
            QStringLiteral("That package was written by a newer version of Tarvolin (format ") +
            QString::fromStdString(version->dump()) + QStringLiteral(", this build reads ") +
            QString::number(kFormatVersion) +
            QStringLiteral("). Update and try again \u2014 it has not been imported, and nothing was changed."));
    const Json* items = feedbackMember(doc, "items");
    if (!items || !items->is_array())
        throw FeedbackFormatException(QStringLiteral("That package has no feedback in it."));
    // Counts raw entries, before unusable ones are skipped: 501 entries are refused even if some
    // have no body. An empty list is accepted.
    if (items->size() > size_t(kMaxItems))
        throw FeedbackFormatException(
            QStringLiteral("That package holds more items than a feedback package can, so it was not opened."));

    FeedbackPayload payload;
    for (const Json& item : *items) {
        // An entry that is not an object or has no usable body is skipped without a message, which
        // keeps the rule that a decoded body is never empty.
        if (!item.is_object()) continue;
        const std::optional<QString> body = feedbackText(feedbackMember(item, "body"));
        if (!body) continue;
        payload.items << FeedbackItem{feedbackText(feedbackMember(item, "kind")).value_or(QStringLiteral("comment")),
                                      *body, feedbackText(feedbackMember(item, "label"))};
    }
    payload.generatedAt = feedbackTime(feedbackMember(doc, "generatedAt"), now);
    payload.feedbackDate = feedbackTime(feedbackMember(doc, "feedbackDate"), now);
    payload.coachName = feedbackText(feedbackMember(doc, "coachName"));
    payload.coachBusiness = feedbackText(feedbackMember(doc, "coachBusiness"));
    payload.clientName = feedbackText(feedbackMember(doc, "clientName"));
    payload.title = feedbackText(feedbackMember(doc, "title"));
    payload.summary = feedbackText(feedbackMember(doc, "summary"));
    return payload;
}

FeedbackPayload FeedbackPayload::readFile(const QString& path, const QDateTime& now) {
    const QFileInfo info(path);
    // The limit is 3 * 4194304 + 3 = 12582915 bytes. A smaller file can still be refused by
    // decode, which counts characters: 5000000 ASCII bytes pass here but exceed 4194304 units.
    if (info.exists() && info.size() > kMaxFileBytes) throw FeedbackFormatException(feedbackTooLarge());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(file.errorString());
    // At most one byte past the limit, in case the file grew after its size was read.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) throw TvlError(file.errorString());
    if (bytes.size() > kMaxFileBytes) throw FeedbackFormatException(feedbackTooLarge());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Storing the result in a QString is what runs the conversion, so hasError has to be asked
    // afterwards. The decoder also drops a leading byte-order mark.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw TvlError(QStringLiteral("it is not UTF-8 text"));
    return decode(text, now);
}

void FeedbackPayload::writeFile(const QString& path) const {
    const QByteArray bytes = encode().toUtf8();
    QSaveFile file(path);
    // The conditions run left to right: commit, which puts the new file in place of the old, is
    // reached only after a complete write. Until then the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TvlError(file.errorString());
}

// For example, "Élan - B" loses the accented letter, its first blank becomes a hyphen, and the
// typed hyphen and second blank are dropped as repeats, which leaves "lan-B" before the date.
QString feedbackFileName(const std::optional<QString>& clientName, QDate date) {
    const QString source = clientName ? *clientName : QStringLiteral("feedback");
    QString name;
    name.reserve(source.size());
    for (const QChar c : source) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                          u == u' ' || u == u'_' || u == u'-';
        if (!kept) continue;
        // Blanks become hyphens, and a run of hyphens (from blanks or typed) becomes one.
        const QChar out = u == u' ' ? QChar(u'-') : c;
        if (out == QChar(u'-') && name.endsWith(QChar(u'-'))) continue;
        name.append(out);
    }
    if (name.isEmpty()) name = QStringLiteral("feedback");
    // Only ASCII is left here, so the cut cannot split a surrogate pair. The date and extension
    // come on top of the 60 characters.
    name.truncate(60);
    return name + QLatin1Char('-') + QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(".tvlfeedback");
}

}  // namespace tvl
