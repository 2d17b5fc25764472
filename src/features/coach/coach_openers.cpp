#include "features/coach/coach_openers.h"

namespace tvl {

CoachOpeners& coachOpeners() {
    static CoachOpeners openers;
    return openers;
}

}  // namespace tvl
