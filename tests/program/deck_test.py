"""The program ($VIDREX_PROGRAM) as a deck under an edit controller: a USB
serial adapter plugged in appears in the program's port list, the operator
chooses it on the preferences' Setup tab, and a controller at the far end
of the cable drives the movie in Sony 9-pin and, once the operator switches
the protocol, in VDCP; the adapter pulled out and plugged back in while the
movie plays; at the next start the chosen port opens by itself.

The picture is read off the screen: every frame of the clip shows its own
number (vidrexrig.make_numbered_clip)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidrexrig as rig  # noqa: E402
from vidrexrig import sony, timecode_bytes, vdcp  # noqa: E402
from xsession import XSession  # noqa: E402

# Apart, so that the preferences window hides no picture.
MAIN_PLACE = (500, 0)
TRANSPORT_PLACE = (0, 600)
# Sony status: byte 1 bit 0 play; byte 2 bit 0 cued up.
PLAY_BIT = 0x01
CUED_BIT = 0x01
# 00:00:03:07 at 25 frames per second.
CUE = (0, 0, 3, 7)
CUE_FRAME = 82


@rig.needs_root
class DeckControl(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-deck-')
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        self.clip = os.path.join(work.name, 'clip.mov')
        # Long enough to play on through every step below.
        rig.make_numbered_clip(self.clip, seconds=20)
        self.adapter = rig.UsbAdapter('deck')
        # Pulled out and its link gone, also when the test fails.
        self.addCleanup(self.adapter.remove)
        self.adapter.plug_in()
        self.controller = rig.Controller(self.adapter)

    def test_a_controller_drives_the_movie_through_the_chosen_usb_adapter(self):
        c = self.controller
        with XSession(name='deck') as x:
            vidrex = rig.Vidrex(x, self.program)
            x.move(vidrex.main, *MAIN_PLACE)
            x.move(vidrex.transport, *TRANSPORT_PLACE)
            vidrex.open_through_dialog(self.clip)
            self.assertEqual(vidrex.wait_frame(lambda f: True, 'the first picture'), 0)

            preferences = vidrex.preferences()
            preferences.choose_port(self.adapter.link)
            c.ask_until_answered(sony(0x61, 0x0C, 0x01), 7)

            # Sony 9-pin: PLAY, acknowledged, and the movie plays.
            c.sony_command(0x20, 0x01)
            self.assertTrue(c.sony_status()[1] & PLAY_BIT, 'STATUS SENSE reports play')
            vidrex.wait_frame(lambda f: f >= 5, 'the movie playing')
            before = c.sony_time()
            x.wait_until(lambda: c.sony_time() > before, 'CURRENT TIME SENSE moving on')

            # CUE UP WITH DATA: the exact frame of the timecode on the screen.
            c.sony_command(0x24, 0x31, *timecode_bytes(*CUE))
            vidrex.wait_frame(lambda f: f == CUE_FRAME, f'frame {CUE_FRAME} cued up')
            x.wait_until(lambda: c.sony_status()[2] & CUED_BIT, 'STATUS SENSE reports cued up')
            self.assertEqual(c.sony_time(), CUE_FRAME)
            self.assertEqual(vidrex.frame_shown(), CUE_FRAME, 'the cued frame stays on the screen')

            # VDCP, switched on the Setup tab: PLAY from the cue.
            preferences.click_radio(preferences.VDCP)
            preferences.wait_radio_on(preferences.VDCP)
            c.vdcp_command(0x10, 0x01)
            vidrex.wait_frame(lambda f: f > CUE_FRAME, 'the movie playing on from the cue')
            before = c.vdcp_position()
            x.wait_until(lambda: c.vdcp_position() > before, 'POSITION REQUEST moving on')

            # The adapter pulled out while the movie plays, then plugged
            # back in: the replies resume.
            self.adapter.pull_out()
            unplugged = vidrex.wait_frame(lambda f: True, 'a picture')
            vidrex.wait_frame(lambda f: f > unplugged, 'the movie playing on without its controller')
            self.adapter.plug_in()
            c.ask_until_answered(vdcp(0x30, 0x06, 0x01), 10)
            self.assertGreater(c.vdcp_position(), unplugged)

            # STOP: the picture stands at the position reported.
            c.vdcp_command(0x10, 0x00)
            x.wait_until(lambda: c.vdcp_position() == vidrex.frame_shown(), 'the stopped frame reported')
            preferences.close()
            vidrex.quit(self)
            self.assertEqual(rig.read_settings(self.program)['port02name'], self.adapter.link)

            # The next start opens the stored port, in Sony 9-pin again.
            vidrex = rig.Vidrex(x, self.program)
            c.ask_until_answered(sony(0x61, 0x20, 0x04), 7)
            vidrex.quit(self)


if __name__ == '__main__':
    rig.main()
