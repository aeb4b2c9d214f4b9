"""The deck's reply latency in the program itself: the `vidrex` executable
in a process of its own on a private X server, a 1920 x 1200 screen, its
main window holding a 1080p movie at its recorded size; the deck line a USB
serial adapter (a pseudo-terminal with a link under /dev/serial/by-id, as
the machine lists adapters) chosen through the program's settings
("port02name"); the traffic monitor ("USB Monitor") shown, its rows
flowing. The edit controller is serial_controller, a process of its own at
the line's far end: every frame period it asks for CURRENT TIME and STATUS,
and the movie is cued, played and varied as it goes; a bare echo beside it
answers the same bytes in the same moments, the baseline.

    serial_program_bench [seconds] [--busy] [--every-fifth] [--rounds N]
                         [--build NAME ENGINE [VARIABLE=VALUE ...]] ...
                                       (30 s by default; needs root)

--busy: one busy loop per core, each a process of its own, for the whole
run, as other programs load a machine. --every-fifth: the controller sends
a cue or a play every fifth period (see controller.cpp). --build: a movie
engine to run the program with, and variables for its environment; with
several, the builds take turns, round after round, so that the load of the
machine weighs them alike; with none, the build's own engine. The
controller first runs a few seconds unmeasured, while the monitor's lists
are checked on the screen for rows that change. Ends with its figures one
per line as "name: value", each run's named after its build and round when
there are several."""

import argparse

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'program'))
import vidrexrig as rig  # noqa: E402
from xsession import XSession  # noqa: E402

PROGRAM = os.environ.get('VIDREX_PROGRAM', '')
ENGINE = os.environ.get('VIDREX_MOVIE_ENGINE', '')
CONTROLLER = os.environ.get('VIDREX_SERIAL_CONTROLLER', '')
CLIPS = os.environ.get('VIDREX_BENCH_CLIPS', os.path.join(tempfile.gettempdir(), 'vidrex-bench-clips'))

DEFAULT_SECONDS = 30
PRIMING_SECONDS = 3
SCREEN = (1920, 1200)
# Ten seconds of 1080p H.264 at 25 frames per second, a keyframe every two
# seconds: the controller cues back to its start every eight.
CLIP = 'program1080.mp4'
CLIP_OPTIONS = ['-c:v', 'libx264', '-preset', 'veryfast', '-g', '50', '-bf', '3', '-pix_fmt', 'yuv420p']
# The monitor over the lower part of the picture, where an operator keeps
# it; its form's height and its two lists.
MONITOR_PLACE = (40, 860)
MONITOR_HEIGHT = 227
LISTS = [(260, 56, 274, 105), (542, 56, 274, 105)]


def make_clip():
    """The clip, made once: through a file of its own beside it, so that a
    half-made clip is never taken for one."""
    os.makedirs(CLIPS, exist_ok=True)
    path = os.path.join(CLIPS, CLIP)
    if not os.path.exists(path):
        partial = os.path.join(CLIPS, f'.making-{os.getpid()}-{CLIP}')
        subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i',
                        'testsrc2=s=1920x1080:r=25', '-frames:v', '250', *CLIP_OPTIONS, partial],
                       check=True, timeout=600)
        os.rename(partial, path)
    return path


def controller(adapter, seconds, options, **kwargs):
    """serial_controller at the adapter's far end for `seconds`."""
    return subprocess.Popen([CONTROLLER, str(adapter.far), str(seconds), *options], pass_fds=[adapter.far],
                            **kwargs)


def busy_loops():
    """One busy loop per core, each a process of its own in a session of
    its own, as the scheduler sees programs started elsewhere."""
    return [subprocess.Popen([sys.executable, '-c', 'while True: pass'], start_new_session=True,
                             stdin=subprocess.DEVNULL) for _ in range(os.cpu_count() or 1)]


def figures_of(output):
    figures = {}
    for line in output.decode().splitlines():
        name, _, value = line.partition(':')
        if value:
            figures[name.strip()] = float(value)
    return figures


def lists_shown(x, monitor):
    """The pixels of the monitor's two lists as the screen shows them."""
    form = rig.Form(x, monitor, MONITOR_HEIGHT)
    left, top, _, _ = x.geometry(monitor)
    shot = x.screenshot()
    return [shot.pixel(left + lx + dx, top + form.bar + ly + dy)
            for lx, ly, w, h in LISTS for dy in range(2, h - 2, 2) for dx in range(2, w - 20, 2)]


def measure(program, environment, adapter, clip, seconds, options):
    """The controller's figures, whether its lines flowed through the
    monitor, and the program's exit code."""
    with XSession(*SCREEN, name='program-bench') as x:
        x.base_env.update(environment)
        vidrex = rig.Vidrex(x, program)
        vidrex.open_through_dialog(clip)
        # View > USB Monitor, the menu's seventh item.
        x.key(vidrex.main, 'alt+f', 'Right', *['Down'] * 6, 'Return')
        monitor = vidrex.window('USB Monitor')
        x.move(monitor, *MONITOR_PLACE)

        # Unmeasured: the caches settle, and the lists are seen to change.
        print(f'controller priming for {PRIMING_SECONDS} s', file=sys.stderr)
        priming = controller(adapter, PRIMING_SECONDS, options, stdout=subprocess.DEVNULL)
        time.sleep(1)
        before = lists_shown(x, monitor)
        time.sleep(0.5)
        flowing = lists_shown(x, monitor) != before
        priming.wait(PRIMING_SECONDS + 120)

        print(f'controller running for {seconds} s', file=sys.stderr)
        measured = controller(adapter, seconds, options, stdout=subprocess.PIPE)
        output, _ = measured.communicate(timeout=seconds + 120)
        x.key(vidrex.main, 'ctrl+q')
        return figures_of(output), measured.returncode == 0, flowing, vidrex.process.wait_exit()


def report(figures, prefix):
    def figure(name):
        return figures.get(name, 0)
    replies_p99, replies_max = figure('reply_p99_us'), figure('reply_max_us')
    echo_p99, echo_max = figure('echo_p99_us'), figure('echo_max_us')
    print(f'{prefix}requests: {figure("requests"):.0f}')
    for name in ('reply_median_us', 'reply_p99_us', 'reply_max_us', 'echo_median_us', 'echo_p99_us',
                 'echo_max_us', 'transport_reply_max_us'):
        print(f'{prefix}{name}: {figure(name):.1f}')
    print(f'{prefix}p99_ratio_to_echo: {replies_p99 / echo_p99 if echo_p99 else 0:.2f}')
    print(f'{prefix}max_ratio_to_echo: {replies_max / echo_max if echo_max else 0:.2f}')
    for name in ('replies_missing', 'replies_malformed', 'replies_stale', 'replies_over_9ms'):
        print(f'{prefix}{name}: {figure(name):.0f}')
    print(f'{prefix}position_advanced_percent: {figure("position_advanced_percent"):.1f}')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('seconds', type=int, nargs='?', default=DEFAULT_SECONDS)
    parser.add_argument('--busy', action='store_true')
    parser.add_argument('--every-fifth', action='store_true')
    parser.add_argument('--rounds', type=int, default=1)
    parser.add_argument('--build', nargs='+', action='append', metavar='NAME ENGINE [VARIABLE=VALUE]')
    args = parser.parse_args()
    seconds = max(2, args.seconds)
    builds = [(b[0], b[1], dict(v.split('=', 1) for v in b[2:])) for b in args.build or [['build', ENGINE]]]
    options = ['--every-fifth'] if args.every_fifth else []
    if os.geteuid() != 0:
        sys.exit(f'plugs a serial adapter in under {rig.SERIAL_BY_ID}: run it as root')
    print('making the 1080p clip', file=sys.stderr)
    clip = make_clip()
    adapter = rig.UsbAdapter('bench')
    sound = True
    loops = busy_loops() if args.busy else []
    try:
        adapter.plug_in()
        for round in range(args.rounds):
            for name, engine, environment in builds:
                with tempfile.TemporaryDirectory(prefix='vidrex-bench-') as work:
                    # Under the name the program loads its engine by.
                    named = os.path.join(work, 'engine', os.path.basename(ENGINE))
                    os.mkdir(os.path.dirname(named))
                    shutil.copy2(engine, named)
                    program = rig.place_program(work, PROGRAM, named)
                    # The main window as wide as the screen, the movie's
                    # height below its bar; the adapter is the deck line.
                    rig.write_settings(program, {'port02name': adapter.link, 'main_left': 0, 'main_top': 0,
                                                 'main_width': 1920, 'main_height': 1080})
                    print(f'round {round + 1}: {name}', file=sys.stderr)
                    figures, ended_well, flowing, exit_code = measure(program, environment, adapter, clip, seconds,
                                                                      options)
                one = len(builds) == 1 and args.rounds == 1
                prefix = 'program_' if one else f'program_{name}_round{round + 1}_'
                report(figures, prefix)
                print(f'{prefix}monitor_rows_flowing: {int(flowing)}')
                print(f'{prefix}exit_code: {exit_code}')
                sound = sound and ended_well and flowing and exit_code == 0
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        adapter.remove()
    sys.exit(0 if sound else 1)


if __name__ == '__main__':
    main()
