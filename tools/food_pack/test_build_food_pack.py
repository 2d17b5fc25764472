"""Tests of the food pack builder on small FoodData Central-shaped inputs."""

import csv
import gzip
import hashlib
import io
import json
import os
import sqlite3
import tempfile
import unittest

import build_food_pack as builder

NUTRIENTS = [("1008", "Energy", "KCAL"), ("1003", "Protein", "G"), ("1005", "Carbohydrate, by difference", "G"),
             ("1004", "Total lipid (fat)", "G"), ("2047", "Energy (Atwater General Factors)", "KCAL"),
             ("1050", "Carbohydrate, by summation", "G"), ("9000", "Something new", "MG"),
             ("1093", "Sodium, Na", "MG")]


def write_table(folder, name, header, rows, compressed):
    text = io.StringIO()
    writer = csv.writer(text, quoting=csv.QUOTE_ALL)
    writer.writerow(header)
    writer.writerows(rows)
    data = text.getvalue().encode("utf-8")
    if compressed:
        with gzip.open(os.path.join(folder, name + ".csv.gz"), "wb") as handle:
            handle.write(data)
    else:
        with open(os.path.join(folder, name + ".csv"), "wb") as handle:
            handle.write(data)


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def write_input(folder, compressed=True):
    write_table(folder, "food_category", ["id", "code", "description"], [["1", "0100", "Dairy and Egg Products"]],
                compressed)
    write_table(folder, "measure_unit", ["id", "name"], [["1000", "cup"], ["9999", "undetermined"]], compressed)
    write_table(folder, "nutrient", ["id", "name", "unit_name", "nutrient_nbr", "rank"],
                [[i, n, u, "", ""] for i, n, u in NUTRIENTS], compressed)
    write_table(folder, "food", ["fdc_id", "data_type", "description", "food_category_id", "publication_date"], [
        ["11", "sr_legacy_food", "Milk,  whole", "1", ""],
        ["12", "foundation_food", "Crème fraîche", "", ""],
        ["13", "sub_sample_food", "Milk sample 3", "1", ""],
        ["14", "branded_food", "Protein bar", "", ""],
    ], compressed)
    write_table(folder, "food_nutrient", ["id", "fdc_id", "nutrient_id", "amount"], [
        ["1", "11", "1008", "61"], ["2", "11", "1003", "3.2"], ["3", "11", "1005", "4.8"], ["4", "11", "1004", "3.3"],
        ["5", "12", "2047", "292"], ["6", "12", "1050", "2.9"], ["7", "12", "1004", "30"], ["8", "12", "9000", "1"],
        ["9", "13", "1008", "60"], ["10", "11", "1008", "99"], ["11", "14", "1093", ""], ["12", "11", "7777", "5"],
    ], compressed)
    write_table(folder, "food_portion", ["id", "fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description",
                                         "modifier", "gram_weight"], [
        ["1", "11", "2", "1", "9999", "", "fl oz", "30.5"],
        ["2", "11", "1", "1", "1000", "", "", "244"],
        ["3", "12", "1", "2", "9999", "", "tbsp", "30"],
        ["4", "12", "2", "1", "9999", "", "spoon", "0"],
        ["5", "14", "1", "1", "9999", "1 bar (40 g)", "", "40"],
    ], compressed)


class Builder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.input = os.path.join(self.dir.name, "in")
        self.out = os.path.join(self.dir.name, "out")
        os.makedirs(self.input)
        self.db_path = os.path.join(self.dir.name, "library.sqlite")

    def tearDown(self):
        self.dir.cleanup()

    def build(self, *extra):
        return builder.main(["--input", self.input, "--out", self.out, "--keep-database", self.db_path, *extra])

    def query(self, sql, *args):
        with sqlite3.connect(self.db_path) as db:
            return db.execute(sql, args).fetchall()

    def test_library_from_plain_and_compressed_input(self):
        for compressed in (True, False):
            with self.subTest(compressed=compressed):
                for name in os.listdir(self.input):
                    os.remove(os.path.join(self.input, name))
                write_input(self.input, compressed)
                self.assertEqual(self.build(), 0)
                self.assertEqual(self.query("SELECT fdc_id, name, category, dataset, verification FROM foods"), [
                    (11, "Milk, whole", "Dairy and Egg Products", "USDA SR Legacy", "analysed"),
                    (12, "Crème fraîche", None, "USDA Foundation Foods", "analysed"),
                    (14, "Protein bar", None, "USDA Branded Foods", "manufacturerDeclared"),
                ])
                macros = dict(((f, k), a) for f, k, a in self.query(
                    "SELECT fn.fdc_id, n.key, fn.amount FROM food_nutrients fn JOIN nutrients n ON n.id = "
                    "fn.nutrient_id"))
                self.assertEqual(macros[(11, "energy_kcal")], 61)  # the first of two amounts
                self.assertEqual(macros[(12, "energy_kcal")], 292)  # from the Atwater figure
                self.assertEqual(macros[(12, "carbohydrate")], 2.9)  # from the summed figure
                self.assertEqual(macros[(12, "fdc_9000")], 1)  # a nutrient without a key of ours
                self.assertNotIn(7777, [row[0] for row in self.query("SELECT nutrient_id FROM food_nutrients")])
                self.assertEqual(self.query("SELECT COUNT(*) FROM nutrients WHERE key = 'sodium'"), [(0,)])
                # Accents and case fold in the full-text table.
                self.assertEqual(self.query("SELECT rowid FROM foods_fts WHERE foods_fts MATCH ?",
                                            '"creme" AND "fraiche"*'), [(12,)])

    def test_foods_repeat_their_energy_and_macros(self):
        write_input(self.input)
        self.assertEqual(self.build(), 0)
        # The same amounts as food_nutrients, fallbacks included; a food without a figure has NULL.
        self.assertEqual(self.query("SELECT fdc_id, energy_kcal, protein, carbohydrate, fat FROM foods"), [
            (11, 61.0, 3.2, 4.8, 3.3),
            (12, 292.0, None, 2.9, 30.0),
            (14, None, None, None, None),
        ])

    def test_servings(self):
        write_input(self.input)
        self.assertEqual(self.build(), 0)
        self.assertEqual(self.query("SELECT fdc_id, label, unit_kind, quantity, unit, gram_equivalent, is_default, "
                                    "sort_order FROM servings ORDER BY id"), [
            (11, "100 g", "mass", 100.0, "g", 100.0, 0, 0),
            (11, "1 cup", "household", 1.0, "cup", 244.0, 1, 1),
            (11, "1 fl oz", "household", 1.0, "fl oz", 30.5, 0, 2),
            (12, "100 g", "mass", 100.0, "g", 100.0, 0, 0),
            (12, "2 tbsp", "household", 2.0, "tbsp", 30.0, 1, 1),  # the portion without weight is left out
            (14, "100 g", "mass", 100.0, "g", 100.0, 0, 0),
            (14, "1 bar (40 g)", "household", 1.0, "serving", 40.0, 1, 1),
        ])

    def test_portions_count_pieces_by_default_and_read_as_a_cook_writes_them(self):
        def portion(order, unit):
            grams = 600.0 if unit == "bunch" else 100.0
            return (order, order, "1 " + unit, 1.0, unit, grams)

        cases = [
            (["cup, mashed", "cup, sliced", "small (6\" long)", "medium (7\" long)", "large (8\" long)"], 3),
            (["cup (4.86 large eggs)", "extra large", "jumbo", "large", "small"], 3),  # no medium: large
            (["cup", "tbsp", "pat (1\" sq)", "stick"], 2),  # the first that counts pieces
            (["cup", "fl oz"], 0),  # only measures: the first
            (["NLEA serving", "slice"], 1),
            (["cup chopped", "bunch", "spear (about 5\" long)"], 2),  # a bunch is more than a helping
        ]
        for units, chosen in cases:
            with self.subTest(units=units):
                listed = [portion(i, u) for i, u in enumerate(units)]
                self.assertEqual(builder.default_portion(listed), chosen)
        for value, text in [(0.333, "1/3"), (0.5, "1/2"), (1.5, "1 1/2"), (0.667, "2/3"), (2.0, "2"), (0.4, "0.4"),
                            (1.125, "1 1/8")]:
            self.assertEqual(builder.short_number(value), text)

    def test_manifest_describes_the_chunks(self):
        write_input(self.input)
        self.assertEqual(self.build(), 0)
        with open(os.path.join(self.out, builder.MANIFEST_NAME), encoding="utf-8") as handle:
            manifest = json.load(handle)
        data = b"".join(read_bytes(os.path.join(self.out, name)) for name in manifest["chunks"])
        self.assertEqual(len(data), manifest["bytes"])
        self.assertEqual(hashlib.sha256(data).hexdigest(), manifest["sha256"])
        self.assertEqual(data, read_bytes(self.db_path))
        self.assertRegex(manifest["file"], r"^usda_library-[0-9a-f]{12}\.sqlite$")

    def test_crosswalk_adds_foods_under_new_numbers(self):
        write_input(self.input)
        crosswalk = os.path.join(self.dir.name, "crosswalk.csv")
        with open(crosswalk, "w", encoding="utf-8") as handle:
            handle.write("# reviewed\nkey,number,sr24_number,name,reason\nmilk,500001,11,\"Milk, 3.25%\",same milk\n")
        self.assertEqual(self.build("--crosswalk", crosswalk), 0)
        self.assertEqual(self.query("SELECT name FROM foods WHERE fdc_id = 500001"), [("Milk, 3.25%",)])
        self.assertEqual(self.query("SELECT COUNT(*) FROM food_nutrients WHERE fdc_id = 500001"), [(4,)])
        self.assertEqual(self.query("SELECT COUNT(*) FROM servings WHERE fdc_id = 500001"), [(3,)])

        for bad in ("milk,500002,99,Nothing,missing source\n", "milk,12,11,Clash,number taken\n",
                    "milk,0,11,Zero,not a library number\n"):
            with self.subTest(bad=bad):
                with open(crosswalk, "w", encoding="utf-8") as handle:
                    handle.write("key,number,sr24_number,name,reason\n" + bad)
                self.assertEqual(self.build("--crosswalk", crosswalk), 1)

    def test_missing_table_fails(self):
        write_input(self.input)
        os.remove(os.path.join(self.input, "food_portion.csv.gz"))
        self.assertEqual(self.build(), 1)


if __name__ == "__main__":
    unittest.main()
