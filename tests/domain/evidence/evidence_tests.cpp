/*
 * Pins the texts that the evidence code produces for a reader: the one-line citation built by
 * full(), and the key, label and description of each evidence strength. Citations come from one
 * fixture that varies the title and the two identifiers, so a difference in the result points to
 * those. The strengths are walked by number, because their position is relied on as well as their
 * text.
 */
#include "domain/evidence/evidence.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Both identifiers are optional because full() must leave out an absent one together with its
// prefix. The year stays 1990 even where a test replaces the authors and publication.
SourceRef citation(std::optional<QString> doi, std::optional<QString> pmid, QString title = QStringLiteral("A new predictive equation for resting energy expenditure in healthy individuals")) {
    SourceRef s;
    s.key = QStringLiteral("mifflin_st_jeor_1990");
    s.title = std::move(title);
    s.authors = QStringLiteral("Mifflin MD, St Jeor ST, Hill LA, Scott BJ, Daugherty SA, Koh YO");
    s.year = 1990;
    s.publication = QStringLiteral("Am J Clin Nutr 51(2):241-247");
    s.doi = std::move(doi);
    s.pmid = std::move(pmid);
    // Neither this address nor the key and note may reach the output of full(); the exact
    // comparisons below would fail if one did.
    s.url = QStringLiteral("https://example.org/never-shown");
    s.note = QStringLiteral("Source of the resting energy equation.");
    return s;
}

TEST(SourceRefFull, BuildsOneLineFromItsParts) {
    const QString head = QStringLiteral(
        "Mifflin MD, St Jeor ST, Hill LA, Scott BJ, Daugherty SA, Koh YO (1990). A new predictive equation for resting "
        "energy expenditure in healthy individuals. Am J Clin Nutr 51(2):241-247.");
    const struct {
        const char* what;
        SourceRef source;
        QString full;
    } cases[] = {
        {"no identifiers: ends after the publication", citation(std::nullopt, std::nullopt), head},
        {"DOI only", citation(QStringLiteral("10.1093/ajcn/51.2.241"), std::nullopt),
         head + QStringLiteral(" doi:10.1093/ajcn/51.2.241")},
        {"PMID only", citation(std::nullopt, QStringLiteral("2305711")), head + QStringLiteral(" PMID:2305711")},
        {"both, DOI first", citation(QStringLiteral("10.1093/ajcn/51.2.241"), QStringLiteral("2305711")),
         head + QStringLiteral(" doi:10.1093/ajcn/51.2.241 PMID:2305711")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.source.full(), c.full) << c.what;

    // The full stop is written even after a title that has one.
    SourceRef dotted = citation(std::nullopt, std::nullopt, QStringLiteral("Guidelines, 2nd ed."));
    dotted.authors = QStringLiteral("World Health Organization");
    dotted.publication = QStringLiteral("WHO, Geneva");
    EXPECT_EQ(dotted.full(), QStringLiteral("World Health Organization (1990). Guidelines, 2nd ed.. WHO, Geneva."));
}

TEST(EvidenceStrength, KeepsTheStoredOrderAndTheProducedTexts) {
    // Screens convert to the stored enumeration by position, so the order is part of the contract.
    const char* order[] = {"established", "moderate", "preliminary", "expertRecommendation", "appEstimate",
                           "userEntered"};
    // Casting 0 to 5 ties each key to its number: moderate must stay 1 and userEntered 5, so a
    // value inserted in the middle fails here.
    for (int i = 0; i < 6; ++i) {
        const auto s = static_cast<EvidenceStrength>(i);
        EXPECT_EQ(evidenceStrengthKey(s), QString::fromUtf8(order[i]));
        EXPECT_FALSE(evidenceStrengthLabel(s).isEmpty()) << order[i];
        EXPECT_FALSE(evidenceStrengthDescription(s).isEmpty()) << order[i];
    }
    // Exact texts are pinned for the app's own estimates and the user's entries; for the other
    // strengths the loop just asks that the texts are not empty.
    EXPECT_EQ(evidenceStrengthLabel(EvidenceStrength::appEstimate), QStringLiteral("Estimated"));
    EXPECT_EQ(evidenceStrengthDescription(EvidenceStrength::appEstimate),
              QString::fromUtf8("Calculated by Tarvolin from a population-level formula. Individual results vary "
                                "\u2014 sometimes substantially. This is an estimate, not a measurement."));
    EXPECT_EQ(evidenceStrengthLabel(EvidenceStrength::userEntered), QStringLiteral("Your entry"));
    EXPECT_EQ(evidenceStrengthDescription(EvidenceStrength::userEntered),
              QStringLiteral("Entered by you. Tarvolin displays it as recorded."));
}

}  // namespace
}  // namespace tvl
