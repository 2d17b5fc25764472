#!/usr/bin/env python3
"""Generates the typed table layer from the table declaration files.

Input: one declaration file per area (src/data/database/tables/*.tables) and the registry file that fixes the
order of the database's table list. Output (into the build tree):

  tvl_enums.g.h / .g.cpp        every stored enumeration with its name table
  <area>.g.h / .g.cpp           per table: the table-info class, the row record and the companion
  tvl_database.g.h / .g.cpp     GeneratedTvlDatabase: one lazily created table object per table, in registry order

Declaration syntax (one statement per line, '#' starts a comment):

  enum Name: value1, value2, ...
  table ClassName [sql=table_name] [row=RowName] [bases=record,sourced,searchable]
    column_name kind [null] [default=LITERAL] [length=MIN..MAX] [field=fieldName]
    unique (col_a, col_b)

Kinds: text, int, real, bool, enum(Name), set (StringSetConverter), list (DoubleListConverter).
A set or list column is TEXT NOT NULL DEFAULT '' unless declared otherwise. LITERAL is written as SQL writes it:
a text in single quotes with inner quotes doubled, an integer, a real, or a boolean as 0 or 1 (true/false accepted).
The generator refuses malformed declarations so that mistakes fail the build, not the program.
"""

import argparse
import os
import re
import sys

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue",
    "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "signals", "slots", "emit", "foreach", "NULL", "errno", "linux", "unix",
}

# Members of TableInfo and the generated table classes that a column handle must not hide.
TABLE_MEMBERS = {
    "entityName", "aliasedName", "isAliased", "owner", "columns", "primaryKey", "columnSpecs", "customConstraints",
    "findColumn", "createTableStatement", "addColumnStatement", "fromClause", "validateColumns", "ensureValidColumns",
    "tableType", "columnHandle", "columnLabels", "map", "createAlias", "validateIntegrity", "ensureValid", "kName",
    "Row", "Companion",
}

BASE_RECORD = [
    ("uuid", "text", dict(length=(36, 36))),
    ("created_at", "int", {}),
    ("updated_at", "int", {}),
    ("deleted_at", "int", dict(null=True)),
    ("revision", "int", dict(default="1")),
    ("origin_device", "text", dict(null=True)),
]
BASE_SOURCED = [
    ("provenance", "enum(Provenance)", dict(default="'user'")),
    ("source_id", "text", dict(null=True)),
    ("source_release", "text", dict(null=True)),
]
BASE_SEARCHABLE = [
    ("search_text", "text", dict(default="''")),
]


class DeclError(Exception):
    pass


def camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def singular(name):
    if name.endswith("ies"):
        return name[:-3] + "y"
    if name.endswith("s"):
        return name[:-1]
    return name + "Data"


def lower_first(name):
    return name[:1].lower() + name[1:]


def cpp_ident(name):
    return name + "_" if name in CPP_KEYWORDS else name


def real_literal(text):
    value = float(text)
    out = repr(value)
    if "e" in out or "E" in out:
        raise DeclError("real default %s needs an exponent; write it as a plain decimal" % text)
    if "." not in out:
        out += ".0"
    return out


def cpp_string(text):
    """A C++ u"" literal that yields exactly the given text."""
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20 or ord(ch) > 0x7E:
            out.append("\\u%04X" % ord(ch))
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'


class Column:
    def __init__(self, name, kind, null=False, default=None, length=None, field=None, where=""):
        self.name = name
        self.kind = kind
        self.enum = None
        m = re.fullmatch(r"enum\((\w+)\)", kind)
        if m:
            self.kind = "enum"
            self.enum = m.group(1)
        elif kind not in ("text", "int", "real", "bool", "set", "list"):
            raise DeclError("%s: unknown kind %r for column %s" % (where, kind, name))
        self.nullable = null
        self.length = length
        self.field = field or camel(name)
        if self.kind in ("set", "list") and default is None and not null:
            default = "''"
        self.default = self._normalise_default(default, where) if default is not None else None
        if self.length and self.kind != "text":
            raise DeclError("%s: a length check needs a text column (%s)" % (where, name))

    def _normalise_default(self, lit, where):
        k = self.kind
        if k in ("text", "enum", "set", "list"):
            if not (len(lit) >= 2 and lit[0] == "'" and lit[-1] == "'"):
                raise DeclError("%s: text default of %s must be quoted: %s" % (where, self.name, lit))
            inner = lit[1:-1]
            if re.search(r"(?<!')'(?!')", inner.replace("''", "")):
                raise DeclError("%s: single quotes inside the default of %s must be doubled" % (where, self.name))
            return lit
        if k == "int":
            if not re.fullmatch(r"-?\d+", lit):
                raise DeclError("%s: integer default of %s is not an integer: %s" % (where, self.name, lit))
            return str(int(lit))
        if k == "real":
            try:
                return real_literal(lit)
            except ValueError:
                raise DeclError("%s: real default of %s is not a number: %s" % (where, self.name, lit))
        if k == "bool":
            table = {"0": "0", "1": "1", "false": "0", "true": "1"}
            if lit not in table:
                raise DeclError("%s: boolean default of %s must be 0 or 1: %s" % (where, self.name, lit))
            return table[lit]
        raise DeclError("unreachable")

    @property
    def required(self):
        return not self.nullable and self.default is None

    @property
    def converted(self):
        return self.kind in ("enum", "set", "list")

    @property
    def sql_type(self):
        return {"text": "TEXT", "int": "INTEGER", "real": "REAL", "bool": "INTEGER", "enum": "TEXT",
                "set": "TEXT", "list": "TEXT"}[self.kind]

    @property
    def cpp_type(self):
        return {"text": "QString", "int": "qint64", "real": "double", "bool": "bool", "set": "QStringList",
                "list": "QList<double>"}.get(self.kind) or self.enum

    @property
    def row_type(self):
        return "std::optional<%s>" % self.cpp_type if self.nullable else self.cpp_type

    @property
    def member(self):
        return cpp_ident(self.field)

    @property
    def length_constant(self):
        """The table class's constant that names this column's length bounds, for fields that must cap input."""
        return "k" + self.field[0].upper() + self.field[1:] + "Length"

    @property
    def handle(self):
        """The column handle's member name on the table class, kept clear of TableInfo's own members."""
        return self.field + "_" if self.field in TABLE_MEMBERS or self.field in CPP_KEYWORDS else self.field


class Table:
    def __init__(self, cls, sql=None, row=None, bases=("record",), where=""):
        self.cls = cls
        self.sql = sql or snake(cls)
        self.row = row or singular(cls)
        self.bases = bases
        self.columns = []
        self.uniques = []
        self.where = where
        specs = list(BASE_RECORD)
        if "sourced" in bases:
            specs += BASE_SOURCED
        if "searchable" in bases:
            specs += BASE_SEARCHABLE
        for name, kind, opts in specs:
            self.columns.append(Column(name, kind, where=where, **opts))

    @property
    def table_class(self):
        return self.cls + "Table"

    @property
    def companion(self):
        return self.cls + "Companion"

    @property
    def getter(self):
        return lower_first(self.cls)


def parse_options(tokens, where):
    opts = {}
    for tok in tokens:
        if tok == "null":
            opts["null"] = True
        elif tok.startswith("default="):
            opts["default"] = tok[len("default="):]
        elif tok.startswith("length="):
            m = re.fullmatch(r"(\d+)\.\.(\d+)", tok[len("length="):])
            if not m:
                raise DeclError("%s: malformed length %r" % (where, tok))
            opts["length"] = (int(m.group(1)), int(m.group(2)))
        elif tok.startswith("field="):
            opts["field"] = tok[len("field="):]
        else:
            raise DeclError("%s: unknown option %r" % (where, tok))
    return opts


def tokenize(line):
    """Splits on white space, keeping quoted SQL texts (with doubled quotes) together."""
    out, cur, in_quote, i = [], "", False, 0
    while i < len(line):
        ch = line[i]
        if ch == "'":
            if in_quote and i + 1 < len(line) and line[i + 1] == "'":
                cur += "''"
                i += 2
                continue
            in_quote = not in_quote
            cur += ch
        elif ch.isspace() and not in_quote:
            if cur:
                out.append(cur)
                cur = ""
        else:
            cur += ch
        i += 1
    if in_quote:
        raise DeclError("unterminated quote in: " + line)
    if cur:
        out.append(cur)
    return out


def strip_comment(line):
    in_quote = False
    for i, ch in enumerate(line):
        if ch == "'":
            in_quote = not in_quote
        elif ch == "#" and not in_quote:
            return line[:i]
    return line


def parse_file(path):
    enums, tables = [], []
    current = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            where = "%s:%d" % (os.path.basename(path), lineno)
            line = strip_comment(raw).rstrip()
            if not line.strip():
                continue
            indented = line[0].isspace()
            line = line.strip()
            if line.startswith("enum ") and not indented:
                m = re.fullmatch(r"enum\s+(\w+)\s*:\s*(.+)", line)
                if not m:
                    raise DeclError("%s: malformed enum" % where)
                values = [v.strip() for v in m.group(2).split(",")]
                if not all(re.fullmatch(r"\w+", v) for v in values) or len(set(values)) != len(values):
                    raise DeclError("%s: enum values must be distinct identifiers" % where)
                enums.append((m.group(1), values))
                current = None
            elif line.startswith("table ") and not indented:
                toks = line.split()
                opts = {}
                for tok in toks[2:]:
                    key, _, value = tok.partition("=")
                    if key not in ("sql", "row", "bases") or not value:
                        raise DeclError("%s: unknown table option %r" % (where, tok))
                    opts[key] = value
                bases = tuple(opts.get("bases", "record").split(","))
                if bases[0] != "record" or any(b not in ("record", "sourced", "searchable") for b in bases):
                    raise DeclError("%s: bases must start with record and name only sourced or searchable" % where)
                current = Table(toks[1], opts.get("sql"), opts.get("row"), bases, where)
                tables.append(current)
            elif indented and current is not None:
                if line.startswith("unique"):
                    m = re.fullmatch(r"unique\s*\(([^)]*)\)", line)
                    if not m:
                        raise DeclError("%s: malformed unique constraint" % where)
                    cols = [c.strip() for c in m.group(1).split(",")]
                    known = {c.name for c in current.columns}
                    for c in cols:
                        if c not in known:
                            raise DeclError("%s: unique names unknown column %s" % (where, c))
                    current.uniques.append("UNIQUE (%s)" % ", ".join(cols))
                    continue
                toks = tokenize(line)
                if len(toks) < 2:
                    raise DeclError("%s: a column needs a name and a kind" % where)
                name, kind = toks[0], toks[1]
                if not re.fullmatch(r"[a-z][a-z0-9_]*", name):
                    raise DeclError("%s: column name %r is not snake case" % (where, name))
                if any(c.name == name for c in current.columns):
                    raise DeclError("%s: column %s declared twice (a second primary key or base column?)"
                                    % (where, name))
                current.columns.append(Column(name, kind, where=where, **parse_options(toks[2:], where)))
            else:
                raise DeclError("%s: cannot read %r" % (where, line))
    return enums, tables


# ---------------------------------------------------------------------------------------------------------------
# Code emission

HEADER_NOTE = "// Generated by tools/table_generator/generate_tables.py from the table declarations. Do not edit.\n"


def value_to_sql(col, expr):
    k = col.kind
    if k == "text":
        return "SqlValue(%s)" % expr
    if k == "int":
        return "SqlValue(%s)" % expr
    if k == "real":
        return "SqlValue(%s)" % expr
    if k == "bool":
        return "SqlValue(qint64(%s ? 1 : 0))" % expr
    if k == "enum":
        return "SqlValue(enumName(%s))" % expr
    if k == "set":
        return "SqlValue(StringSetConverter::toSql(%s))" % expr
    if k == "list":
        return "SqlValue(DoubleListConverter::toSql(%s))" % expr
    raise DeclError("unreachable")


def value_text(col, expr):
    k = col.kind
    if k == "text":
        return expr
    if k == "int":
        return "QString::number(%s)" % expr
    if k == "real":
        return "shortestRealText(%s)" % expr
    if k == "bool":
        return "boolText(%s)" % expr
    if k == "enum":
        return "enumText(%s)" % expr
    if k == "set":
        return "setText(%s)" % expr
    if k == "list":
        return "listText(%s)" % expr
    raise DeclError("unreachable")


def json_value(col, expr):
    k = col.kind
    if k == "enum":
        return "QVariant(enumName(%s))" % expr
    if k == "int":
        return "QVariant(qlonglong(%s))" % expr
    return "QVariant::fromValue(%s)" % expr


def read_expr(col, label):
    k = col.kind
    opt = "Optional" if col.nullable else ""
    if k == "text":
        return "row.read%sText(%s)" % (opt, label)
    if k == "int":
        return "row.read%sInt(%s)" % (opt, label)
    if k == "real":
        return "row.read%sReal(%s)" % (opt, label)
    if k == "bool":
        return "row.read%sBool(%s)" % (opt, label)
    if k == "enum":
        if col.nullable:
            return "readOptionalEnum<%s>(row, %s)" % (col.enum, label)
        return "enumFromName<%s>(row.readText(%s))" % (col.enum, label)
    if k == "set":
        if col.nullable:
            return "readOptionalConverted(row, %s, &StringSetConverter::fromSql)" % label
        return "StringSetConverter::fromSql(row.readText(%s))" % label
    if k == "list":
        if col.nullable:
            return "readOptionalConverted(row, %s, &DoubleListConverter::fromSql)" % label
        return "DoubleListConverter::fromSql(row.readText(%s))" % label
    raise DeclError("unreachable")


def converter_kind(col):
    return {"enum": "ColumnConverter::enumByName", "set": "ColumnConverter::stringSet",
            "list": "ColumnConverter::doubleList"}.get(col.kind, "ColumnConverter::none")


def sql_type_enum(col):
    return {"text": "SqlType::text", "int": "SqlType::integer", "real": "SqlType::real",
            "bool": "SqlType::boolean", "enum": "SqlType::text", "set": "SqlType::text",
            "list": "SqlType::text"}[col.kind]


def ascii_lit(text):
    assert all(0x20 <= ord(c) <= 0x7E for c in text), text
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit_enums(enums, out_dir):
    h = [HEADER_NOTE, "#pragma once\n", '#include "platform/sql/enum_names.h"\n', "namespace tvl {\n"]
    c = [HEADER_NOTE, '#include "tvl_enums.g.h"\n', "namespace tvl {\n"]
    for name, values in enums:
        h.append("enum class %s { %s };\n" % (name, ", ".join(cpp_ident(v) for v in values)))
        h.append("QString enumName(%s value);\n" % name)
        h.append("template <> struct EnumNames<%s> {\n    static constexpr const char* typeName = %s;\n"
                 "    static const QList<QString>& names();\n};\n" % (name, ascii_lit(name)))
        c.append("QString enumName(%s value) { return EnumNames<%s>::names().at(static_cast<int>(value)); }\n"
                 % (name, name))
        c.append("const QList<QString>& EnumNames<%s>::names() {\n    static const QList<QString> list{%s};\n"
                 "    return list;\n}\n" % (name, ", ".join("QStringLiteral(%s)" % ascii_lit(v) for v in values)))
    h.append("}  // namespace tvl\n")
    c.append("}  // namespace tvl\n")
    write_if_changed(os.path.join(out_dir, "tvl_enums.g.h"), "".join(h))
    write_if_changed(os.path.join(out_dir, "tvl_enums.g.cpp"), "".join(c))


def emit_area(area, tables, out_dir):
    h = [HEADER_NOTE, "#pragma once\n\n",
         '#include "data/database/tables/common.h"\n',
         '#include "platform/sql/table_info.h"\n',
         '#include "tvl_enums.g.h"\n\n',
         "#include <optional>\n\n",
         "namespace tvl {\n\n"]
    c = [HEADER_NOTE, '#include "%s.g.h"\n\n' % area,
         '#include "platform/sql/value_text.h"\n',
         '#include "platform/text/number_format.h"\n\n',
         "namespace tvl {\n\n"]
    for t in tables:
        emit_row(t, h, c)
        emit_companion(t, h, c)
        emit_table(t, h, c)
    h.append("}  // namespace tvl\n")
    c.append("}  // namespace tvl\n")
    write_if_changed(os.path.join(out_dir, area + ".g.h"), "".join(h))
    write_if_changed(os.path.join(out_dir, area + ".g.cpp"), "".join(c))


def emit_row(t, h, c):
    h.append("// One row of \"%s\", as read.\n" % t.sql)
    h.append("struct %s {\n" % t.row)
    for col in t.columns:
        h.append("    %s %s;\n" % (col.row_type, col.member))
    # Compared column by column with sameValue, so that a row holding NaN equals its own copy.
    h.append("\n    bool operator==(const %s& other) const;\n" % t.row)
    h.append("    QString toString() const;\n")
    h.append("    FieldList toJson() const;\n")
    h.append("};\n")
    h.append("size_t qHash(const %s& row, size_t seed = 0) noexcept;\n\n" % t.row)

    parts = []
    for i, col in enumerate(t.columns):
        sep = "" if i == 0 else ", "
        if col.nullable:
            val = "(%s ? %s : QStringLiteral(\"null\"))" % (col.member, value_text(col, "*" + col.member))
        else:
            val = value_text(col, col.member)
        parts.append('    s += QStringLiteral("%s%s: ");\n    s += %s;\n' % (sep, col.field, val))
    c.append("QString %s::toString() const {\n    QString s = QStringLiteral(\"%s(\");\n%s"
             "    s += QLatin1Char(')');\n    return s;\n}\n\n" % (t.row, t.row, "".join(parts)))
    js = []
    for col in t.columns:
        if col.nullable:
            val = "(%s ? %s : QVariant())" % (col.member, json_value(col, "*" + col.member))
        else:
            val = json_value(col, col.member)
        js.append('        {QStringLiteral("%s"), %s},\n' % (col.field, val))
    c.append("FieldList %s::toJson() const {\n    return FieldList{\n%s    };\n}\n\n" % (t.row, "".join(js)))
    same = " &&\n           ".join("sameValue(%s, other.%s)" % (col.member, col.member) for col in t.columns)
    c.append("bool %s::operator==(const %s& other) const {\n    return %s;\n}\n\n" % (t.row, t.row, same))
    c.append("size_t qHash(const %s& row, size_t seed) noexcept {\n    QtPrivate::QHashCombine hash;\n"
             % t.row)
    for col in t.columns:
        c.append("    seed = hash(seed, hashValue(row.%s));\n" % col.member)
    c.append("    return seed;\n}\n\n")


def emit_companion(t, h, c):
    req = [col for col in t.columns if col.required]
    h.append("// A partial row of \"%s\" for inserts and updates: each value absent, present null or present.\n"
             % t.sql)
    h.append("struct %s {\n" % t.companion)
    for col in t.columns:
        h.append("    Value<%s> %s;\n" % (col.cpp_type, col.member))
    h.append("    Value<qint64> rowid;\n\n")
    args = ", ".join("%s %s" % (col.cpp_type, col.member) for col in req)
    h.append("    // The insert form: the columns an insert must give, every other value absent.\n")
    h.append("    static %s insert(%s);\n" % (t.companion, args))
    h.append("    ColumnMap toColumns() const;\n")
    h.append("    QString toString() const;\n")
    h.append("    bool operator==(const %s&) const = default;\n" % t.companion)
    h.append("};\n\n")

    body = "".join("    c.%s = std::move(%s);\n" % (col.member, col.member) for col in req)
    c.append("%s %s::insert(%s) {\n    %s c;\n%s    return c;\n}\n\n" % (t.companion, t.companion, args,
                                                                         t.companion, body))
    tc = ["ColumnMap %s::toColumns() const {\n    ColumnMap map;\n    map.reserve(%d);\n"
          % (t.companion, len(t.columns) + 1)]
    for col in t.columns:
        tc.append("    if (%s.isPresent()) {\n        map.append({QStringLiteral(\"%s\"), %s.isNull() ? SqlValue() : "
                  "%s});\n    }\n" % (col.member, col.name, col.member, value_to_sql(col, col.member + ".value()")))
    tc.append("    if (rowid.isPresent()) {\n        map.append({QStringLiteral(\"rowid\"), rowid.isNull() ? "
              "SqlValue() : SqlValue(rowid.value())});\n    }\n    return map;\n}\n\n")
    c.append("".join(tc))
    parts = []
    for i, col in enumerate(t.columns + [Column("rowid", "int")]):
        sep = "" if i == 0 else ", "
        member = col.member
        parts.append('    s += QStringLiteral("%s%s: ");\n    s += presenceText(%s, [](const auto& v) '
                     '{ return %s; });\n' % (sep, col.field, member, value_text(col, "v")))
    c.append("QString %s::toString() const {\n    QString s = QStringLiteral(\"%s(\");\n%s"
             "    s += QLatin1Char(')');\n    return s;\n}\n\n" % (t.companion, t.companion, "".join(parts)))
    # The same text with every value capped, for validation messages.
    capped = []
    for i, col in enumerate(t.columns + [Column("rowid", "int")]):
        sep = "" if i == 0 else ", "
        capped.append('    s += QStringLiteral("%s%s: ");\n    s += presenceText(c.%s, [](const auto& v) '
                      '{ return cappedText(%s, kMessageValueLength); });\n' % (sep, col.field, col.member,
                                                                             value_text(col, "v")))
    c.append("namespace {\nQString cappedText%s(const %s& c) {\n    QString s = QStringLiteral(\"%s(\");\n%s"
             "    s += QLatin1Char(')');\n    return s;\n}\n}  // namespace\n\n"
             % (t.cls, t.companion, t.companion, "".join(capped)))


def emit_table(t, h, c):
    h.append("// Describes \"%s\" to the SQL layer: columns, definition, validation, row mapping.\n" % t.sql)
    h.append("class %s final : public TableInfo {\npublic:\n" % t.table_class)
    h.append("    using Row = %s;\n    using Companion = %s;\n" % (t.row, t.companion))
    h.append("    static constexpr const char* kName = %s;\n" % ascii_lit(t.sql))
    for col in t.columns:
        if col.length:
            h.append("    static constexpr ColumnLength %s{%d, %d};\n" % ((col.length_constant,) + col.length))
    h.append("\n")
    h.append("    explicit %s(const void* owner = nullptr, std::optional<QString> alias = std::nullopt);\n"
             % t.table_class)
    h.append("    %s createAlias(const QString& alias) const;\n\n" % t.table_class)
    for col in t.columns:
        h.append("    Column<%s> %s;\n" % (col.cpp_type, col.handle))
    h.append("\n    %s map(const ResultRow& row, const QString& tablePrefix = QString()) const;\n" % t.row)
    h.append("    VerificationResult validateIntegrity(const %s& companion, bool isInserting = false) const;\n"
             % t.companion)
    h.append("    void ensureValid(const %s& companion, bool isInserting) const {\n"
             "        ensureValid(companion, companion.toColumns(), isInserting);\n    }\n" % t.companion)
    h.append("    // As above, with `columns` being companion.toColumns() already made by the caller.\n")
    h.append("    void ensureValid(const %s& companion, const ColumnMap& columns, bool isInserting) const;\n"
             % t.companion)
    h.append("    const std::type_info& tableType() const override { return typeid(%s); }\n" % t.table_class)
    h.append("    QString mapToText(const ResultRow& row, const QString& tablePrefix = QString()) const override {\n"
             "        return map(row, tablePrefix).toString();\n    }\n")
    h.append("};\n\n")

    specs = []
    for col in t.columns:
        length = "std::nullopt"
        if col.length:
            length = "%s::%s" % (t.table_class, col.length_constant)
        default = "QStringLiteral(%s)" % ascii_lit(col.default) if col.default is not None else "QString()"
        enum_values = "EnumNames<%s>::names()" % col.enum if col.kind == "enum" else "{}"
        specs.append("        ColumnSpec{QStringLiteral(\"%s\"), QStringLiteral(\"%s\"), %s, %s, %s, %s, %s, %s},\n"
                     % (col.name, col.field, sql_type_enum(col), "true" if col.nullable else "false", default,
                        length, converter_kind(col), enum_values))
    uniques = ", ".join("QStringLiteral(%s)" % ascii_lit(u) for u in t.uniques)
    c.append("namespace {\nconst TableSpec& spec%s() {\n    static const TableSpec spec{\n"
             "        QStringLiteral(\"%s\"),\n        {\n%s        },\n        {%s},\n    };\n"
             "    return spec;\n}\n}  // namespace\n\n" % (t.cls, t.sql, "".join(specs), uniques))
    inits = "".join(",\n      %s(columnHandle<%s>(%d))" % (col.handle, col.cpp_type, i)
                    for i, col in enumerate(t.columns))
    c.append("%s::%s(const void* owner, std::optional<QString> alias)\n    : TableInfo(spec%s(), owner, "
             "std::move(alias))%s {}\n\n" % (t.table_class, t.table_class, t.cls, inits))
    c.append("%s %s::createAlias(const QString& alias) const { return %s(TableInfo::owner(), alias); }\n\n"
             % (t.table_class, t.table_class, t.table_class))
    reads = []
    for i, col in enumerate(t.columns):
        reads.append("        %s,\n" % read_expr(col, "labels[%d]" % i))
    c.append("%s %s::map(const ResultRow& row, const QString& tablePrefix) const {\n"
             "    const QList<QString> labels = columnLabels(tablePrefix);\n    return %s{\n%s    };\n}\n\n"
             % (t.row, t.table_class, t.row, "".join(reads)))
    c.append("VerificationResult %s::validateIntegrity(const %s& companion, bool isInserting) const {\n"
             "    return TableInfo::validateColumns(companion.toColumns(), isInserting);\n}\n\n"
             % (t.table_class, t.companion))
    c.append("void %s::ensureValid(const %s& companion, const ColumnMap& columns, bool isInserting) const {\n"
             "    TableInfo::ensureValidColumns(columns, isInserting, [&] { return "
             "cappedText%s(companion); });\n}\n\n" % (t.table_class, t.companion, t.cls))


def emit_database(registry, tables_by_cls, areas, out_dir):
    # Only declarations of the table classes: a file that uses a table includes its area's header, so a change to
    # one area's declarations recompiles only what uses that area.
    h = [HEADER_NOTE, "#pragma once\n\n#include <QList>\n\n#include <memory>\n#include <mutex>\n#include <span>\n\n"
         "namespace tvl {\n\nclass TableInfo;\n"]
    for t in registry:
        h.append("class %s;\n" % t.table_class)
    h.append("\n")
    h.append("// The database's table objects, one per table, each created on first access and kept.\n")
    h.append("class GeneratedTvlDatabase {\npublic:\n    GeneratedTvlDatabase();\n"
             "    virtual ~GeneratedTvlDatabase();\n"
             "    GeneratedTvlDatabase(const GeneratedTvlDatabase&) = delete;\n"
             "    GeneratedTvlDatabase& operator=(const GeneratedTvlDatabase&) = delete;\n\n")
    for t in registry:
        h.append("    const %s& %s() const;\n" % (t.table_class, t.getter))
    h.append("\n    // Every table in the order a new file creates them.\n"
             "    QList<const TableInfo*> allSchemaEntities() const;\n"
             "    // The SQL names of the same tables in the same order, without creating any table object.\n"
             "    static std::span<const char* const> schemaEntityNames();\n\n")
    h.append("private:\n    struct Tables;\n    mutable std::once_flag once_;\n"
             "    mutable std::unique_ptr<Tables> tables_;\n    const Tables& tables() const;\n};\n\n"
             "}  // namespace tvl\n")
    c = [HEADER_NOTE, '#include "tvl_database.g.h"\n\n']
    for area in areas:
        c.append('#include "%s.g.h"\n' % area)
    c.append("\nnamespace tvl {\n\n")
    c.append("struct GeneratedTvlDatabase::Tables {\n")
    for t in registry:
        c.append("    struct Slot%s {\n        std::once_flag once;\n        std::unique_ptr<%s> table;\n"
                 "    } %s;\n" % (t.cls, t.table_class, cpp_ident(t.getter)))
    c.append("};\n\n")
    c.append("GeneratedTvlDatabase::GeneratedTvlDatabase() = default;\n"
             "GeneratedTvlDatabase::~GeneratedTvlDatabase() = default;\n\n")
    c.append("const GeneratedTvlDatabase::Tables& GeneratedTvlDatabase::tables() const {\n"
             "    std::call_once(once_, [this] { tables_ = std::make_unique<Tables>(); });\n"
             "    return *tables_;\n}\n\n")
    for t in registry:
        g = cpp_ident(t.getter)
        c.append("const %s& GeneratedTvlDatabase::%s() const {\n"
                 "    auto& slot = const_cast<Tables&>(tables()).%s;\n"
                 "    std::call_once(slot.once, [&] { slot.table = std::make_unique<%s>(this); });\n"
                 "    return *slot.table;\n}\n\n" % (t.table_class, g, g, t.table_class))
    c.append("QList<const TableInfo*> GeneratedTvlDatabase::allSchemaEntities() const {\n    return {\n")
    for t in registry:
        c.append("        &%s(),\n" % cpp_ident(t.getter))
    c.append("    };\n}\n\n")
    c.append("std::span<const char* const> GeneratedTvlDatabase::schemaEntityNames() {\n"
             "    static constexpr const char* names[] = {\n")
    for t in registry:
        c.append("        \"%s\",\n" % t.sql)
    c.append("    };\n    return names;\n}\n\n}  // namespace tvl\n")
    write_if_changed(os.path.join(out_dir, "tvl_database.g.h"), "".join(h))
    write_if_changed(os.path.join(out_dir, "tvl_database.g.cpp"), "".join(c))


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--registry", required=True)
    ap.add_argument("declarations", nargs="+")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    try:
        all_enums, areas, tables_by_cls, sql_names = [], [], {}, set()
        area_tables = {}
        for path in args.declarations:
            enums, tables = parse_file(path)
            area = os.path.splitext(os.path.basename(path))[0]
            areas.append(area)
            area_tables[area] = tables
            all_enums += enums
            for t in tables:
                if t.cls in tables_by_cls or t.sql in sql_names:
                    raise DeclError("table %s declared twice" % t.cls)
                tables_by_cls[t.cls] = t
                sql_names.add(t.sql)
        enum_names = [e[0] for e in all_enums]
        if len(set(enum_names)) != len(enum_names):
            raise DeclError("an enum is declared twice")
        enum_values = dict(all_enums)
        for t in tables_by_cls.values():
            for col in t.columns:
                if col.kind == "enum":
                    if col.enum not in enum_values:
                        raise DeclError("%s: column %s uses undeclared enum %s" % (t.where, col.name, col.enum))
                    if col.default is not None and col.default[1:-1] not in enum_values[col.enum]:
                        raise DeclError("%s: default %s of %s is not a value of %s"
                                        % (t.where, col.default, col.name, col.enum))
        registry = []
        with open(args.registry, encoding="utf-8") as f:
            for raw in f:
                line = strip_comment(raw).strip()
                if not line:
                    continue
                if line not in tables_by_cls:
                    raise DeclError("registry names undeclared table %s" % line)
                registry.append(tables_by_cls[line])
        if len(registry) != len(tables_by_cls) or len({t.cls for t in registry}) != len(registry):
            missing = set(tables_by_cls) - {t.cls for t in registry}
            raise DeclError("every table is registered exactly once; missing: %s" % ", ".join(sorted(missing)))
        emit_enums(all_enums, args.out)
        for area in areas:
            emit_area(area, area_tables[area], args.out)
        emit_database(registry, tables_by_cls, areas, args.out)
    except DeclError as e:
        print("table generator: " + str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
