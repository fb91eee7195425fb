"""The help viewer on a real terminal: quarndsk runs on a pty behind a terminal emulator, keys go in
as a terminal sends them, and the 80 x 25 screen is compared with what the viewer must show. The
help file is the kit's own, found beside quarndsk (the current directory has none)."""
import os
import sys
import tempfile
import time

import pexpect
import pyte

ROWS, COLUMNS = 25, 80
DOWN, RIGHT, UP = "\x1bOB", "\x1bOC", "\x1bOA"  # xterm in keypad mode


class Workbench:
    def __init__(self, program, folder):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.child = pexpect.spawn(program, cwd=folder, env=env, dimensions=(ROWS, COLUMNS))

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=0.05))
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                return

    def row(self, number, first=1, last=COLUMNS):
        return self.screen.display[number - 1][first - 1:last]

    def wait_for(self, number, first, text, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if self.row(number, first, first + len(text) - 1) == text:
                return
            self.pump(0.1)
        raise AssertionError("row %d from column %d: wanted %r, screen:\n%s"
                             % (number, first, text, "\n".join(self.screen.display)))

    def send(self, keys):
        for key in keys:
            self.child.send(key)
            self.pump(0.15)


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        desk = Workbench(program, folder)
        desk.wait_for(2, 22, "0000")             # the memory view of the home screen
        desk.send(["\r"])                        # the main menu; its first item is Help
        desk.wait_for(3, 3, "Help   ")
        desk.send(["\r"])
        desk.wait_for(2, 19, "Language")
        desk.wait_for(10, 19, "Assembler")
        desk.wait_for(14, 19, "Linker")
        desk.wait_for(2, 32, "ABS   ADD   ADDH  ADDS  AND   APAC  B     BANZ")
        desk.wait_for(17, 32, "SYMT  TASK  TRAC")

        # LAC is cell 22: third row, seventh column.
        desk.send([DOWN, DOWN] + [RIGHT] * 6 + ["\r"])
        desk.wait_for(2, 30, "LAC ")
        desk.wait_for(3, 30, "LAC  - load the accumulator with shift")
        assert desk.row(4, 30, 79).rstrip() == "Form:    LAC  mem[,shift]", desk.row(4)

        # A key ends the topic; the browser comes back with its cursor on cell 0. Up wraps to
        # the last cell, whose blank keyword finds the topic on using the viewer.
        desk.send([" "])
        desk.wait_for(2, 32, "ABS ")
        desk.send([UP, "\r"])
        desk.wait_for(3, 30, "Using the help viewer")
        desk.send([" ", "\x1b"])                  # back to the browser, then to the main menu
        desk.wait_for(3, 3, "Help   ")
        desk.send([DOWN] * 5 + ["\r"])           # Quit
        desk.child.expect(pexpect.EOF, timeout=10)
        desk.child.close()
        assert desk.child.exitstatus == 0, desk.child.exitstatus
    print("help viewer on a terminal: grid, a topic, the blank cell's topic")


if __name__ == "__main__":
    main()
