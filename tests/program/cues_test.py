"""The cue strip of the program ($VIDREX_PROGRAM) in the "Bottom" layout on
a 1440 x 900 screen whose top 22 pixels a desktop's bar keeps: the operator
lays the windows out on the preferences' Layout tab, an edit controller
plays the movie over a USB serial adapter, and the operator marks cues on
the strip as it plays, with a mark's "Mark" key and with a thumbnail. The
cue file beside the movie holds them; after a restart the movie reopened
from the recent files shows the same cues with the same thumbnails.

A screenshot of the laid-out windows is kept as cuestrip-bottom-layout.png
among the test artefacts ($VIDREX_TEST_ARTEFACTS). Every frame of the clip
shows its own number (vidrexrig.make_numbered_clip), which the thumbnails
show too."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidrexrig as rig  # noqa: E402
from vidrexrig import sony  # noqa: E402
from xsession import XSession  # noqa: E402

SCREEN = (1440, 900)
WORKAREA = (0, 22, 1440, 878)
TRANSPORT_PLACE = (1100, 450)
# The layout's units on that screen: a sixth of the width less the paging
# controls' 60 pixels, a tenth of the available height.
MARK_WIDTH = (SCREEN[0] - 60) // 6
MARK_HEIGHT = WORKAREA[3] // 10
# Where "Bottom" with "Main" puts the windows: the main window at the top
# of the available area, 30 pixels short of the strip laid over the bottom
# 18 pixels lower than its row (the main window's height leaves out its menu
# bar), the Transport window where it was put, at the "Motion" width.
MAIN_WINDOW = (0, 22, SCREEN[0], WORKAREA[3] - MARK_HEIGHT - 30)
STRIP_WINDOW = (0, WORKAREA[3] - MARK_HEIGHT + 18, SCREEN[0], MARK_HEIGHT)
TRANSPORT_WIDTH = 190
EMPTY_GREEN = 0x00FF00
CUES = 3
# VAR FWD's speed data for a quarter of play speed: 64 is play speed, 32 a tenth.
QUARTER_SPEED = 45


def mark_parts(strip, k):
    """The rectangles of mark k's (0 to 5, the first row) timecode key,
    "Mark" key and thumbnail, on the screen when the strip window stands
    at `strip` (left, top, ...), in the window for (0, 0): a key column 4
    pixels in, 1.3 times the usable height (the mark's less 8) wide, whose
    timecode, feet and "Mark" keys are each a third of it high; the
    thumbnail right of it, 4 pixels in."""
    left = strip[0] + 60 + k * MARK_WIDTH
    top = strip[1]
    usable = MARK_HEIGHT - 8
    key_height, key_width = usable // 3, usable * 130 // 100
    thumbnail_width = MARK_WIDTH - 8 - key_width
    return {
        'timecode': (left + 4, top + 4, key_width, key_height),
        'mark': (left + 4, top + 4 + 2 * key_height, key_width // 2, key_height),
        'thumbnail': (left + MARK_WIDTH - thumbnail_width - 4, top + 4, thumbnail_width, usable),
    }


def middle(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def text_pixels(shot, key):
    """The pixels of a drawn key but its rounded corners, which show the
    mark's border."""
    left, top, width, height = key
    return [shot.pixel(x, y) for y in range(top + 3, top + height - 3) for x in range(left + 3, left + width - 3)]


@rig.needs_root
class CueStrip(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-cues-')
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        self.clip = os.path.join(work.name, 'movies', 'clip.mov')
        os.mkdir(os.path.dirname(self.clip))
        rig.make_numbered_clip(self.clip)
        self.adapter = rig.UsbAdapter('cues')
        self.addCleanup(self.adapter.remove)
        self.adapter.plug_in()
        # Chosen before: the port opens at the start.
        rig.write_settings(self.program, {'port02name': self.adapter.link})
        self.controller = rig.Controller(self.adapter)

    def cue_file(self):
        """The frames of the cue file beside the movie, slot by slot; none
        before the first is written."""
        try:
            with open(os.path.splitext(self.clip)[0] + '.tc') as f:
                return [int(line) for line in f.read().splitlines()[2:]]
        except FileNotFoundError:
            return []

    def wait_cue(self, x, slot):
        """The cue marked in the slot, once the cue file holds it."""
        x.wait_until(lambda: len(self.cue_file()) > slot and self.cue_file()[slot] >= 0,
                     f'a cue in slot {slot} of the cue file')
        return self.cue_file()[slot]

    def thumbnails(self, x, strip):
        """The frame each mark of the first row shows; None where a mark
        shows empty or no picture yet."""
        shot = x.screenshot()
        return [rig.frame_number(shot, mark_parts(strip, k)['thumbnail']) for k in range(6)]

    def wait_thumbnails(self, x, strip, frames, what):
        shown = []

        def show():
            shown[:] = self.thumbnails(x, strip)
            return shown == frames
        x.wait_until(show, lambda: f'{what}: thumbnails of frames {frames}, the strip shows {shown}')

    def test_cues_marked_while_a_controller_plays_come_back_after_a_restart(self):
        c = self.controller
        with XSession(*SCREEN, workarea=WORKAREA, name='cues') as x:
            vidrex = rig.Vidrex(x, self.program)
            x.move(vidrex.transport, *TRANSPORT_PLACE)
            preferences = vidrex.preferences()
            preferences.choose_tab(preferences.LAYOUT)
            preferences.click_radio(preferences.CUESTRIP_BOTTOM)
            preferences.click_radio(preferences.TRANSPORT_MOTION)
            preferences.close()
            vidrex.open_through_dialog(self.clip)
            strip = vidrex.window('CueStrip')
            places = {vidrex.main: MAIN_WINDOW[:3] + (preferences.bar + MAIN_WINDOW[3],), strip: STRIP_WINDOW,
                      vidrex.transport: TRANSPORT_PLACE + (TRANSPORT_WIDTH,)}
            x.wait_until(lambda: all(x.geometry(w)[:len(p)] == p for w, p in places.items()),
                         lambda: f'the windows at {places}: they are at '
                                 f'{ {w: x.geometry(w) for w in places} }')

            # Marked as the movie plays, from the moment it has opened: two
            # "Mark" keys and a thumbnail. At a quarter of play speed, so
            # that on a busy machine, where a mark waits long for its cue,
            # the movie has not reached its end before the third.
            c.ask_until_answered(sony(0x61, 0x0C, 0x01), 7)
            c.sony_command(0x21, 0x12, QUARTER_SPEED)
            # Each mark once the picture has passed the cue before: cues of
            # frames one after another.
            cues = []
            for k, part in zip(range(CUES), ['mark', 'thumbnail', 'mark']):
                vidrex.wait_frame(lambda f: f > max(cues, default=-1), 'the movie playing past the last cue')
                x.click(strip, *middle(mark_parts((0, 0), k)[part]))
                cues.append(self.wait_cue(x, k))
            self.assertEqual(cues, sorted(set(cues)))
            self.assertEqual(self.cue_file()[CUES:], [-1] * (257 - CUES))
            c.sony_command(0x20, 0x00)
            self.wait_thumbnails(x, STRIP_WINDOW, cues + [None] * (6 - CUES), 'marked')
            # In front, as a click on it puts it: the keys sent to the main
            # window put that in front.
            x.focus(vidrex.transport)
            shot = x.keep_screenshot('cuestrip-bottom-layout')
            self.assertEqual(shot.pixel(*middle(mark_parts(STRIP_WINDOW, CUES)['thumbnail'])), EMPTY_GREEN)
            timecodes = [text_pixels(shot, mark_parts(STRIP_WINDOW, k)['timecode']) for k in range(CUES)]
            vidrex.quit(self)

            # Reopened: the same cues, thumbnails and timecodes.
            vidrex = rig.Vidrex(x, self.program)
            # The strip lies where its shape puts it at the start.
            strip_place = x.geometry(vidrex.window('CueStrip'))
            vidrex.open_first_recent_file(self.clip)
            self.wait_thumbnails(x, strip_place, cues + [None] * (6 - CUES), 'reopened')
            shot = x.screenshot()
            self.assertTrue([text_pixels(shot, mark_parts(strip_place, k)['timecode']) for k in range(CUES)]
                            == timecodes,
                            'the marks\' timecodes drawn as before')
            self.assertEqual(self.cue_file()[:CUES], cues)
            vidrex.quit(self)


class ClickingAMarkAsAMovieOpens(unittest.TestCase):
    """A movie whose cue file holds twelve cues, opened with the strip in
    one row along the bottom; at once, before the strip has shown the cues,
    the operator clicks the key of the fifth mark, which stands for cue 4."""

    CUES = [20 * (i + 1) for i in range(12)]
    MARK = 4

    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-cues-')
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        self.clip = os.path.join(work.name, 'clip.mov')
        rig.make_numbered_clip(self.clip)
        self.cue_path = os.path.splitext(self.clip)[0] + '.tc'
        with open(self.cue_path, 'w') as f:
            slots = self.CUES + [-1] * (257 - len(self.CUES))
            f.write('0\t0\n-1\t-1\n' + ''.join(f'{frame}\n' for frame in slots))
        rig.write_settings(self.program, {'cuetrip_shape': 1})

    def cue_file(self):
        with open(self.cue_path) as f:
            return [int(line) for line in f.read().splitlines()[2:]]

    def test_the_mark_locates_the_cue_of_its_slot_and_keeps_every_cue(self):
        with XSession(*SCREEN, workarea=WORKAREA, name='cues-at-open') as x:
            vidrex = rig.Vidrex(x, self.program)
            strip = vidrex.window('CueStrip')
            before = self.cue_file()
            vidrex.open_through_dialog(self.clip)
            x.focus(strip)
            x.click(strip, *middle(mark_parts((0, 0), self.MARK)['mark']))
            # In front of the movie's details, which the open shows over it.
            x.focus(vidrex.main)
            cue = self.CUES[self.MARK]
            shown = []

            def answered():
                shown[:] = [vidrex.frame_shown()]
                return shown[0] == cue or self.cue_file() != before
            x.wait_until(answered, lambda: f'the movie located to frame {cue}: it shows frame {shown[0]}')
            vidrex.quit(self)
            # Every write the program made is in the file once it has ended.
            self.assertEqual(self.cue_file(), before, 'every cue kept')
            self.assertEqual(shown[0], cue, f'the movie located to cue {self.MARK}')


if __name__ == '__main__':
    rig.main()
