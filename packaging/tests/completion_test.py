"""Bash completion of the kit as bash-completion loads it: an interactive bash on a pseudo-terminal
with the system's bash_completion sourced and the kit's completion files installed under another
prefix, found through the README's XDG_DATA_DIRS line; keys typed, and the command line read from
the screen as the user sees it.

    completion_test.py BUILD README PROGRAM...
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pexpect
import pyte

PROMPT = "quarn-test$ "


class Shell:
    def __init__(self, data_dirs_line, folder):
        environment = dict(os.environ, HOME=folder, INPUTRC="/dev/null", TERM="xterm", PS1=PROMPT)
        environment.pop("XDG_DATA_DIRS", None)
        self.child = pexpect.spawn("bash", ["--norc", "--noprofile", "-i"], env=environment,
                                   cwd=folder, encoding="utf-8", dimensions=(24, 120))
        self.screen = pyte.Screen(120, 24)
        self.stream = pyte.Stream(self.screen)
        self.run("PS1='%s'; %s; . /usr/share/bash-completion/bash_completion" % (PROMPT, data_dirs_line))

    def settle(self):
        """Reads what the shell writes until it has been quiet for a moment."""
        while True:
            try:
                self.stream.feed(self.child.read_nonblocking(4096, timeout=0.5))
            except pexpect.TIMEOUT:
                return

    def run(self, command):
        self.child.sendline(command)
        self.child.expect_exact(PROMPT, timeout=20)
        self.settle()

    def command_line(self):
        line = self.screen.display[self.screen.cursor.y][:self.screen.cursor.x]  # to the cursor
        return line[line.rfind(PROMPT) + len(PROMPT):] if PROMPT in line else line

    def line_after(self, typed, expected):
        """The command line on the screen after typing `typed`, which ends in a Tab; then the line
        is wiped for the next case. On a loaded machine the completion can take longer than a quiet
        moment, so the line is watched for what is expected for a while before it is judged."""
        self.child.send(typed)
        deadline = time.monotonic() + 15
        while self.command_line() != expected and time.monotonic() < deadline:
            try:
                self.stream.feed(self.child.read_nonblocking(4096, timeout=0.2))
            except pexpect.TIMEOUT:
                pass
        self.settle()
        line = self.command_line()
        self.child.send("\x15")  # Ctrl-U
        self.settle()
        return line


def main():
    build, readme, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    found = re.search(r"^ +(export XDG_DATA_DIRS=/opt/quarn/share:.*)$", open(readme, encoding="utf-8").read(), re.M)
    if not found:
        print("no XDG_DATA_DIRS line in the README")
        return 1
    with tempfile.TemporaryDirectory() as stage, tempfile.TemporaryDirectory() as folder:
        subprocess.run(["cmake", "--install", build, "--prefix", "/opt/quarn"], env=dict(os.environ, DESTDIR=stage),
                       stdout=subprocess.DEVNULL, check=True)
        for name in ["FIR.ASM", "fir.map", "my prog.asm", "in.txt", "notes.doc"]:
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, "Lib"))
        shell = Shell(found.group(1).replace("/opt/quarn", stage + "/opt/quarn", 1), folder)
        cases = [
            ("quarnbnd --di\t", "quarnbnd --diagnostics=gnu "),
            ("quarnmac --v\t", "quarnmac --version "),
            ("quarnmac F\t", "quarnmac FIR.ASM "),
            ("quarnmac f\t", "quarnmac FIR.ASM "),  # fir.map is nothing quarnmac names
            ("quarnbnd f\t", "quarnbnd fir.map "),
            ("quarnmac my\t", "quarnmac my\\ prog.asm "),
            ("txt2fix i\t", "txt2fix in.txt "),
            ("txt2fix n\t", "txt2fix n"),  # notes.doc is nothing txt2fix reads
            ("quarnmac l\t", "quarnmac Lib/"),
            ("quarnemu --profile no\t", "quarnemu --profile notes.doc "),  # a file of any name
        ]
        for typed, expected in cases:
            seen = shell.line_after(typed, expected)
            if seen != expected:
                failures.append("typed %r: the line reads %r, not %r" % (typed, seen, expected))
        # Every program's completion comes from the file bash-completion loads for its name.
        for program in programs:
            shell.run("_completion_loader %s; complete -p %s > registered.txt" % (program, program))
            with open(os.path.join(folder, "registered.txt")) as registered:
                if "-F _quarn %s" % program not in registered.read():
                    failures.append("no completion is loaded for " + program)
        shell.child.sendline("exit")
        shell.child.expect(pexpect.EOF, timeout=20)
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (len(cases) + len(programs) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
