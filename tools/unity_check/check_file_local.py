#!/usr/bin/env python3
"""Fails when a file-local name of one source file is declared or called by another file of the same library.

The build merges the sources of a library or test program into a few translation units (a unity build). A
name in an unnamed namespace, or a `static` function or variable at namespace scope, is then visible to every
file merged after it: the same name twice is at best a compile error and at worst a silent change of meaning, when
a call in one file picks the other file's overload. This check reads the unity units of a build tree (each includes
the files it merges by their path in the checkout) and reports, per library or test program, every file-local name that another of its files
declares too or calls without qualification, whichever unit each lands in: units are regrouped as files come and
go, so the rule is one library wide. Give such helpers a name of their own.

    check_file_local.py <build folder>            # every library of that build
    check_file_local.py --files a.cpp b.cpp ...   # the given files, as one library
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TOKEN = re.compile(r'[A-Za-z_]\w*|::|\S')
KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "case", "catch", "char", "class", "const", "consteval",
    "constexpr", "constinit", "decltype", "default", "delete", "do", "double", "else", "enum", "explicit", "extern",
    "false", "float", "for", "friend", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "nullptr", "operator", "or", "private", "protected", "public", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "throw", "true", "try",
    "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "const_cast",
    "reinterpret_cast", "dynamic_cast", "override", "final", "requires", "concept", "co_await", "co_return",
}


def in_number(text, i):
    """Whether position i follows the digits of a number literal (the alphanumeric run before it starts with one)."""
    k = i
    while k > 0 and (text[k - 1].isalnum() or text[k - 1] in "_'."):
        k -= 1
    return k < i and text[k].isdigit()


def strip_code(text):
    """The text without comments, string and character literals and preprocessor lines (kept as spaces)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of its line, continued lines included.
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i + raw.end())
            i = n if end < 0 else end + len(raw.group(1)) + 2
            out.append('""')
            continue
        if c in "\"'":
            if c == "'" and in_number(text, i):  # a digit separator, as in 1'000 (u'x' is a literal)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


# Names that are meant to be overloaded across files: Qt finds a type's qHash by the type of its argument.
OVERLOADED_ON_PURPOSE = {"qHash", "swap"}


def unqualified_calls(tokens):
    """The names a file calls without qualification (not after ".", "->" or "::"): those a merged file can capture."""
    calls = set()
    for k in range(1, len(tokens) - 1):
        if tokens[k + 1] == "(" and re.match(r"[A-Za-z_]", tokens[k]) and tokens[k - 1] not in (".", "::", ">"):
            if not (tokens[k - 1] == "-" and k >= 2 and tokens[k - 2] == "-"):
                calls.add(tokens[k])
    return calls


def file_local_names(tokens):
    """The names a source file declares in unnamed namespaces, and its `static` names at namespace scope."""
    names = set()
    # One entry per open brace: "anon", "named" (a named namespace) or "other" (a class, function, initializer).
    scopes = []
    statement = []
    parens = 0  # open parentheses of the statement: braces inside them are initializers, as in `= {}` arguments
    enumerators = None  # inside the braces of a file-local unscoped enum: its enumerators are file-local names too
    previous = None
    for tok in tokens:
        if enumerators is not None and len(scopes) == enumerators:
            if tok == "}":
                enumerators = None
            elif previous in ("{", ",") and re.match(r"[A-Za-z_]\w*$", tok):
                names.add(tok)
        previous = tok
        at_namespace_scope = all(s != "other" for s in scopes)
        if at_namespace_scope and (parens or tok in "()"):
            parens += (tok == "(") - (tok == ")")
            statement.append(tok)
            continue
        if tok == "{":
            if at_namespace_scope:
                head = [t for t in statement if t not in ("inline", "export")]
                if head[:1] == ["namespace"]:
                    scopes.append("anon" if len(head) == 1 else "named")
                    statement = []
                    continue
                local = "anon" in scopes or "static" in statement
                name = declared_name(statement)
                if local and name:
                    names.add(name)
                if local and "enum" in statement[:2] and not {"class", "struct"} & set(statement[:3]):
                    enumerators = len(scopes) + 1
            scopes.append("other")
            statement = []
        elif tok == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif tok == ";":
            if at_namespace_scope and ("anon" in scopes or "static" in statement):
                name = declared_name(statement)
                if name:
                    names.add(name)
            statement = []
        elif at_namespace_scope:
            statement.append(tok)
    return names


def declared_name(statement):
    """The name a namespace-scope declaration introduces (None for those it cannot tell or that name nothing)."""
    if not statement:
        return None
    tokens = list(statement)
    if tokens[0] == "template":
        # Skip the template's parameter list.
        depth = 0
        for k, t in enumerate(tokens):
            depth += (t == "<") - (t == ">")
            if t == ">" and depth == 0:
                tokens = tokens[k + 1:]
                break
        else:
            return None
    if not tokens:
        return None
    if tokens[0] == "using":
        return tokens[1] if len(tokens) > 2 and tokens[2] == "=" and re.match(r"[A-Za-z_]", tokens[1]) else None
    for kind in ("class", "struct", "union", "enum"):
        if kind in tokens[:3]:
            k = tokens.index(kind) + 1
            while k < len(tokens) and tokens[k] in ("class", "struct"):
                k += 1
            if k < len(tokens) and re.match(r"[A-Za-z_]", tokens[k]) and tokens[k] not in KEYWORDS:
                # `struct X x;` declares x; `struct X {` and `struct X;` declare X.
                rest = tokens[k + 1:]
                if not rest or rest[0] in (":", "final"):
                    return tokens[k]
                break
            return None
    # The name is the last identifier before the first "(" , "=", "[" or "{" of the declaration (a function, a
    # variable, an array), skipping qualified names (a definition of a member of a named class is not file-local).
    for k, t in enumerate(tokens):
        if t in ("(", "=", "[", "{"):
            if k == 0:
                return None
            prev = tokens[k - 1]
            if prev == "operator" or (k >= 2 and tokens[k - 2] in ("::", "operator")):
                return None
            if re.match(r"[A-Za-z_]\w*$", prev) and prev not in KEYWORDS and not prev.isupper():
                return prev
            return None
    prev = tokens[-1]
    if re.match(r"[A-Za-z_]\w*$", prev) and prev not in KEYWORDS and len(tokens) > 1:
        return prev
    return None


def clashes(files):
    """Every file-local name that another of the files declares too or calls unqualified, with the files involved.

    Merged, such a call would silently reach the other file's helper, as `writeFile` of one test file once served
    another's calls to a function of the test support."""
    declared, calls = {}, {}
    for path in files:
        tokens = TOKEN.findall(strip_code(pathlib.Path(path).read_text(encoding="utf-8")))
        declared[path] = file_local_names(tokens)
        calls[path] = unqualified_calls(tokens)
    found = {}
    for k, path in enumerate(files):
        for name in declared[path] - OVERLOADED_ON_PURPOSE:
            for other in files[:k] + files[k + 1:]:
                if name in declared[other] or name in calls[other]:
                    where = found.setdefault(name, [str(path)])
                    if str(other) not in where:
                        where.append(str(other))
    return dict(sorted(found.items()))


def source_folder(build):
    """The checkout a build folder was configured from (the units name their files from there)."""
    cache = pathlib.Path(build) / "CMakeCache.txt"
    for line in cache.read_text(encoding="utf-8").splitlines():
        if line.startswith("CMAKE_HOME_DIRECTORY:"):
            return pathlib.Path(line.split("=", 1)[1])
    raise SystemExit(f"{cache} names no source folder")


def libraries(build, source=None):
    """Each library's (or program's) merged sources, from the units under <target>.unity/ of the build folder."""
    source = pathlib.Path(source) if source else source_folder(build)
    merged = {}
    # The units of a target that is no longer built stay behind in the folder: only those the build compiles count.
    ninja = pathlib.Path(build) / "build.ninja"
    compiled = ninja.read_text(encoding="utf-8") if ninja.is_file() else None
    for unit in sorted(pathlib.Path(build).rglob("*.unity/unity_*.cpp")):
        if compiled is not None and unit.relative_to(build).as_posix() not in compiled \
                and str(unit.resolve()) not in compiled:
            continue
        target = unit.parent.name.removesuffix(".unity")
        files = INCLUDE.findall(unit.read_text(encoding="utf-8"))
        merged.setdefault(target, []).extend(str(source / f) for f in files if f.endswith((".cpp", ".cc", ".cxx")))
    return sorted((target, list(dict.fromkeys(files))) for target, files in merged.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", help="a build folder made with unity builds")
    parser.add_argument("--source", help="the checkout the build was configured from (default: the build's own)")
    parser.add_argument("--files", nargs="+", help="source files to check as one library")
    args = parser.parse_args()
    units = [("given files", args.files)] if args.files else libraries(args.build, args.source)
    if not args.files and not units:
        print(f"No unity units under {args.build}: is it a unity build (TVL_UNITY)?", file=sys.stderr)
        return 2
    found = 0
    for unit, files in units:
        for name, where in clashes(files).items():
            found += 1
            print(f"{unit}: file-local '{name}' of {where[0]} is declared or called in " + ", ".join(where[1:]))
    if found:
        print(f"{found} file-local name(s) reach another file of their library", file=sys.stderr)
        return 1
    print(f"No file-local name reaches another file in {len(units)} librar(ies)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
