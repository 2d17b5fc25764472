#pragma once

// The categories of the coach's documents and the checksum that ties a signature to the text as it was signed.
// The signature record is local and is not an electronic signature in any legal sense.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

// Key and label of every category, in the order they are offered.
const QList<std::pair<QString, QString>>& documentCategories();
// "Uncategorised" for none, the label of a known key, any other text unchanged.
QString documentCategoryLabel(const std::optional<QString>& category);

// The SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits; an absent body counts as empty text.
QString documentChecksum(const std::optional<QString>& body);
// Whether the current body is the text that was signed: its checksum equals the stored one. An absent stored
// checksum never matches.
bool matchesSignature(const std::optional<QString>& body, const std::optional<QString>& signedHash);

}  // namespace tvl
