#!/usr/bin/env python3
"""Kills backups and restores with SIGKILL at random moments and checks what each leaves behind.

After every kill the data folder must open clean (no staging folder left once the start-up recovery has run, the
database passes the program's open and its quick check) and hold, table by table and file by file, either the old
data or the new; a backup that was killed leaves the data as it was and either no backup file or a whole one, and
whatever temporary file it left in the destination is gone after the next backup there and never counts as one.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def run(driver, *args):
    done = subprocess.run([driver, *args], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout.strip()


def killed_after(driver, delay, *args):
    """Starts the driver, kills it after `delay` seconds (if still running); answers whether it was killed."""
    process = subprocess.Popen([driver, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        process.wait(timeout=delay)
        if process.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed: {process.stderr.read().decode()}")
        return False
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
        return True
    finally:
        process.stderr.close()


# The archive writer's temporary name: the backup's own name, a point and six letters or digits.
UNFINISHED = re.compile(r"^tarvolin-\d{4,}-\d{2}-\d{2}-\d{4}\.tvlbackup\.[A-Za-z0-9]{6}$")


def unfinished_in(folder):
    return sorted(name for name in os.listdir(folder) if UNFINISHED.match(name)) if os.path.isdir(folder) else []


def timed(driver, *args):
    start = time.monotonic()
    run(driver, *args)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--media", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"seed {seed}")
    driver = options.driver

    with tempfile.TemporaryDirectory() as root:
        old_template = os.path.join(root, "old")
        new_template = os.path.join(root, "new")
        backups = os.path.join(root, "backups")
        run(driver, "seed", old_template, "old", str(options.media))
        run(driver, "seed", new_template, "new", str(options.media + 7))
        old_digest = run(driver, "digest", old_template)
        new_digest = run(driver, "digest", new_template)
        assert old_digest != new_digest
        new_backup = run(driver, "backup", new_template, backups)

        def fresh_copy(name):
            path = os.path.join(root, name)
            shutil.rmtree(path, ignore_errors=True)
            shutil.copytree(old_template, path)
            return path

        failures = []
        # Restores: the window is a little longer than one whole restore, so some runs finish.
        span = timed(driver, "restore", fresh_copy("probe"), new_backup) * 1.2
        outcomes = {"old": 0, "new": 0}
        for i in range(options.runs):
            work = fresh_copy("restore")
            delay = rng.uniform(0, span)
            killed_after(driver, delay, "restore", work, new_backup)
            try:
                digest = run(driver, "check", work)
            except RuntimeError as e:
                failures.append(f"restore run {i} (killed after {delay:.3f}s): {e}")
                continue
            if digest == old_digest:
                outcomes["old"] += 1
            elif digest == new_digest:
                outcomes["new"] += 1
            else:
                failures.append(f"restore run {i} (killed after {delay:.3f}s): a mix of old and new data")
        print(f"restore: {outcomes['old']} old, {outcomes['new']} new")

        # Backups: the data stays old; the destination holds no backup or a whole one.
        span = timed(driver, "backup", fresh_copy("probe"), os.path.join(root, "probe-out")) * 1.2
        left_behind = 0
        for i in range(options.runs):
            work = fresh_copy("backup")
            destination = os.path.join(root, "out")
            shutil.rmtree(destination, ignore_errors=True)
            delay = rng.uniform(0, span)
            killed_after(driver, delay, "backup", work, destination)
            try:
                digest = run(driver, "check", work)
                if digest != old_digest:
                    failures.append(f"backup run {i}: the data changed")
                if os.path.isdir(destination):
                    for name in os.listdir(destination):
                        if name.endswith(".tvlbackup"):
                            run(driver, "inspect", os.path.join(destination, name))
                if unfinished_in(destination):
                    left_behind += 1
                # The next backup into the same folder clears what the killed one left.
                made = run(driver, "backup", work, destination)
                run(driver, "inspect", made)
                if unfinished_in(destination):
                    failures.append(f"backup run {i} (killed after {delay:.3f}s): the next backup left "
                                    f"{', '.join(unfinished_in(destination))}")
            except RuntimeError as e:
                failures.append(f"backup run {i} (killed after {delay:.3f}s): {e}")
        print(f"backup: {left_behind} of {options.runs} killed backups left a temporary file")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
