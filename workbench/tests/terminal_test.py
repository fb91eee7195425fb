"""quarndsk on a pseudo-terminal behind a terminal emulator: keys are sent as a terminal sends them
and the 80 x 25 screen is compared with the screens the workbench must show, written out here
from its layout. Also checks that the terminal's modes come back after Quit and after SIGTERM."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pexpect
import pyte

QUARNDSK = os.path.abspath(sys.argv.pop(1))
BANNER = "QUARN development kit 1.0.0 - workbench quarndsk"
# The keys as a terminal in keypad mode sends them.
UP, DOWN, PGDN, ENTER, ESC = "\x1bOA", "\x1bOB", "\x1b[6~", "\r", "\x1b"


def frame_row(row, labels=None, words=None):
    """One row of the framed home screen with the memory view."""
    if row == 1:
        return "╔" + "═" * 15 + "╦" + "═" * 11 + "╦" + "═" * 50 + "╗"
    if 2 <= row <= 17 and labels is not None:
        return "║" + " " * 15 + "║" + "    " + labels[row - 2] + "   ║  " + "  ".join(words[row - 2]) + "  ║"
    if 2 <= row <= 18:
        return "║" + " " * 15 + "║" + " " * 11 + "║" + " " * 50 + "║"
    if row == 19:
        return "╠" + "═" * 15 + "╩" + "═" * 11 + "╣" + " " * 50 + "║"
    if 20 <= row <= 22:
        return "║" + " " * 27 + "║" + " " * 50 + "║"
    if row == 23:
        return "╚" + "═" * 27 + "╩" + "═" * 50 + "╝"
    if row == 24:
        return " " * 80
    return (" " * 16 + BANNER).ljust(80)


def home_screen(start, word=lambda address: 0):
    labels = ["%04X" % (start + 8 * r) for r in range(16)]
    words = [["%04X" % word(start + 8 * r + k) for k in range(8)] for r in range(16)]
    return [frame_row(row, labels, words) for row in range(1, 26)]


def with_menu(screen, items, selected):
    """The screen with a menu box drawn over the menu pane."""
    rows = list(screen)
    box = ["╔═══════╗"] + ["║" + item + "║" for item in items] + ["╚═══════╝"]
    for i, line in enumerate(box):
        row = rows[1 + i]
        rows[1 + i] = row[0] + line + row[10:]
    return rows


MAIN_ITEMS = ["Help   ", "Text   ", "Memory ", "GenSig ", "User   ", "Quit   "]
MEMORY_ITEMS = ["Edit   ", "Load   ", "Save   ", "Graph  ", "Run    ", "Debug  ", "Clear  "]


class Workbench:
    def __init__(self, folder, rows=25, columns=80, wrapper=None):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.folder = folder
        self.output = b""
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
               "ASAN_OPTIONS": "detect_leaks=0"}
        command = wrapper or [QUARNDSK]
        self.child = pexpect.spawn(command[0], command[1:], cwd=self.folder, env=env,
                                   dimensions=(rows, columns))

    def pump(self, seconds=0.3):
        end = time.time() + seconds
        while time.time() < end:
            try:
                data = self.child.read_nonblocking(65536, timeout=0.05)
                self.output += data
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                return

    def send(self, keys):
        # One key at a time, as a typist's terminal sends them, so no escape sequence runs into the next.
        for key in keys:
            self.child.send(key)
            self.pump(0.05)
        self.pump()

    def settle_until(self, predicate, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            self.pump(0.1)
            if predicate():
                return True
        return False

    def lines(self):
        return list(self.screen.display)

    def cell(self, column, row):
        return self.screen.buffer[row - 1][column - 1]

    def finish(self, seconds=10):
        self.child.expect(pexpect.EOF, timeout=seconds)
        self.output += self.child.before
        self.stream.feed(self.child.before)
        self.child.close()
        return self.child


def keys_of(text):
    return list(text)


def read_text(folder, name):
    with open(os.path.join(folder, name)) as file:
        return file.read()


class TerminalTest(unittest.TestCase):
    def scratch(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        return folder.name

    def start(self, folder=None, **options):
        desk = Workbench(folder or self.scratch(), **options)
        self.addCleanup(lambda: desk.child.close(force=True))
        self.assertTrue(desk.settle_until(lambda: BANNER in desk.lines()[-1]), desk.lines())
        return desk

    def assertScreen(self, desk, expected):
        self.assertEqual(desk.lines(), expected)

    def test_home_screen_shows_the_frame_and_the_view_from_zero(self):
        desk = self.start()
        self.assertScreen(desk, home_screen(0))
        self.assertTrue(desk.screen.cursor.hidden)
        frame = desk.cell(1, 1)
        self.assertEqual((frame.fg, frame.bold, frame.bg), ("cyan", True, "black"))

    def test_up_at_zero_shows_the_last_page_and_enter_goes_back_to_zero(self):
        desk = self.start()
        desk.send([UP])
        self.assertScreen(desk, home_screen(0xF80))
        desk.send([ENTER])
        self.assertScreen(desk, with_menu(home_screen(0), MAIN_ITEMS, 1))

    def test_menu_selection_has_its_colours_and_esc_clears_the_menu(self):
        desk = self.start()
        desk.send([ENTER, DOWN])
        self.assertScreen(desk, with_menu(home_screen(0), MAIN_ITEMS, 2))
        item, chosen = desk.cell(3, 3), desk.cell(3, 4)
        self.assertEqual((item.fg, item.bold, item.bg), ("red", True, "blue"))
        self.assertEqual((chosen.fg, chosen.bg), ("black", "white"))
        desk.send([ESC])
        self.assertScreen(desk, home_screen(0))

    def test_edit_prompts_with_the_cursor_shown_and_changes_the_word(self):
        desk = self.start()
        desk.send([ENTER, DOWN, DOWN, ENTER, ENTER])
        expected = with_menu(home_screen(0), MEMORY_ITEMS, 1)
        expected[19] = "║ Enter adress (0000):      ║" + expected[19][29:]
        self.assertScreen(desk, expected)
        self.assertFalse(desk.screen.cursor.hidden)
        self.assertEqual((desk.screen.cursor.x, desk.screen.cursor.y), (23, 19))
        desk.send(keys_of("10\r") + keys_of("abcd\r") + [ESC])
        expected = with_menu(home_screen(0, lambda a: 0xABCD if a == 0x10 else 0), MEMORY_ITEMS, 1)
        self.assertScreen(desk, expected)
        self.assertTrue(desk.screen.cursor.hidden)

    def test_a_board_program_interrupts_and_its_time_is_shown(self):
        folder = self.scratch()
        # LARK AR0,255; BANZ $; OUT to port 7; B $: about 515 cycles of 200 ns.
        words = [0x70FF, 0xF400, 0x0001, 0x4F00, 0xF900, 0x0004]
        with open(os.path.join(folder, "prog.dat"), "wb") as image:
            image.write(b"".join(w.to_bytes(2, "little") for w in words))
        desk = self.start(folder=folder)
        desk.send([ENTER, DOWN, DOWN, ENTER, DOWN, ENTER] + keys_of("prog.dat\r\r"))
        desk.send([DOWN, DOWN, DOWN, DOWN, ENTER])
        self.assertTrue(desk.settle_until(lambda: "Time" in desk.lines()[20]), desk.lines())
        self.assertEqual(desk.lines()[20][:29], "║ Time :  1.0E+0002 mksec   ║")
        self.assertEqual(desk.lines()[1][29:], "  70FF  F400  0001  4F00  F900  0004  0000  0000  ║")

    def test_a_failed_load_rings_the_bell_and_says_why(self):
        desk = self.start()
        desk.send([ENTER, DOWN, DOWN, ENTER, DOWN, ENTER] + keys_of("none.dat\r\r"))
        self.assertTrue(desk.settle_until(lambda: b"\x07" in desk.output), desk.lines())
        self.assertEqual(desk.lines()[20][:29], "║ Error name or type file   ║")

    def test_a_terminal_of_24_rows_leaves_out_row_24(self):
        desk = self.start(rows=24)
        self.assertEqual(desk.lines(), home_screen(0)[:23] + [home_screen(0)[24]])

    def test_help_and_version_need_no_terminal(self):
        version = subprocess.run([QUARNDSK, "--version"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual((version.returncode, version.stdout.splitlines()[:2]),
                         (0, ["quarndsk (QUARN kit) 1.0.0", "Copyright (C) 2027 QUARN kit developers"]))
        usage = subprocess.run([QUARNDSK, "--help"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(usage.returncode, 0)
        self.assertTrue(usage.stdout.startswith("usage: quarndsk\n"), usage.stdout)
        plain = subprocess.run([QUARNDSK], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual((plain.returncode, plain.stderr), (1, "quarndsk needs a terminal\n"))

    def test_a_terminal_too_small_gets_one_line_and_status_1(self):
        desk = Workbench(self.scratch(), rows=24, columns=79)
        child = desk.finish()
        self.assertEqual(child.exitstatus, 1)
        self.assertIn("needs a terminal of at least 80 columns and 24 rows", desk.lines()[0])

    def test_a_terminal_that_shrinks_says_so_until_it_grows(self):
        desk = self.start()
        desk.child.setwinsize(20, 70)
        desk.screen.resize(20, 70)
        desk.pump()
        self.assertIn("needs a terminal of at least 80 columns", desk.lines()[0])
        # On a terminal too narrow for the line it goes on at the start of the next row.
        desk.child.setwinsize(20, 40)
        desk.screen.resize(20, 40)
        desk.pump()
        self.assertEqual(desk.lines()[0] + desk.lines()[1].rstrip(),
                         "quarndsk needs a terminal of at least 80 columns and 24 rows")
        desk.child.setwinsize(25, 80)
        desk.screen.resize(25, 80)
        self.assertTrue(desk.settle_until(lambda: desk.lines() == home_screen(0)), desk.lines())

    def modes_around(self, ending):
        folder = self.scratch()
        script = 'stty -g > before; echo $$ > shell; "$0"; echo $? > status; stty -g > after'
        desk = Workbench(folder, wrapper=["/bin/sh", "-c", script, QUARNDSK])
        self.addCleanup(lambda: desk.child.close(force=True))
        self.assertTrue(desk.settle_until(lambda: BANNER in desk.lines()[-1]), desk.lines())
        ending(desk, folder)
        desk.finish()
        self.assertEqual(read_text(folder, "before"), read_text(folder, "after"))
        return read_text(folder, "status").strip(), desk

    def test_quit_gives_the_terminal_back_with_status_0(self):
        status, desk = self.modes_around(lambda desk, folder: desk.send([ENTER, PGDN, ENTER]))
        self.assertEqual(status, "0")
        self.assertFalse(desk.screen.cursor.hidden)
        # The screen is left cleared, for terminals that keep what a program drew.
        self.assertEqual(desk.lines(), [" " * 80] * 25)

    def test_ending_signals_give_the_terminal_back(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGSEGV):
            with self.subTest(signal=signal.Signals(number).name):
                def send(desk, folder):
                    shell = read_text(folder, "shell").strip()
                    children = read_text("/proc/%s/task/%s" % (shell, shell), "children").split()
                    os.kill(int(children[0]), number)
                status, desk = self.modes_around(send)
                self.assertEqual(status, str(128 + number))
                self.assertFalse(desk.screen.cursor.hidden)

    def test_a_signal_after_a_save_still_gives_the_terminal_back(self):
        # Writing a file arranges for its scratch copy to go on a signal; the terminal must still
        # come back too.
        def save_then_terminate(desk, folder):
            desk.send([ENTER, DOWN, DOWN, ENTER, DOWN, DOWN, ENTER] + keys_of("\r\r\r"))
            self.assertTrue(desk.settle_until(lambda: os.path.exists(os.path.join(folder, "signal.dat"))))
            shell = read_text(folder, "shell").strip()
            children = read_text("/proc/%s/task/%s" % (shell, shell), "children").split()
            os.kill(int(children[0]), signal.SIGTERM)
        status, desk = self.modes_around(save_then_terminate)
        self.assertEqual(status, str(128 + signal.SIGTERM))
        self.assertFalse(desk.screen.cursor.hidden)
    def test_a_terminal_that_goes_away_during_a_run_ends_the_workbench(self):
        # With the hangup signal ignored, only the terminal's own end can stop a board program
        # that never interrupts.
        desk = self.start(wrapper=["/bin/sh", "-c", "trap '' HUP; exec \"$0\"", QUARNDSK])
        desk.send([ENTER, DOWN, DOWN, ENTER, DOWN, DOWN, DOWN, DOWN, ENTER])
        self.assertIn("Wait or press any key", desk.lines()[20])
        desk.child.ptyproc.fileobj.close()
        end = time.time() + 10
        while desk.child.isalive() and time.time() < end:
            time.sleep(0.1)
        self.assertFalse(desk.child.isalive())

if __name__ == "__main__":
    unittest.main()
