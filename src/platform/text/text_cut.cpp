/*
 * Cuts text to a UTF-16 length, treating a negative limit as zero and keeping surrogate pairs
 * whole.
 */
#include "platform/text/text_cut.h"

namespace tvl {

QString leftWithoutSplitting(const QString& text, qsizetype maxUnits) {
    if (maxUnits < 0) maxUnits = 0;
    if (text.size() <= maxUnits) return text;
    // The size check above makes at(maxUnits) a valid index.
    if (maxUnits > 0 && text.at(maxUnits - 1).isHighSurrogate() && text.at(maxUnits).isLowSurrogate()) --maxUnits;
    return text.left(maxUnits);
}

}  // namespace tvl
