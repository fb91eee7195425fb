"""`make run`'s script on a work folder: a file the user changed there is kept and said so, what is
missing is copied (the examples' CMakeLists.txt is no example), and a terminal smaller than the
workbench's 80 x 24 gets the examples' run instead of a failure.

    run_kit_test.py SOURCE BUILD
"""
import os
import subprocess
import sys
import tempfile

import pexpect


def main():
    source, build = sys.argv[1], sys.argv[2]
    run_kit = os.path.join(source, "scripts", "run-kit")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "fir.asm"), "w") as edited:
            edited.write("* the user's own filter\n")
        run = subprocess.run(["sh", run_kit, build, work], stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if run.returncode != 0:
            failures.append("without a terminal the run failed:\n" + run.stdout + run.stderr)
        if "make run: kept as you changed them in %s: fir.asm\n" % work not in run.stdout:
            failures.append("the kept file is not named:\n" + run.stdout[:400])
        again = subprocess.run(["sh", run_kit, build, work], stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if "make run: kept as you changed them in %s: fir.asm\n" % work not in again.stdout:
            failures.append("a second run names other files than the changed one:\n" + again.stdout[:400])
        if open(os.path.join(work, "fir.asm")).read() != "* the user's own filter\n":
            failures.append("the user's fir.asm was replaced")
        for name, present in [("sum.asm", True), ("lib/absdif.asm", True), ("CMakeLists.txt", False)]:
            if os.path.exists(os.path.join(work, name)) != present:
                failures.append("%s is %s build/work" % (name, "missing from" if present else "copied into"))

        small = pexpect.spawn("sh", [run_kit, build, work], dimensions=(20, 60), encoding="utf-8", timeout=120)
        small.expect_exact("make run: the terminal is 60 x 20, smaller than the workbench's 80 x 24; "
                           "running the examples instead")
        small.expect(pexpect.EOF)
        small.close()
        if small.exitstatus != 0:
            failures.append("on a small terminal the run ended with status %s" % small.exitstatus)
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (8 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
