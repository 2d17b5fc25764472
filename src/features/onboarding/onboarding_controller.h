#pragma once

// The state behind the first-start wizard: an immutable draft of everything entered, the controller that moves it
// step by step, and the submit that turns it into the primary profile, its measurement switches and the settings.
// Nothing is written before the submit.

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "tvl_enums.g.h"

#include <QDateTime>
#include <QFuture>
#include <QStringList>

#include <optional>

namespace tvl {

enum class OnboardingStep { welcome, workspace, profile, measurements, privacy, finish };

constexpr int kOnboardingStepCount = 6;
std::optional<OnboardingStep> nextStep(OnboardingStep step);
std::optional<OnboardingStep> previousStep(OnboardingStep step);

// One measurement offered on the measurements step.
struct OnboardingMeasurement {
    QString key;
    QString label;
    bool onByDefault = false;
};

// The offered measurements, in the order of the rows: fifteen keys looked up in the built-in catalogue.
const QList<OnboardingMeasurement>& kDefaultMeasurementsForOnboarding();

struct OnboardingDraft {
    OnboardingStep step = OnboardingStep::welcome;
    WorkspaceMode workspaceMode = WorkspaceMode::individual;
    QString displayName;  // as typed, not trimmed
    SexValue sex = SexValue::unspecified;
    std::optional<QDateTime> birthDate;
    std::optional<double> heightCm;  // always centimetres
    UnitSystemValue unitSystem = UnitSystemValue::usCustomary;
    QStringList enabledMeasurementKeys;  // insertion-ordered set
    bool saving = false;
    std::optional<QString> errorMessage;

    // The draft a first start begins with.
    static OnboardingDraft fresh();

    bool canLeaveProfileStep() const { return !displayName.trimmed().isEmpty(); }
    bool canAdvance() const { return step != OnboardingStep::profile || canLeaveProfileStep(); }

    // Every field may be replaced; the three optional ones may also be cleared (an inner none).
    struct Changes {
        std::optional<OnboardingStep> step;
        std::optional<WorkspaceMode> workspaceMode;
        std::optional<QString> displayName;
        std::optional<SexValue> sex;
        std::optional<std::optional<QDateTime>> birthDate;
        std::optional<std::optional<double>> heightCm;
        std::optional<UnitSystemValue> unitSystem;
        std::optional<QStringList> enabledMeasurementKeys;
        std::optional<bool> saving;
        std::optional<std::optional<QString>> errorMessage;
    };
    OnboardingDraft copyWith(const Changes& changes) const;

    bool operator==(const OnboardingDraft&) const = default;
};

extern const QString kOnboardingSaveFailedMessage;

class OnboardingController final : public Notifier<OnboardingDraft> {
public:
    OnboardingDraft build(Ref& ref) override;

    void setDisplayName(const QString& name);
    void setSex(SexValue sex);
    void setBirthDate(std::optional<QDateTime> date);
    void setHeightCm(std::optional<double> cm);
    void setUnitSystem(UnitSystemValue system);
    void setWorkspaceMode(WorkspaceMode mode);
    void toggleMeasurement(const QString& key);
    void next();
    void back();
    // Stores everything in one transaction. The future gives true once it all took effect and false when a save
    // was already under way (this press does nothing then). A failed save shows the save-failed message in the
    // draft and then fails the future with the write's error. Never throws.
    QFuture<bool> submit();
    // The local date on the program's clock.
    QDate today() const;

private:
    void change(const OnboardingDraft::Changes& changes) { setState(state().copyWith(changes)); }
    ProviderScope* scope_ = nullptr;
};

extern const NotifierProvider<OnboardingController> onboardingProvider;

}  // namespace tvl
