/*
 * Shows the medical record of the primary profile in two places: as a health tab and as a section
 * inside the profile screen. Both wrap a MedicalSection that starts with no actions, and their
 * rebuild gives it the actions for the profile's uuid and then the entries. They differ in what
 * they do without data: the tab shows loading or an error message, while the profile section hides
 * itself.
 */
#include "features/health/medical_tab.h"

#include "features/common/field_widgets.h"
#include "features/common/medical/medical_section.h"
#include "state/profile/profile_providers.h"

#include <QVBoxLayout>

namespace tvl {

namespace {

// Shared by both widgets, so an empty record reads the same in each.
const QString kEmptyRecord = QStringLiteral(
    "Nothing recorded. Anything you add here is yours to keep track of \u2014 it never changes a calculation.");

}  // namespace

MedicalTab::MedicalTab(ProviderScope& scope, QWidget* parent)
    : HealthPage(scope, QStringLiteral("medicalTab"), nullptr, parent) {
    setColumnSpacing(QMargins(16, 12, 16, 56), 0);
    column()->addWidget(new StyledLabel(QStringLiteral("What a coach or a doctor would want to know, kept with the rest "
                                                   "of your record. It stays on this device like everything else."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr, QStringLiteral("medicalIntro")));
    column()->addSpacing(16);
    section_ = new MedicalSection(scope, MedicalActions{}, kEmptyRecord);
    column()->addWidget(section_);
    rebuild();
}

MedicalTab::~MedicalTab() = default;

// All four providers are watched before the first return, so a pass that ends at loading has still
// asked for each of them.
void MedicalTab::rebuild() {
    const auto& profile = watch(primaryProfileProvider);
    const auto& entries = watch(profileHealthEntriesProvider);
    const auto& schedules = watch(profileMedicationSchedulesProvider);
    const std::shared_ptr<HealthRepository>& repo = watch(healthRepositoryProvider);
    if (!profile.hasData() || !profile.value()) return showLoading();
    if (entries.hasError()) return showMessage(QStringLiteral("Could not load your medical record: ") +
                                               entries.errorText());
    if (!entries.hasData()) return showLoading();
    section_->setActions(profileMedicalActions(repo, profile.value()->uuid));
    // Schedules are optional here: while they are loading or after they failed, the entries appear
    // with an empty map instead of being held back.
    section_->setEntries(entries.value(), schedules.hasData() ? schedules.value()
                                                              : QMap<QString, MedicationSchedule>{});
    showContent();
}

ProfileMedical::ProfileMedical(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("profileMedical"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new MedicalSection(scope, MedicalActions{}, kEmptyRecord, this);
    column->addWidget(section_);
    // Hidden before the first rebuild, which shows the section only once there is a profile to
    // bind its actions to.
    section_->hide();
    rebuild();
}

ProfileMedical::~ProfileMedical() = default;

void ProfileMedical::rebuild() {
    const auto& profile = watch(primaryProfileProvider);
    const auto& entries = watch(profileHealthEntriesProvider);
    const std::shared_ptr<HealthRepository>& repo = watch(healthRepositoryProvider);
    // Without a profile there is no uuid for the actions, so the section is hidden before
    // setActions is reached.
    if (!profile.hasData() || !profile.value()) return section_->hide();
    section_->setActions(profileMedicalActions(repo, profile.value()->uuid));
    // The profile screen shows no doses or times, even where a schedule is stored.
    section_->setEntries(entries.hasData() ? entries.value() : QList<HealthEntry>{}, {});
    section_->show();
}

QWidget* makeMedicalTab(ProviderScope& scope, QWidget* parent) { return new MedicalTab(scope, parent); }

QWidget* makeProfileMedicalSection(ProviderScope& scope, QWidget* parent) { return new ProfileMedical(scope, parent); }

}  // namespace tvl
