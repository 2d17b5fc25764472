#pragma once

// "Your profile": the form over the primary profile (name, units, energy unit, height, date of birth, sex, activity
// level, preferred equations and notes), pushed as a full page from the settings screen's profile card.
//
// The form is filled once, from the first primary profile that arrives after the screen opens, and keeps its own
// copy of every field from then on. Save is enabled once something changed and the height fields hold a plausible
// height (or none); it writes the whole form in one update. The stored height is rewritten only when a height field
// was typed in, so switching units and saving never moves it by the display rounding. The medical section below
// the form comes from the area that owns it, through a factory; it writes on its own and takes no part in Save.

#include "platform/reactive/provider_scope.h"
#include "features/common/record_page.h"
#include "profile_tables.g.h"

#include <QDate>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace tvl {

class AppBar;
class ChipGroup;
class NumberField;
class SegmentedButton;
class TvlButton;

class ProfileScreen final : public RecordPage {
    Q_OBJECT
public:
    // Makes the profile's medical section under `parent`; empty leaves the section out.
    using MedicalSectionFactory = std::function<QWidget*(QWidget* parent)>;

    explicit ProfileScreen(ProviderScope& scope, MedicalSectionFactory medicalSection = {}, QWidget* parent = nullptr);
    ~ProfileScreen() override;

    // Writes the form (see the header comment); a blank name is refused with a snack bar.
    void save();
    bool isDirty() const { return dirty_; }
    bool isLoaded() const { return loaded_; }

protected:
    void rebuild() override;

private:
    QWidget* buildForm();
    void load(const UserProfile& profile);
    void markDirty();
    void updateSave();
    void chooseUnitSystem(UnitSystemValue system);
    // The height the fields hold in the form's unit system; none when empty or not above zero.
    std::optional<double> fieldHeight() const;
    void showHeight(std::optional<double> cm);
    void checkHeight();
    void showBirthDate();
    void openBirthDatePicker();

    MedicalSectionFactory medicalSection_;
    TvlButton* save_ = nullptr;
    QWidget* form_ = nullptr;

    QLineEdit* name_ = nullptr;
    SegmentedButton* units_ = nullptr;
    SegmentedButton* energy_ = nullptr;
    NumberField* cm_ = nullptr;
    NumberField* feet_ = nullptr;
    NumberField* inches_ = nullptr;
    QLabel* heightError_ = nullptr;
    TvlButton* birth_ = nullptr;
    TvlButton* clearBirth_ = nullptr;
    ChipGroup* sex_ = nullptr;
    QButtonGroup* activity_ = nullptr;
    QComboBox* bmr_ = nullptr;
    QComboBox* oneRm_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;

    bool loaded_ = false;
    bool dirty_ = false;
    bool heightEdited_ = false;
    bool heightPlausible_ = true;
    QString profileUuid_;
    SexValue sexValue_ = SexValue::unspecified;
    std::optional<QDate> birthDate_;
    UnitSystemValue unitSystem_ = UnitSystemValue::metric;
    QString energyUnit_ = QStringLiteral("kcal");
};

}  // namespace tvl
