"""What the tests of the program itself share: the program placed in a
folder of its own, a clip whose every frame shows its number, the number
read back off the screen, a USB serial adapter that a test plugs in and
pulls, and the edit controller at the adapter's far end.

The program keeps its settings beside itself, so each test runs a link to
it (or a copy) in a folder of its own, with its movie engine, which it
loads from beside itself."""

import errno
import os
import select
import shutil
import subprocess
import sys
import time
import unittest

PROGRAM = os.path.abspath(os.environ.get('VIDREX_PROGRAM', ''))
ENGINE = os.path.abspath(os.environ.get('VIDREX_MOVIE_ENGINE', ''))
# Where the machine lists its USB serial adapters by a name that stays.
SERIAL_BY_ID = '/dev/serial/by-id'
# Plenty for one reply on a loaded machine; a deck answers in microseconds.
REPLY_TIMEOUT = 2.0
# The program tries a vanished port again once a second.
REOPEN_TIMEOUT = 10.0


def place_program(work, program=PROGRAM, engine=ENGINE):
    """The program and its engine linked (or copied) into `work`/program;
    the program's path there."""
    if not os.access(program, os.X_OK):
        raise FileNotFoundError(f'no program at VIDREX_PROGRAM={program!r}')
    if not os.path.isfile(engine):
        raise FileNotFoundError(f'no movie engine at VIDREX_MOVIE_ENGINE={engine!r}')
    folder = os.path.join(work, 'program')
    os.mkdir(folder)
    for part in (program, engine):
        placed = os.path.join(folder, os.path.basename(part))
        try:
            os.link(part, placed)
        except OSError:
            shutil.copy2(part, placed)
    return os.path.join(folder, os.path.basename(program))


def main():
    """Runs the module's tests; exit code 77 when every one was skipped,
    which CTest shows as skipped."""
    result = unittest.main(verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.testsRun and len(result.skipped) == result.testsRun else 0)


def write_settings(program, settings):
    """Settings as the program keeps them beside itself: a key line, then
    its value line."""
    with open(os.path.join(os.path.dirname(program), 'Vidrex.ini'), 'w') as f:
        for key, value in settings.items():
            f.write(f'{key}\n{value}\n')


def read_settings(program):
    with open(os.path.join(os.path.dirname(program), 'Vidrex.ini')) as f:
        lines = f.read().split('\n')
    return {lines[i]: lines[i + 1] for i in range(0, len(lines) - 1, 2) if lines[i]}


# --- the program running ----------------------------------------------------

class Vidrex:
    """The program started in an X session, with its main and Transport
    windows found."""

    def __init__(self, x, program):
        self.x = x
        self.process = x.start([program], cwd=os.path.dirname(program))
        self.main = self.window('Vidrex')
        self.transport = self.window('Transport')

    def window(self, title):
        """The program's one window of that title, once it is shown."""
        return self.x.find_window(title, pid=self.process.pid)

    def open_through_dialog(self, path):
        """File > open: the path typed into the open dialog. Waits until
        the main window's title names the movie."""
        self.x.key(self.main, 'ctrl+o')
        dialog = self.window('Open')
        self.x.type(dialog, path)
        self.x.key(dialog, 'Return')
        self.x.wait_gone('Open', pid=self.process.pid)
        self.wait_movie_title(path)

    def open_first_recent_file(self, path):
        """File, then the first recent file: below Quit and open."""
        self.x.key(self.main, 'alt+f', 'Down', 'Down', 'Return')
        self.wait_movie_title(path)

    def wait_movie_title(self, path, rate=25):
        self.x.wait_title(self.main, f'{os.path.basename(path)} {rate}fps')

    def frame_shown(self):
        """The number of the numbered clip's frame in the main window."""
        return frame_number(self.x.screenshot(), self.x.geometry(self.main))

    def wait_frame(self, condition, what):
        """Waits until the frame shown in the main window meets the
        condition; answers it."""
        shown = []

        def met():
            shown[:] = [self.frame_shown()]
            return shown[0] is not None and condition(shown[0])
        self.x.wait_until(met, lambda: f'{what}; the main window shows frame {shown[0]}')
        return shown[0]

    def preferences(self):
        """View > Preferences (its shortcut); the window, shown modal."""
        self.x.key(self.main, 'ctrl+f')
        return Preferences(self.x, self.window('Preferences'))

    def quit(self, test):
        """File > Quit (its shortcut): the program ends with exit code 0."""
        self.x.key(self.main, 'ctrl+q')
        test.assertEqual(self.process.wait_exit(), 0, self.process.output())


WHITE = 0xFFFFFF


class Form:
    """A window laid out by its form: places in pixels of the area below
    its menu bar, as (left, top, width, height)."""

    def __init__(self, x, window, form_height):
        self.x = x
        self.window = window
        self.bar = x.geometry(window)[3] - form_height

    def click(self, place, at=None):
        """Clicks the control at `place`: its middle, or `at` (x, y)
        within it."""
        left, top, width, height = place
        dx, dy = at if at else (width // 2, height // 2)
        self.x.click(self.window, left + dx, self.bar + top + dy)

    # A radio button's round box, at its left end.
    RADIO_BOX = 7

    def click_radio(self, place):
        self.click(place, (self.RADIO_BOX, place[3] // 2))

    def wait_radio_on(self, place):
        """Waits until the radio button shows its dot: its click has been
        handled."""
        left, top, _, height = place
        self.x.wait_until(lambda: dark(self.x.pixel(self.window, left + self.RADIO_BOX, self.bar + top + height // 2)),
                          f'the radio button at {place} turned on')


class Preferences(Form):
    HEIGHT = 371
    TABS = (3, 6, 429, 319)
    LAYOUT, FILM_SPEED, SETUP = range(3)
    APPLY = (276, 337, 60, 22)
    CLOSE = (361, 337, 60, 22)
    # Layout
    CUESTRIP_BOTTOM = (25, 191, 79, 20)
    TRANSPORT_MOTION = (138, 201, 79, 20)
    DEFAULT = (350, 290, 60, 22)
    # Setup
    PORT_LIST = (26, 73, 160, 20)
    PORT_OK = (26, 131, 60, 22)
    VDCP = (96, 131, 90, 20)

    def __init__(self, x, window):
        super().__init__(x, window, self.HEIGHT)

    def choose_tab(self, tab):
        """Clicks the tab: the first, the middle or the last of the row
        centred on the panel's top edge, whose ends are found on the
        screen once the window is drawn (white around the tabs)."""
        left, top, width, _ = self.TABS
        ends = []

        def drawn():
            window_left, window_top, _, _ = self.x.geometry(self.window)
            row = window_top + self.bar + top + 6
            shot = self.x.screenshot()
            if shot.pixel(window_left + 1, row) != WHITE:
                return False
            tabs = [x - window_left for x in range(window_left + left, window_left + left + width)
                    if shot.pixel(x, row) != WHITE]
            ends[:] = [min(tabs), max(tabs)] if tabs else []
            return bool(ends) and ends[0] > left
        self.x.wait_until(drawn, 'the preferences\' tabs drawn')
        first, last = ends
        at = {self.LAYOUT: first + 12, self.FILM_SPEED: (first + last) // 2, self.SETUP: last - 12}[tab]
        self.x.click(self.window, at, self.bar + top + 6)

    def choose_port(self, device):
        """Setup: the device typed into the port list, which chooses its
        row, then "OK"."""
        self.choose_tab(self.SETUP)
        self.click(self.PORT_LIST)
        self.x.key(self.window, 'ctrl+a')
        self.x.type(self.window, device)
        self.x.key(self.window, 'Return')
        self.click(self.PORT_OK)

    def close(self):
        self.click(self.CLOSE)
        self.x.wait_gone('Preferences')


# --- a clip whose frames show their numbers ---------------------------------

# Every frame is 360 x 240: magenta but for a band across its middle of two
# rows of nine cells 40 pixels square; cell i of the upper row is white
# when bit i of the frame's number is set, black otherwise, and the cell
# below it the other way round. A picture shown at any size and place
# tells its frame's number by comparing each cell with the one below.
BITS = 9
CLIP_SIZE = (40 * BITS, 240)


def make_numbered_clip(path, seconds=10, rate=25, picture=None):
    """H.264 in a QuickTime file, a keyframe every second; at most 512
    frames. A `picture` size (width, height) makes larger frames: the
    numbered frame at their middle, magenta all around."""
    assert seconds * rate <= 1 << BITS
    bit = 'bitand(floor(N/pow(2,X)),1)'
    # Drawn at one pixel a cell, then enlarged without smoothing.
    red = f'if(eq(Y,2),255*{bit},if(eq(Y,3),255*(1-{bit}),255))'
    green = f'if(eq(Y,2),255*{bit},if(eq(Y,3),255*(1-{bit}),0))'
    graph = (f'color=c=black:s={BITS}x6:r={rate}:d={seconds},format=gbrp,'
             f"geq=r='{red}':g='{green}':b='{red}',"
             f'scale={CLIP_SIZE[0]}:{CLIP_SIZE[1]}:flags=neighbor,')
    if picture:
        graph += f'pad={picture[0]}:{picture[1]}:(ow-iw)/2:(oh-ih)/2:color=magenta,'
    # Large frames at the encoder's fastest: they take long to encode.
    preset = 'ultrafast' if picture else 'veryfast'
    graph += 'format=yuv420p'
    subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', graph,
                    '-c:v', 'libx264', '-preset', preset, '-g', str(rate), path], check=True, timeout=300)


def _channels(colour):
    return (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF


def _magenta(colour):
    r, g, b = _channels(colour)
    return r > 170 and b > 170 and g < 90


def _lightness(colour):
    return sum(_channels(colour))


def dark(colour):
    return _lightness(colour) < 3 * 0x60


def picture_place(shot, area):
    """(left, top, width, height) on the screen of the numbered clip's
    picture within `area` (left, top, width, height); None when none shows."""
    left, top, width, height = area
    right, bottom = min(left + width, shot.width), min(top + height, shot.height)
    step = 3
    found = [(x, y) for y in range(top, bottom, step) for x in range(left, right, step)
             if _magenta(shot.pixel(x, y))]
    if not found:
        return None
    x0, x1 = min(x for x, _ in found), max(x for x, _ in found)
    y0, y1 = min(y for _, y in found), max(y for _, y in found)
    # The coarse box to the pixel: along the top band for the sides, down
    # the middle for the top and bottom.
    band = y0 + (y1 - y0) // 8
    middle = (x0 + x1) // 2
    while x0 > left and _magenta(shot.pixel(x0 - 1, band)):
        x0 -= 1
    while x1 + 1 < right and _magenta(shot.pixel(x1 + 1, band)):
        x1 += 1
    while y0 > top and _magenta(shot.pixel(middle, y0 - 1)):
        y0 -= 1
    while y1 + 1 < bottom and _magenta(shot.pixel(middle, y1 + 1)):
        y1 += 1
    return x0, y0, x1 - x0 + 1, y1 - y0 + 1


def frame_number(shot, area):
    """The number of the numbered clip's frame shown within `area`; None
    when no picture shows there or a cell cannot be told (a picture half
    drawn)."""
    place = picture_place(shot, area)
    if place is None:
        return None
    left, top, width, height = place
    return cells_number(shot, (left, top + round(2 * height / 6), width, round(2 * height / 6)))


def cells_number(shot, cells):
    """The number the numbered clip's two rows of cells show at `cells`
    (left, top, width, height) on the screen; None when a cell cannot be
    told."""
    left, top, width, height = cells
    number = 0
    for i in range(BITS):
        x = left + round((i + 0.5) * width / BITS)
        upper = _lightness(shot.pixel(x, top + round(height / 4)))
        lower = _lightness(shot.pixel(x, top + round(3 * height / 4)))
        if abs(upper - lower) < 300:
            return None
        number |= (upper > lower) << i
    return number


# --- the serial line ----------------------------------------------------------

def needs_root(test_class):
    """Skips the tests of a class that plugs in a USB adapter, unless the
    test runs as root (CI does): only root makes links under /dev."""
    return unittest.skipUnless(os.geteuid() == 0, f'plugs a serial adapter in under {SERIAL_BY_ID}: needs root')(
        test_class)


class UsbAdapter:
    """A USB serial adapter as the program finds it: a device with a link
    under /dev/serial/by-id named after the adapter. A pseudo-terminal
    stands in for the device; its far end is the cable to the controller.
    Pulling it hangs the device up and takes device and link away;
    plugging it back in makes a new device under the same link. Removing it
    takes the folders of the links away when they are left empty, as the
    machine does when its last adapter goes."""

    def __init__(self, name):
        self.link = os.path.join(SERIAL_BY_ID, f'usb-Vidrex_Test_Adapter_{name}_{os.getpid()}-if00-port0')
        self.far = None

    def plug_in(self):
        self.far, near = os.openpty()
        device = os.ttyname(near)
        os.close(near)
        os.set_blocking(self.far, False)
        # Another test's adapter, removed meanwhile, may take the folders
        # away: make them again.
        for _ in range(10):
            os.makedirs(SERIAL_BY_ID, exist_ok=True)
            try:
                os.symlink(device, self.link)
                return
            except FileNotFoundError:
                pass
        raise RuntimeError(f'{SERIAL_BY_ID} keeps vanishing')

    def pull_out(self):
        if os.path.lexists(self.link):
            os.unlink(self.link)
        if self.far is not None:
            os.close(self.far)
            self.far = None

    def remove(self):
        self.pull_out()
        for folder in (SERIAL_BY_ID, os.path.dirname(SERIAL_BY_ID)):
            try:
                os.rmdir(folder)
            except OSError:  # another adapter's link is in it
                break


def sony(*body):
    """A Sony 9-pin frame: the bytes and their sum."""
    return bytes(body) + bytes([sum(body) & 0xFF])


def vdcp(*body):
    """A VDCP frame: STX, the byte count, the bytes, their negated sum."""
    return bytes([0x02, len(body), *body, -sum(body) & 0xFF])


def bcd(value):
    return (value // 10) << 4 | value % 10


def from_bcd(byte):
    return (byte >> 4) * 10 + (byte & 0x0F)


def timecode_bytes(hours, minutes, seconds, frames):
    """FF SS MM HH, as both protocols carry a timecode."""
    return [bcd(frames), bcd(seconds), bcd(minutes), bcd(hours)]


def timecode_frames(data, rate=25):
    """Frames counted from 00:00:00:00 of the FF SS MM HH bytes."""
    frames, seconds, minutes, hours = (from_bcd(b) for b in data)
    return ((hours * 60 + minutes) * 60 + seconds) * rate + frames


class Controller:
    """The edit controller at the adapter's far end: one request, then its
    reply, as a real controller waits for each."""

    def __init__(self, adapter):
        self.adapter = adapter

    def _drain(self):
        try:
            while os.read(self.adapter.far, 4096):
                pass
        except OSError as e:
            if e.errno not in (errno.EAGAIN, errno.EIO):
                raise

    def ask(self, request, reply_size, timeout=REPLY_TIMEOUT):
        """Sends the request and answers the reply's `reply_size` bytes;
        TimeoutError when they do not come."""
        far = self.adapter.far
        self._drain()
        os.write(far, request)
        reply = b''
        deadline = time.monotonic() + timeout
        while len(reply) < reply_size:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f'{request.hex(" ")}: {len(reply)} of {reply_size} reply bytes within '
                                   f'{timeout} s: {reply.hex(" ")}')
            select.select([far], [], [], min(left, 0.05))
            try:
                reply += os.read(far, reply_size - len(reply))
            except OSError as e:
                # EIO while no one has the device open: wait on.
                if e.errno not in (errno.EAGAIN, errno.EIO):
                    raise
                if e.errno == errno.EIO:
                    time.sleep(0.01)
        return reply

    def ask_until_answered(self, request, reply_size, timeout=REOPEN_TIMEOUT):
        """Asks again and again until a reply comes: the port is opening."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return self.ask(request, reply_size, timeout=min(0.5, max(0.05, deadline - time.monotonic())))
            except TimeoutError:
                if time.monotonic() >= deadline:
                    raise

    # --- Sony 9-pin ---

    def sony_command(self, *body):
        """A transport command; fails unless acknowledged."""
        reply = self.ask(sony(*body), 3)
        if reply != bytes([0x10, 0x01, 0x11]):
            raise AssertionError(f'{sony(*body).hex(" ")} answered {reply.hex(" ")}, not the acknowledgement')
        return reply

    def sony_time(self):
        """CURRENT TIME SENSE: the time data's frames since 00:00:00:00."""
        reply = self.ask(sony(0x61, 0x0C, 0x01), 7)
        self.check_sony(reply, 0x74, 0x04)
        return timecode_frames(reply[2:6])

    def sony_status(self):
        """STATUS SENSE of bytes 0 to 3."""
        reply = self.ask(sony(0x61, 0x20, 0x04), 7)
        self.check_sony(reply, 0x74, 0x20)
        return reply[2:6]

    @staticmethod
    def check_sony(reply, cmd1, cmd2):
        if reply[:2] != bytes([cmd1, cmd2]) or sum(reply[:-1]) & 0xFF != reply[-1]:
            raise AssertionError(f'expected a reply {cmd1:02X} {cmd2:02X} with its sum, got {reply.hex(" ")}')

    # --- VDCP ---

    def vdcp_command(self, *body):
        """An immediate command; fails unless acknowledged."""
        reply = self.ask(vdcp(*body), 1)
        if reply != b'\x04':
            raise AssertionError(f'{vdcp(*body).hex(" ")} answered {reply.hex(" ")}, not ACK')
        return reply

    def vdcp_position(self):
        """POSITION REQUEST of the timecode: its frames since 00:00:00:00."""
        reply = self.ask(vdcp(0x30, 0x06, 0x01), 10)
        if reply[:5] != bytes([0x02, 0x07, 0x30, 0x86, 0x01]) or sum(reply[2:]) & 0xFF != 0:
            raise AssertionError(f'expected a position reply with its checksum, got {reply.hex(" ")}')
        return timecode_frames(reply[5:9])
