#pragma once

// The cap on one-line texts a user types (names, titles): the field takes no more than the limit, and once the text
// reaches it the message beside the field says why the typing stopped, so nothing is cut off without a word.

#include <QString>

class QLabel;
class QLineEdit;

namespace tvl {

// What the database holds in a name; one-line texts are held to the same.
constexpr int kOneLineTextLimit = 160;

// "Up to 160 characters."
QString oneLineLimitText(int limit = kOneLineTextLimit);

// Caps `field` at `limit` characters. `message` (under or beside the field, its line kept by reserveMessageLine)
// shows oneLineLimitText while the text is at the limit and is hidden otherwise.
void limitOneLineText(QLineEdit& field, QLabel& message, int limit = kOneLineTextLimit);

}  // namespace tvl
