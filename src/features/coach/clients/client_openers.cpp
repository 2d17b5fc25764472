/*
 * Plugs the client page and the bulk assignment screen into the shared coach openers, so code
 * holding only the openers can reach both.
 */
#include "features/coach/clients/client_openers.h"

#include "features/coach/bulk_assign/bulk_assign_screen.h"
#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/coach_openers.h"

namespace tvl {

void installClientOpeners() {
    CoachOpeners& openers = coachOpeners();
    openers.openClient = [](QWidget* from, ProviderScope& scope, const QString& clientUuid) {
        // The bool answer is dropped: without a page stack nothing opens.
        openClientDetail(from, scope, clientUuid);
    };
    openers.openBulkAssign = [](QWidget* from, ProviderScope& scope) { openBulkAssign(from, scope); };
}

}  // namespace tvl
