#include "data/seed/seed_json.h"

#include "platform/utf8_text.h"

#include <QSet>

#include <cstdint>
#include <limits>

namespace tvl {

void seedMalformed(const QString& library, const QString& where, const QString& problem) {
    throw SeedFormatError(QStringLiteral("The ") + library + QStringLiteral(" is malformed: ") + where +
                          QStringLiteral(": ") + problem);
}

QString seedText(const SeedJson& j) { return textFromUtf8(j.get_ref<const std::string&>()); }

QByteArray readSeedBytes(const ExerciseSeedLoader::AssetReader& reader, const QString& assetPath) {
    try {
        return reader(assetPath);
    } catch (const SeedReadError&) {
        throw;
    } catch (const std::exception& e) {
        // Any reader's failure is the same failure to the caller: the packaged file is not there to install.
        throw SeedReadError(QString::fromUtf8(e.what()));
    }
}

SeedJson parseSeedDocument(const QByteArray& bytes, const QString& library) {
    SeedJson document;
    try {
        document = SeedJson::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const SeedJson::exception& e) {
        throw SeedFormatError(QStringLiteral("The ") + library + QStringLiteral(" is not valid JSON: ") +
                              QString::fromUtf8(e.what()));
    }
    if (!document.is_object()) seedMalformed(library, QStringLiteral("the document"), QStringLiteral("expected an object"));
    return document;
}

Entry::Entry(const SeedJson& json, QString where, QString library)
    : json_(&json), where_(std::move(where)), library_(std::move(library)) {
    if (!json.is_object()) seedMalformed(library_, where_, QStringLiteral("expected an object"));
}

const SeedJson* Entry::get(const char* key) const {
    const auto it = json_->find(key);
    if (it == json_->end() || it->is_null()) return nullptr;
    return &*it;
}

QString Entry::requiredText(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) missing(key);
    if (!v->is_string()) wrongType(key, "a text");
    return seedText(*v);
}

std::optional<QString> Entry::optionalText(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a text");
    return seedText(*v);
}

qint64 Entry::optionalInteger(const char* key, qint64 fallback) const {
    const SeedJson* v = get(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) wrongType(key, "an integer");
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        wrongType(key, "an integer in range");
    return v->get<qint64>();
}

std::optional<double> Entry::optionalNumber(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(key, "a number");
    return v->get<double>();
}

double Entry::requiredNumber(const char* key) const {
    const std::optional<double> v = optionalNumber(key);
    if (!v) missing(key);
    return *v;
}

bool Entry::optionalBool(const char* key, bool fallback) const {
    const SeedJson* v = get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) wrongType(key, "true or false");
    return v->get<bool>();
}

QStringList Entry::optionalTexts(const char* key) const {
    QStringList out;
    const SeedJson* v = get(key);
    if (!v) return out;
    if (!v->is_array()) wrongType(key, "a list of texts");
    for (const SeedJson& item : *v) {
        if (!item.is_string()) wrongType(key, "a list of texts");
        out.append(seedText(item));
    }
    return out;
}

QList<Entry> Entry::optionalObjects(const char* key) const {
    QList<Entry> out;
    const SeedJson* v = get(key);
    if (!v) return out;
    if (!v->is_array()) wrongType(key, "a list of objects");
    int i = 0;
    for (const SeedJson& item : *v) {
        if (!item.is_object()) wrongType(key, "a list of objects");
        out.append(Entry(item, where_ + QStringLiteral(".") + QLatin1String(key) + QStringLiteral("[%1]").arg(i++),
                         library_));
    }
    return out;
}

std::optional<Entry> Entry::optionalObject(const char* key) const {
    const SeedJson* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_object()) wrongType(key, "an object");
    return Entry(*v, where_ + QStringLiteral(".") + QLatin1String(key), library_);
}

void Entry::missing(const char* key) const {
    seedMalformed(library_, where_, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
}

void Entry::wrongType(const char* key, const char* expected) const {
    seedMalformed(library_, where_, QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

QList<Entry> requiredSection(const Entry& top, const char* key) {
    if (!top.get(key)) top.missing(key);
    QList<Entry> out;
    const SeedJson& list = *top.get(key);
    if (!list.is_array()) top.wrongType(key, "a list of objects");
    int i = 0;
    for (const SeedJson& item : list) {
        if (!item.is_object()) top.wrongType(key, "a list of objects");
        out.append(Entry(item, QLatin1String(key) + QStringLiteral("[%1]").arg(i++), top.libraryName()));
    }
    return out;
}

const SeedJson& optionalSection(const Entry& top, const char* key) {
    static const SeedJson empty = SeedJson::object();
    const SeedJson* v = top.get(key);
    if (!v) return empty;
    if (!v->is_object()) top.wrongType(key, "an object");
    return *v;
}

namespace {

// Reads the document only as far as its first member. The packaged file begins with "libraryVersion", so a start
// that finds that version installed needs nothing else from the file; anything else (another first member, a
// version that is not a text, text that is not JSON) gives none, and the whole document is read as usual.
class LeadingVersion final : public nlohmann::json_sax<SeedJson> {
public:
    std::optional<QString> version;

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool string(string_t& value) override {
        if (sawKey_) version = textFromUtf8(value);
        return false;
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        // Only the document itself may open an object before the first member.
        if (opened_) return false;
        opened_ = true;
        return true;
    }
    bool key(string_t& name) override {
        sawKey_ = name == "libraryVersion";
        return sawKey_;
    }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool opened_ = false;
    bool sawKey_ = false;
};

}  // namespace

std::optional<QString> seedLeadingVersion(const QByteArray& bytes) {
    LeadingVersion reader;
    SeedJson::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader, SeedJson::input_format_t::json, false);
    return reader.version;
}

QString seedLibraryVersion(const Entry& top) {
    return top.optionalText("libraryVersion").value_or(QStringLiteral("0"));
}

QString alreadyInstalledReason(const QString& version) {
    return QStringLiteral("version ") + version + QStringLiteral(" already installed");
}

QStringList distinct(const QStringList& items) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& item : items)
        if (!seen.contains(item)) {
            seen.insert(item);
            out.append(item);
        }
    return out;
}

}  // namespace tvl
