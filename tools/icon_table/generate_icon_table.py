#!/usr/bin/env python3
"""Writes the icon name -> code point table of the Material Icons font as C++.

Reads the name/code point map that the font's Debian package ships (a SCSS map of "name": hex entries) and emits a
sorted array that the program searches by name.
"""
import argparse
import re
import sys

ENTRY = re.compile(r'^\s*"([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]{4,6})\s*,?\s*$')


def read_map(text):
    entries = {}
    for line in text.splitlines():
        m = ENTRY.match(line)
        if m:
            entries.setdefault(m.group(1), int(m.group(2), 16))
    return entries


def render(entries):
    lines = [
        "// Generated from the Material Icons code point map; do not edit.",
        '#include "platform/ui/icons.h"',
        "",
        "namespace tvl::icons_detail {",
        "",
        "const IconEntry kIconEntries[] = {",
    ]
    for name in sorted(entries):
        lines.append('    {"%s", 0x%X},' % (name, entries[name]))
    lines += ["};", "", "const int kIconEntryCount = %d;" % len(entries), "", "}  // namespace tvl::icons_detail", ""]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--map", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    with open(args.map, encoding="utf-8") as f:
        entries = read_map(f.read())
    if len(entries) < 100:
        sys.exit("icon map %s holds only %d entries" % (args.map, len(entries)))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(render(entries))


if __name__ == "__main__":
    main(sys.argv[1:])
