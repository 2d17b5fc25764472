#pragma once

// One-line texts a user types (a name, an e-mail, a tag) are kept to a length on entry, so a save never fails on a
// table's length check: the field takes no more than the cap, a longer paste is cut without splitting a character,
// and a line beside the field says why while the text is at the cap.

#include <QString>

class QLabel;
class QLineEdit;

namespace tvl {

// The length the tables allow for names and other one-line texts.
constexpr int kOneLineTextCap = 160;

// "160 characters at most."
QString textCapReason(int cap = kOneLineTextCap);

// Holds `field` to `cap` UTF-16 units; `reason` (a label near the field, kept in the layout while hidden) shows
// textCapReason while the text is at the cap and hides again below it.
void capOneLineText(QLineEdit* field, QLabel* reason, int cap = kOneLineTextCap);

}  // namespace tvl
