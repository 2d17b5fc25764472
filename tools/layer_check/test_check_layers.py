import pathlib
import tempfile
import unittest

from check_layers import violations


class LayerCheck(unittest.TestCase):
    def tree(self, files):
        root = pathlib.Path(tempfile.mkdtemp()) / "src"
        for name, includes in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{i}"\n' for i in includes) + "#include <QString>\n")
        return root

    def test_cases(self):
        cases = [
            # (file, include, allowed)
            ("platform/ui/a.cpp", "platform/sql/b.h", True),
            ("platform/ui/a.cpp", "core/theme/t.h", True),
            ("core/theme/t.cpp", "platform/errors.h", True),
            ("domain/x/a.cpp", "platform/errors.h", True),
            ("domain/x/a.cpp", "data/database/d.h", False),
            ("data/x/a.cpp", "state/s/p.h", False),
            ("state/s/p.cpp", "data/repositories/r.h", True),
            ("state/s/p.cpp", "features/common/w.h", False),
            ("platform/ui/a.cpp", "app/bootstrap.h", False),
            ("features/settings/s.cpp", "features/common/w.h", True),
            ("features/settings/s.cpp", "features/settings/t.h", True),
            ("features/settings/s.cpp", "features/onboarding/o.h", False),
            ("features/settings/s.cpp", "app/bootstrap.h", False),
            ("app/shell.cpp", "features/settings/s.h", True),
            ("app/shell.cpp", "tvl_database.g.h", True),
        ]
        for file, include, allowed in cases:
            with self.subTest(file=file, include=include):
                found = violations(self.tree({file: [include]}))
                self.assertEqual(found == [], allowed, found)
                if not allowed:
                    self.assertIn(":1:", found[0])


if __name__ == "__main__":
    unittest.main()
