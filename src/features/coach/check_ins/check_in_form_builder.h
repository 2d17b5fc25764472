#pragma once

// Writing one form, of either purpose: its name, for a check-in form how often it is sent, and its ordered
// questions, each added or changed in the question dialog. Nothing is stored until Save; leaving any other way
// drops the edits. Closes itself after a successful save or delete.

#include "coaching_tables.g.h"
#include "domain/coaching/check_in_form.h"
#include "features/coach/check_ins/check_in_page.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace tvl {

class TvlButton;
class TvlDialog;

class CheckInFormBuilderScreen final : public CheckInPage {
    Q_OBJECT
public:
    CheckInFormBuilderScreen(ProviderScope& scope, std::optional<CheckInTemplate> form, FormPurpose purpose,
                             QWidget* parent = nullptr);
    ~CheckInFormBuilderScreen() override;

    const QList<CheckInField>& fields() const { return fields_; }
    CheckInCadence cadence() const { return cadence_; }
    int customDays() const { return customDays_; }
    QLineEdit* nameField() const { return name_; }

protected:
    void rebuild() override {}

private:
    void addQuestion();
    void editQuestion(int index);
    void moveQuestion(int from, int to);
    void removeQuestion(int index);
    void showQuestions();
    void showCadence();
    void save();
    void deleteForm();

    std::optional<CheckInTemplate> form_;
    FormPurpose purpose_;
    QList<CheckInField> fields_;
    CheckInCadence cadence_ = CheckInCadence::weekly;
    int customDays_ = 10;

    QLineEdit* name_ = nullptr;
    QComboBox* cadenceBox_ = nullptr;
    QWidget* interval_ = nullptr;
    QLabel* intervalText_ = nullptr;
    QSlider* intervalSlider_ = nullptr;
    QVBoxLayout* questions_ = nullptr;
    QLabel* noQuestions_ = nullptr;
    TvlButton* save_ = nullptr;
    TvlButton* add_ = nullptr;
    TvlButton* delete_ = nullptr;
};

// The question dialog: "Add a question" without `field`, "Edit question" with it. `answer` gets the new or changed
// question, or none when the dialog is cancelled or dismissed; Save with an empty question text does nothing.
TvlDialog* askCheckInQuestion(QWidget* anchor, const QString& id, const std::optional<CheckInField>& field,
                              std::function<void(std::optional<CheckInField>)> answer);

// Pushes the builder over the page `from` is on.
void openCheckInFormBuilder(QWidget* from, ProviderScope& scope, const std::optional<CheckInTemplate>& form,
                            FormPurpose purpose);

}  // namespace tvl
