#pragma once

// What the tool pages share: the page itself (an app bar with a back arrow over a scrolling column), the
// labelled number field with its unit and its note, the tinted note box, the rows of choice chips, and the rules
// by which typed text reads as a number.

#include "features/common/record_page.h"
#include "platform/ui/button.h"
#include "platform/ui/text_style.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ChipGroup;

// A typed decimal, trimmed: digits with at most one point. None for an empty text, a lone point, two points or a
// number too large to be finite.
std::optional<double> readDecimal(const QString& text);
// A typed whole number, trimmed: digits only. None for an empty text, anything else or a number too large.
std::optional<qint64> readWhole(const QString& text);

class ToolField;

// The plausible span of one kind of figure, in the unit its field shows, with why nothing outside it is taken.
struct ToolRange {
    double min;
    double max;
    QString why;  // "the span of adult heights"
};
// The field's number when it lies in `range`; otherwise none, with the note beside the field saying the span and
// why ("Enter 50 to 272 cm: the span of adult heights."). Empty or unreadable text gives none and leaves the note
// as it was.
std::optional<double> readWithin(ToolField& field, const ToolRange& range);

// A full page opened from the tools list, on the record page frame with its content shown from the start. Its
// back arrow and Escape go back to the list; the column scrolls, keeps 16 pixels of padding and a readable measure
// on a wide window.
class ToolPage : public RecordPage {
public:
    ToolPage(ProviderScope& scope, const QString& title, const QString& objectName, QWidget* parent = nullptr);

protected:
    // Back to the page underneath.
    void goBack();

    void keyPressEvent(QKeyEvent* event) override;
};

// A one-line number entry: a label above, the unit inside at the right, and a note under it that says why the
// value cannot be used (or, in a muted tone, what the field is for). Typing lets through only digits, and the
// decimal point when it is a decimal field.
class ToolField final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { decimal, whole };
    enum class NoteTone { muted, warning };

    ToolField(const QString& label, Kind kind, const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    QString label() const;
    // The unit shown after the number ("kg"); empty shows none.
    void setUnit(const QString& unit);
    QString unit() const { return unit_; }
    // An empty note hides the line.
    void setNote(const QString& note, NoteTone tone = NoteTone::muted);
    QString note() const;

Q_SIGNALS:
    // The user changed the text.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeUnit();

    QLabel* label_;
    QLineEdit* edit_;
    QLabel* unitLabel_;
    QLabel* note_;
    QString unit_;
};

// A message in a box tinted with its tone: the tone at 12 % fill and 40 % border, text in small body type.
class NoteBox final : public QFrame {
public:
    NoteBox(ColorRole tone, const QString& objectName, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setTone(ColorRole tone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    ColorRole tone_;
};

// A thin bar with rounded ends showing a share from 0 to 1, filled in a colour of the theme over the sunken tone.
class ShareBar final : public QWidget {
public:
    ShareBar(int heightPx, const QString& objectName, QWidget* parent = nullptr);
    // Clamped to 0..1; NaN counts as 0.
    void setValue(double share);
    double value() const { return value_; }
    void setFill(ColorRole fill);
    ColorRole fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    ColorRole fill_ = &TvlPalette::accent;
};

// A wrapping row of choice chips without check marks, one selected; `onChoose` gets the index of a tapped chip
// (the selected one included). Chips are named `<namePrefix><index>`.
ChipGroup* addChoiceChips(QBoxLayout* column, const QStringList& labels, const QString& namePrefix,
                          std::function<void(int)> onChoose, QWidget* parent);

// A button of the kit with a glyph of the icon font (`glyph` may be empty) and an object name.
TvlButton* toolButton(const QString& text, TvlButton::Variant variant, const QString& glyph,
                      const QString& objectName, QWidget* parent);

// A small letter-spaced heading in capitals.
QLabel* toolHeading(const QString& text, QWidget* parent);
}  // namespace tvl
