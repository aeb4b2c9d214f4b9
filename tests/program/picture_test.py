"""The program ($VIDREX_PROGRAM) showing a 1080p movie at its recorded size
in a main window too small for it, the picture overhanging the window's
sides, top or bottom as "moviepoz" places it: what shows of the picture
follows the movie as it plays under an edit controller, and shows the frame
the controller cues up.

The picture is read off the screen: every frame shows its own number in
cells at its middle (vidrexrig.make_numbered_clip), which every window here
shows."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidrexrig as rig  # noqa: E402
from vidrexrig import timecode_bytes  # noqa: E402
from xsession import XSession  # noqa: E402

PICTURE = (1920, 1080)
# Room beside the widest main window for the Transport window and, below
# it, the movie's details that opening a movie shows ("dkmsg").
SCREEN = (2560, 1200)
TRANSPORT_PLACE = (1940, 0)
DETAILS_PLACE = {'dkmsg_left': 1940, 'dkmsg_top': 300}
# 00:00:06:12 at 25 frames per second.
CUE = (0, 0, 6, 12)
CUE_FRAME = 162
# Sony status: byte 2 bit 0 cued up.
CUED_BIT = 0x01

# "moviepoz"
MIDDLE, AT_TOP, AT_BOTTOM = 0, 1, 2


def cells_place(shot, area):
    """(left, top, width, height) of the numbered cells within what shows of
    the picture in `area`: what is not magenta inside the magenta."""
    shown = rig.picture_place(shot, area)
    if shown is None:
        return None
    left, top, width, height = shown
    step = 4
    found = [(x, y) for y in range(top + step, top + height - step, step)
             for x in range(left + step, left + width - step, step) if not rig._magenta(shot.pixel(x, y))]
    if not found:
        return None
    x0, y0 = min(x for x, _ in found), min(y for _, y in found)
    return x0, y0, max(x for x, _ in found) - x0 + 1, max(y for _, y in found) - y0 + 1


def frame_number(shot, area):
    """The number the cells within `area` show; None when none show or a
    cell cannot be told (a picture half drawn)."""
    place = cells_place(shot, area)
    return None if place is None else rig.cells_number(shot, place)


@rig.needs_root
class LargePicture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='vidrex-picture-')
        cls.clip = os.path.join(cls.work.name, 'large.mov')
        rig.make_numbered_clip(cls.clip, seconds=8, picture=PICTURE)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-picture-', dir=self.work.name)
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        self.adapter = rig.UsbAdapter('picture')
        self.addCleanup(self.adapter.remove)
        self.adapter.plug_in()

    def test_what_shows_of_a_picture_larger_than_the_window_follows_the_movie(self):
        cases = [
            # The window cuts off the picture's sides, top and bottom; no
            # "moviesize" counts as the recorded size.
            ('narrower and lower, at the middle', {'main_width': 960, 'main_height': 540}),
            ('lower, at the middle', {'main_width': 1920, 'main_height': 500, 'moviesize': 0, 'moviepoz': MIDDLE}),
            ('lower, at the top', {'main_width': 1920, 'main_height': 800, 'moviesize': 0, 'moviepoz': AT_TOP}),
            ('lower, at the bottom', {'main_width': 1920, 'main_height': 800, 'moviesize': 0,
                                      'moviepoz': AT_BOTTOM}),
        ]
        c = rig.Controller(self.adapter)
        for what, settings in cases:
            with self.subTest(what), XSession(*SCREEN, name='picture') as x:
                rig.write_settings(self.program, {**settings, **DETAILS_PLACE, 'port02name': self.adapter.link})
                vidrex = rig.Vidrex(x, self.program)
                x.move(vidrex.transport, *TRANSPORT_PLACE)
                x.move(vidrex.main, 0, 0)

                def shown():
                    return frame_number(x.screenshot(), x.geometry(vidrex.main))

                def wait_frame(condition, about):
                    seen = []

                    def met():
                        seen[:] = [shown()]
                        return seen[0] is not None and condition(seen[0])
                    x.wait_until(met, lambda: f'{about}; the main window shows frame {seen[0]}')
                    return seen[0]

                vidrex.open_through_dialog(self.clip)
                self.assertEqual(wait_frame(lambda f: True, 'the first picture'), 0)
                c.ask_until_answered(rig.sony(0x61, 0x0C, 0x01), 7)

                # PLAY: the picture moves on.
                c.sony_command(0x20, 0x01)
                playing = wait_frame(lambda f: f >= 10, 'the movie playing')
                wait_frame(lambda f: f > playing, f'the movie playing on past frame {playing}')

                # CUE UP WITH DATA: the cued frame on the screen.
                c.sony_command(0x24, 0x31, *timecode_bytes(*CUE))
                x.wait_until(lambda: c.sony_status()[2] & CUED_BIT, 'STATUS SENSE reports cued up')
                self.assertEqual(c.sony_time(), CUE_FRAME)
                wait_frame(lambda f: f == CUE_FRAME, f'frame {CUE_FRAME} cued up')
                vidrex.quit(self)


if __name__ == '__main__':
    rig.main()
