import pathlib
import tempfile
import unittest

from check_file_local import TOKEN, clashes, file_local_names, libraries, strip_code


def names(code):
    return file_local_names(TOKEN.findall(strip_code(code)))


class FileLocalNames(unittest.TestCase):
    def test_what_counts_as_file_local(self):
        cases = [
            # (code, the file-local names it declares)
            ("namespace { int helper(int x) { return x; } }", {"helper"}),
            ("namespace { constexpr int kGap = 4; struct Row { int a; }; enum class Kind { a, b }; }",
             {"kGap", "Row", "Kind"}),
            # An unscoped enum's enumerators land in the namespace beside it.
            ("namespace { enum Page { kLoading, kFailure = 3, kCards }; }", {"Page", "kLoading", "kFailure", "kCards"}),
            ("namespace { using Json = int; const QStringList kNames{\"a\"}; }", {"Json", "kNames"}),
            ("namespace tvl { static QString quoted(const QString& s); int shared(); }", {"quoted"}),
            ("namespace tvl { namespace { template <typename T> T twice(T v) { return v + v; } } }", {"twice"}),
            # Braces inside a parameter list are default arguments, not declarations.
            ("namespace { Row row(int a, std::optional<QString> name = {}, int b = {}) { return {}; } }", {"row"}),
            # Members, locals, public names and a member's out-of-class definition are not file-local.
            ("namespace { struct S { int inner(); }; } int S::inner() { int local = 1; return local; }", {"S"}),
            ("namespace tvl { QString publicName(); void Widget::paint() {} }", set()),
            # Comments, strings and raw strings hide what they hold.
            ('namespace { // int commented();\n const char* kSql = R"(SELECT f(1) FROM t)"; }', {"kSql"}),
            # Character literals with a prefix are literals; digit separators are not.
            ("namespace { bool slash(QChar c) { return c == u'}'; } int kBig = 1'000; int after(); }",
             {"slash", "kBig", "after"}),
        ]
        for code, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(names(code), expected)


class Clashes(unittest.TestCase):
    def files(self, sources):
        root = pathlib.Path(tempfile.mkdtemp())
        paths = []
        for name, code in sources:
            path = root / name
            path.write_text(code)
            paths.append(str(path))
        return paths

    def test_cases(self):
        cases = [
            # (sources, names reported)
            # The same helper in two files.
            ([("a.cpp", "namespace { int kGap = 1; }"), ("b.cpp", "namespace { int kGap = 2; }")], {"kGap"}),
            # A file that calls a public function its neighbour shadows with a file-local one, in either order.
            ([("a.cpp", "namespace { void writeFile(QString p) {} }"), ("b.cpp", "void t() { writeFile(x, y); }")],
             {"writeFile"}),
            ([("b.cpp", "void t() { writeFile(x, y); }"), ("a.cpp", "namespace { void writeFile(QString p) {} }")],
             {"writeFile"}),
            # A qualified call or a member call cannot be captured.
            ([("a.cpp", "namespace { int count(int) { return 0; } }"),
              ("b.cpp", "void t() { list.count(); tvl::count(1); p->count(); }")], set()),
            # Hash functions are overloaded by their argument's type on purpose.
            ([("a.cpp", "namespace { size_t qHash(const A& a, size_t s) { return s; } }"),
              ("b.cpp", "void t() { qHash(b); }")], set()),
            # Different names in different files are fine.
            ([("a.cpp", "namespace { int one() { return 1; } }"), ("b.cpp", "namespace { int two() { return 2; } }")],
             set()),
        ]
        for sources, expected in cases:
            with self.subTest(sources=sources):
                self.assertEqual(set(clashes(self.files(sources))), expected)


class Units(unittest.TestCase):
    def test_units_are_read_from_the_checkout_the_build_was_made_from(self):
        root = pathlib.Path(tempfile.mkdtemp())
        checkout, build = root / "checkout", root / "build"
        (build / "src" / "tvl_x.unity").mkdir(parents=True)
        (build / "src" / "tvl_gone.unity").mkdir(parents=True)
        (build / "CMakeCache.txt").write_text(f"CMAKE_HOME_DIRECTORY:INTERNAL={checkout}\n")
        (build / "src" / "tvl_x.unity" / "unity_0.cpp").write_text(
            '// merged\n#include "src/x/a.cpp"\n#include "src/x/b.cpp"\n#include "src/x/a.cpp"\n')
        (build / "src" / "tvl_gone.unity" / "unity_0.cpp").write_text('#include "src/gone/c.cpp"\n')
        # Only the units the build compiles count: a target no longer built leaves its units behind.
        (build / "build.ninja").write_text(f"build x.o: CXX_COMPILER {build}/src/tvl_x.unity/unity_0.cpp\n")
        self.assertEqual(libraries(build), [("tvl_x", [str(checkout / "src/x/a.cpp"), str(checkout / "src/x/b.cpp")])])


if __name__ == "__main__":
    unittest.main()
