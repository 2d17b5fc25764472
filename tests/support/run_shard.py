#!/usr/bin/env python3
"""Runs one shard of a Google Test program in one process: run_shard.py <program>, with GTEST_TOTAL_SHARDS and
GTEST_SHARD_INDEX in the environment (CTest sets them; see tvl_add_gtests in tests/CMakeLists.txt).

When the shard fails, each of its cases that did not pass runs again alone, as it would with one process per case. A
case that fails alone fails the test. One that passes alone is named as depending on what ran before it in its
process, which is a fault of the tests to mend; the shard still passes, so that sharding checks what one process per
case checks, no less and no more. With TVL_SHARD_REPORT naming a file, those names are added to it too, with what
the first of them printed in its shard."""

import fnmatch
import os
import re
import subprocess
import sys


def is_disabled(name):
    """Whether Google Test leaves a case out unless asked to run disabled ones (its suite or its name says so)."""
    return any(fnmatch.fnmatchcase(part, "DISABLED_*") or fnmatch.fnmatchcase(part, "*/DISABLED_*")
               for part in name.split(".", 1))


def shard_cases(program):
    """The cases of this shard, as Suite.Case names, in the order the program runs them. The program lists every case
    its filter lets through whatever the shard; it runs the nth of those it would run when n counts to this shard."""
    listing = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, errors="replace",
                             check=True).stdout
    cases, suite = [], None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        elif suite is not None:
            cases.append(suite + line.split("#")[0].strip())
    total = int(os.environ.get("GTEST_TOTAL_SHARDS", "1"))
    index = int(os.environ.get("GTEST_SHARD_INDEX", "0"))
    runnable = [case for case in cases if not is_disabled(case)]
    return [case for n, case in enumerate(runnable) if n % total == index]


def what_case_said(output, case):
    """The lines a case printed between its start and its end in a shard's output."""
    lines = output.splitlines()
    start = f"[ RUN      ] {case}"
    if start not in lines:
        return []
    said = lines[lines.index(start):]
    for i, line in enumerate(said):
        if i and line.startswith(("[       OK ] " + case, "[  FAILED  ] " + case)):
            return said[:i + 1]
    return said


def main():
    program = sys.argv[1]
    first = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    sys.stdout.write(first.stdout)
    if first.returncode == 0:
        return 0
    passed = set(re.findall(r"^\[       OK \] (\S+) \(", first.stdout, re.MULTILINE))
    again = [case for case in shard_cases(program) if case not in passed]
    alone = {k: v for k, v in os.environ.items() if k not in ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX")}
    failed, after_others = [], []
    for case in again:
        run = subprocess.run([program, "--gtest_filter=" + case], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, errors="replace", env=alone)
        if run.returncode == 0:
            after_others.append(case)
        else:
            sys.stdout.write(run.stdout)
            failed.append(case)
    report = os.environ.get("TVL_SHARD_REPORT")
    if report and not re.search(r"^\[==========\] \d+ tests? from .* ran\.", first.stdout, re.MULTILINE):
        # The shard stopped before its end (a crash, a sanitizer's abort): what it printed last says why, and CTest
        # shows a passing test's output to nobody.
        with open(report, "a", encoding="utf-8") as out:
            out.write(f"!! {os.path.basename(program)} shard {os.environ.get('GTEST_SHARD_INDEX')} stopped before its "
                      "end; its last lines:\n")
            out.writelines("   " + line + "\n" for line in first.stdout.splitlines()[-40:])
    for index, case in enumerate(after_others):
        line = f"!! {case} failed in its shard but passes alone: it depends on the cases run before it"
        print(line)
        if report:  # CTest shows a passing test's output to nobody
            with open(report, "a", encoding="utf-8") as out:
                out.write(line + "\n")
                if index == 0:
                    # What the first of them said in its shard: the others often fail for the same reason.
                    out.writelines("   " + said + "\n" for said in what_case_said(first.stdout, case)[-40:])
    for case in failed:
        print(f"!! {case} fails when run alone")
    if first.returncode != 0 and not again:
        print("!! the shard failed although every case in it passed (a failure outside the cases)")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
