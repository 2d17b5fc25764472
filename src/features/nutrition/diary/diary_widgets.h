#pragma once

// What the diary's screens and sheets share: the figure field with its unit and its refusal note, the texts the
// diary writes numbers, weights and dates in, and a few small makers.

#include "domain/units/units.h"
#include "platform/ui/button.h"
#include "platform/ui/text_style.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

class QLineEdit;
class QVBoxLayout;

namespace tvl {

class BottomSheet;
class NumberField;

// A whole number without decimals ("2"), any other number as its shortest text that reads back the same ("1.5").
QString figureText(double value);
// figureText of the value, the empty text for none.
QString figureText(std::optional<double> value);
// Grams as the user's units show them: "150 g" (rounded) or "5.3 oz" (one decimal).
QString weightText(double grams, UnitSystem units);
// A whole number rounded half away from zero, as text.
QString roundedText(double value);
// The note beside a figure field for more than `largest` `unit` (a whole number, grouped in thousands) in one
// entry of the diary: "At most 100 servings in one entry; more is surely a slip of the keyboard."
QString perEntryLimitText(double largest, const QString& unit);

// A one-line figure entry: a caption above (none when empty), the unit at the right, and under it a note saying
// why the typed text is refused. Only digits and one "." (none for a whole-number field) can be typed and the text
// is capped in length; text set past that filter is checked as text before it is read, so nothing unreadable or
// non-finite reaches a conversion. A value above the field's largest is refused with a note and reads as no value.
class FigureField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxChars = 9;

    struct Reading {
        bool ok = true;               // false: refused, the note is shown
        std::optional<double> value;  // none for an empty field
    };

    FigureField(const QString& caption, const QString& unit, double largest, const QString& objectName,
                QWidget* parent = nullptr);

    NumberField* edit() const { return edit_; }
    QLabel* noteLabel() const { return note_; }
    QString text() const;
    void setText(const QString& text);
    void setUnit(const QString& unit);
    void setCaption(const QString& caption);
    QString caption() const;
    // The largest value taken, and the note shown for a larger one (empty: "At most" and the figure).
    void setLargest(double largest, const QString& reason = {});
    // Whole numbers only; the text may be at most `chars` characters.
    void setWholeOnly(bool wholeOnly);
    void setMaxChars(int chars);
    // The typed number: none for an empty or refused text, or a lone ".".
    std::optional<double> value() const;
    // Checks the text now, shows or clears the note, and says whether it is accepted and what it reads as.
    Reading read();
    // Whether the text is refused (a note is shown).
    bool isRefused() const;
    QString note() const;

Q_SIGNALS:
    void edited();

private:
    void check();
    // The note for the text as it stands; empty when it is accepted.
    QString problem() const;

    QLabel* caption_;
    NumberField* edit_;
    QLabel* unit_;
    QLabel* note_;
    double largest_;
    QString largestReason_;
    bool wholeOnly_ = false;
    int maxChars_ = maxChars;
};

// A kit button with an optional glyph and a name.
TvlButton* diaryButton(const QString& text, TvlButton::Variant variant, const QString& objectName, QWidget* parent,
                       const QString& glyph = {});
// Shows `content` as a bottom sheet of the window `context` is in; the content closes it through closeSheetOf.
BottomSheet* showDiarySheet(QWidget* context, QWidget* content);
// Closes the bottom sheet `content` is shown in (nothing when it is not in one).
void closeSheetOf(QWidget* content, const QVariant& result = {});
// The column every diary sheet lays its content in.
QVBoxLayout* diarySheetColumn(QWidget* sheet);
// Enter in any of `fields` presses `button` when it is enabled.
void enterPresses(const QList<QLineEdit*>& fields, TvlButton* button);

}  // namespace tvl
