#pragma once

// The tables of the attached food library, as tools/food_pack/build_food_pack.py writes them: what the program
// reads of the library (foods, nutrients, food_nutrients, servings and the full-text table foods_fts). Tests and
// benchmarks make small or synthetic libraries with these statements. A food repeats its energy and macro amounts
// (per 100 g, NULL when it has none) so that food search needs no lookup per row.

#include <QStringList>

namespace tvl {

inline QStringList foodLibrarySchema() {
    return {
        QStringLiteral("CREATE TABLE foods (fdc_id INTEGER PRIMARY KEY, name TEXT NOT NULL, search_text TEXT NOT NULL, "
                       "category TEXT, dataset TEXT, verification TEXT NOT NULL, basis_grams REAL NOT NULL, energy_kcal REAL, "
                       "protein REAL, carbohydrate REAL, fat REAL)"),
        QStringLiteral("CREATE TABLE nutrients (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
                       "unit TEXT NOT NULL, tier TEXT NOT NULL, sort_order INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE food_nutrients (fdc_id INTEGER NOT NULL, nutrient_id INTEGER NOT NULL, amount REAL "
                       "NOT NULL, PRIMARY KEY (fdc_id, nutrient_id)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE servings (id INTEGER PRIMARY KEY, fdc_id INTEGER NOT NULL, label TEXT NOT NULL, "
                       "unit_kind TEXT NOT NULL, quantity REAL NOT NULL, unit TEXT NOT NULL, gram_equivalent REAL NOT "
                       "NULL, is_default INTEGER NOT NULL, sort_order INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX servings_by_food ON servings (fdc_id, sort_order)"),
        QStringLiteral("CREATE VIRTUAL TABLE foods_fts USING fts5(search_text, content=foods, content_rowid=fdc_id, "
                       "tokenize=\"porter unicode61 remove_diacritics 2\")"),
    };
}

}  // namespace tvl
