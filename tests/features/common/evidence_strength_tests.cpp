// The evidence badge converts a figure's strength to the stored strength of the knowledge tables by position; this
// holds the two enumerations in step.

#include "domain/evidence/evidence.h"
#include "tvl_enums.g.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(EvidenceStrength, MatchesTheStoredStrengthPositionByPosition) {
    ASSERT_EQ(EnumNames<EvidenceStrengthValue>::names().size(), static_cast<int>(EvidenceStrength::userEntered) + 1);
    for (int i = 0; i <= static_cast<int>(EvidenceStrength::userEntered); ++i) {
        EXPECT_EQ(enumName(static_cast<EvidenceStrengthValue>(i)), evidenceStrengthKey(static_cast<EvidenceStrength>(i)))
            << i;
    }
}

}  // namespace
}  // namespace tvl
