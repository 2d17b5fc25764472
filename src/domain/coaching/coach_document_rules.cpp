/*
 * Lists the document categories, turns stored keys into labels, and ties a signature to a body by
 * checksum. The signature check recomputes the digest with the same function, so any edit to the
 * text makes the match fail.
 */
#include "domain/coaching/coach_document_rules.h"

#include <QCryptographicHash>

namespace tvl {

// Built once on the first call; callers get a reference to that one list, which stays valid until
// the program ends.
const QList<std::pair<QString, QString>>& documentCategories() {
    static const QList<std::pair<QString, QString>> categories = {
        {QStringLiteral("contract"), QStringLiteral("Contract")},
        {QStringLiteral("waiver"), QStringLiteral("Waiver")},
        {QStringLiteral("parq"), QStringLiteral("PAR-Q")},
        {QStringLiteral("policy"), QStringLiteral("Policy")},
        {QStringLiteral("welcome"), QStringLiteral("Welcome pack")},
        {QStringLiteral("pricing"), QStringLiteral("Pricing")},
        {QStringLiteral("form"), QStringLiteral("Form")},
        {QStringLiteral("educational"), QStringLiteral("Educational")},
        {QStringLiteral("other"), QStringLiteral("Other")},
    };
    return categories;
}

QString documentCategoryLabel(const std::optional<QString>& category) {
    if (!category) return QStringLiteral("Uncategorised");
    for (const auto& [key, label] : documentCategories())
        if (key == *category) return label;
    return *category;
}

QString documentChecksum(const std::optional<QString>& body) {
    // An absent body and an empty one hash the same zero bytes, so each matches a signature made
    // over the other.
    const QByteArray bytes = body ? body->toUtf8() : QByteArray();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool matchesSignature(const std::optional<QString>& body, const std::optional<QString>& signedHash) {
    // The comparison is case-sensitive, so a stored digest in upper-case digits does not match.
    return signedHash && documentChecksum(body) == *signedHash;
}

}  // namespace tvl
