"""The help viewer and the Text menu's programs on a pseudo-terminal behind a terminal emulator.
The help file is the kit's own, found beside quarndsk (the scratch folder has none); Compile and
Linker start the kit's assembler and linker, which hand the terminal back when they end. Shares
the emulator harness of terminal_test.py."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_test as harness  # takes quarndsk's path from the command line

ENTER, ESC, DOWN, UP = harness.ENTER, harness.ESC, harness.DOWN, harness.UP
RIGHT = "\x1bOC"

TONE = ("       IDT  'TONE'\n       AORG >0\nSTART  LACK 1\n       SACL 1\n       NOP\n"
        "LOOP   B    LOOP\n       END\n")


def row(desk, number, first=1, last=80):
    return desk.lines()[number - 1][first - 1:last]


class HelpAndToolsTerminalTest(unittest.TestCase):
    # The harness's start-up, without running its own tests a second time.
    scratch = harness.TerminalTest.scratch
    start = harness.TerminalTest.start

    def wait_for(self, desk, number, first, text):
        found = desk.settle_until(lambda: row(desk, number, first, first + len(text) - 1) == text)
        self.assertTrue(found, "row %d: wanted %r in\n%s" % (number, text, "\n".join(desk.lines())))

    def test_the_browser_and_a_topic(self):
        desk = self.start()
        desk.send([ENTER, ENTER])                       # the main menu, then Help
        self.wait_for(desk, 2, 19, "Language")
        self.assertEqual(row(desk, 10, 19, 27), "Assembler")
        self.assertEqual(row(desk, 14, 19, 24), "Linker")
        self.assertEqual(row(desk, 2, 32, 77), "ABS   ADD   ADDH  ADDS  AND   APAC  B     BANZ")
        self.assertEqual(row(desk, 17, 32, 47), "SYMT  TASK  TRAC")
        # The cursor cell has the magenta background; the others are black.
        self.assertEqual(desk.cell(32, 2).bg, "magenta")
        self.assertEqual(desk.cell(38, 2).bg, "black")

        desk.send([DOWN, DOWN] + [RIGHT] * 6 + [ENTER])  # LAC, cell 22
        self.wait_for(desk, 3, 30, "LAC  - load the accumulator with shift")
        self.assertEqual(row(desk, 2, 30, 79).rstrip(), "LAC")
        self.assertEqual(row(desk, 4, 30, 79).rstrip(), "Form:    LAC  mem[,shift]")

        # A key ends the topic and the browser starts again on cell 0; Up wraps to the last cell,
        # whose blank keyword finds the topic on using the viewer.
        desk.send([" "])
        self.wait_for(desk, 2, 32, "ABS ")
        desk.send([UP, ENTER])
        self.wait_for(desk, 3, 30, "Using the help viewer")
        desk.send([" ", ESC])
        self.wait_for(desk, 3, 3, "Help   ")
        desk.send([DOWN] * 5 + [ENTER])
        self.assertEqual(desk.finish().exitstatus, 0)

    def test_compile_and_linker_lend_the_terminal_to_the_kits_programs(self):
        folder = self.scratch()
        with open(os.path.join(folder, "tone.asm"), "w") as source:
            source.write(TONE)
        with open(os.path.join(folder, "tone.ctl"), "w") as control:
            control.write("TASK TONE\nPROGRAM >0\nINCLUDE tone.mpo\nEND\n")
        desk = self.start(folder)
        desk.send([ENTER, DOWN, ENTER])                 # the Text menu
        self.wait_for(desk, 21, 11, ".asm")
        desk.send([ENTER] + list("tone") + [ENTER])     # File
        self.wait_for(desk, 21, 11, "tone.asm")

        desk.send([DOWN] * 4 + [ENTER])                 # Compile
        found = desk.settle_until(lambda: any(line.startswith("Press any key to continue...")
                                              for line in desk.lines()))
        self.assertTrue(found, "\n".join(desk.lines()))
        self.assertTrue(any("0 Errors      0 Warnings" in line for line in desk.lines()), desk.lines())
        # The child had a cleared terminal: its report starts at the top, no frame around it.
        self.assertTrue(desk.lines()[0].startswith("QUARN FAMILY MACRO ASSEMBLER"), desk.lines())
        self.assertFalse(any("║" in line for line in desk.lines()), desk.lines())
        desk.send([" "])
        self.wait_for(desk, 21, 11, "tone.asm")         # the frame and the Text menu are back
        self.assertEqual(row(desk, 1, 1, 1), "╔")
        with open(os.path.join(folder, "tone.dat"), "rb") as image:
            # LACK 1, SACL 1, NOP and the two words of B LOOP (LOOP at word 3), low byte first.
            self.assertEqual(image.read(), bytes([0x01, 0x7E, 0x01, 0x50, 0x80, 0x7F, 0x00, 0xF9, 0x03, 0x00]))

        desk.send([DOWN] * 5 + [ENTER])                 # Linker
        found = desk.settle_until(lambda: any(line.startswith("Press any key to continue...")
                                              for line in desk.lines()))
        self.assertTrue(found, "\n".join(desk.lines()))
        desk.send([" "])
        self.wait_for(desk, 21, 11, "tone.asm")
        self.assertTrue(os.path.exists(os.path.join(folder, "tone.map")))
        desk.send([ESC, DOWN * 5, ENTER])
        self.assertEqual(desk.finish().exitstatus, 0)


if __name__ == "__main__":
    unittest.main()
