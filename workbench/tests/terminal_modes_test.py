"""quarndsk as a terminal program: a stop (Ctrl-Z) and `fg` from a shell with job control, with and
without a child program running, the modes every way out leaves, Ctrl-L, and the refusal of a
terminal that cannot place its cursor. Modes that the emulator does not keep (keypad, mouse) are
read from the raw bytes the program wrote. Shares the emulator harness of terminal_test.py."""

import os
import signal
import stat
import subprocess
import sys
import unittest

import pexpect

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_test as harness  # takes quarndsk's path from the command line

QUARNDSK = harness.QUARNDSK
ENTER, ESC, DOWN = harness.ENTER, harness.ESC, harness.DOWN
TO_MEMORY = [ENTER, DOWN, DOWN, ENTER]
# Each mode the workbench sets, with the sequence that sets it and the one that resets it.
MODES = {
    "keypad": (b"\x1b[?1h", b"\x1b[?1l"),
    "mouse": (b"\x1b[?1006;1000h", b"\x1b[?1006;1000l"),
    "hidden cursor": (b"\x1b[?25l", b"\x1b[?25h"),
    "own screen": (b"\x1b[?1049h", b"\x1b[?1049l"),
}


def modes_left_on(output):
    return [name for name, (on, off) in MODES.items() if output.rfind(on) > output.rfind(off)]


def arrow(desk, final):
    """An arrow key as the terminal sends it in the keypad mode the program last asked for."""
    on, off = MODES["keypad"]
    return ("\x1bO" if desk.output.rfind(on) > desk.output.rfind(off) else "\x1b[") + final


class TerminalModesTest(unittest.TestCase):
    scratch = harness.TerminalTest.scratch
    start = harness.TerminalTest.start

    def shell(self, folder):
        """An interactive shell with job control on the terminal, quarndsk started from it."""
        desk = harness.Workbench(folder, wrapper=["/bin/bash", "--norc", "--noprofile", "-i"])
        self.addCleanup(lambda: desk.child.close(force=True))
        desk.pump(0.5)
        desk.send([QUARNDSK + "\r"])
        self.assertTrue(desk.settle_until(lambda: harness.BANNER in desk.lines()[-1]), desk.lines())
        return desk

    def stop_and_continue(self, desk):
        desk.output = b""
        desk.send(["\x1a"])
        self.assertTrue(desk.settle_until(lambda: b"Stopped" in desk.output), desk.output)
        desk.output = b""
        desk.send(["fg\r"])

    def test_after_a_stop_and_fg_the_screen_and_the_keys_are_the_workbenchs(self):
        desk = self.shell(self.scratch())
        desk.send([ENTER])
        menu = harness.with_menu(harness.home_screen(0), harness.MAIN_ITEMS, 1)
        self.assertEqual(desk.lines(), menu)
        self.stop_and_continue(desk)
        # Redrawn before any key is read, in the modes it had.
        self.assertTrue(desk.settle_until(lambda: desk.lines() == menu), desk.lines())
        self.assertEqual(modes_left_on(desk.output), ["keypad", "mouse", "hidden cursor", "own screen"])
        desk.send([arrow(desk, "B")])
        self.assertEqual(desk.lines(), harness.with_menu(harness.home_screen(0), harness.MAIN_ITEMS, 2))

    def test_a_terminal_resized_while_stopped_is_measured_again_after_fg(self):
        desk = self.shell(self.scratch())
        desk.send([ENTER])
        desk.output = b""
        desk.send(["\x1a"])
        self.assertTrue(desk.settle_until(lambda: b"Stopped" in desk.output), desk.output)
        # The resize is told to the shell, which has the terminal: the workbench hears nothing of it.
        desk.child.setwinsize(25, 70)
        desk.screen.resize(25, 70)
        desk.send(["fg\r"])
        self.assertTrue(desk.settle_until(lambda: "needs a terminal of at least 80" in desk.lines()[0]),
                        desk.lines())
        desk.child.setwinsize(25, 80)
        desk.screen.resize(25, 80)
        menu = harness.with_menu(harness.home_screen(0), harness.MAIN_ITEMS, 1)
        self.assertTrue(desk.settle_until(lambda: desk.lines() == menu), desk.lines())

    def test_a_stop_while_a_child_runs_is_the_childs(self):
        folder = self.scratch()
        child = os.path.join(folder, "child")
        with open(child, "w") as script:
            script.write('#!/bin/sh\nprintf "child> "\nread line\necho "$line" > got\n')
        os.chmod(child, stat.S_IRWXU)
        desk = self.shell(folder)
        desk.send([ENTER, DOWN, DOWN, DOWN, DOWN, ENTER] + list("./child\r"))
        self.assertTrue(desk.settle_until(lambda: "child> " in desk.lines()[0]), desk.lines())
        self.stop_and_continue(desk)
        desk.pump(1)
        # The workbench draws nothing while the child has the terminal, which stays in the
        # child's modes: a line typed there ends with Enter and reaches the child.
        self.assertNotIn(harness.BANNER.encode(), desk.output)
        self.assertEqual(modes_left_on(desk.output), [])
        desk.send(list("hello\r"))
        self.assertTrue(desk.settle_until(lambda: os.path.exists(os.path.join(folder, "got"))))
        self.assertEqual(harness.read_text(folder, "got"), "hello\n")
        self.assertTrue(desk.settle_until(lambda: any("Press any key" in line for line in desk.lines())))
        desk.send(["x"])
        self.assertTrue(desk.settle_until(lambda: harness.BANNER in desk.lines()[-1]), desk.lines())

    def test_a_stop_at_press_any_key_leaves_one_key_enough(self):
        desk = self.shell(self.scratch())
        desk.send([ENTER, DOWN, DOWN, DOWN, DOWN, ENTER] + list("/bin/true\r"))
        self.assertTrue(desk.settle_until(lambda: any("Press any key" in line for line in desk.lines())))
        self.stop_and_continue(desk)
        desk.pump(1)
        # One key, not echoed: in the shell's line mode it would stand on the screen, waiting for Enter.
        desk.send(["x"])
        self.assertTrue(desk.settle_until(lambda: harness.BANNER in desk.lines()[-1], seconds=3), desk.lines())

    def test_every_way_out_resets_the_modes_it_set(self):
        def quit(desk, folder):
            desk.send([ENTER, harness.PGDN, ENTER])

        def signalled(number):
            def send(desk, folder):
                shell = harness.read_text(folder, "shell").strip()
                children = harness.read_text("/proc/%s/task/%s" % (shell, shell), "children").split()
                os.kill(int(children[0]), number)
            return send

        endings = {"Quit": quit, "SIGTERM": signalled(signal.SIGTERM), "SIGINT": signalled(signal.SIGINT),
                   "SIGHUP": signalled(signal.SIGHUP), "SIGSEGV": signalled(signal.SIGSEGV)}
        for name, ending in endings.items():
            with self.subTest(ending=name):
                status, desk = harness.TerminalTest.modes_around(self, ending)
                self.assertEqual(modes_left_on(desk.output), [])

    def scribble(self, desk):
        """Output of another program written straight onto the terminal."""
        with open("/proc/%d/fd/1" % desk.child.pid, "wb", buffering=0) as terminal:
            terminal.write(b"\x1b[3;3Hstray output\x1b[21;5Hmore of it")
        desk.pump()

    def test_ctrl_l_redraws_wherever_a_key_is_awaited(self):
        home = harness.home_screen(0)
        edit = harness.with_menu(home, harness.MEMORY_ITEMS, 1)
        edit[19] = "║ Enter adress (0000):      ║" + edit[19][29:]
        places = {
            "home screen": ([], home),
            "main menu": ([ENTER], harness.with_menu(home, harness.MAIN_ITEMS, 1)),
            "prompt": (TO_MEMORY + [ENTER], edit),
            "help grid": ([ENTER, ENTER], None),  # its screen is the help viewer's test's business
        }
        for name, (keys, screen) in places.items():
            with self.subTest(place=name):
                desk = self.start()
                desk.send(keys)
                if screen is None:
                    self.assertTrue(desk.settle_until(lambda: "Language" in desk.lines()[1]), desk.lines())
                    screen = desk.lines()
                self.assertEqual(desk.lines(), screen)
                self.scribble(desk)
                self.assertNotEqual(desk.lines(), screen)
                desk.send(["\x0c"])
                self.assertEqual(desk.lines(), screen)

    def test_the_plot_clears_the_prompt_and_takes_the_terminals_keys(self):
        # A window nobody sees: only the terminal's keys can reach the plot.
        desk = self.start(wrapper=["/usr/bin/env", "SDL_VIDEODRIVER=dummy", QUARNDSK])
        desk.send(TO_MEMORY + [DOWN, DOWN, DOWN, ENTER])
        self.assertEqual(desk.lines()[19][:29], "║ Enter adress begin (0800):║")
        desk.send(list("300\r"))
        # While the window is open the status pane is empty and the cursor hidden.
        self.assertEqual(desk.lines()[19][:29], "║" + " " * 27 + "║")
        self.assertTrue(desk.screen.cursor.hidden)
        # Enter pages the plot and Esc leaves it; neither reaches the Memory menu afterwards.
        desk.send([ENTER, ESC])
        memory = harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 1)
        self.assertTrue(desk.settle_until(lambda: desk.lines() == memory), desk.lines())
        desk.pump(0.5)
        self.assertEqual(desk.lines(), memory)

    def test_f10_f1_and_the_mouse_as_the_terminal_sends_them(self):
        F1, F10 = "\x1bOP", "\x1b[21~"

        def press(button, column, row):  # the extended mouse report, press and release
            return ["\x1b[<%d;%d;%dM" % (button, column, row), "\x1b[<%d;%d;%dm" % (button, column, row)]

        desk = self.start()
        desk.send(press(64 + 1, 40, 10) * 2)  # the wheel turned down twice: Down, Down
        self.assertEqual(desk.lines(), harness.home_screen(0x10))
        desk.send(press(0, 38, 3))  # a click on the second word of the second row
        self.assertEqual(desk.lines(), harness.home_screen(0x19))
        desk.send([F10])
        self.assertEqual(desk.lines(), harness.with_menu(harness.home_screen(0), harness.MAIN_ITEMS, 1))
        desk.send(press(0, 5, 5))  # a click on Memory
        self.assertEqual(desk.lines(), harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 1))
        desk.send([F1])
        self.assertTrue(desk.settle_until(lambda: "Language" in desk.lines()[1]), desk.lines())
        desk.send([ESC])
        self.assertEqual(desk.lines(), harness.with_menu(harness.home_screen(0), harness.MEMORY_ITEMS, 1))
        desk.send([F10])
        self.assertEqual(desk.lines(), harness.with_menu(harness.home_screen(0), harness.MAIN_ITEMS, 1))

    def test_a_terminal_that_cannot_place_its_cursor_is_refused(self):
        cases = {"dumb": "quarndsk needs a terminal that can place its cursor; TERM=dumb cannot",
                 "no-such-terminal": "quarndsk needs a terminal that can place its cursor; "
                                     "TERM=no-such-terminal is not a known terminal"}
        for term, line in cases.items():
            with self.subTest(term=term):
                # With the leak check on: what the terminal library allocated is given back.
                child = pexpect.spawn(QUARNDSK, [], env={"TERM": term, "LANG": "C.UTF-8"},
                                      dimensions=(25, 80), cwd=self.scratch())
                child.expect(pexpect.EOF, timeout=20)
                child.close()
                self.assertEqual(child.before.decode(), line + "\r\n")
                self.assertEqual(child.exitstatus, 1)


if __name__ == "__main__":
    unittest.main()
