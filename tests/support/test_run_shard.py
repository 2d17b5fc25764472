"""The shard runner against a stand-in test program: which cases it runs again alone, and what it reports."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_shard.py")

# A program that lists five cases as Google Test does (every case its filter lets through, whatever the shard, a
# disabled one too) and, run as shard 1 of 2, runs A.c and A.e of them. Which cases fail in the shard and which fail
# alone comes from the environment; every case run alone is noted in a file.
PROGRAM = textwrap.dedent("""\
    #!{python}
    import os, sys
    if "--gtest_list_tests" in sys.argv:
        print("A.\\n  b\\n  c\\n  DISABLED_d\\n  x\\n  e")
        sys.exit(0)
    failing = os.environ.get("FAKE_FAILS_IN_SHARD", "").split(",")
    alone = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--gtest_filter=")]
    if alone:
        with open(os.environ["FAKE_ALONE_LOG"], "a") as log:
            log.write(alone[0] + "\\n")
        ok = alone[0] not in os.environ.get("FAKE_FAILS_ALONE", "").split(",")
        print("[ RUN      ] " + alone[0])
        print(("[       OK ] " if ok else "[  FAILED  ] ") + alone[0] + " (1 ms)")
        sys.exit(0 if ok else 1)
    for case in ("A.c", "A.e"):
        print("[ RUN      ] " + case)
        if case in failing:
            print("what " + case + " said")
            print("[  FAILED  ] " + case + " (2 ms)")
        else:
            print("[       OK ] " + case + " (1 ms)")
    print("[==========] 2 tests from 1 test suite ran.")
    sys.exit(1 if any(f for f in failing) else 0)
    """)


class ShardRunnerTest(unittest.TestCase):
    def run_shard(self, fails_in_shard, fails_alone=""):
        folder = tempfile.mkdtemp(prefix="run-shard-test-")
        self.addCleanup(shutil.rmtree, folder)
        program = os.path.join(folder, "fake_tests")
        with open(program, "w") as f:
            f.write(PROGRAM.format(python=sys.executable))
        os.chmod(program, 0o755)
        report, alone_log = os.path.join(folder, "report.txt"), os.path.join(folder, "alone.txt")
        env = dict(os.environ, GTEST_TOTAL_SHARDS="2", GTEST_SHARD_INDEX="1", TVL_SHARD_REPORT=report,
                   FAKE_FAILS_IN_SHARD=fails_in_shard, FAKE_FAILS_ALONE=fails_alone, FAKE_ALONE_LOG=alone_log)
        run = subprocess.run([sys.executable, RUNNER, program], env=env, capture_output=True, text=True)

        def read(path):
            if not os.path.exists(path):
                return ""
            with open(path) as f:
                return f.read()

        return run.returncode, read(report), read(alone_log).split()

    def test_only_the_shards_own_cases_that_failed_run_again(self):
        code, report, alone = self.run_shard("A.c")
        self.assertEqual(code, 0)
        self.assertEqual(alone, ["A.c"])
        self.assertIn("!! A.c failed in its shard but passes alone", report)
        self.assertIn("   what A.c said", report)
        for other in ("A.b", "DISABLED_d", "A.x", "A.e"):
            self.assertNotIn(other, report)

    def test_a_case_that_fails_alone_fails_the_shard(self):
        code, report, alone = self.run_shard("A.c,A.e", fails_alone="A.e")
        self.assertEqual(code, 1)
        self.assertEqual(alone, ["A.c", "A.e"])
        self.assertIn("!! A.c failed in its shard but passes alone", report)
        self.assertNotIn("A.e failed in its shard", report)

    def test_a_shard_that_passes_runs_nothing_again(self):
        code, report, alone = self.run_shard("")
        self.assertEqual((code, report, alone), (0, "", []))


if __name__ == "__main__":
    unittest.main()
