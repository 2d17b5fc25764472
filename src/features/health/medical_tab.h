#pragma once

// Where the primary profile's medical record is shown: the Progress screen's Medical tab (with the medication
// schedules) and the block under the profile screen's form (without them). Both read the primary profile, its
// entries and the health repository from the scope and hand them to a MedicalSection.

#include "features/health/health_page.h"

namespace tvl {

class MedicalSection;

class MedicalTab final : public HealthPage {
    Q_OBJECT
public:
    explicit MedicalTab(ProviderScope& scope, QWidget* parent = nullptr);
    ~MedicalTab() override;

    MedicalSection* section() const { return section_; }

protected:
    void rebuild() override;

private:
    MedicalSection* section_ = nullptr;
};

// The profile screen's "Medical" block: nothing until the primary profile is read, then its entries (none while
// they load or failed) with no schedules shown.
class ProfileMedical final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit ProfileMedical(ProviderScope& scope, QWidget* parent = nullptr);
    ~ProfileMedical() override;

    MedicalSection* section() const { return section_; }

protected:
    void rebuild() override;

private:
    MedicalSection* section_ = nullptr;
};

// What the Progress screen and the profile screen place.
QWidget* makeMedicalTab(ProviderScope& scope, QWidget* parent = nullptr);
QWidget* makeProfileMedicalSection(ProviderScope& scope, QWidget* parent = nullptr);

}  // namespace tvl
