/*
 * Streams the coach's intake forms, inactive ones included through the true argument, and starts
 * no query until a coach uuid is known.
 */
#include "state/coaching/coach_intake_providers.h"

#include "state/coaching/coach_providers.h"

namespace tvl {

const StreamProvider<QList<CheckInTemplate>> intakeFormsProvider("intakeFormsProvider", [](Ref& ref) {
    return noneWithout<CheckInTemplate>(ref.watch(coachUuidProvider), [&ref](const QString& coach) {
        return Stream<QList<CheckInTemplate>>::from(
            ref.watch(coachBusinessRepositoryProvider)->watchCheckInTemplates(coach, true, FormPurpose::intake));
    });
});

}  // namespace tvl
