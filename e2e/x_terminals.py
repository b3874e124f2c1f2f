"""Real X terminal emulators on private Xvfb displays: start one with a shell of ours
in it, type into it with real X key events (XTEST, through xdotool), and read its
cells back from screenshots.

The shell in the terminal runs the lines written to a FIFO, so that a test can start
qolt from it, save `stty -a` and print a calibration pattern. The cell grid and the
terminal's palette come from that pattern: a magenta cell in the top left and the
bottom right corners, the sixteen colours as full blocks and as backgrounds, so that no
terminal's
padding or palette has to be known in advance.
"""
import fcntl
import glob
import json
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_SIZE = (1280, 800)
MARKER = 5  # magenta: the corner cells of the calibration pattern
PALETTE_COLUMN = 4  # the sixteen colours from here: as ink on row 1, as paper on row 2
DEFAULT_INK_COLUMN = 22  # a full block in the default colours
FULL_BLOCK = "\u2588"
# What marks a case's folder when a failure keeps it to be read.
FAILURE_NOTE = "failure.txt"


def _run_token(pid="self"):
    """The pid and the start time of a process: together no other process, then or later,
    has them."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            start = f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return None
    return f"{os.getpid() if pid == 'self' else pid}.{start}"


# This run's own names: its folders, its multiplexers' servers and the environment of every
# process it starts hold them, and a run killed outright is known by them to the next.
RUN = _run_token()
RUN_PREFIX = "qolt-x-" + RUN

# The shell that runs in the terminal: each line from the FIFO is one command.
DRIVER = r"""
exec 3<>"$1"
cd "$2"
calibrate() {
    printf '\033[?25l\033[0m\033[H\033[2J\033[45m \033[0m  '
    for c in 30 31 32 33 34 35 36 37 90 91 92 93 94 95 96 97; do
        printf '\033[%sm\342\226\210\033[0m' "$c"
    done
    printf '  \342\226\210\r\n   '
    for c in 40 41 42 43 44 45 46 47 100 101 102 103 104 105 106 107; do
        printf '\033[%sm \033[0m' "$c"
    done
    set -- $(stty size)
    printf '\033[%s;%sH\033[45m \033[0m\033[4;1H' "$1" "$2"
    echo "$1 $2" > size.tmp && mv size.tmp size
}
while IFS= read -r line <&3; do eval "$line"; done
"""


# The font of every terminal: DejaVu Sans Mono at a fixed size, black background.
XTERM = ["xterm", "-geometry", "80x25+0+0", "-fa", "DejaVu Sans Mono", "-fs", "11",
         "-bg", "black", "-fg", "gray75", "-b", "0", "-bw", "0"]

# mlterm takes its fonts from a file only: without it, fontconfig's monospace.
MLTERM_FONTS = "DEFAULT = DejaVu Sans Mono\nISO10646_UCS4_1 = DejaVu Sans Mono\n"
VTE = ["xfce4-terminal", "--disable-server", "--font", "DejaVu Sans Mono 11", "--hide-menubar",
       "--hide-toolbar", "--hide-scrollbar", "--hide-borders"]
KONSOLE = ["konsole", "--nofork", "--separate", "--hide-menubar", "--hide-tabbar",
           "--notransparency", "-p", "Font=DejaVu Sans Mono,11", "-p", "ScrollBarPosition=2"]
KONSOLE_ENV = {"QT_QPA_PLATFORM": "xcb"}

# name: (argv before the command, extra environment, program that must exist)
# `blink` says how the terminal shows SGR 5: "blinks" (ink on and off), "steady" (no
# blink at all) or "bright background" (urxvt: the background one step brighter).
TERMINALS = {
    "xterm": dict(argv=XTERM + ["-e"], blink="steady"),
    "urxvt": dict(argv=["urxvt", "-geometry", "80x25+0+0", "-fn",
                        "xft:DejaVu Sans Mono:pixelsize=15", "-bg", "black", "-fg", "gray75",
                        "-b", "0", "-bl", "-sl", "0", "+sb", "-e"],
                  blink="bright background"),
    "st": dict(argv=["st", "-g", "80x25+0+0", "-f", "DejaVu Sans Mono:pixelsize=15", "-e"],
               blink="blinks"),
    # The font comes from the file written beside the terminal's home (see MLTERM_FONTS).
    "mlterm": dict(argv=["mlterm", "-g", "80x25+0+0", "-w", "15", "--fg", "gray75",
                         "--bg", "black", "-O", "none", "-e"], blink="steady"),
    "kitty": dict(argv=["kitty", "--config", "NONE", "-o", "font_family=DejaVu Sans Mono",
                        "-o", "font_size=11", "-o", "remember_window_size=no",
                        "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                        "-o", "window_padding_width=0", "-o", "background=#000000",
                        "-o", "foreground=#bfbfbf", "-o", "linux_display_server=x11",
                        "-o", "enable_audio_bell=no"],
                  env={"LIBGL_ALWAYS_SOFTWARE": "1"}, blink="steady"),
    "alacritty": dict(argv=["alacritty", "--config-file", "/dev/null",
                            "-o", "window.dimensions.columns=80",
                            "-o", "window.dimensions.lines=25",
                            "-o", "font.normal.family=DejaVu Sans Mono", "-o", "font.size=11",
                            "-o", "colors.primary.background='#000000'",
                            "-o", "colors.primary.foreground='#bfbfbf'", "-e"],
                      env={"LIBGL_ALWAYS_SOFTWARE": "1"}, blink="steady"),
    # VTE, the engine of GNOME Terminal, as Xfce's terminal: without its server it needs no
    # D-Bus session.
    "vte": dict(argv=VTE + ["--geometry", "80x25+0+0", "-x"], blink="blinks"),
    "vte at its default size": dict(argv=VTE + ["-x"], blink="blinks"),
    "konsole": dict(argv=KONSOLE + ["-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e"],
                    env=KONSOLE_ENV, blink="blinks"),
    "konsole at its default size": dict(argv=KONSOLE + ["-e"], env=KONSOLE_ENV, blink="blinks"),
    # Not an X terminal: see BrowserTerminal. It has no blink.
    "xterm.js": dict(argv=["xterm.js"], size=(80, 25), browser=True, blink="steady"),
    "xterm.js at its default size": dict(argv=["xterm.js"], browser=True, blink="steady"),
    # Their servers leave the terminal's session: each is told to quit when the case ends.
    "screen in xterm": dict(argv=XTERM + ["-e", "screen", "-q", "-S", "{server}", "-c",
                                          "{dir}/screenrc"],
                            quit=["screen", "-S", "{server}", "-X", "quit"],
                            needs="screen", blink="steady"),
    "tmux in xterm": dict(argv=XTERM + ["-e", "tmux", "-L", "{server}", "-f",
                                        "{dir}/tmux.conf", "new-session"],
                          quit=["tmux", "-L", "{server}", "kill-server"],
                          needs="tmux", blink="steady", status_line=True),
}


# What pins each program's font, to leave out where a step keeps the terminal's own font
# (mlterm's is its file, xterm.js's an option of the page).
FONT_ARGS = {
    "xterm": ["-fa", "DejaVu Sans Mono", "-fs", "11"],
    "urxvt": ["-fn", "xft:DejaVu Sans Mono:pixelsize=15"],
    "st": ["-f", "DejaVu Sans Mono:pixelsize=15"],
    "kitty": ["-o", "font_family=DejaVu Sans Mono", "-o", "font_size=11"],
    "alacritty": ["-o", "font.normal.family=DejaVu Sans Mono", "-o", "font.size=11"],
    "xfce4-terminal": ["--font", "DejaVu Sans Mono 11"],
    "konsole": ["-p", "Font=DejaVu Sans Mono,11"],
}


def without_font(argv):
    pinned = FONT_ARGS.get(argv[0], [])
    for i in range(len(argv) - len(pinned) + 1):
        if pinned and argv[i:i + len(pinned)] == pinned:
            return argv[:i] + argv[i + len(pinned):]
    return argv


class CannotStart(Exception):
    """The terminal is missing or does not come up on this machine."""


def wait_for(predicate, timeout, what, poll=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(poll)


def _processes():
    """(pid, command line, environment) of every process but this one, as bytes."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read()
        except OSError:  # gone meanwhile, or another user's
            continue
        yield int(entry), cmdline, environ


def processes_holding(marker):
    """(pid, command line) of the processes whose command line or environment holds the
    bytes `marker`; a process that has ended and waits to be reaped holds neither."""
    return [(pid, cmdline.replace(b"\0", b" ").decode(errors="replace").strip())
            for pid, cmdline, environ in _processes() if marker in cmdline or marker in environ]


def end_processes(marker, timeout=5):
    """Kills the processes that hold `marker` until none is left: a server may be forking
    as it goes. Returns those still there after `timeout`."""
    deadline = time.monotonic() + timeout
    while (found := processes_holding(marker)) and time.monotonic() < deadline:
        for pid, _ in found:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.01)
    return found


def case_marker(workdir):
    """What the environment of every process a case starts holds."""
    return f"QOLT_X_CASE={workdir}\0".encode()


def run_folders(token=RUN):
    return glob.glob(os.path.join(tempfile.gettempdir(), f"qolt-x-{token}-*"))


def kept(folder):
    return os.path.exists(os.path.join(folder, FAILURE_NOTE))


def keep(folder, failure):
    """Keeps a failed case's folder to be read, with what failed; a later run leaves it."""
    with open(os.path.join(folder, FAILURE_NOTE), "w") as f:
        f.write(failure + "\n")


def discard(folder):
    shutil.rmtree(folder, ignore_errors=True)


def end_dead_runs():
    """Ends what the runs that were killed outright (by a test's time running out, say) left
    behind: every process, and every folder that no failure keeps. A run is known by the
    pid and start time in its names, and is dead once no process has both."""
    found = r"qolt-x-(\d+\.\d+)-"
    tokens = {m.group(1) for path in run_folders("*")
              if (m := re.match(found, os.path.basename(path)))}
    tokens |= {m.group(1).decode() for _, _, environ in _processes()
               if (m := re.search(b"QOLT_X_CASE=[^\0]*/" + found.encode(), environ))}
    for token in tokens:
        if _run_token(token.split(".")[0]) == token:
            continue
        end_processes(f"qolt-x-{token}-".encode())
        for folder in run_folders(token):
            if not kept(folder):
                discard(folder)


def parse_xwd(data):
    """The pixels of a TrueColor XWD dump, as rows x columns x RGB."""
    header = numpy.frombuffer(data, dtype=">u4", count=25)
    header_size, width, height = int(header[0]), int(header[4]), int(header[5])
    byte_order, bits_per_pixel, bytes_per_line = int(header[7]), int(header[11]), int(header[12])
    ncolors = int(header[19])
    if bits_per_pixel not in (24, 32):
        raise AssertionError(f"unexpected XWD depth: {bits_per_pixel} bits a pixel")
    size = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    raw = numpy.frombuffer(data, dtype=numpy.uint8, count=bytes_per_line * height, offset=start)
    pixels = raw.reshape(height, bytes_per_line)[:, :width * size].reshape(height, width, size)
    # LSBFirst: blue, green, red (and a pad byte).
    if byte_order == 0:
        return pixels[:, :, [2, 1, 0]]
    return pixels[:, :, [size - 3, size - 2, size - 1]]


class Grid:
    """Where the cells are on the screen and which colours the terminal shows."""

    def __init__(self, pixels, rows, cols):
        self.rows, self.cols = rows, cols
        # The marker: the first magenta pixel from the top left, whatever magenta
        # this terminal shows.
        wide = pixels.astype(int)
        red, green, blue = wide[:, :, 0], wide[:, :, 1], wide[:, :, 2]
        magenta = (red > 100) & (blue > 100) & (red > green + 25) & (blue > green + 25)
        ys, xs = numpy.nonzero(magenta)
        if len(ys) == 0:
            raise AssertionError("the calibration pattern does not show")
        top = ys.min()
        marker = wide[top, xs[ys == top].min()]
        ys, xs = numpy.nonzero(numpy.abs(wide - marker).sum(axis=2) <= 6)
        self.y0, self.x0 = int(ys.min()), int(xs.min())
        # The palette's magenta on row 1 is also marker-coloured: the far corner is
        # the bottom right of what matches.
        width = (int(xs.max()) + 1 - self.x0) / cols
        height = (int(ys.max()) + 1 - self.y0) / rows
        self.cw, self.ch = round(width), round(height)
        if abs(width - self.cw) > 0.05 or abs(height - self.ch) > 0.05 or self.cw < 4:
            raise AssertionError(f"the cell grid does not come out whole: {width} x {height}")
        self.palette = [self.centre(pixels, 1, PALETTE_COLUMN + i) for i in range(16)]
        self.paper = [self.centre(pixels, 2, PALETTE_COLUMN + i) for i in range(16)]
        self.default_bg = self.centre(pixels, 2, 1)
        self.default_fg = self.centre(pixels, 1, DEFAULT_INK_COLUMN)

    def cell_pixels(self, pixels, row, col):
        y, x = self.y0 + (row - 1) * self.ch, self.x0 + (col - 1) * self.cw
        return pixels[y:y + self.ch, x:x + self.cw].reshape(-1, 3).astype(int)

    def centre(self, pixels, row, col):
        y = self.y0 + (row - 1) * self.ch + self.ch // 2
        x = self.x0 + (col - 1) * self.cw + self.cw // 2
        return pixels[y, x].astype(int)

    # The game numbers its colours as the PC does (blue 1, red 4); the terminal as ANSI.
    ANSI = (0, 4, 2, 6, 1, 5, 3, 7)

    def ink(self, index):
        if index is None:
            return self.default_fg
        return self.palette[self.ANSI[index % 8] + (8 if index >= 8 else 0)]

    def background(self, index):
        if index is None:
            return self.default_bg
        # Bright ones only behind a full block sent as a blank.
        return self.paper[self.ANSI[index % 8] + (8 if index >= 8 else 0)]


class XTerminal:
    """One terminal emulator on a display of its own, with our shell in it."""

    def __init__(self, name, workdir, own_font=False):
        self._begin(name, workdir, own_font)
        self.window = None
        program = self.profile.get("needs") or self.profile["argv"][0]
        self._need(program, self.profile["argv"][0], "Xvfb", "xdotool", "xwd")
        self._start(self._start_display, self._start_terminal)

    # ----- start and stop

    def _begin(self, name, workdir, own_font):
        self.name = name
        self.profile = TERMINALS[name]
        self.dir = workdir
        self.own_font = own_font
        self.procs = []
        self.grid = None
        self._commands = None
        self.closed = False

    @staticmethod
    def _need(*programs):
        for needed in dict.fromkeys(programs):
            if shutil.which(needed) is None:
                raise CannotStart(f"{needed} is not installed")

    def _start(self, *steps):
        try:
            for step in steps:
                step()
        except Exception:
            self.close()  # nothing of a terminal that did not come up is left running
            raise

    def _base_env(self, *dropped):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "TMUX", "STY", "FAKETIME") + dropped)}
        env.pop("LD_PRELOAD", None)
        env.update(LANG="C.UTF-8", TZ="UTC", HOME=self.dir, QOLT_X_CASE=self.dir)
        return env

    def _write_driver(self):
        """The FIFO our shell reads its commands from, and the script that reads it."""
        self.fifo = os.path.join(self.dir, "commands")
        os.mkfifo(self.fifo)
        driver = os.path.join(self.dir, "driver.sh")
        with open(driver, "w") as f:
            f.write(DRIVER)
        return driver

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{SCREEN_SIZE[0]}x{SCREEN_SIZE[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, env=dict(os.environ, QOLT_X_CASE=self.dir))
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as ready:
            number = ready.readline().strip()
        if not number:
            raise CannotStart("Xvfb did not start")
        self.display = f":{number}"

    def env(self):
        env = self._base_env("WAYLAND")
        env.update(DISPLAY=self.display, XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_RUNTIME_DIR=self.dir, TMUX_TMPDIR=self.dir,
                   SCREENDIR=os.path.join(self.dir, "screen"))
        env.update(self.profile.get("env", {}))
        return env

    def _start_terminal(self):
        driver = self._write_driver()
        # Both hold a lone Escape back to see whether a sequence follows (tmux 500 ms,
        # screen 300 ms), so an Escape then a digit typed quicker reaches the game as Alt+digit:
        # the short waits that players who use Escape set.
        with open(os.path.join(self.dir, "screenrc"), "w") as f:
            f.write("startup_message off\nvbell off\nmaptimeout 10\n")
        with open(os.path.join(self.dir, "tmux.conf"), "w") as f:
            f.write("set -s escape-time 10\n")
        os.mkdir(os.path.join(self.dir, "screen"), 0o700)
        self.server = f"{RUN_PREFIX}-{self.display.lstrip(':')}"
        if not self.own_font:
            os.makedirs(os.path.join(self.dir, ".mlterm"), exist_ok=True)
            with open(os.path.join(self.dir, ".mlterm", "aafont"), "w") as f:
                f.write(MLTERM_FONTS)
        # Xfce's terminal takes F1 for its manual and F10 for its menu unless told not to,
        # as a player of function-key programs would.
        os.makedirs(os.path.join(self.dir, "config", "xfce4", "terminal"), exist_ok=True)
        with open(os.path.join(self.dir, "config", "xfce4", "terminal", "terminalrc"), "w") as f:
            f.write("[Configuration]\nShortcutsNoHelpkey=TRUE\nShortcutsNoMenukey=TRUE\n"
                    "ShortcutsNoMnemonics=TRUE\nMiscConfirmClose=FALSE\n")
        argv = self.profile["argv"]
        if self.own_font:
            argv = without_font(argv)
        argv = [a.format(dir=self.dir, server=self.server) for a in argv]
        argv += ["/bin/sh", driver, self.fifo, self.dir]
        self.log = open(os.path.join(self.dir, "terminal.log"), "w")
        self.procs.append(subprocess.Popen(argv, env=self.env(), stdout=self.log,
                                           stderr=subprocess.STDOUT, start_new_session=True,
                                           cwd=self.dir))
        # Held open for writing, so that the shell's read never sees the end of the FIFO.
        self._commands = os.open(self.fifo, os.O_RDWR)
        try:
            self.window = wait_for(self._find_window, 30, "the terminal's window", 0.1)
            self.calibrate()
        except AssertionError as e:
            raise CannotStart(f"{e}; log: {self.log_text()[-400:]}") from None

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.dir, "terminal.log"), errors="replace") as f:
            return f.read()

    def _find_window(self):
        if self.procs[-1].poll() is not None:
            raise AssertionError(f"the terminal ended with status {self.procs[-1].returncode}")
        found = self.xdotool("search", "--onlyvisible", "--name", "", check=False).split()
        best = None
        for window in found:
            geometry = self.geometry(window)
            if (geometry and 200 < geometry[2] < SCREEN_SIZE[0]
                    and (best is None or geometry[2] > best[1][2])):
                best = (window, geometry)
        return best and best[0]

    def _close_commands(self):
        if self._commands is not None:
            os.close(self._commands)
            self._commands = None

    def close(self):
        """Ends every process the terminal started, the multiplexer's server in a session
        of its own and the shell in it too; the folder stays, for its owner to remove."""
        if self.closed:
            return
        self.closed = True
        self._close_commands()
        if "quit" in self.profile and hasattr(self, "server"):
            try:
                subprocess.run([a.format(server=self.server) for a in self.profile["quit"]],
                               env=self.env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10, check=False)
            except subprocess.TimeoutExpired:
                pass  # what does not quit is killed below
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        self._end_the_rest()
        if hasattr(self, "log"):
            self.log.close()

    def _end_the_rest(self):
        # What would not end is for the run's last test to find.
        end_processes(case_marker(self.dir))

    # ----- X

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {args} failed: {result.stderr}")
        return result.stdout

    def geometry(self, window=None):
        out = self.xdotool("getwindowgeometry", "--shell", window or self.window, check=False)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None

    def keys(self, *names, delay_ms=70):
        """Real key presses, each its own X event; `delay_ms` apart, so that the game
        reads Alt+[ and the next key as two keys, as it would from a person."""
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("key", "--clearmodifiers", "--delay", str(delay_ms), *names)

    def type(self, text):
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("type", "--delay", "70", text)

    def click(self, row, col, button=1):
        """A real press and release of `button` (1 left, 2 middle, 3 right, as X numbers
        them) with the pointer on the centre of cell (row, col) of the calibrated grid."""
        x = self.grid.x0 + (col - 1) * self.grid.cw + self.grid.cw // 2
        y = self.grid.y0 + (row - 1) * self.grid.ch + self.grid.ch // 2
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def resize_cells(self, cols, rows):
        """Resizes the window to `cols` x `rows` cells of the calibrated grid."""
        pad_w, pad_h = self.padding
        self.xdotool("windowsize", self.window, str(pad_w + cols * self.grid.cw),
                     str(pad_h + rows * self.grid.ch))

    def screenshot(self):
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env(), capture_output=True,
                              timeout=20, check=True).stdout
        return parse_xwd(data)

    def save_png(self, pixels, name):
        """A screenshot to look at: where a failing step leaves its evidence."""
        path = os.path.join(self.dir, name + ".png")
        if shutil.which("convert") is None:
            return None
        h, w, _ = pixels.shape
        subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-", path],
                       input=numpy.ascontiguousarray(pixels, dtype=numpy.uint8).tobytes(),
                       check=False, timeout=30)
        return path

    # ----- the shell in the terminal

    def run(self, command):
        os.write(self._commands, (command + "\n").encode())

    def file(self, name):
        return os.path.join(self.dir, name)

    def read_file(self, name):
        try:
            with open(self.file(name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def wait_file(self, name, timeout=10):
        return wait_for(lambda: self.read_file(name), timeout, f"the shell to write {name}")

    def calibrate(self):
        try:
            os.remove(self.file("size"))
        except FileNotFoundError:
            pass
        self.run("calibrate")
        rows, cols = (int(v) for v in self.wait_file("size", 20).split())
        self.rows, self.cols = rows, cols
        # The whole window, not the pane of a multiplexer inside it.
        self.window_rows = rows + (1 if self.profile.get("status_line") else 0)

        def shows_pattern():
            try:
                return Grid(self.screenshot(), rows, cols)
            except AssertionError:
                return None
        self.grid = wait_for(shows_pattern, 10, "the calibration pattern", 0.1)
        # What the window has besides its cells, for resizing it by cells later.
        _, _, width, height = self.geometry()
        self.padding = (width - cols * self.grid.cw, height - self.window_rows * self.grid.ch)
        return self.grid


def terminal_version(name):
    """The version line a terminal gives about itself, for the test log."""
    if TERMINALS[name].get("browser"):
        try:
            with open(os.path.join(WEB_TESTS, "node_modules", "@xterm", "xterm",
                                   "package.json")) as f:
                return "xterm.js " + json.load(f)["version"]
        except OSError:
            return "?"
    program = TERMINALS[name].get("needs") or TERMINALS[name]["argv"][0]
    flag = {"xterm": "-version", "urxvt": "-help", "st": "-v", "screen": "-v",
            "tmux": "-V"}.get(program, "--version")
    try:
        out = subprocess.run([program, flag], capture_output=True, text=True, timeout=10,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except (OSError, subprocess.TimeoutExpired):
        return "?"
    text = [line for line in (out.stdout + out.stderr).strip().splitlines()
            if not line.startswith("qt.")]
    return text[0] if text else "?"


def new_workdir(name):
    return tempfile.mkdtemp(prefix=f"{RUN_PREFIX}-{''.join(c for c in name if c.isalnum())}-")


# ----- xterm.js in headless chromium

WEB_TESTS = os.path.join(os.path.dirname(HERE), "src", "platform", "web", "test")

# xdotool's key names as puppeteer's, for the same lists of keys.
BROWSER_KEYS = {"Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft", "Right": "ArrowRight",
                "Prior": "PageUp", "Next": "PageDown", "KP_Add": "NumpadAdd",
                "KP_Subtract": "NumpadSubtract", "KP_Multiply": "NumpadMultiply",
                "KP_Divide": "NumpadDivide", "KP_Begin": "Clear", "KP_Enter": "NumpadEnter",
                "Return": "Enter", "BackSpace": "Backspace", "space": "Space",
                "bracketleft": "[", "alt": "Alt", "shift": "Shift"}


def browser_key(name):
    parts = [BROWSER_KEYS.get(part, part) for part in name.split("+")]
    if "Shift" in parts[:-1] and len(parts[-1]) == 1:
        parts[-1] = parts[-1].upper()
    return "+".join(parts)


class PtyBridge:
    """A pty with the driver shell on it, joined to one websocket client: the pty's output
    goes out as binary messages, binary messages come in as its input, and a text message
    {"cols": C, "rows": R} sets its size (and so sends SIGWINCH)."""

    def __init__(self, argv, env, cwd, size):
        import asyncio
        import threading
        import logging
        import websockets

        logging.getLogger("websockets").setLevel(logging.CRITICAL)
        self.master, slave = pty.openpty()
        # The terminal's size from the start: the shell may ask before the page says.
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", size[1], size[0], 0, 0))
        self.proc = subprocess.Popen(
            argv, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=cwd,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.loop = asyncio.new_event_loop()
        ready = threading.Event()

        async def serve(socket, *_):
            output = asyncio.Queue()
            self.loop.add_reader(self.master, lambda: output.put_nowait(self._read()))

            async def pump():
                while (data := await output.get()):
                    await socket.send(data)
            pumping = asyncio.ensure_future(pump())
            try:
                async for message in socket:
                    if isinstance(message, bytes):
                        os.write(self.master, message)
                    else:
                        size = json.loads(message)
                        fcntl.ioctl(self.master, termios.TIOCSWINSZ,
                                    struct.pack("HHHH", size["rows"], size["cols"], 0, 0))
            finally:
                self.loop.remove_reader(self.master)
                pumping.cancel()

        async def start():
            self.server = await websockets.serve(serve, "127.0.0.1", 0, max_size=None)
            self.port = self.server.sockets[0].getsockname()[1]
            ready.set()

        self.thread = threading.Thread(target=lambda: (self.loop.run_until_complete(start()),
                                                       self.loop.run_forever()), daemon=True)
        self.thread.start()
        ready.wait(10)

    def _read(self):
        try:
            return os.read(self.master, 65536)
        except OSError:
            self.loop.remove_reader(self.master)
            return b""

    def close(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=5)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)
        if not self.thread.is_alive():
            self.loop.close()
        os.close(self.master)


class BrowserTerminal(XTerminal):
    """xterm.js in Debian's chromium through puppeteer-core, the game on a pty behind a
    websocket: driven with the same calls as the X terminals, keys as DevTools key events."""

    def __init__(self, name, workdir, own_font=False):
        self._begin(name, workdir, own_font)
        self.bridge = None
        self.driver = None
        self._need("node", "chromium", "convert")
        modules = os.path.join(WEB_TESTS, "node_modules")
        for package in ("puppeteer-core", os.path.join("@xterm", "xterm")):
            if not os.path.isdir(os.path.join(modules, package)):
                raise CannotStart(f"{package} is not installed: npm ci in {WEB_TESTS}")
        try:
            import websockets  # noqa: F401
        except ImportError:
            raise CannotStart("python3-websockets is not installed") from None
        self._start(self._start_terminal)

    def env(self):
        env = self._base_env()
        env.update(TERM="xterm-256color", COLORTERM="truecolor")
        return env

    def _start_terminal(self):
        driver = self._write_driver()
        self.log = open(os.path.join(self.dir, "terminal.log"), "w")
        self._commands = os.open(self.fifo, os.O_RDWR)
        # xterm.js opens at 80 x 24 unless told.
        self.bridge = PtyBridge(["/bin/sh", driver, self.fifo, self.dir], self.env(), self.dir,
                                self.profile.get("size", (80, 24)))
        size = [str(n) for n in self.profile.get("size", ())]
        self.driver = subprocess.Popen(
            ["node", os.path.join(HERE, "xterm_js.js"), f"ws://127.0.0.1:{self.bridge.port}",
             *size], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True,
            env=dict(os.environ, NODE_PATH=os.path.join(WEB_TESTS, "node_modules"),
                     QOLT_XTERMJS_FONT="" if self.own_font else "DejaVu Sans Mono",
                     QOLT_X_CASE=self.dir),
            start_new_session=True)
        self.procs.append(self.driver)
        started = self._answer(60)
        if "error" in started:
            raise CannotStart(f"{started['error']}; log: {self.log_text()[-400:]}")
        self.version = started["ok"]
        try:
            self.calibrate()
        except AssertionError as e:
            raise CannotStart(f"{e}; log: {self.log_text()[-400:]}") from None

    def _answer(self, timeout=30):
        import select
        if not select.select([self.driver.stdout], [], [], timeout)[0]:
            raise AssertionError(f"xterm.js's driver gave no answer in {timeout} s")
        line = self.driver.stdout.readline()
        if not line:
            return {"error": f"xterm.js's driver ended with {self.driver.wait(5)}"}
        return json.loads(line)

    def _command(self, **command):
        self.driver.stdin.write(json.dumps(command) + "\n")
        self.driver.stdin.flush()
        answer = self._answer()
        if "error" in answer:
            raise AssertionError(f"xterm.js: {command}: {answer['error']}")
        return answer["ok"]

    def close(self):
        if self.closed:
            return
        self.closed = True
        self._close_commands()
        if self.driver:
            if self.driver.poll() is None:
                self.driver.terminate()
                try:
                    self.driver.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(self.driver.pid, signal.SIGKILL)
                    self.driver.wait(timeout=5)
            for pipe in (self.driver.stdin, self.driver.stdout):
                try:
                    pipe.close()
                except OSError:
                    pass
        if self.bridge:
            self.bridge.close()
        self._end_the_rest()
        if hasattr(self, "log"):
            self.log.close()

    def geometry(self, window=None):
        return (0, 0, self.cols * self.grid.cw, self.window_rows * self.grid.ch)

    def keys(self, *names, delay_ms=70):
        self._command(keys=[browser_key(n) for n in names], delay=delay_ms)

    def type(self, text):
        self._command(type=text)

    def resize_cells(self, cols, rows):
        self._command(resize=[cols, rows])

    def screenshot(self):
        path = os.path.join(self.dir, "shot.png")
        self._command(shot=path)
        out = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                             timeout=20, check=True).stdout
        return numpy.frombuffer(out, dtype=numpy.uint8).reshape(SCREEN_SIZE[1], SCREEN_SIZE[0], 3)


def start_terminal(name, workdir, own_font=False):
    """The terminal of that name, started, calibrated and with our shell in it; with
    `own_font` in the font it picks itself, not the one the matrix gives."""
    kind = BrowserTerminal if TERMINALS[name].get("browser") else XTerminal
    return kind(name, workdir, own_font)
