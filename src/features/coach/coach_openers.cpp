/*
 * Keeps one shared set of openers, built on first use, and forwards client-page requests to it.
 */
#include "features/coach/coach_openers.h"

namespace tvl {

CoachOpeners& coachOpeners() {
    static CoachOpeners openers;
    return openers;
}

void openCoachClient(QWidget* from, ProviderScope& scope, const QString& clientUuid) {
    if (const auto& open = coachOpeners().openClient) open(from, scope, clientUuid);
}

}  // namespace tvl
