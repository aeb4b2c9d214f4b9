"""Runs programs on a private X server without a screen and drives them from
outside, as a person at the keyboard would: windows found by their titles,
keys pressed and text typed into the window in front, pixels read from a
screenshot, the exit code awaited.

    with XSession() as x:
        app = x.start(["/path/to/program"], cwd=folder)
        main = x.find_window("Main title")
        x.key(main, "ctrl+o")
        dialog = x.find_window("Open")
        x.type(dialog, "/movies/clip one.mov")
        x.key(dialog, "Return")
        x.wait_gone("Open")
        x.wait_pixel(main, 10, 40, 0x00FF00)
        x.key(main, "ctrl+q")
        assert app.wait_exit() == 0

Every wait has a deadline and fails with what it waited for; nothing sleeps
in place of a wait. Leaving the session, also through a failure, ends every
program it started and the X server (a program that outlives the harness is
killed as well). On a failure the session first keeps a screenshot and each
program's output under $VIDREX_TEST_ARTEFACTS, when that is set.

Needs Xvfb, xdotool, ImageMagick's import and, for several monitors, xrandr;
for a work area, xprop.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

# Generous: a loaded machine with two cores starts a Qt program in well under
# a second, but CI machines are shared.
DEFAULT_TIMEOUT = 30.0
POLL_INTERVAL = 0.05
# How long a program gets to end on SIGTERM before it is killed.
TERM_GRACE = 5.0

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """In a child before exec: its own process group, and SIGKILL when the
    harness dies, so that nothing outlives a killed test run."""
    os.setsid()
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _ere_literal(text):
    """`text` as a POSIX extended regular expression matching it literally."""
    return re.sub(r'([\\.\[\]()*+?{}|^$])', r'\\\1', text)


class Image:
    """A screenshot: 24-bit RGB pixels, row by row."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    @classmethod
    def from_ppm(cls, data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b'#':
                pos = data.index(b'\n', pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b'P6' or fields[3] != b'255':
            raise ValueError('not an 8-bit binary PPM')
        width, height = int(fields[1]), int(fields[2])
        rgb = data[pos + 1:pos + 1 + 3 * width * height]
        return cls(width, height, rgb)

    def pixel(self, x, y):
        """0xRRGGBB at (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f'({x}, {y}) lies outside {self.width} x {self.height}')
        i = 3 * (y * self.width + x)
        r, g, b = self.rgb[i:i + 3]
        return (r << 16) | (g << 8) | b

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
        stride = 3 * self.width
        rows = b''.join(b'\0' + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n')
            f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b'IDAT', zlib.compress(rows, 6)))
            f.write(chunk(b'IEND', b''))


class Program:
    """A program started in the session; its output goes to files."""

    def __init__(self, argv, popen, output_path):
        self.argv = argv
        self.popen = popen
        self.output_path = output_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit code; a negative one is the signal that ended it."""
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f'{self.argv[0]} did not exit within {timeout} s') from None

    def output(self):
        """What it wrote to stdout and stderr so far."""
        with open(self.output_path, 'rb') as f:
            return f.read().decode(errors='replace')

    def end(self):
        """Ends it and everything it started: SIGTERM, then SIGKILL."""
        if self.running():
            try:
                os.killpg(self.pid, signal.SIGTERM)
                self.popen.wait(TERM_GRACE)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.popen.wait()


class XSession:
    """A private X server and the programs started on it.

    width, height: the size of the one X screen.
    monitors: optional list of (width, height, left, top) RandR monitors
        laid over that screen, the first the primary; Qt then reports one
        screen per monitor. They must lie within the screen.
    workarea: optional (left, top, width, height), the part of the screen
        left to windows, as a desktop's menu bar or panel leaves it
        (_NET_WORKAREA); programs started in the session honour it.
    name: names the artefacts kept on a failure.
    """

    def __init__(self, width=1920, height=1080, monitors=None, workarea=None, name='xsession'):
        self.width = width
        self.height = height
        self.monitors = monitors or []
        self.workarea = workarea
        self.name = name
        self.display = None
        self.programs = []
        self.server = None
        self.folder = None
        self.base_env = None

    # --- the session ---

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix='vidrex-x-')
        try:
            self._start_server()
            for i, (w, h, left, top) in enumerate(self.monitors):
                # Sizes in millimetres at 96 dpi; the first is bound to the
                # screen's output, which makes it the primary.
                geometry = f'{w}/{round(w * 25.4 / 96)}x{h}/{round(h * 25.4 / 96)}+{left}+{top}'
                self._run(['xrandr', '--setmonitor', f'M{i}', geometry, 'screen' if i == 0 else 'none'])
            if self.workarea:
                self._run(['xprop', '-root', '-f', '_NET_WORKAREA', '32c', '-set', '_NET_WORKAREA',
                           ','.join(str(v) for v in self.workarea)])
                # Qt takes the work area from X only when told to.
                self.base_env['QT_RELY_ON_NET_WORKAREA_ATOM'] = '1'
        except BaseException:
            self._cleanup()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None:
            self._keep_artefacts()
        self._cleanup()
        return False

    def _start_server(self):
        reader, writer = os.pipe()
        try:
            with open(os.path.join(self.folder, 'Xvfb.log'), 'wb') as log:
                self.server = subprocess.Popen(
                    ['Xvfb', '-displayfd', str(writer), '-screen', '0', f'{self.width}x{self.height}x24',
                     '-nolisten', 'tcp', '-noreset'],
                    pass_fds=[writer], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                    preexec_fn=_die_with_parent)
            os.close(writer)
            writer = None
            # Xvfb writes its display number once it takes connections.
            number = b''
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not number.endswith(b'\n'):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([reader], [], [], left)[0]:
                    raise TimeoutError(f'Xvfb did not start within {DEFAULT_TIMEOUT} s')
                chunk = os.read(reader, 16)
                if not chunk:
                    raise RuntimeError('Xvfb ended at its start: ' + self._server_log())
                number += chunk
            self.display = ':' + number.decode().strip()
            self.base_env = self._make_env()
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)

    def _server_log(self):
        with open(os.path.join(self.folder, 'Xvfb.log'), 'rb') as f:
            return f.read().decode(errors='replace')

    def _cleanup(self):
        for program in self.programs:
            program.end()
        if self.server is not None:
            self.server.terminate()
            try:
                self.server.wait(TERM_GRACE)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def keep_screenshot(self, name):
        """A screenshot, kept as <name>.png under $VIDREX_TEST_ARTEFACTS
        when that is set."""
        shot = self.screenshot()
        folder = os.environ.get('VIDREX_TEST_ARTEFACTS')
        if folder:
            os.makedirs(folder, exist_ok=True)
            shot.save_png(os.path.join(folder, f'{name}.png'))
        return shot

    def _keep_artefacts(self):
        folder = os.environ.get('VIDREX_TEST_ARTEFACTS')
        if not folder or self.display is None:
            return
        os.makedirs(folder, exist_ok=True)
        try:
            self.screenshot().save_png(os.path.join(folder, f'{self.name}-failure.png'))
        except Exception:  # the server may be what failed
            pass
        for i, program in enumerate(self.programs):
            shutil.copyfile(program.output_path, os.path.join(folder, f'{self.name}-program{i}.log'))

    def _make_env(self):
        env = dict(os.environ)
        env.pop('WAYLAND_DISPLAY', None)
        env['DISPLAY'] = self.display
        env['QT_QPA_PLATFORM'] = 'xcb'
        runtime = os.path.join(self.folder, 'runtime')
        os.makedirs(runtime, mode=0o700)
        env['XDG_RUNTIME_DIR'] = runtime
        return env

    def _env(self, extra=None):
        return {**self.base_env, **(extra or {})}

    def _run(self, argv, timeout=DEFAULT_TIMEOUT):
        """Runs an X tool to its end; its stdout."""
        try:
            done = subprocess.run(argv, env=self._env(), capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f'{" ".join(argv)} did not finish within {timeout} s') from None
        if done.returncode != 0:
            raise RuntimeError(f'{" ".join(argv)} failed ({done.returncode}): {done.stderr.decode(errors="replace")}')
        return done.stdout

    # --- programs ---

    def start(self, argv, cwd=None, env=None):
        """Starts a program on the session's display, in `cwd`, with `env`
        added to the harness's own environment."""
        output = os.path.join(self.folder, f'program{len(self.programs)}.log')
        with open(output, 'wb') as sink:
            popen = subprocess.Popen(argv, cwd=cwd, env=self._env(env), stdin=subprocess.DEVNULL,
                                     stdout=sink, stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        program = Program(argv, popen, output)
        self.programs.append(program)
        return program

    # --- waiting ---

    def wait_until(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Waits until condition() holds; after `timeout` seconds fails
        naming `what` (a text, or a function giving one then)."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() >= deadline:
                raise TimeoutError(f'not within {timeout} s: {what() if callable(what) else what}')
            time.sleep(POLL_INTERVAL)

    # --- windows ---

    def windows(self, title, pid=None):
        """The shown windows titled exactly `title` (of the program `pid` only,
        when given)."""
        argv = ['xdotool', 'search', '--onlyvisible']
        if pid is not None:
            argv += ['--all', '--pid', str(pid)]
        argv += ['--name', '^' + _ere_literal(title) + '$']
        try:
            found = subprocess.run(argv, env=self._env(), capture_output=True, timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise TimeoutError('xdotool search hung') from None
        # xdotool matches names without regard to case; titles are exact.
        return [w for w in (int(line) for line in found.stdout.split()) if self._title_or_none(w) == title]

    def titled_windows(self, pid):
        """The shown windows of the program `pid` that have a title, each
        with its title."""
        argv = ['xdotool', 'search', '--onlyvisible', '--all', '--pid', str(pid), '--name', '.']
        try:
            found = subprocess.run(argv, env=self._env(), capture_output=True, timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise TimeoutError('xdotool search hung') from None
        titles = {w: self._title_or_none(w) for w in (int(line) for line in found.stdout.split())}
        return {w: title for w, title in titles.items() if title}

    def find_window(self, title, pid=None, timeout=DEFAULT_TIMEOUT):
        """The one shown window titled `title`, once it is there."""
        found = []

        def shown():
            found[:] = self.windows(title, pid)
            return len(found) > 0
        self.wait_until(shown, f'a window titled {title!r}', timeout)
        if len(found) > 1:
            raise RuntimeError(f'{len(found)} windows are titled {title!r}')
        return found[0]

    def wait_gone(self, title, pid=None, timeout=DEFAULT_TIMEOUT):
        self.wait_until(lambda: not self.windows(title, pid), f'no window titled {title!r}', timeout)

    def _title_or_none(self, window):
        """None once the window is gone."""
        try:
            done = subprocess.run(['xdotool', 'getwindowname', str(window)], env=self._env(),
                                  capture_output=True, timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise TimeoutError('xdotool getwindowname hung') from None
        return done.stdout.decode(errors='replace').rstrip('\n') if done.returncode == 0 else None

    def title(self, window):
        return self._run(['xdotool', 'getwindowname', str(window)]).decode(errors='replace').rstrip('\n')

    def wait_title(self, window, title, timeout=DEFAULT_TIMEOUT):
        self.wait_until(lambda: self._title_or_none(window) == title,
                        lambda: f'window {window} titled {title!r} (it is {self._title_or_none(window)!r})', timeout)

    def geometry(self, window):
        """(left, top, width, height) of the window's inside, on the screen."""
        values = {}
        for line in self._run(['xdotool', 'getwindowgeometry', '--shell', str(window)]).decode().split():
            key, _, value = line.partition('=')
            values[key] = int(value)
        return values['X'], values['Y'], values['WIDTH'], values['HEIGHT']

    def move(self, window, left, top):
        """Moves the window as a person dragging it does, and waits until it
        stands there."""
        self._run(['xdotool', 'windowmove', str(window), str(left), str(top)])
        self.wait_until(lambda: self.geometry(window)[:2] == (left, top),
                        lambda: f'window {window} at ({left}, {top}); it is at {self.geometry(window)[:2]}')

    # --- the keyboard ---

    def focus(self, window):
        """Puts the window in front and gives it the keyboard. Without a
        window manager no window has the keyboard at the start, nor after a
        modal window closes: every key goes through here first."""
        self._run(['xdotool', 'windowraise', str(window)])
        self._run(['xdotool', 'windowfocus', '--sync', str(window)])

    def key(self, window, *keys):
        """Presses keys in xdotool's names ("ctrl+o", "space", "Return",
        "Escape", "Page_Up") in that window, one after the other."""
        self.focus(window)
        self._run(['xdotool', 'key', '--delay', '30', *keys])

    def type(self, window, text):
        """Types text into the window's focused field."""
        self.focus(window)
        self._run(['xdotool', 'type', '--delay', '20', '--', text])

    # --- the mouse ---

    def click(self, window, x, y):
        """Clicks the left button at (x, y) inside the window."""
        self._run(['xdotool', 'mousemove', '--sync', '--window', str(window), str(x), str(y), 'click', '1'])

    # --- the screen ---

    def screenshot(self):
        return Image.from_ppm(self._run(['import', '-window', 'root', '-depth', '8', 'ppm:-']))

    def pixel(self, window, x, y):
        """0xRRGGBB at (x, y) inside the window, as shown on the screen."""
        left, top, _, _ = self.geometry(window)
        return self.screenshot().pixel(left + x, top + y)

    def wait_pixel(self, window, x, y, colour, timeout=DEFAULT_TIMEOUT):
        seen = []

        def shows():
            seen[:] = [self.pixel(window, x, y)]
            return seen[0] == colour
        self.wait_until(shows, lambda: f'{colour:06X} at ({x}, {y}) of window {window}; it shows {seen[0]:06X}',
                        timeout)
