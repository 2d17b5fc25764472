#pragma once

// Small makers for standard labels: plain text (a label never guesses rich text from a user's data), a text colour,
// and an icon glyph.

#include "platform/ui/text_style.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tvl {

// A label showing `text` as plain text, named `name` when one is given.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {});

// Sets the colour `widget` draws its text in (its palette's window text), leaving the rest of its palette.
void setTextColour(QWidget& widget, const QColor& colour);

// Marks an input field as holding a value that is refused (its border turns to the danger colour), or clears the
// mark; the message that says why goes beside the field.
void setFieldError(QWidget& field, bool error);

// Keeps the line of a message under or beside a field (an error, a hint) whether or not it is shown, so showing
// or hiding the message never moves the field's neighbours: hidden, it still holds at least one line of the small
// body style.
void reserveMessageLine(QLabel& message);

// A px by px label showing the icon glyph named `glyph` in `colour`, at the parent's device pixel ratio.
QLabel* glyphLabel(const QString& glyph, const QColor& colour, int px, QWidget* parent);
// The same in a colour of the applied palette at `px` times the text scale, painted again (and resized) whenever
// the theme or the text scale changes.
QLabel* glyphLabel(const QString& glyph, ColorRole colour, int px, QWidget* parent);

}  // namespace tvl
