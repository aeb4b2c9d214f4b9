"""The program itself ($VIDREX_PROGRAM), in a process of its own on a private
X server, driven from outside as a person at the keyboard drives it: the
windows put in place, File > open through the dialog opens a clip and its
picture appears, Quit ends the program with exit code 0; at the next start
the windows stand where they were put and the recent-file list reopens the
clip; a stored size beyond the screen is held to it."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vidrexrig as rig  # noqa: E402
from xsession import Image, XSession  # noqa: E402

# How far a shown colour may stray from the decoded frame's, per channel:
# the two convert the clip's YUV to RGB each in their own way.
TOLERANCE = 40
# Where a person puts the windows: apart, so that none hides another's
# picture.
MAIN_PLACE = (700, 100)
TRANSPORT_PLACE = (40, 700)


def make_clip(path):
    """Two seconds of 320 x 240 H.264 in four coloured quarters, and its
    first frame as ffmpeg decodes it."""
    quarters = ';'.join(f'color=c={c}:s=160x120:r=25:d=2[{n}]'
                        for n, c in zip('abcd', ['red', '0x00FF00', 'blue', 'yellow']))
    graph = quarters + ';[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack,format=yuv420p[v]'
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-filter_complex', graph, '-map', '[v]',
                    '-c:v', 'libx264', '-preset', 'veryfast', path], check=True, timeout=120)
    frame = subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-i', path, '-frames:v', '1',
                            '-f', 'image2pipe', '-c:v', 'ppm', '-'], check=True, capture_output=True, timeout=120)
    return Image.from_ppm(frame.stdout)


def close(a, b):
    return all(abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)) <= TOLERANCE for s in (0, 8, 16))


def shows_frame(shot, area, frame):
    """Whether the frame is shown within `area` (left, top, width, height) of
    the screenshot, at any place and near its own size: its top-left
    quarter found by colour, then a grid of points across the whole frame
    compared with what the screen shows there."""
    left, top, width, height = area
    marker = frame.pixel(frame.width // 4, frame.height // 4)
    found = [(x, y) for y in range(top, top + height, 2) for x in range(left, left + width, 2)
             if close(shot.pixel(x, y), marker)]
    if not found:
        return False
    x0, y0 = min(x for x, _ in found), min(y for _, y in found)
    scale = (max(x for x, _ in found) - x0 + 2) / (frame.width / 2)
    for fy in range(frame.height // 8, frame.height, frame.height // 4):
        for fx in range(frame.width // 8, frame.width, frame.width // 4):
            x, y = x0 + round(fx * scale), y0 + round(fy * scale)
            if not (left <= x < left + width and top <= y < top + height):
                return False
            if not close(shot.pixel(x, y), frame.pixel(fx, fy)):
                return False
    return True


class Vidrex(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix='vidrex-program-')
        self.addCleanup(work.cleanup)
        self.program = rig.place_program(work.name)
        self.clip = os.path.join(work.name, 'movies', 'clip.mov')
        os.mkdir(os.path.dirname(self.clip))
        self.frame = make_clip(self.clip)

    def wait_picture(self, x, main):
        x.wait_until(lambda: shows_frame(x.screenshot(), x.geometry(main), self.frame),
                     'the clip\'s first frame in the main window')

    def test_open_a_clip_quit_and_find_it_all_again(self):
        with XSession(name='vidrex') as x:
            vidrex = rig.Vidrex(x, self.program)
            x.move(vidrex.main, *MAIN_PLACE)
            x.move(vidrex.transport, *TRANSPORT_PLACE)
            self.assertFalse(shows_frame(x.screenshot(), x.geometry(vidrex.main), self.frame))

            vidrex.open_through_dialog(self.clip)
            self.wait_picture(x, vidrex.main)
            vidrex.quit(self)

            vidrex = rig.Vidrex(x, self.program)
            self.assertEqual(x.geometry(vidrex.main)[:2], MAIN_PLACE)
            self.assertEqual(x.geometry(vidrex.transport)[:2], TRANSPORT_PLACE)
            vidrex.open_first_recent_file(self.clip)
            self.wait_picture(x, vidrex.main)
            vidrex.quit(self)

    def test_a_stored_size_beyond_the_screen_is_held_to_it(self):
        """A main window stored far larger than the screen and far to its
        left, as a hand-edited settings file has it, comes up within the
        screen's work area, and the File menu opens a recent file from the
        keyboard."""
        work_area = (0, 40, 1920, 1040)
        with XSession(name='vidrex-held', workarea=work_area) as x:
            vidrex = rig.Vidrex(x, self.program)
            vidrex.open_through_dialog(self.clip)
            vidrex.quit(self)
            settings = rig.read_settings(self.program)
            settings.update(main_width=100000, main_height=2147483647, main_left=-99999)
            rig.write_settings(self.program, settings)

            vidrex = rig.Vidrex(x, self.program)
            left, top, width, height = x.geometry(vidrex.main)
            area_left, area_top, area_width, area_height = work_area
            self.assertTrue(area_left <= left and left + width <= area_left + area_width and
                            area_top <= top and top + height <= area_top + area_height,
                            f'main window at {(left, top, width, height)}')
            vidrex.open_first_recent_file(self.clip)
            vidrex.quit(self)


if __name__ == '__main__':
    rig.main()
