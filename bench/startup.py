#!/usr/bin/env python3
"""Start-up of the program side by side with an empty Qt Widgets window.

Both programs carry the same event-loop probe (bench/startup_probe.cpp) and are built with the same flags. Runs go
in rounds, one start of each program, so that whatever else the machine does falls on all alike, and each round
starts with the next program; each figure is the median over the rounds. Called by bench/startup.sh, which provides
the X server.

Scenarios:
  fresh       a new data folder (the food library already assembled, as after any first start): onboarding
  warm        the same folder started again: onboarding
  warm-shell  a folder whose onboarding is complete, in the advanced experience mode: the shell with every
              destination of the individual workspace

In the shell the probe then opens each destination of the navigation rail in turn and measures the worst UI-thread
stretch of opening each one.

With --text, a third program runs in each round: a plain window with the same texts in the same fonts as the
scenario's first frame (bench/text_window.cpp). Its first frame beside the empty window's is what showing that text
costs by itself, the part of the program's ratio that no work of the program's own can remove.

The last lines are the ratios, one per line, with the program's absolute worst UI-thread stretches after them:
at start, while the window switches to 500x800 and back (judged only when every run saw the window paint at both
sizes), while the theme switches to the other brightness and back, and while a destination's screen opens (the
worst destination named, and every destination's worst stretch over the rounds listed).
"""

import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

FIGURES = ("first_frame_ms", "still_ms", "worst_start_stretch_ms", "worst_layout_stretch_ms",
           "worst_theme_stretch_ms", "worst_screen_stretch_ms")


def run_once(program, data_home, timeout):
    """Starts `program` with its data below `data_home`; returns the probe's figures and peak memory in KiB."""
    out = os.path.join(data_home, "probe.txt")
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = data_home
    env["XDG_CONFIG_HOME"] = os.path.join(data_home, "config")
    env["XDG_CACHE_HOME"] = os.path.join(data_home, "cache")
    env["QT_QPA_PLATFORM"] = "xcb"
    env["TVL_PROBE_OUT"] = out
    env["TVL_PROBE_T0"] = str(time.monotonic_ns())
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            child.kill()
            child.wait()
            raise RuntimeError(f"{program} did not finish within {timeout} s")
        time.sleep(0.02)
    with open(out, encoding="utf-8") as f:
        line = f.read().split()
    figures = dict(item.split("=", 1) for item in line)
    result = {k: float(figures[k]) for k in FIGURES}
    # A start that never painted leaves its first frame at the clock's zero, far before the launch: a fault to look
    # into, not a figure to take a median of.
    if result["first_frame_ms"] <= 0 or result["still_ms"] <= 0:
        raise RuntimeError(f"{program} never painted a frame in {data_home} (the probe gave up)")
    result["layout_seen"] = figures["layout_seen"] == "1"
    result["screens"] = {}
    if figures.get("screens", "-") != "-":
        for pair in figures["screens"].split(","):
            label, value = pair.rsplit(":", 1)
            result["screens"][label.replace("_", " ")] = float(value)
    # The peak once the window is still, where the kernel tells it; else the peak of the whole run.
    result["peak_kib"] = float(figures.get("start_peak_kib", "0")) or float(usage.ru_maxrss)
    return result


DATABASE = "tarvolin.sqlite"
# What SQLite keeps beside a database while a connection has it open (or after one that did not close).
COMPANIONS = ("-wal", "-shm", "-journal")


def prime(program, folder, timeout):
    """A data folder that has been started once (database made, food library assembled)."""
    run_once(program, folder, timeout)
    support = os.path.join(folder, "Tarvolin")
    library = os.path.join(support, "food_library")
    if not os.path.isfile(os.path.join(support, DATABASE)) or not os.path.isdir(library) or not os.listdir(library):
        raise RuntimeError(f"the first start in {folder} left no database or no food library")


def finish_onboarding(folder):
    """Completes the folder's onboarding in the advanced mode, with a profile, as if the user had gone through it.
    The folder is then as the program leaves one when it ends: the change is in the database file itself and no
    connection is open. Fails unless exactly the rows it means to change changed."""
    db = os.path.join(folder, "Tarvolin", DATABASE)
    # Closed here, not whenever the garbage collector gets to it: a connection left open keeps the change in a
    # write-ahead log that the measured start then reads beside another process, and its close (which writes the
    # log into the file under an exclusive lock) could fall in the middle of a measured start.
    c = sqlite3.connect(db)
    try:
        with c:
            before = c.execute("SELECT onboarding_complete FROM app_settings").fetchall()
            profiles = c.execute("SELECT count(*) FROM user_profiles").fetchone()[0]
            if before != [(0,)] or profiles != 0:
                raise RuntimeError(f"{db} is not a first start's database: settings {before}, {profiles} profiles")
            c.execute("UPDATE app_settings SET onboarding_complete = 1, experience_mode = 'advanced'")
            # Onboarding always leaves a profile behind; without one the shell's Today screen waits for it.
            now = int(time.time() * 1000)
            c.execute("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name, birth_date, height_cm) "
                      "VALUES ('00000000-0000-4000-8000-000000000001', ?, ?, 'Sam', 631152000000, 175)", (now, now))
        after = c.execute("SELECT onboarding_complete, experience_mode FROM app_settings").fetchall()
        profiles = c.execute("SELECT count(*) FROM user_profiles").fetchone()[0]
        if after != [(1, "advanced")] or profiles != 1:
            raise RuntimeError(f"{db}: the onboarding was not completed: settings {after}, {profiles} profiles")
        busy = c.execute("PRAGMA wal_checkpoint(TRUNCATE)").fetchone()[0]
        if busy:
            raise RuntimeError(f"{db} is open elsewhere: its log could not be written into the file")
    finally:
        c.close()
    left = [DATABASE + suffix for suffix in COMPANIONS if os.path.exists(db + suffix)]
    if left:
        raise RuntimeError(f"{db} was not closed cleanly: {', '.join(left)} left beside it")


def fresh_copy(primed, target):
    """`primed` without its database: a first start that finds the food library already in place."""
    shutil.copytree(primed, target)
    support = os.path.join(target, "Tarvolin")
    for name in os.listdir(support):
        if name.startswith(DATABASE) or name == "splash_theme":
            os.remove(os.path.join(support, name))


def check_screen(scenario, result, folder):
    """Fails when a full probe run started into another screen than its scenario's: the probe opens the destinations
    of the shell's navigation rail, and the onboarding (or a failure page) has no rail."""
    in_shell = bool(result["screens"])
    if in_shell != (scenario == "warm-shell"):
        shown = "the shell" if in_shell else "a window without the shell's navigation rail"
        raise RuntimeError(f"the {scenario} start on {folder} showed {shown}")


def started_folders(program, scratch, timeout):
    """Two data folders below `scratch`: one started once (onboarding) and a copy whose onboarding is complete."""
    primed = os.path.join(scratch, "primed")
    prime(program, primed, timeout)
    shell = os.path.join(scratch, "shell")
    shutil.copytree(primed, shell)
    finish_onboarding(shell)
    return primed, shell


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--empty", required=True)
    parser.add_argument("--text", help="the window with the first frame's texts alone (bench/text_window.cpp)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=120)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="tvl-startup-")
    keep = False
    try:
        primed, shell = started_folders(args.program, scratch, args.timeout)
        empty_home = os.path.join(scratch, "empty")
        os.makedirs(empty_home)

        results = {}
        text_runs = {}
        for scenario in ("fresh", "warm", "warm-shell"):
            program_runs, empty_runs = [], []
            text_runs[scenario] = []
            os.environ["TEXT_SCENE"] = "shell" if scenario == "warm-shell" else "onboarding"
            for i in range(args.rounds):
                if scenario == "fresh":
                    folder = os.path.join(scratch, f"fresh{i}")
                    fresh_copy(primed, folder)
                else:
                    folder = primed if scenario == "warm" else shell

                def program():
                    program_runs.append(run_once(args.program, folder, args.timeout))
                    check_screen(scenario, program_runs[-1], folder)

                def empty():
                    empty_runs.append(run_once(args.empty, empty_home, args.timeout))

                def text():
                    text_runs[scenario].append(run_once(args.text, empty_home, args.timeout))

                # Each round starts with the next one: a start just after the program's shares the machine with what
                # the program leaves to finish as it ends (the display server freeing its windows, for one), and
                # always the same one paying for it would tilt the ratios.
                order = [program, empty] + ([text] if args.text else [])
                for run in order[i % len(order):] + order[:i % len(order)]:
                    run()
            results[scenario] = (program_runs, empty_runs)

        def median(runs, key):
            return statistics.median(r[key] for r in runs)

        for scenario, (program_runs, empty_runs) in results.items():
            print(f"{scenario}: " + ", ".join(
                f"{k} {median(program_runs, k):.1f} vs {median(empty_runs, k):.1f}"
                for k in FIGURES + ("peak_kib",)))
        print()
        for scenario, (program_runs, empty_runs) in results.items():
            for label, key, goal in (("start to a still window", "still_ms", 1.5),
                                     ("first frame", "first_frame_ms", 1.3),
                                     ("peak memory once still", "peak_kib", 1.6)):
                ratio = median(program_runs, key) / max(median(empty_runs, key), 1e-9)
                verdict = "ok" if ratio <= goal else "over"
                beside = ""
                if key == "first_frame_ms" and text_runs[scenario]:
                    alone = median(text_runs[scenario], key) / max(median(empty_runs, key), 1e-9)
                    beside = f"; its texts alone in a plain window {alone:.2f}x"
                print(f"{scenario} {label}: {ratio:.2f}x the empty window (goal {goal}x, {verdict}{beside})")
        for scenario, (program_runs, empty_runs) in results.items():
            for label, key in (("start", "worst_start_stretch_ms"), ("layout switch", "worst_layout_stretch_ms"),
                               ("theme change", "worst_theme_stretch_ms")):
                worst = max(r[key] for r in program_runs)
                verdict = "ok" if worst <= 16 else "over"
                if key == "worst_layout_stretch_ms" and not all(r["layout_seen"] for r in program_runs):
                    verdict = "not judged: a run never painted at the new size"
                # The empty window has no theme to change; where it does the same work, its own worst says how much
                # of the stretch the toolkit and the window system take on this machine.
                beside = ("" if key == "worst_theme_stretch_ms"
                          else f"; the empty window {max(r[key] for r in empty_runs):.1f} ms")
                print(f"{scenario} worst UI-thread stretch, {label}: {worst:.1f} ms (goal 16 ms, {verdict}{beside})")
            screens = {}
            for r in program_runs:
                for name, value in r["screens"].items():
                    screens[name] = max(screens.get(name, 0.0), value)
            if screens:
                name = max(screens, key=screens.get)
                verdict = "ok" if screens[name] <= 16 else "over"
                listing = ", ".join(f"{n} {v:.1f}" for n, v in sorted(screens.items(), key=lambda item: -item[1]))
                print(f"{scenario} worst UI-thread stretch, opening a screen: {screens[name]:.1f} ms, {name} "
                      f"(goal 16 ms, {verdict}; {listing})")
    except RuntimeError:
        # A folder that was not what it was meant to be, or a start that showed the wrong screen, is kept to look at.
        keep = True
        print(f"the data folders are kept in {scratch}", file=sys.stderr)
        raise
    finally:
        if not keep:
            shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
