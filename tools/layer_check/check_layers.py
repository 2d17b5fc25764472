#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, lowest first: platform and core (the kit, SQL, providers, themes), domain (plain calculations), data
(database, repositories, formats), state (the provider graph), features (screens, by area), app (the composition
root). A file may include its own layer and the layers below it. A feature area may include its own files and
features/common, never another area's. Tests, tools, fuzzers and benchmarks sit above everything.
"""
import argparse
import pathlib
import re
import sys

RANK = {"platform": 0, "core": 0, "domain": 1, "data": 2, "state": 3, "features": 4, "app": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative):
    """The layer and, for features, the area of a path below src/ (None when it has no layer)."""
    parts = pathlib.PurePosixPath(relative).parts
    if not parts or parts[0] not in RANK:
        return None
    area = parts[1] if parts[0] == "features" and len(parts) > 2 else None
    return parts[0], area


def violations(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = layer_of(path.relative_to(src).as_posix())
        if own is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is None:
                continue  # a generated header, or one beside the file
            (layer, area), (tlayer, tarea) = own, target
            where = f"{path.relative_to(src.parent).as_posix()}:{number}"
            if RANK[tlayer] > RANK[layer]:
                found.append(f"{where}: {layer} includes {match.group(1)} from the {tlayer} layer above it")
            elif layer == "features" and tlayer == "features" and tarea not in (area, "common"):
                found.append(f"{where}: features/{area} includes {match.group(1)} of another area")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", nargs="?", default=pathlib.Path(__file__).resolve().parents[2] / "src",
                        type=pathlib.Path)
    args = parser.parse_args()
    problems = violations(args.src)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
