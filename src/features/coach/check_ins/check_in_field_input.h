#pragma once

// The input for one question of a check-in or intake form, by the question's type: a text field (short text,
// paragraph, number), a slider from 1 to 10, a switch or a row of chips. It keeps no answer of its own: it shows
// the value it is given and reports each change the user makes through valueChanged (a JSON null for a number
// that does not read as one). A text field takes its starting text once and afterwards keeps what is typed.

#include "domain/coaching/check_in_form.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;

namespace tvl {

class ChipGroup;
class SwitchRow;

class CheckInFieldInput final : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const CheckInJson& value)>;

    CheckInFieldInput(CheckInField field, const CheckInJson& value, bool enabled, bool needsAnswer, OnChange onChange,
                      QWidget* parent = nullptr);
    ~CheckInFieldInput() override;

    const CheckInField& field() const { return field_; }
    // Shows `value` on the slider, the switch or the chips (text fields keep what is typed).
    void setValue(const CheckInJson& value);
    // "Needs an answer" under a text or number field; nothing changes on the other inputs.
    void setNeedsAnswer(bool needs);
    void setInputEnabled(bool enabled);
    // Holds a short-text answer to `limit` characters, saying why under the field once it is there.
    void capText(int limit);
    // The control that takes the keyboard focus first.
    QWidget* focusTarget() const;

private:
    void buildTextField(const CheckInJson& value);
    void buildScale(const CheckInJson& value);
    void buildChoices(const CheckInJson& value);
    void report(const CheckInJson& value);
    // The line under a text field: "Needs an answer" when marked, else why the typing stopped at the cap.
    void showMessage();

    CheckInField field_;
    OnChange onChange_;
    QLabel* caption_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* paragraph_ = nullptr;
    QLabel* error_ = nullptr;
    bool needsAnswer_ = false;
    int limit_ = 0;
    QSlider* slider_ = nullptr;
    SwitchRow* switch_ = nullptr;
    ChipGroup* chips_ = nullptr;
    QWidget* chipRow_ = nullptr;
    bool showing_ = false;
};

}  // namespace tvl
