"""The harness that drives the program from outside, proven on a small
stand-in program ($VIDREX_PROBE, see xprobe.cpp): a menu shortcut opens
Qt's open dialog, a typed path comes back in the window, a colour is read
off the screen, the exit code is awaited, and nothing is left running,
also when a test fails half way."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession  # noqa: E402

PROBE = os.path.abspath(os.environ.get('VIDREX_PROBE', ''))
BLUE = 0x0000FF
GREEN = 0x00FF00


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class Harness(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), f'no stand-in program at VIDREX_PROBE={PROBE!r}')
        self.work = tempfile.TemporaryDirectory(prefix='vidrex-probe-')
        self.addCleanup(self.work.cleanup)

    def test_a_menu_shortcut_opens_a_typed_path_through_the_open_dialog(self):
        movie = os.path.join(self.work.name, 'clip one.mov')
        open(movie, 'wb').close()
        with XSession(name='probe-open') as x:
            probe = x.start([PROBE], cwd=self.work.name)
            main = x.find_window('probe on 1 screens', pid=probe.pid)
            left, top, width, height = x.geometry(main)
            self.assertEqual((width, height), (320, 240))
            x.wait_pixel(main, width // 2, height - 20, BLUE)

            x.key(main, 'ctrl+o')
            dialog = x.find_window('Open', pid=probe.pid)
            x.type(dialog, movie)
            x.key(dialog, 'Return')
            x.wait_gone('Open', pid=probe.pid)
            x.wait_title(main, 'probe: ' + movie)
            x.wait_pixel(main, width // 2, height - 20, GREEN)
            with open(os.path.join(self.work.name, 'opened.txt')) as note:
                self.assertEqual(note.read(), movie, 'written in the working folder')

            x.key(main, 'ctrl+q')
            self.assertEqual(probe.wait_exit(), 3, probe.output())

    def test_several_monitors_are_several_screens(self):
        monitors = [(1440, 900, 0, 0), (1280, 1024, 1440, 0)]
        with XSession(width=2720, height=1024, monitors=monitors, name='probe-monitors') as x:
            probe = x.start([PROBE], cwd=self.work.name)
            x.find_window('probe on 2 screens', pid=probe.pid)

    def test_nothing_is_left_running_after_a_failure(self):
        session = XSession(name='leftover')
        with self.assertRaises(TimeoutError):
            with session as x:
                probe = x.start([PROBE], cwd=self.work.name)
                x.find_window('probe on 1 screens', pid=probe.pid)
                x.find_window('a window that never comes', timeout=1)
        self.assertFalse(alive(probe.pid))
        self.assertFalse(alive(session.server.pid))
        self.assertFalse(os.path.exists(session.folder))


if __name__ == '__main__':
    unittest.main(verbosity=2)
