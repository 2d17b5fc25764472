/*
 * Keeps the answers of the setup wizard as one draft and finally saves them as a profile with its
 * settings. Each setter fills a Changes with the one field it is about and hands it to change();
 * next() and back() move the step the same way. submit() marks the draft as saving, writes
 * everything in one transaction and reports through both the draft and the returned future.
 */
#include "features/onboarding/onboarding_controller.h"

#include "platform/futures.h"
#include "profile_tables.g.h"
#include "state/services/platform_providers.h"

#include <QPromise>

namespace tvl {

const QString kOnboardingSaveFailedMessage = QStringLiteral(
    "Your profile could not be saved. Nothing was changed, and the details you entered are still here \u2014 you can "
    "try again.");

// Steps are stepped through by number, so the enumerators must run from 0 without gaps up to
// kOnboardingStepCount - 1. The last one has no successor.
std::optional<OnboardingStep> nextStep(OnboardingStep step) {
    const int i = static_cast<int>(step) + 1;
    if (i >= kOnboardingStepCount) return std::nullopt;
    return static_cast<OnboardingStep>(i);
}

std::optional<OnboardingStep> previousStep(OnboardingStep step) {
    const int i = static_cast<int>(step) - 1;
    if (i < 0) return std::nullopt;
    return static_cast<OnboardingStep>(i);
}

const QList<OnboardingMeasurement>& kDefaultMeasurementsForOnboarding() {
    // Built once, in the order of the keys below, while names and default switches come from the
    // repository. A key the repository does not know is left out.
    static const QList<OnboardingMeasurement> list = [] {
        static const char* const keys[] = {"weight",          "body_fat",       "waist",        "chest",
                                           "hips",            "neck",           "shoulders",    "upper_arm_left",
                                           "upper_arm_right", "forearm_left",   "forearm_right", "thigh_left",
                                           "thigh_right",     "calf_left",      "calf_right"};
        QList<OnboardingMeasurement> out;
        for (const char* key : keys) {
            for (const DefaultMeasurement& m : ProfileRepository::defaultMeasurements()) {
                if (m.key == QLatin1String(key)) {
                    out.append({m.key, m.name, m.enabled});
                    break;
                }
            }
        }
        return out;
    }();
    return list;
}

namespace {

bool isOfferedMeasurement(const QString& key) {
    for (const OnboardingMeasurement& m : kDefaultMeasurementsForOnboarding())
        if (m.key == key) return true;
    return false;
}

}  // namespace

OnboardingDraft OnboardingDraft::fresh() {
    OnboardingDraft d;
    for (const OnboardingMeasurement& m : kDefaultMeasurementsForOnboarding()) {
        if (m.onByDefault) d.enabledMeasurementKeys.append(m.key);
    }
    return d;
}

// Fields not set in `c` keep their value. For the birth date, height and error message the new
// value may itself be empty, which clears the field.
OnboardingDraft OnboardingDraft::copyWith(const Changes& c) const {
    OnboardingDraft d = *this;
    if (c.step) d.step = *c.step;
    if (c.workspaceMode) d.workspaceMode = *c.workspaceMode;
    if (c.displayName) d.displayName = *c.displayName;
    if (c.sex) d.sex = *c.sex;
    if (c.birthDate) d.birthDate = *c.birthDate;
    if (c.heightCm) d.heightCm = *c.heightCm;
    if (c.unitSystem) d.unitSystem = *c.unitSystem;
    if (c.enabledMeasurementKeys) d.enabledMeasurementKeys = *c.enabledMeasurementKeys;
    if (c.saving) d.saving = *c.saving;
    if (c.errorMessage) d.errorMessage = *c.errorMessage;
    return d;
}

OnboardingDraft OnboardingController::build(Ref& ref) {
    // submit() and today() need the scope. Until it is set, submit() gives false and today() uses
    // the system clock.
    scope_ = &ref.scope();
    OnboardingDraft draft = OnboardingDraft::fresh();
    // Shown again for a file that has no profile: what is missing is the profile, so that is where it starts.
    if (ref.watch(profileSetupRequestProvider)) draft.step = OnboardingStep::profile;
    return draft;
}

void OnboardingController::setDisplayName(const QString& name) {
    OnboardingDraft::Changes c;
    c.displayName = name;
    change(c);
}

void OnboardingController::setSex(SexValue sex) {
    OnboardingDraft::Changes c;
    c.sex = sex;
    change(c);
}

void OnboardingController::setBirthDate(std::optional<QDateTime> date) {
    OnboardingDraft::Changes c;
    c.birthDate = date;
    change(c);
}

void OnboardingController::setHeightCm(std::optional<double> cm) {
    OnboardingDraft::Changes c;
    c.heightCm = cm;
    change(c);
}

void OnboardingController::setUnitSystem(UnitSystemValue system) {
    OnboardingDraft::Changes c;
    c.unitSystem = system;  // the height stays in centimetres
    change(c);
}

void OnboardingController::setWorkspaceMode(WorkspaceMode mode) {
    OnboardingDraft::Changes c;
    c.workspaceMode = mode;
    change(c);
}

void OnboardingController::toggleMeasurement(const QString& key) {
    QStringList keys = state().enabledMeasurementKeys;
    // removeOne() tells whether the key was there; if not, it is being switched on. New keys go to
    // the end, so the list is in order of ticking, not of display.
    if (!keys.removeOne(key)) keys.append(key);
    OnboardingDraft::Changes c;
    c.enabledMeasurementKeys = keys;
    change(c);
}

void OnboardingController::next() {
    // Stays put when the step is not ready to be left or is the last one. Moving on also drops the
    // message of an earlier failed save.
    if (!state().canAdvance()) return;
    const auto to = nextStep(state().step);
    if (!to) return;
    OnboardingDraft::Changes c;
    c.step = *to;
    c.errorMessage = std::optional<QString>();
    change(c);
}

void OnboardingController::back() {
    // Unlike next() this does not ask canAdvance(), so an incomplete step can still be left
    // backwards.
    const auto to = previousStep(state().step);
    if (!to) return;
    OnboardingDraft::Changes c;
    c.step = *to;
    c.errorMessage = std::optional<QString>();
    change(c);
}

// The future gives true once saved, false at once when a save is already running or there is no
// scope yet, and carries the exception when the save fails. The promise is shared because it
// cannot be copied, while the `finish` callback holding it is.
QFuture<bool> OnboardingController::submit() {
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> result = promise->future();
    promise->start();
    if (state().saving || !scope_) {
        promise->addResult(false);
        promise->finish();
        return result;
    }
    {
        // Set before the write starts, so that a second submit() meanwhile returns false and does
        // not save twice.
        OnboardingDraft::Changes c;
        c.saving = true;
        c.errorMessage = std::optional<QString>();
        change(c);
    }
    // `error` is the failure of the save, none when it took effect.
    auto finish = [this, promise](std::exception_ptr error) {
        // The draft is updated before the promise finishes, so whoever waits for the future
        // already finds saving cleared and the message in place.
        OnboardingDraft::Changes c;
        c.saving = false;
        if (error) c.errorMessage = std::optional<QString>(kOnboardingSaveFailedMessage);
        change(c);
        if (error) {
            promise->setException(error);
        } else {
            promise->addResult(true);
        }
        promise->finish();
    };
    try {
        // A copy, so changes to the draft during the write do not reach the transaction.
        const OnboardingDraft draft = state();
        std::shared_ptr<ProfileRepository> profiles = scope_->read(profileRepositoryProvider);
        std::shared_ptr<SettingsRepository> settings = scope_->read(settingsRepositoryProvider);
        CreateProfileRequest request;
        request.displayName = draft.displayName.trimmed();
        request.sex = draft.sex;
        request.birthDate = draft.birthDate;
        request.heightCm = draft.heightCm;
        request.unitSystem = draft.unitSystem;
        // Everything below is one transaction: a profile, its switches and both settings writes, or none of them.
        // Onboarding also runs again on a file that lost its settings row; the primary profile it finds then is
        // the user's and gets the details entered, instead of a second primary profile beside it.
        QFuture<void> job = profiles->database()->transaction([profiles, settings, draft, request](Connection& c) {
            // Comes first because the definitions read next belong to the profile this returns.
            const QString uuid = profiles->savePrimaryProfileIn(c, request);
            for (const MeasurementDefinition& d : profiles->readMeasurementDefinitionsIn(c, uuid, false)) {
                // Only the measurements the wizard offered: others of a profile found again keep their switch.
                if (!d.builtinKey || !isOfferedMeasurement(*d.builtinKey)) continue;
                // Only differences are written: a waist measurement that is on but was unticked
                // gives wanted = false against enabled = true and is switched off, while one that
                // already agrees is left alone.
                const bool wanted = draft.enabledMeasurementKeys.contains(*d.builtinKey);
                if (wanted != d.enabled) profiles->setMeasurementEnabledIn(c, d.uuid, wanted);
            }
            settings->setWorkspaceModeIn(c, draft.workspaceMode);
            settings->completeOnboardingIn(c);
        });
        whenDone(
            job, scope_->context(), [finish] { finish(nullptr); }, finish);
    } catch (...) {
        // Catches what is thrown before the job is under way, such as by reading a provider.
        // Without it saving would stay set and each later submit() would return false.
        finish(std::current_exception());
    }
    return result;
}

QDate OnboardingController::today() const { return (scope_ ? scope_->read(clockProvider) : systemClock())->today(); }

const NotifierProvider<OnboardingController> onboardingProvider("onboardingProvider");

}  // namespace tvl
