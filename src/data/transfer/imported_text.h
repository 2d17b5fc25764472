#pragma once

// Control characters in texts read from outside files. They are invisible, have no place in a name or a note,
// and some mean something to this program: U+001F separates the items of a stored set, so an imported item
// holding it would come back as two.

#include <QString>

namespace tvl {

// Whether a text may run over several lines.
enum class TextLines { one, several };

// `text` without control characters (the C0 range U+0000 to U+001F, DEL U+007F and the C1 range U+0080 to
// U+009F). Tab, line feed and carriage return are ordinary white space: a text of several lines (a description, an
// address, notes) keeps them, a one-line text (a name, a key, a set item) gets a space for each, so words stay
// apart and trimming can take them off the ends. Every other control character is dropped.
QString withoutControlCharacters(const QString& text, TextLines lines);

}  // namespace tvl
