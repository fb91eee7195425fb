"""The README's worked commands as a new user follows them. "First program": every file it shows is
written as shown, every `$` command runs as written, from the top of a checkout whose build/release
is the tree under test, and prints what the README shows after it (trailing blanks aside); then the
workbench is driven on a pseudo-terminal with the keys the README names. The `limits` example: its
build commands run as written on a copy of the examples, the link failing as the README says when
the library member is not there yet.

    first_program_test.py BUILD README EXAMPLES
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pexpect
import pyte

# The walk-through's keys, as its last paragraph names them; Down and PgDn as a terminal in keypad
# mode sends them.
DOWN, PAGE_DOWN, ENTER, ESCAPE = "\x1bOB", "\x1b[6~", "\r", "\x1b"
FIRST_DAT = bytes.fromhex("027e 0050 037e 0000 0250 00f9 0500".replace(" ", ""))


def section(readme):
    text = open(readme, encoding="utf-8").read()
    start = text.index("\n## First program\n")
    end = text.find("\n## ", start + 1)
    return text[start:end].split("\n")


def blocks(lines):
    """The indented blocks of the section, each with the paragraph just before it."""
    found, index = [], 0
    while index < len(lines):
        if not lines[index].startswith("    "):
            index += 1
            continue
        start = index
        while start > 0 and not lines[start - 1].strip():
            start -= 1
        paragraph_start = start
        while paragraph_start > 0 and lines[paragraph_start - 1].strip():
            paragraph_start -= 1
        before = " ".join(lines[paragraph_start:start])
        block = []
        while index < len(lines) and (lines[index].startswith("    ") or not lines[index].strip()):
            block.append(lines[index][4:])
            index += 1
        while block and not block[-1].strip():
            block.pop()
        found.append((before, block))
    return found


def script_and_expectations(lines, results):
    """A shell script that writes the files and runs the commands in order, each command's output
    and status going to results/N; and what each command should print."""
    script, expected = [], []
    for before, block in blocks(lines):
        if block[0].startswith("$ "):
            for line in block:
                if line.startswith("$ "):
                    number = len(expected)
                    expected.append((line[2:], []))
                    script.append("{ %s\n} > '%s/%d' 2>&1; echo $? > '%s/%d.status'"
                                  % (line[2:], results, number, results, number))
                else:
                    expected[-1][1].append(line.rstrip())
        else:
            name = re.findall(r"`([^`]+\.[a-z]+)`", before)[-1]
            script.append("cat > '%s' <<'END_OF_FILE'\n%s\nEND_OF_FILE" % (name, "\n".join(block)))
    return "\n".join(script) + "\n", expected


def drive_workbench(folder, path):
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    child = pexpect.spawn(os.path.join(path, "quarndsk"), cwd=folder, dimensions=(25, 80),
                          env=dict(os.environ, TERM="xterm", PATH=path + ":" + os.environ["PATH"]))

    def keys(typed):
        child.send(typed)
        while True:
            try:
                stream.feed(child.read_nonblocking(65536, timeout=0.5))
            except (pexpect.TIMEOUT, pexpect.EOF):
                return "\n".join(screen.display)

    keys("")
    for typed in [ENTER, DOWN, ENTER, ENTER, "first" + ENTER, DOWN * 4]:
        keys(typed)
    compiled = keys(ENTER)
    for typed in [" ", ESCAPE, PAGE_DOWN, ENTER]:
        keys(typed)
    child.expect(pexpect.EOF, timeout=20)
    child.close()
    return compiled, child.exitstatus


def limits_commands(readme):
    """The block after the paragraph that says how `limits` is built."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("`limits` needs its library member"))
    for before, block in blocks(lines[start:]):
        return block
    return []


def check_limits(readme, examples, path, failures):
    commands = limits_commands(readme)
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(examples, folder, dirs_exist_ok=True)
        environment = dict(os.environ, PATH=path + ":" + os.environ["PATH"])
        # The module assembled and linked before its library member is.
        module = next(command for command in commands if command.startswith("quarnmac limits"))
        link = next(command for command in commands if command.startswith("quarnbnd limits"))
        subprocess.run(module, shell=True, cwd=folder, env=environment, capture_output=True)
        early = subprocess.run(link.split(" #")[0], shell=True, cwd=folder, env=environment,
                               capture_output=True, text=True)
        if early.returncode != 1 or "unresolved references: ABSDIF" not in early.stderr:
            failures.append("linking limits before its member: status %d, %r" % (early.returncode, early.stderr))
        for command in commands:
            run = subprocess.run(command.split(" #")[0], shell=True, cwd=folder, env=environment,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s: status %d\n%s%s" % (command, run.returncode, run.stdout, run.stderr))


def main():
    build, readme, examples = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    failures = []
    check_limits(readme, examples, os.path.join(build, "bin"), failures)
    with tempfile.TemporaryDirectory() as work:
        checkout, results = os.path.join(work, "checkout"), os.path.join(work, "results")
        os.makedirs(os.path.join(checkout, "build"))
        os.mkdir(results)
        os.symlink(build, os.path.join(checkout, "build", "release"))
        script, expected = script_and_expectations(section(readme), results)
        subprocess.run(["sh", "-c", script], cwd=checkout, check=True)
        for number, (command, output) in enumerate(expected):
            seen = [line.rstrip() for line in open(os.path.join(results, str(number))).read().split("\n")]
            while seen and not seen[-1]:
                seen.pop()
            status = open(os.path.join(results, "%d.status" % number)).read().strip()
            if seen != output or status != "0":
                failures.append("$ %s (status %s) printed:\n%s\nnot:\n%s"
                                % (command, status, "\n".join(seen), "\n".join(output)))
        folder = os.path.join(checkout, "first")
        compiled, status = drive_workbench(folder, os.path.join(build, "bin"))
        if "0 Errors      0 Warnings" not in compiled:
            failures.append("Compile in the workbench showed:\n" + compiled)
        dat = os.path.join(folder, "first.dat")
        if not os.path.exists(dat) or open(dat, "rb").read() != FIRST_DAT:
            failures.append("first.dat is not the program's words")
        if status != 0:
            failures.append("the workbench ended with status %s" % status)
    for failure in failures:
        print(failure)
    checks = len(expected) + 3 + 1 + len(limits_commands(readme))
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
