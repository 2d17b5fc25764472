"""Checks that the table generator writes defaults in their SQL form and refuses malformed declarations."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_tables as gen  # noqa: E402

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generate_tables.py")


def run_generator(declaration, registry):
    with tempfile.TemporaryDirectory() as tmp:
        decl = os.path.join(tmp, "area.tables")
        reg = os.path.join(tmp, "registry.txt")
        with open(decl, "w", encoding="utf-8") as f:
            f.write(declaration)
        with open(reg, "w", encoding="utf-8") as f:
            f.write(registry)
        proc = subprocess.run([sys.executable, GENERATOR, "--out", os.path.join(tmp, "out"), "--registry", reg, decl],
                              capture_output=True, text=True)
        return proc.returncode, proc.stderr


class Defaults(unittest.TestCase):
    def test_literals_take_their_sql_form(self):
        cases = [("real", "100", "100.0"), ("real", "0.5", "0.5"), ("real", "20.0", "20.0"), ("int", "007", "7"),
                 ("bool", "true", "1"), ("bool", "0", "0"), ("text", "'it''s'", "'it''s'"), ("text", "''", "''")]
        for kind, literal, expected in cases:
            with self.subTest(kind=kind, literal=literal):
                self.assertEqual(gen.Column("c", kind, default=literal).default, expected)

    def test_sets_and_lists_default_to_the_empty_text(self):
        self.assertEqual(gen.Column("tags", "set").default, "''")
        self.assertFalse(gen.Column("tags", "set").required)
        self.assertIsNone(gen.Column("tags", "set", null=True).default)

    def test_row_names_follow_the_plural_rule(self):
        cases = [("WaterEntries", "WaterEntry"), ("Servings", "Serving"), ("FoodAliases", "FoodAliase"),
                 ("GymEquipment", "GymEquipmentData"), ("ReceivedFeedback", "ReceivedFeedbackData")]
        for cls, row in cases:
            with self.subTest(cls=cls):
                self.assertEqual(gen.singular(cls), row)


class Refusals(unittest.TestCase):
    def test_bad_declarations_fail_the_build(self):
        cases = [
            ("a second primary key", "table Things\n  uuid text\n", "declared twice"),
            ("a mistyped real default", "table Things\n  weight real default=heavy\n", "not a number"),
            ("an unquoted text default", "table Things\n  name text default=plain\n", "must be quoted"),
            ("an integer default with a point", "table Things\n  count int default=1.5\n", "not an integer"),
            ("an unknown kind", "table Things\n  when date\n", "unknown kind"),
            ("an undeclared enum", "table Things\n  mode enum(Mode)\n", "undeclared enum"),
            ("an enum default that is no value", "enum Mode: a, b\ntable Things\n  mode enum(Mode) default='c'\n",
             "not a value"),
            ("a unique constraint on an unknown column", "table Things\n  unique (missing)\n", "unknown column"),
            ("a length check on a number", "table Things\n  n int length=1..2\n", "length check"),
        ]
        for what, declaration, message in cases:
            with self.subTest(what=what):
                code, err = run_generator(declaration, "Things\n")
                self.assertEqual(code, 1)
                self.assertIn(message, err)

    def test_the_registry_names_every_table_once(self):
        code, err = run_generator("table Things\ntable Others\n", "Things\n")
        self.assertEqual(code, 1)
        self.assertIn("Others", err)
        code, _ = run_generator("table Things\ntable Others\n", "Others\nThings\n")
        self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
