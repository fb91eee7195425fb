"""The debugger's screen and the plot's fallback without a display, on a pseudo-terminal behind a
terminal emulator, compared with screens written out from their layout. Shares the emulator harness
of terminal_test.py."""

import os
import shutil
import sys
import unittest

MONITOR = os.path.abspath(sys.argv.pop(2))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_test as harness  # takes quarndsk's path from the command line

DEBUG_ITEMS = ["Listing", "EditQRX", "LoadQRX", "SaveQRX", "Run QRX", "ZeroQRX"]
ENTER, DOWN = harness.ENTER, harness.DOWN
TO_MEMORY = [ENTER, DOWN, DOWN, ENTER]
TO_DEBUG = TO_MEMORY + [DOWN] * 5 + [ENTER]


def put(rows, column, row, text):
    line = rows[row - 1]
    rows[row - 1] = line[:column - 1] + text + line[column - 1 + len(text):]


def debugger_screen(status="1EFC", flags="0" * 5):
    """The Debug menu over the grid of a board whose save area holds zeros."""
    rows = harness.with_menu(harness.home_screen(0), DEBUG_ITEMS, 1)
    registers = ["ACC ", "0000", "0000", "STACK", "0000", "0000", "0000", "0000",
                 "AR0 ", "0000", "AR1 ", "0000", "ST  ", status, "TREG", "0000",
                 "PREG", "0000", "0000"] + [name + bit for name, bit in zip(["OV ", "OM ", "IM ", "AR ", "DP "], flags)]
    for i, text in enumerate(registers):
        put(rows, 32 + 6 * (i % 8), 18 + i // 8, text)
    return rows


class DebuggerTerminalTest(unittest.TestCase):
    # The harness's start-up and screen comparison, without running its own tests a second time.
    scratch = harness.TerminalTest.scratch
    start = harness.TerminalTest.start
    assertScreen = harness.TerminalTest.assertScreen

    def with_monitor(self):
        folder = self.scratch()
        shutil.copy(MONITOR, os.path.join(folder, "kordinwb.dat"))
        return self.start(folder=folder)

    def test_debug_shows_the_grid_under_its_menu(self):
        desk = self.with_monitor()
        desk.send(TO_DEBUG)
        self.assertScreen(desk, debugger_screen())

    def test_a_run_from_2_to_2_shows_its_time_and_what_the_monitor_stored(self):
        desk = self.with_monitor()
        desk.send(TO_DEBUG + [DOWN] * 4 + [ENTER])
        expected = debugger_screen()
        put(expected, 3, 21, " Enter adres begin (0002):")
        self.assertScreen(desk, expected)
        desk.send([ENTER, ENTER])
        self.assertTrue(desk.settle_until(lambda: "Time" in desk.lines()[20]), desk.lines())
        # The monitor stored the status as the processor gives it: bit 1 is set as well.
        expected = debugger_screen(status="1EFE")
        put(expected, 3, 21, "Time : ")
        self.assertEqual(desk.lines()[:20], expected[:20])
        self.assertRegex(desk.lines()[20], r"^║ Time :  \d\.\dE[+-]\d{4} mksec   ║")

    def test_without_the_monitor_file_the_debugger_does_not_open(self):
        # A workbench with no monitor beside it or installed with it, and none in its folder.
        alone = os.path.join(self.scratch(), "quarndsk")
        shutil.copy(harness.QUARNDSK, alone)
        desk = self.start(wrapper=[alone])
        desk.send(TO_DEBUG)
        expected = harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 1)
        put(expected, 2, 21, " Error name or type file")
        self.assertScreen(desk, expected)

    def test_without_a_display_the_plot_says_so_until_a_key(self):
        desk = self.start()
        desk.send(TO_MEMORY + [DOWN] * 3 + [ENTER, ENTER])
        self.assertTrue(desk.settle_until(lambda: "No graphics" in desk.lines()[19]), desk.lines())
        expected = harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 4)
        put(expected, 2, 20, "No graphics display found")
        self.assertScreen(desk, expected)
        desk.send(["x"])
        self.assertScreen(desk, harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 1))


if __name__ == "__main__":
    unittest.main()
