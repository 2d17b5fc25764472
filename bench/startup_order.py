#!/usr/bin/env python3
"""Writes the start-up link order: the program's functions that run from launch to a still window.

The link lays these out together at the front of the program's code (src/startup_order.txt, read by lld), so a
start maps a few contiguous pages of the executable instead of touching pages spread over all of it. Runs the
probed program (bench/startup_probe.cpp: it quits by itself once the window is still and has switched layout and
theme) under callgrind in the three scenarios of bench/startup.py, and lists every function of the executable that
ran, in the order the runs first met them. Called by bench/startup_order.sh, which provides the X server.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402

HEADER = """# The functions that run while the program starts, in the order a start first meets them: the link puts them at
# the front of the executable's code. Made by bench/startup_order.sh; a stale list only costs start-up speed.
"""

COST_LINE = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")


def functions_run(profile, executable):
    """The mangled names of the functions of `executable` that have a cost in the callgrind `profile`."""
    names = {"ob": {}, "fn": {}}
    current_object = None
    found = []
    with open(profile, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = COST_LINE.match(line.rstrip("\n"))
            if not m:
                continue
            kind, key, name = m.groups()
            table = names["ob"] if kind in ("ob", "cob") else names["fn"]
            if name:
                table[key] = name
            if kind == "ob":
                current_object = table.get(key)
            elif kind == "fn" and current_object and os.path.realpath(current_object) == executable:
                found.append(table[key])
    return found


def profiled_run(program, folder, profile, timeout):
    os.makedirs(folder, exist_ok=True)
    wrapper = os.path.join(folder, "under-callgrind.sh")
    with open(wrapper, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\nexec valgrind --tool=callgrind --demangle=no --dump-instr=no "
                f"--callgrind-out-file={profile} {program}\n")
    os.chmod(wrapper, 0o755)
    startup.run_once(wrapper, folder, timeout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=float, default=600)
    args = parser.parse_args()
    program = os.path.realpath(args.program)

    scratch = tempfile.mkdtemp(prefix="tvl-order-")
    try:
        primed, shell = startup.started_folders(program, scratch, args.timeout)
        fresh = os.path.join(scratch, "fresh")
        startup.fresh_copy(primed, fresh)

        order, seen = [], set()
        for scenario, folder in (("fresh", fresh), ("warm-shell", shell), ("warm", primed)):
            profile = os.path.join(scratch, f"{scenario}.callgrind")
            profiled_run(program, folder, profile, args.timeout)
            for name in functions_run(profile, program):
                # Callgrind marks a recursive call's second level with a quote; the symbol is the plain name.
                name = name.split("'", 1)[0]
                if name not in seen and re.fullmatch(r"[A-Za-z_.$][\w.$]*", name):
                    seen.add(name)
                    order.append(name)
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(HEADER)
            f.write("".join(name + "\n" for name in order))
        print(f"{len(order)} functions written to {args.out}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
