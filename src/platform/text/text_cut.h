#pragma once

#include <QString>

namespace tvl {

// The first `maxUnits` UTF-16 code units of `text`, one fewer when the cut would fall between the two halves of a
// surrogate pair, so no character is split. A shorter text comes back unchanged.
QString leftWithoutSplitting(const QString& text, qsizetype maxUnits);

}  // namespace tvl
