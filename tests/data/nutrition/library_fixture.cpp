/*
 * Builds a small food library on disk from a list of foods: the schema first, then the nutrient
 * table, then the foods with their amounts and servings, and last the full-text index. The file
 * lies in the fixture's temporary directory and goes when the fixture does, so a database using it
 * should not outlive the fixture.
 */
#include "library_fixture.h"

#include "data/food_library/library_schema.h"
#include "platform/sql/connection.h"

#include <gtest/gtest.h>

namespace tvl::test {

namespace {

// An absent figure is bound as an empty SqlValue, so a food without, say, fat still gets its row.
SqlValue optional(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); }

void insertLibraryFood(Connection& c, const LibraryFood& f) {
    // The insert names no columns, so the values must follow the column order of the library
    // schema.
    c.customStatement(
        QStringLiteral("INSERT INTO foods VALUES (?, ?, ?, 'Test foods', 'Test set', ?, ?, ?, ?, ?, ?)"),
        {SqlValue(f.fdcId), SqlValue(f.name), SqlValue(f.name), SqlValue(f.verification), SqlValue(f.basisGrams),
         optional(f.kcal), optional(f.protein), optional(f.carb), optional(f.fat)});
    const QList<std::pair<qint64, std::optional<double>>> amounts{{1008, f.kcal}, {1003, f.protein}, {1005, f.carb},
                                                                  {1004, f.fat},  {1079, 2.5},       {9999, 1.0}};
    for (const auto& [id, amount] : amounts) {
        // A missing amount gives no row here, which differs from the foods row above, where the
        // figure is bound as empty.
        if (!amount) continue;
        c.customStatement(QStringLiteral("INSERT INTO food_nutrients VALUES (?, ?, ?)"),
                          {SqlValue(f.fdcId), SqlValue(id), optional(amount)});
    }
    for (const LibraryServing& s : f.servings) {
        // The label doubles as the unit with a quantity of 1, so "1 cup" is one unit weighing
        // `grams`.
        c.customStatement(QStringLiteral("INSERT INTO servings (fdc_id, label, unit_kind, quantity, unit, "
                                         "gram_equivalent, is_default, sort_order) "
                                         "VALUES (?, ?, 'household', 1, ?, ?, ?, ?)"),
                          {SqlValue(f.fdcId), SqlValue(s.label), SqlValue(s.label), SqlValue(s.grams),
                           SqlValue(qint64{s.isDefault ? 1 : 0}), SqlValue(s.sortOrder)});
    }
}

}  // namespace

LibraryFixture::LibraryFixture(const QList<LibraryFood>& foods) {
    EXPECT_TRUE(dir_.isValid());
    // The connection is local to the constructor, so it's closed before a test can open the
    // finished file.
    std::unique_ptr<Connection> c = Connection::open(path());
    for (const QString& sql : foodLibrarySchema()) c->customStatement(sql);
    c->customStatement(
        QStringLiteral("INSERT INTO nutrients VALUES (1008, 'energy_kcal', 'Energy', 'kcal', 'macro', 1), "
                       "(1003, 'protein', 'Protein', 'g', 'macro', 2), (1005, 'carbohydrate', 'Carbohydrate', 'g', "
                       "'macro', 3), (1004, 'fat', 'Fat', 'g', 'macro', 4), (1079, 'fibre', 'Fibre', 'g', 'macro', 5)"));
    // One transaction for every row: a crowded library is thousands of inserts, each otherwise a commit of its own.
    c->transaction([&] {
        for (const LibraryFood& f : foods) insertLibraryFood(*c, f);
        // Fills the index from the stored foods, so it has to follow the inserts; foods added
        // later would be missing from it.
        c->customStatement(QStringLiteral("INSERT INTO foods_fts(foods_fts) VALUES ('rebuild')"));
    });
}

}  // namespace tvl::test
