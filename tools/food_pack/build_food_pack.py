#!/usr/bin/env python3
"""Builds the packaged food library from a FoodData Central CSV download.

Reads food, nutrient, food_nutrient, food_portion, food_category and measure_unit (each NAME.csv or NAME.csv.gz in
the input folder), writes the library database the program attaches read-only (foods, nutrients, food_nutrients,
servings and the full-text table foods_fts), splits it into chunks and writes the pack manifest beside them:

    build_food_pack.py --input data/food/usda-sr24 --crosswalk tools/food_pack/template_food_crosswalk.csv \
        --out build/food_pack/assets/food_packs

The crosswalk adds one library food under each number that the program names but the input does not hold, with
the nutrients and portions of the input food it names. Python 3 standard library only.
"""

import argparse
import csv
import gzip
import hashlib
import io
import json
import os
import re
import sqlite3
import sys
import tempfile

PACK_NAME = "usda_complete.tvlfoodpack"
MANIFEST_NAME = PACK_NAME + ".manifest.json"
CHUNK_BYTES = 2 * 1024 * 1024
BASIS_GRAMS = 100.0

# FoodData Central nutrient id -> (our key, tier, display order). Amounts are per 100 g; units come from the input.
NUTRIENT_KEYS = {
    1008: ("energy_kcal", "macro", 1),
    1003: ("protein", "macro", 2),
    1005: ("carbohydrate", "macro", 3),
    1004: ("fat", "macro", 4),
    1079: ("fibre", "macro", 5),
    2000: ("sugars", "macro", 6),
    1258: ("saturated_fat", "macro", 7),
    1292: ("monounsaturated_fat", "macro", 8),
    1293: ("polyunsaturated_fat", "macro", 9),
    1257: ("trans_fat", "macro", 10),
    1253: ("cholesterol", "macro", 11),
    1093: ("sodium", "micro", 12),
    1051: ("water", "macro", 13),
    1009: ("starch", "macro", 14),
    1018: ("alcohol", "macro", 15),
    1057: ("caffeine", "micro", 16),
    1007: ("ash", "trace", 17),
    1087: ("calcium", "micro", 20),
    1089: ("iron", "micro", 21),
    1090: ("magnesium", "micro", 22),
    1091: ("phosphorus", "micro", 23),
    1092: ("potassium", "micro", 24),
    1095: ("zinc", "micro", 25),
    1098: ("copper", "micro", 26),
    1101: ("manganese", "micro", 27),
    1103: ("selenium", "micro", 28),
    1099: ("fluoride", "trace", 29),
    1104: ("vitamin_a_iu", "micro", 30),
    1105: ("retinol", "micro", 31),
    1107: ("beta_carotene", "trace", 32),
    1108: ("alpha_carotene", "trace", 33),
    1120: ("beta_cryptoxanthin", "trace", 34),
    1122: ("lycopene", "trace", 35),
    1123: ("lutein_zeaxanthin", "trace", 36),
    1109: ("vitamin_e", "micro", 37),
    1125: ("tocopherol_beta", "trace", 38),
    1126: ("tocopherol_gamma", "trace", 39),
    1127: ("tocopherol_delta", "trace", 40),
    1110: ("vitamin_d_iu", "micro", 41),
    1162: ("vitamin_c", "micro", 42),
    1165: ("thiamin", "micro", 43),
    1166: ("riboflavin", "micro", 44),
    1167: ("niacin", "micro", 45),
    1170: ("pantothenic_acid", "micro", 46),
    1175: ("vitamin_b6", "micro", 47),
    1177: ("folate", "micro", 48),
    1178: ("vitamin_b12", "micro", 49),
    1180: ("choline", "micro", 50),
    1185: ("vitamin_k", "micro", 51),
    1283: ("phytosterols", "trace", 52),
    1210: ("tryptophan", "trace", 60),
    1211: ("threonine", "trace", 61),
    1212: ("isoleucine", "trace", 62),
    1213: ("leucine", "trace", 63),
    1214: ("lysine", "trace", 64),
    1215: ("methionine", "trace", 65),
    1216: ("cystine", "trace", 66),
    1217: ("phenylalanine", "trace", 67),
    1218: ("tyrosine", "trace", 68),
    1219: ("valine", "trace", 69),
    1220: ("arginine", "trace", 70),
    1221: ("histidine", "trace", 71),
    1222: ("alanine", "trace", 72),
    1223: ("aspartic_acid", "trace", 73),
    1224: ("glutamic_acid", "trace", 74),
    1225: ("glycine", "trace", 75),
    1226: ("proline", "trace", 76),
    1227: ("serine", "trace", 77),
    1228: ("hydroxyproline", "trace", 78),
}

# The nutrients whose amounts the foods table repeats, under columns named by their keys.
HEADLINE_KEYS = ("energy_kcal", "protein", "carbohydrate", "fat")
HEADLINE_IDS = {key: nutrient_id for nutrient_id, (key, _, _) in NUTRIENT_KEYS.items() if key in HEADLINE_KEYS}

# Newer data sets give energy only by the Atwater factors and carbohydrate by summation; a food without the usual
# figure takes the first of these that it has.
FALLBACKS = {1008: (2047, 2048), 1005: (1050,)}

# How each data set's figures were obtained (a VerificationLevel name) and the label the food keeps.
DATASETS = {
    "sr24": ("analysed", "USDA SR24"),
    "sr_legacy_food": ("analysed", "USDA SR Legacy"),
    "foundation_food": ("analysed", "USDA Foundation Foods"),
    "survey_fndds_food": ("calculated", "USDA FNDDS"),
    "branded_food": ("manufacturerDeclared", "USDA Branded Foods"),
}

SCHEMA = """
CREATE TABLE foods (
  fdc_id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  search_text TEXT NOT NULL,
  category TEXT,
  dataset TEXT,
  verification TEXT NOT NULL,
  basis_grams REAL NOT NULL,
  energy_kcal REAL,
  protein REAL,
  carbohydrate REAL,
  fat REAL
);
CREATE TABLE nutrients (
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  unit TEXT NOT NULL,
  tier TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE TABLE food_nutrients (
  fdc_id INTEGER NOT NULL,
  nutrient_id INTEGER NOT NULL,
  amount REAL NOT NULL,
  PRIMARY KEY (fdc_id, nutrient_id)
) WITHOUT ROWID;
CREATE TABLE servings (
  id INTEGER PRIMARY KEY,
  fdc_id INTEGER NOT NULL,
  label TEXT NOT NULL,
  unit_kind TEXT NOT NULL,
  quantity REAL NOT NULL,
  unit TEXT NOT NULL,
  gram_equivalent REAL NOT NULL,
  is_default INTEGER NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE INDEX servings_by_food ON servings (fdc_id, sort_order);
CREATE VIRTUAL TABLE foods_fts USING fts5(search_text, content=foods, content_rowid=fdc_id,
  tokenize="porter unicode61 remove_diacritics 2");
"""

# Identifiers built from library numbers carry them in eight hexadecimal digits.
MAX_NUMBER = 2 ** 32 - 1


class PackError(Exception):
    pass


def open_table(folder, name, columns):
    """Yields, for each row of the table, a tuple of the named columns (a column the file lacks reads as "")."""
    for candidate in (name + ".csv.gz", name + ".csv"):
        path = os.path.join(folder, candidate)
        if os.path.exists(path):
            break
    else:
        raise PackError(f"{name}.csv or {name}.csv.gz is missing from {folder}")
    raw = gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb")
    with io.TextIOWrapper(raw, encoding="utf-8-sig", newline="") as text:
        reader = csv.reader(text)
        header = next(reader, [])
        names = [column.lstrip("?") for column in columns]  # a leading "?" marks a column that may be absent
        where = [header.index(name) if name in header else None for name in names]
        missing = [column for column, index in zip(columns, where) if index is None and not column.startswith("?")]
        if missing:
            raise PackError(f"{path} has no column {missing[0]}")
        width = len(header)
        for row in reader:
            if len(row) < width:
                row = row + [""] * (width - len(row))
            yield tuple("" if index is None else row[index] for index in where)


def number(text, what):
    try:
        value = float(text)
    except ValueError:
        raise PackError(f"{what} is not a number: {text!r}") from None
    if value != value or value in (float("inf"), float("-inf")):
        raise PackError(f"{what} is not a finite number: {text!r}")
    return value


def library_number(text, what):
    try:
        value = int(text)
    except ValueError:
        raise PackError(f"{what} is not a whole number: {text!r}") from None
    if not 0 < value <= MAX_NUMBER:
        raise PackError(f"{what} is out of range: {value}")
    return value


def tidy(text):
    return re.sub(r"\s+", " ", text).strip()


FRACTIONS = ((1 / 8, "1/8"), (1 / 4, "1/4"), (1 / 3, "1/3"), (3 / 8, "3/8"), (1 / 2, "1/2"), (5 / 8, "5/8"),
             (2 / 3, "2/3"), (3 / 4, "3/4"), (7 / 8, "7/8"))


def short_number(value):
    """A portion's amount as a cook writes it: 1/3 for 0.333, 1 1/2 for 1.5, else the number itself."""
    whole = int(value)
    for fraction, text in FRACTIONS:
        if abs(value - whole - fraction) < 0.005:
            return text if whole == 0 else f"{whole} {text}"
    return ("%.3f" % value).rstrip("0").rstrip(".")


# A portion that counts pieces of the food reads better as its default than a measure of volume or weight: a
# banana is "1 medium", not "1 cup, mashed".
MEASURE_WORDS = re.compile(r"^(cups?|tbsp|tsp|tablespoons?|teaspoons?|fl oz|fluid ounces?|oz|ounces?|lbs?|pounds?|"
                           r"g|grams?|ml|milliliters?|millilitres?|l|liters?|litres?|quarts?|pints?|gallons?|"
                           r"nlea serving)\b")
SIZE_PREFERENCE = ("medium", "large")


# A piece heavier than this is a whole bunch, loaf or pie rather than what one person eats at once.
LARGEST_DEFAULT_PIECE_GRAMS = 300


def default_portion(listed):
    """Index into `listed` (portions in their order) of the default one: a medium piece, else a large one, else the
    first piece of a helping's size, else the first portion."""
    counted = [i for i, portion in enumerate(listed)
               if not MEASURE_WORDS.match(portion[4].lower()) and portion[5] <= LARGEST_DEFAULT_PIECE_GRAMS]
    for size in SIZE_PREFERENCE:
        for i in counted:
            if re.match(size + r"\b", listed[i][4].lower()):
                return i
    return counted[0] if counted else 0


def read_inputs(folder):
    categories = {key: tidy(text) for key, text in open_table(folder, "food_category", ("id", "description"))}
    units = {key: tidy(text) for key, text in open_table(folder, "measure_unit", ("id", "name"))}

    nutrient_units = {}
    for key, name, unit in open_table(folder, "nutrient", ("id", "name", "unit_name")):
        nutrient_units[int(key)] = (tidy(name), unit.strip().lower())

    foods = {}
    for key, data_type, description, category_id in open_table(
            folder, "food", ("fdc_id", "data_type", "description", "?food_category_id")):
        data_type = data_type.strip()
        if data_type not in DATASETS:
            continue  # sub-samples, market and agricultural acquisitions are not foods to log
        name = tidy(description)
        if not name:
            continue
        verification, dataset = DATASETS[data_type]
        foods[library_number(key, "fdc_id")] = {"name": name[:300], "category": categories.get(category_id.strip()),
                                               "dataset": dataset, "verification": verification}

    portions = {}
    for key, row_id, seq, amount, unit_id, description, modifier, gram_weight in open_table(
            folder, "food_portion", ("fdc_id", "id", "?seq_num", "amount", "?measure_unit_id",
                                     "?portion_description", "?modifier", "gram_weight")):
        fdc_id = int(key)
        if fdc_id not in foods:
            continue
        grams = number(gram_weight, "gram_weight") if gram_weight.strip() else 0.0
        if grams <= 0:
            continue
        quantity = number(amount, "amount") if amount.strip() else 1.0
        if quantity <= 0:
            quantity = 1.0
        unit = units.get(unit_id.strip(), "")
        if unit == "undetermined":
            unit = ""
        unit_text = tidy(" ".join(part for part in (unit, modifier) if part)) or "serving"
        description = tidy(description)
        label = description if description and description.lower() != "quantity not specified" else \
            short_number(quantity) + " " + unit_text
        order = int(seq) if seq.strip() else 0
        portions.setdefault(fdc_id, []).append((order, int(row_id), label[:200], quantity, unit_text[:100], grams))

    return foods, nutrient_units, portions


def amounts_of(folder, foods, nutrient_units):
    """Streams (fdc_id, nutrient_id, amount) of the kept foods; a full download has tens of millions of rows."""
    for key, nutrient_id, amount in open_table(folder, "food_nutrient", ("fdc_id", "nutrient_id", "amount")):
        if not amount:
            continue
        fdc_id, nutrient = int(key), int(nutrient_id)
        if fdc_id in foods and nutrient in nutrient_units:
            yield fdc_id, nutrient, number(amount, "amount")


def read_crosswalk(path):
    entries = []
    with open(path, encoding="utf-8", newline="") as handle:
        for row in csv.DictReader(line for line in handle if not line.startswith("#")):
            entries.append({"key": row["key"].strip(), "number": library_number(row["number"], "number"),
                            "source": library_number(row["sr24_number"], "sr24_number"),
                            "name": row["name"].strip(), "reason": row["reason"].strip()})
    return entries


def apply_crosswalk(entries, foods, portions):
    for entry in entries:
        source = entry["source"]
        if source not in foods:
            raise PackError(f"crosswalk {entry['key']}: food {source} is not in the input")
        if entry["number"] in foods:
            raise PackError(f"crosswalk {entry['key']}: number {entry['number']} is already a food of the input")
        food = dict(foods[source])
        food["name"] = entry["name"]
        foods[entry["number"]] = food
        portions[entry["number"]] = list(portions.get(source, []))


def nutrient_rows(nutrient_units):
    rows = []
    for nutrient_id in sorted(nutrient_units):
        name, unit = nutrient_units[nutrient_id]
        key, tier, order = NUTRIENT_KEYS.get(nutrient_id, (f"fdc_{nutrient_id}", "trace", 1000 + nutrient_id))
        rows.append((nutrient_id, key, name, unit, tier, order))
    return rows


def write_database(path, folder, foods, nutrient_units, portions, crosswalk):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    try:
        db.execute("PRAGMA page_size = 4096")
        db.execute("PRAGMA journal_mode = OFF")
        db.execute("PRAGMA synchronous = OFF")
        db.executescript(SCHEMA)
        db.executemany("INSERT INTO nutrients VALUES (?, ?, ?, ?, ?, ?)", nutrient_rows(nutrient_units))

        # The full-text table folds case and accents itself. It indexes the name alone, so that a food group's
        # name ("Dairy and Egg Products") does not match every food in the group.
        db.executemany("INSERT INTO foods (fdc_id, name, search_text, category, dataset, verification, basis_grams) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       ((fdc_id, f["name"], f["name"], f["category"], f["dataset"], f["verification"], BASIS_GRAMS)
                        for fdc_id, f in sorted(foods.items())))
        # A repeated (food, nutrient) pair in the input keeps its first amount.
        db.executemany("INSERT OR IGNORE INTO food_nutrients VALUES (?, ?, ?)",
                       amounts_of(folder, foods, nutrient_units))
        for main, alternatives in FALLBACKS.items():
            for alternative in alternatives:
                db.execute("INSERT OR IGNORE INTO food_nutrients SELECT fdc_id, ?, amount FROM food_nutrients "
                           "WHERE nutrient_id = ?", (main, alternative))
        for entry in crosswalk:
            db.execute("INSERT INTO food_nutrients SELECT ?, nutrient_id, amount FROM food_nutrients "
                       "WHERE fdc_id = ?", (entry["number"], entry["source"]))
        db.execute("DELETE FROM nutrients WHERE id NOT IN (SELECT DISTINCT nutrient_id FROM food_nutrients)")
        # Food search lists energy and the macros beside every food; kept on the food itself, they cost the search
        # no lookup per row.
        for column in HEADLINE_KEYS:
            db.execute(f"UPDATE foods SET {column} = (SELECT amount FROM food_nutrients fn "
                       "WHERE fn.fdc_id = foods.fdc_id AND fn.nutrient_id = ?)", (HEADLINE_IDS[column],))

        def serving_rows():
            serving_id = 0
            for fdc_id in sorted(foods):
                listed = sorted(portions.get(fdc_id, []))
                chosen = default_portion(listed) if listed else -1
                serving_id += 1
                yield (serving_id, fdc_id, "100 g", "mass", 100.0, "g", 100.0, 0 if listed else 1, 0)
                for order, (_, _, label, quantity, unit, grams) in enumerate(listed, start=1):
                    serving_id += 1
                    yield (serving_id, fdc_id, label, "household", quantity, unit, grams,
                           1 if order - 1 == chosen else 0, order)

        db.executemany("INSERT INTO servings VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", serving_rows())
        db.execute("INSERT INTO foods_fts(foods_fts) VALUES ('rebuild')")
        db.execute("INSERT INTO foods_fts(foods_fts) VALUES ('optimize')")
        db.commit()
        db.execute("VACUUM")
    finally:
        db.close()


def write_pack(library_path, out_dir, file_name):
    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        if old.startswith(PACK_NAME + "."):
            os.remove(os.path.join(out_dir, old))
    digest = hashlib.sha256()
    chunks = []
    with open(library_path, "rb") as source:
        while True:
            block = source.read(CHUNK_BYTES)
            if not block:
                break
            digest.update(block)
            name = "%s.%03d" % (PACK_NAME, len(chunks))
            with open(os.path.join(out_dir, name), "wb") as chunk:
                chunk.write(block)
            chunks.append(name)
    sha = digest.hexdigest()
    manifest = {
        # A new pack gets a new file name, so a program that finds the old file assembles the new one once.
        "file": (file_name or "usda_library") + "-" + sha[:12] + ".sqlite",
        "bytes": os.path.getsize(library_path),
        "sha256": sha,
        "chunks": chunks,
    }
    temporary = os.path.join(out_dir, MANIFEST_NAME + ".tmp")
    with open(temporary, "w", encoding="utf-8") as handle:
        json.dump(manifest, handle, indent=2)
        handle.write("\n")
    os.replace(temporary, os.path.join(out_dir, MANIFEST_NAME))
    return manifest


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", required=True, help="folder with the FoodData Central CSV files")
    parser.add_argument("--out", required=True, help="folder that receives the chunks and the manifest")
    parser.add_argument("--crosswalk", help="CSV of library numbers to add (key, number, sr24_number, name, reason)")
    parser.add_argument("--name", default="usda_library", help="stem of the assembled library's file name")
    parser.add_argument("--keep-database", help="also keep the library database at this path")
    args = parser.parse_args(argv)
    if not re.fullmatch(r"[a-z0-9][a-z0-9_]*", args.name):
        parser.error("--name takes lower-case letters, digits and _")
    try:
        foods, nutrient_units, portions = read_inputs(args.input)
        crosswalk = read_crosswalk(args.crosswalk) if args.crosswalk else []
        apply_crosswalk(crosswalk, foods, portions)
        if not foods:
            raise PackError("the input holds no foods")
        os.makedirs(args.out, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=args.out) as scratch:
            library = os.path.join(scratch, "library.sqlite")
            write_database(library, args.input, foods, nutrient_units, portions, crosswalk)
            manifest = write_pack(library, args.out, args.name)
            if args.keep_database:
                os.replace(library, args.keep_database)
    except PackError as error:
        print(f"build_food_pack: {error}", file=sys.stderr)
        return 1
    print(f"food pack: {len(foods)} foods, {manifest['bytes']} bytes in {len(manifest['chunks'])} chunks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
