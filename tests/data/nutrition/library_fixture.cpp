#include "library_fixture.h"

#include "platform/sql/connection.h"

#include <gtest/gtest.h>

namespace tvl::test {

namespace {

SqlValue optional(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); }

}  // namespace

LibraryFixture::LibraryFixture(const QList<LibraryFood>& foods) {
    EXPECT_TRUE(dir_.isValid());
    std::unique_ptr<Connection> c = Connection::open(path());
    for (const char* sql : {
             "CREATE TABLE foods (fdc_id INTEGER PRIMARY KEY, name TEXT NOT NULL, search_text TEXT NOT NULL, "
             "category TEXT, dataset TEXT, verification TEXT NOT NULL, basis_grams REAL NOT NULL)",
             "CREATE TABLE nutrients (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
             "unit TEXT NOT NULL, tier TEXT NOT NULL, sort_order INTEGER NOT NULL)",
             "CREATE TABLE food_nutrients (fdc_id INTEGER NOT NULL, nutrient_id INTEGER NOT NULL, amount REAL NOT "
             "NULL, "
             "PRIMARY KEY (fdc_id, nutrient_id)) WITHOUT ROWID",
             "CREATE TABLE servings (id INTEGER PRIMARY KEY, fdc_id INTEGER NOT NULL, label TEXT NOT NULL, "
             "unit_kind TEXT NOT NULL, quantity REAL NOT NULL, unit TEXT NOT NULL, gram_equivalent REAL NOT NULL, "
             "is_default INTEGER NOT NULL, sort_order INTEGER NOT NULL)",
             "CREATE VIRTUAL TABLE foods_fts USING fts5(search_text, content=foods, content_rowid=fdc_id, "
             "tokenize=\"porter unicode61 remove_diacritics 2\")",
             "INSERT INTO nutrients VALUES (1008, 'energy_kcal', 'Energy', 'kcal', 'macro', 1), "
             "(1003, 'protein', 'Protein', 'g', 'macro', 2), (1005, 'carbohydrate', 'Carbohydrate', 'g', 'macro', 3), "
             "(1004, 'fat', 'Fat', 'g', 'macro', 4), (1079, 'fibre', 'Fibre', 'g', 'macro', 5)",
         }) {
        c->customStatement(QString::fromUtf8(sql));
    }
    for (const LibraryFood& f : foods) {
        c->customStatement(
            QStringLiteral("INSERT INTO foods VALUES (?, ?, ?, 'Test foods', 'Test set', ?, ?)"),
            {SqlValue(f.fdcId), SqlValue(f.name), SqlValue(f.name), SqlValue(f.verification), SqlValue(f.basisGrams)});
        const QList<std::pair<qint64, std::optional<double>>> amounts{{1008, f.kcal}, {1003, f.protein}, {1005, f.carb},
                                                                      {1004, f.fat},  {1079, 2.5},       {9999, 1.0}};
        for (const auto& [id, amount] : amounts) {
            if (!amount) continue;
            c->customStatement(QStringLiteral("INSERT INTO food_nutrients VALUES (?, ?, ?)"),
                               {SqlValue(f.fdcId), SqlValue(id), optional(amount)});
        }
        for (const LibraryServing& s : f.servings) {
            c->customStatement(QStringLiteral("INSERT INTO servings (fdc_id, label, unit_kind, quantity, unit, "
                                              "gram_equivalent, is_default, sort_order) "
                                              "VALUES (?, ?, 'household', 1, ?, ?, ?, ?)"),
                               {SqlValue(f.fdcId), SqlValue(s.label), SqlValue(s.label), SqlValue(s.grams),
                                SqlValue(qint64{s.isDefault ? 1 : 0}), SqlValue(s.sortOrder)});
        }
    }
    c->customStatement(QStringLiteral("INSERT INTO foods_fts(foods_fts) VALUES ('rebuild')"));
}

}  // namespace tvl::test
