"""The program's message boxes ($VIDREX_PROGRAM), each brought up as an
operator brings it up and dismissed with its OK button or with Return: the
program runs on after every one and its deck goes on answering the edit
controller at the far end of its USB serial adapter. Only File > Quit ends
it then, with exit code 0.

The boxes: View > Screen Information; "Screen Not Found" for a main screen
stored that the machine does not have, on the preferences' "Apply" and
"Default"; the serial port error for a chosen port that does not open, on
the Setup tab's "OK"; the cues that cannot be saved, for a movie whose cue
file would be the movie itself and for one whose cue file cannot be
written, on a new preset value."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidrexrig as rig  # noqa: E402
from vidrexrig import sony  # noqa: E402
from xsession import XSession  # noqa: E402

# Apart, so that the boxes, shown in the middle of the screen, and the
# preferences window hide neither.
MAIN_PLACE = (1000, 0)
TRANSPORT_PLACE = (0, 700)
# A box's OK button, from the box's bottom-right corner to the button's
# middle: the button row keeps the style's margins.
OK_FROM_CORNER = (50, 25)
# In the menus, as the keyboard walks them: the menu's place in the bar,
# then the item's in the menu.
SCREEN_INFORMATION = (1, 5)
PRESET_VALUE = (2, 0)


@rig.needs_root
class MessageBoxes(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-messages-')
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        movies = os.path.join(work.name, 'movies')
        os.mkdir(movies)
        self.clip = os.path.join(movies, 'clip.mov')
        rig.make_numbered_clip(self.clip, seconds=2)
        # A movie named as cue files are: its cue file would be itself.
        self.named_as_cues = os.path.join(movies, 'take.tc')
        os.link(self.clip, self.named_as_cues)
        # A folder where the cue file of "clip.mov" would be written.
        os.mkdir(os.path.join(movies, 'clip.tc'))

        self.adapter = rig.UsbAdapter('messages')
        self.addCleanup(self.adapter.remove)
        self.adapter.plug_in()
        self.controller = rig.Controller(self.adapter)
        # A port in the list whose device is gone: it does not open.
        self.dead_port = self.adapter.link.replace('_messages_', '_gone_')
        self.addCleanup(lambda: os.path.lexists(self.dead_port) and os.unlink(self.dead_port))
        os.symlink('/dev/vidrex-no-such-device', self.dead_port)
        # The adapter opens by itself; a main screen that the one-screen
        # machine does not have waits for "Apply".
        rig.write_settings(self.program, {'port02name': self.adapter.link, 'mainscreen': 5})

    # --- the program ---

    def choose(self, item):
        """The menu item at (menu, item), through the keyboard: File's
        mnemonic, Right to the menu, Down to the item."""
        menu, row = item
        self.x.key(self.vidrex.main, 'alt+f', *['Right'] * menu, *['Down'] * row, 'Return')

    def message_box(self):
        """The program's message box, once it is shown: titled as the main
        window was before a movie opened."""
        found = []

        def shown():
            found[:] = [w for w in self.x.windows('Vidrex', self.vidrex.process.pid) if w != self.vidrex.main]
            return bool(found)
        self.x.wait_until(shown, 'a message box')
        return found[0]

    def keypad(self, movie_title):
        """The keypad, once it is shown: the program's window titled
        neither as the movie (the main and the details window) nor
        "Transport"; its title is the last key pressed in it."""
        found = []

        def shown():
            found[:] = [w for w, title in self.x.titled_windows(self.vidrex.process.pid).items()
                        if title not in (movie_title, 'Transport')]
            return bool(found)
        self.x.wait_until(shown, 'the keypad')
        return found[0]

    def dismiss(self, how, what, answers=True):
        """Dismisses the box shown with its OK button ("click") or with
        Return ("key"); then the program must run on and, unless its port
        is one that does not open, answer the line."""
        box = self.message_box()
        if how == 'click':
            _, _, width, height = self.x.geometry(box)
            self.x.click(box, width - OK_FROM_CORNER[0], height - OK_FROM_CORNER[1])
        else:
            self.x.key(box, 'Return')
        pid = self.vidrex.process.pid
        self.x.wait_until(lambda: box not in self.x.windows('Vidrex', pid), f'the box of {what} gone')
        if answers:
            self.assert_runs_on(f'{what} dismissed by {how}')

    def assert_runs_on(self, after):
        process = self.vidrex.process
        try:
            self.controller.ask_until_answered(sony(0x61, 0x20, 0x04), 7, timeout=5)
        except TimeoutError:
            self.fail(f'the deck stopped answering after {after}; the program '
                      f'{"runs" if process.running() else f"exited with {process.popen.returncode}"}')
        self.assertTrue(process.running(), f'the program ended after {after}')

    def test_every_box_dismissed_leaves_the_program_running(self):
        with XSession(name='messages') as x:
            self.x = x
            self.vidrex = vidrex = rig.Vidrex(x, self.program)
            x.move(vidrex.main, *MAIN_PLACE)
            x.move(vidrex.transport, *TRANSPORT_PLACE)
            self.assert_runs_on('the start')

            for how in ('key', 'click'):
                self.choose(SCREEN_INFORMATION)
                self.dismiss(how, 'the screen information')

            preferences = vidrex.preferences()
            # The screen not found is not tried again on "Apply", but on
            # "Default".
            for button, how in ((preferences.APPLY, 'key'), (preferences.DEFAULT, 'click')):
                preferences.click(button)
                self.dismiss(how, '"Screen Not Found"')
            for how in ('key', 'click'):
                preferences.choose_port(self.dead_port)
                self.dismiss(how, 'the serial port error', answers=False)
                preferences.choose_port(self.adapter.link)
                self.assert_runs_on(f'the serial port error dismissed by {how}, and the adapter chosen again')
            preferences.close()

            for movie, how in ((self.named_as_cues, 'key'), (self.clip, 'click')):
                vidrex.open_through_dialog(movie)
                self.choose(PRESET_VALUE)
                keypad = self.keypad(f'{os.path.basename(movie)} 25fps')
                x.type(keypad, '01000000')
                x.key(keypad, 'Return')
                self.dismiss(how, f'the cues of {os.path.basename(movie)} not saved')

            vidrex.quit(self)


if __name__ == '__main__':
    rig.main()
