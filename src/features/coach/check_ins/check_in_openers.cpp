/*
 * Assigns four functions to the object coachOpeners() returns, each passing its arguments on to
 * the function that opens the page; calling it again only assigns the same four anew.
 */
#include "features/coach/check_ins/check_in_openers.h"

#include "features/coach/check_ins/check_in_screen.h"
#include "features/coach/check_ins/check_in_templates_screen.h"
#include "features/coach/check_ins/send_check_in.h"
#include "features/coach/coach_openers.h"
#include "features/coach/intake/intake_screen.h"

namespace tvl {

void installCheckInOpeners() {
    CoachOpeners& openers = coachOpeners();
    // The caller has the whole template but the page takes decoded questions, so fieldsJson is
    // decoded here at each opening.
    openers.openCheckIn = [](QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn,
                             const CheckInTemplate& form) {
        openCheckIn(from, scope, checkIn, CheckInForm::decode(form.fieldsJson));
    };
    openers.sendCheckIn = [](QWidget* from, ProviderScope& scope, const QString& clientUuid) {
        sendCheckIn(from, scope, clientUuid);
    };
    openers.openCheckInForms = [](QWidget* from, ProviderScope& scope) { openCheckInTemplates(from, scope); };
    openers.openIntake = [](QWidget* from, ProviderScope& scope) { openIntake(from, scope); };
}

}  // namespace tvl
