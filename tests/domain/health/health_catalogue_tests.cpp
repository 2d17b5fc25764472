/*
 * Checks the built-in health catalogue and the search over it. The first test walks the list with
 * a running offset and compares each slice with what healthCatalogueFor returns, which proves that
 * the kinds lie in consecutive blocks. The second feeds such lists to matchCatalogue and checks
 * which labels come back and in what order.
 */
#include "domain/health/health_entry.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tvl {
namespace {

QStringList labels(const QList<HealthCatalogueEntry>& entries) {
    QStringList out;
    for (const HealthCatalogueEntry& e : entries) out.append(e.label);
    return out;
}

TEST(HealthCatalogue, KindsInBlocksEachInLabelOrderWithUniqueKeys) {
    const QList<HealthCatalogueEntry>& all = healthCatalogue();
    struct {
        HealthEntryKind kind;
        qsizetype size;
        const char* keyPrefix;
    } const blocks[] = {{HealthEntryKind::condition, 79, ""},
                        {HealthEntryKind::allergy, 9, "allergy_"},
                        {HealthEntryKind::intolerance, 6, "intolerance_"},
                        {HealthEntryKind::injury, 8, "injury_"}};
    // Start of the current block: 0, 79, 88 and 94, ending at 102, which must be the size of the
    // whole catalogue.
    qsizetype at = 0;
    for (const auto& b : blocks) {
        const QList<HealthCatalogueEntry> ofKind = healthCatalogueFor(b.kind);
        // Fatal, because a wrong count would shift the offset for the kinds that follow and make
        // their failures misleading.
        ASSERT_EQ(ofKind.size(), b.size) << HealthEntryKinds::id(b.kind).toStdString();
        EXPECT_EQ(ofKind, all.mid(at, b.size));  // one block, in catalogue order
        QStringList sorted = labels(ofKind);
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(labels(ofKind), sorted);
        for (const HealthCatalogueEntry& e : ofKind) EXPECT_TRUE(e.key.startsWith(QLatin1String(b.keyPrefix)));
        at += b.size;
    }
    EXPECT_EQ(all.size(), at);
    EXPECT_TRUE(healthCatalogueFor(HealthEntryKind::medication).isEmpty());
    // One set over all kinds: a key shared by two entries, even of different kinds, would make the
    // set smaller than the list.
    QSet<QString> keys;
    for (const HealthCatalogueEntry& e : all) keys.insert(e.key);
    EXPECT_EQ(keys.size(), all.size());
    EXPECT_EQ(all.at(2).label, QStringLiteral("Adrenal insufficiency (Addison's)"));
}

TEST(HealthCatalogue, WordStartsFirstThenContained) {
    const QList<HealthCatalogueEntry> conditions = healthCatalogueFor(HealthEntryKind::condition);
    // Labels with a word that starts with the typed text come first, then those that merely
    // contain it, each group in catalogue order. For arth, Osteoarthritis comes last although it
    // sorts first; for dia, the tachycardia label and Prediabetes follow the four Diabetes labels.
    // Case is ignored.
    struct {
        const char* typed;
        QStringList expected;
    } const cases[] = {
        {"dia",
         {"Diabetes, gestational", "Diabetes, latent autoimmune in adults (LADA)", "Diabetes, type 1",
          "Diabetes, type 2", "Postural orthostatic tachycardia syndrome (POTS)", "Prediabetes"}},
        {"arth", {"Psoriatic arthritis", "Rheumatoid arthritis", "Osteoarthritis"}},
        {"ARTH", {"Psoriatic arthritis", "Rheumatoid arthritis", "Osteoarthritis"}},
        {"type", {"Diabetes, type 1", "Diabetes, type 2"}},
        {"type 1", {"Diabetes, type 1"}},
        {"egg", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels(matchCatalogue(conditions, QString::fromLatin1(c.typed))), c.expected) << c.typed;
    }
    // Blank input means no filter, so the list comes back whole and in its order.
    EXPECT_EQ(matchCatalogue(conditions, QStringLiteral("   ")), conditions);
    // The search sees just the list it is given: egg finds nothing among the conditions but one
    // allergy.
    EXPECT_EQ(labels(matchCatalogue(healthCatalogueFor(HealthEntryKind::allergy), QStringLiteral("egg"))),
              QStringList{"Egg"});
    EXPECT_TRUE(matchCatalogue(healthCatalogueFor(HealthEntryKind::medication), QStringLiteral("a")).isEmpty());
}

}  // namespace
}  // namespace tvl
