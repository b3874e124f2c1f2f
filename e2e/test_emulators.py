"""The game in real X terminal emulators: one table of terminals, one table of steps.

Each terminal runs on an Xvfb display of its own, with qolt started from a shell in it
and real key presses from xdotool. What each screenshot shows, cell by cell (colour
of the paper, whether there is ink and of which colour, a full block), is held against
the screen of a second run of the same game, with the same time of day and so the same
mines, in the pyte emulator of the other end-to-end tests.

A terminal that cannot start here is skipped, never passed. Run alone, the module exits
with status 77 when no terminal could start, for CTest's SKIP_RETURN_CODE.
"""
import concurrent.futures
import glob
import os
import shlex
import signal
import sys
import time
import traceback
import unittest

from e2e import x_terminals as xt
from e2e.harness import BRIGHT_WHITE, COLUMN_OFFSET, RED, RIGHT, Player, Qolt, qolt_binary
from e2e.test_play import choose_custom

FAKE_TIMES = ("07:15:00", "07:15:01", "07:15:02", "07:15:03", "07:15:04")
CUSTOM = (12, 17, 9)  # height, width, mines of the board typed in number entry
NEAR = 60  # how far (sum of |R|, |G|, |B|) a pixel may be from a colour and still be it

# Keys that are nothing in the menu or in play. Alt+Shift+O and Alt+[ begin
# sequences when a terminal sends them; from a player they are one key each.
IGNORED_KEYS = ("Up", "Down", "Left", "Right", "F1", "F5", "F12", "Home", "End", "Insert",
                "Delete", "Prior", "Next", "KP_Add", "KP_Subtract", "KP_Multiply",
                "KP_Divide", "KP_Begin", "alt+1", "alt+w", "alt+bracketleft", "alt+shift+o",
                "alt+shift+p")

# Number entry, each line ended by a key that must read as Enter: what is typed and
# what the line holds then. The board that comes tells whether every key did its work.
NUMBER_ENTRY = (
    # "123", two left, Delete: "13"; End, Backspace: "1"; then "2".
    ("1", "2", "3", "Left", "Left", "Delete", "End", "BackSpace", "2", "KP_Enter"),
    # "5", Home, "1": "15"; Insert for overwrite, Home, Right, "7" over the 5: "17".
    ("5", "Home", "1", "Insert", "Home", "Right", "7", "Return"),
    # Escape erases the line.
    ("4", "4", "Escape", "9", "KP_Enter"),
)


# How the game learns what the terminal can do: from the terminfo entry of the terminal's
# own TERM (erasing in colour, repeats and the short motions where the entry has them), or
# with a TERM that has no entry, the safe encoding every terminal takes.
ENCODINGS = {"terminfo": "", "safe": "TERM=qolt-no-such-terminal "}


def faketime_env(fake_time):
    found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not found:
        raise RuntimeError("libfaketime not found: install Debian's faketime")
    # TZ too: a multiplexer's server may not hand on the environment it was started with.
    return (f"TZ=UTC LD_PRELOAD={found[0]} FAKETIME={shlex.quote('@2026-01-01 ' + fake_time)} "
            "FAKETIME_DONT_FAKE_MONOTONIC=1")


def snapshot(q):
    return [[q.cell(row, col) for col in range(1, q.cols + 1)] for row in range(1, q.rows + 1)]


def near(pixels, colour):
    return abs(pixels - colour).sum(axis=1) <= NEAR


def cell_fault(grid, pixels, row, col, want, blink):
    # `blink` is how the terminal shows SGR 5; see x_terminals.TERMINALS.
    """None when the cell on the screen shows `want` (a harness Cell), else what is wrong."""
    px = grid.cell_pixels(pixels, row, col)
    ink, paper = grid.ink(want.fg), grid.background(want.bg)
    if want.reverse:
        ink, paper = paper, ink
    papers = [paper]
    if want.blink and blink == "bright background" and want.bg is not None and want.bg < 8:
        papers += [grid.ink(want.bg + 8), grid.ink(7)]
    on_paper = max(near(px, p).mean() for p in papers)
    with_ink = near(px, ink)
    # A block or a line of a neighbouring glyph from the font may reach a pixel or
    # two into the cell; the terminals that draw blocks themselves fill it exactly.
    shows_blank = on_paper >= 0.85
    glyph = want.char not in (" ", "") and abs(ink - paper).sum() > NEAR
    if not glyph:
        return None if shows_blank else f"({row},{col}) should be blank on {paper.tolist()}"
    if want.char == xt.FULL_BLOCK:
        if with_ink.mean() >= 0.8:
            return None
        return f"({row},{col}) should be a full block of {ink.tolist()}"
    # A point or a comma is a pixel or two of full ink once the font smooths it.
    shows_glyph = on_paper >= 0.3 and with_ink.sum() >= (1 if want.char in ".,'`" else 3)
    if shows_glyph or (want.blink and blink == "blinks" and shows_blank):
        return None
    return f"({row},{col}) should show {want.char!r} in {ink.tolist()} on {paper.tolist()}"


class Session:
    """One terminal of the matrix going through the steps, beside its reference runs."""

    def __init__(self, name, fake_time, mines, encoding="terminfo"):
        self.name, self.fake_time, self.mines = name, fake_time, mines
        self.encoding = ENCODINGS[encoding]
        self.refs, self.terms, self.folders = [], [], []
        self.run_number = 0

    def open(self):
        self.term = self.open_terminal()
        self.blink = self.term.profile["blink"]
        # The window's size in cells as it opened, to go back to after the resize.
        self.home = (self.term.cols, self.term.window_rows)

    def open_terminal(self, suffix="", own_font=False):
        """A window of the session's terminal, in a folder that goes when the session ends."""
        folder = xt.new_workdir(self.name + suffix)
        self.folders.append(folder)
        term = xt.start_terminal(self.name, folder, own_font)
        self.terms.append(term)
        return term

    def where_kept(self):
        return "\nits files are kept in " + ", ".join(self.folders) if self.folders else ""

    def close(self, failure=None):
        """Ends everything the session started; its folders go, or after a `failure` stay
        to be read."""
        for ref in self.refs:
            ref.close()
        for term in self.terms:
            term.close()
        for folder in self.folders:
            if failure is None:
                xt.discard(folder)
            else:
                xt.keep(folder, failure)

    # ----- the game in the terminal and in the reference

    def start(self, ref_first=False):
        """qolt in the terminal and in the reference; with `ref_first` the reference
        has gone through the title to the menu before the terminal's run begins."""
        if ref_first:
            self.start_ref()
            ref = self.ref
            ref.wait_until(lambda: ref.title_showing() == 1, 5, "the first title")
            self.title = snapshot(ref)
            ref.wait_until(lambda: ref.title_showing() == 2, 5, "the blinking title")
            self.blinking_title = snapshot(ref)
            ref.wait_until(lambda: ref.row_text(5).strip() == "4: Custom", 5, "the menu")
            self.menu = snapshot(ref)
        self.run_number += 1
        n = self.run_number
        for name in (f"pid.{n}", f"status.{n}"):
            if os.path.exists(self.term.file(name)):
                os.remove(self.term.file(name))
        self.term.run(f"stty -a > stty.before.{n}; {self.encoding}{faketime_env(self.fake_time)} "
                      f"sh -c 'echo $$ > pid.{n}; exec {shlex.quote(qolt_binary())}'; "
                      f"echo $? > status.tmp; stty -a > stty.after.{n}; "
                      f"mv status.tmp status.{n}")
        if not ref_first:
            self.start_ref()

    def start_ref(self):
        self.ref = Qolt(self.term.cols, self.term.rows, self.fake_time)
        self.refs.append(self.ref)

    def send(self, ref_bytes):
        if ref_bytes:
            self.ref.send(ref_bytes)
        self.ref.settle()

    def faults(self, model, pixels, blink=None):
        blink = blink or self.blink
        found = []
        for row, cells in enumerate(model, 1):
            for col, want in enumerate(cells, 1):
                fault = cell_fault(self.term.grid, pixels, row, col, want, blink)
                if fault:
                    found.append(fault)
        return found

    def wait_match(self, model, what, timeout=8.0):
        """Until a screenshot shows `model`; the last shot is kept when it never does."""
        deadline = time.monotonic() + timeout
        while True:
            pixels = self.term.screenshot()
            found = self.faults(model, pixels)
            if not found:
                return pixels
            if time.monotonic() > deadline:
                path = self.term.save_png(pixels, what.replace(" ", "_"))
                raise AssertionError(f"{what}: {len(found)} cells differ, first {found[:4]}; "
                                     f"screenshot {path}")
            time.sleep(0.05)

    def wait_exit(self, status):
        n = self.run_number
        got = int(self.term.wait_file(f"status.{n}", 10))
        assert got == status, f"qolt ended with {got}, not {status}"
        before, after = (self.term.read_file(f"stty.{w}.{n}") for w in ("before", "after"))
        assert before == after, f"stty -a differs after the game:\n{before}\n---\n{after}"

    # ----- the steps, in order

    def freeze_in_pause(self, since=None):
        """Stops the game (SIGSTOP, which it cannot see) once it sleeps in a pause, having
        run since `since` (its switch count then): each title shows for two seconds only,
        and a terminal under load may take longer than that to be looked at. Returns the
        switch count to give the next call."""
        pid = int(self.term.wait_file(f"pid.{self.run_number}"))

        def switches():
            with open(f"/proc/{pid}/status") as f:
                return sum(int(line.split()[1]) for line in f
                           if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))

        def sleeping_in_poll():
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
            # poll or ppoll on x86_64 with a timeout (poll's -1 and ppoll's null wait
            # without one): a wait for the terminal to take output is no pause.
            if len(fields) < 4:
                return False
            timeout = int(fields[3], 16)
            in_pause = ((fields[0] == "7" and timeout < 2**31) or
                        (fields[0] == "271" and timeout != 0))
            return in_pause and (since is None or switches() > since)

        def stopped():
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"

        xt.wait_for(sleeping_in_poll, 5, "the game waiting in its pause", 0.002)
        os.kill(pid, signal.SIGSTOP)
        # Counted once it has stopped: the stop is a switch of its own, which must not pass
        # for the game having run again once it is continued.
        xt.wait_for(stopped, 5, "the game stopped", 0.002)
        return switches()

    def go_on(self):
        os.kill(int(self.term.wait_file(f"pid.{self.run_number}")), signal.SIGCONT)

    def step_title(self):
        self.start(ref_first=True)
        second = self.blinking_title
        stopped = self.freeze_in_pause()
        frozen_at = time.monotonic()
        self.wait_match(self.title, "the first title")
        # Its clock ran on meanwhile: once two seconds have passed, the first pause ends
        # as soon as the game runs again, and the next one is the blinking title's.
        time.sleep(max(0.0, 2.1 - (time.monotonic() - frozen_at)))
        self.go_on()
        self.freeze_in_pause(stopped)
        self.wait_match(second, "the blinking title")

        # The terminal's own way of showing blink, seen over a second of shots.
        blinking = [(r, c) for r, cells in enumerate(second, 1)
                    for c, cell in enumerate(cells, 1) if cell.blink and cell.char == "#"]
        assert blinking, "the model's second title does not blink"
        red = self.term.grid.ink(RED)
        seen = set()
        # The game is stopped: the terminal blinks by itself. Konsole's phases are half a
        # second and a shot under load may take as long: a terminal that blinks is watched
        # until both phases have shown.
        until = time.monotonic() + (3.0 if self.blink == "blinks" else 1.2)
        while time.monotonic() < until:
            pixels = self.term.screenshot()
            if self.faults(second, pixels, "blinks"):
                # The game is stopped: a shot that matches neither phase caught the
                # terminal between them.
                time.sleep(0.03)
                continue
            inked = sum(near(self.term.grid.cell_pixels(pixels, r, c), red).sum() >= 3
                        for r, c in blinking[::7])
            seen.add("all" if inked == len(blinking[::7]) else "none" if inked == 0 else "some")
            if self.blink == "blinks" and {"all", "none"} <= seen:
                break
            time.sleep(0.12)
        self.go_on()
        if self.blink == "blinks":
            assert {"all", "none"} <= seen, f"the title does not blink: {seen}"
        elif seen:
            assert seen == {"all"}, f"the blinking title should stay lit here: {seen}"

    def step_menu(self):
        self.wait_match(self.menu, "the menu")

    def step_ignored_in_menu(self):
        self.term.keys(*IGNORED_KEYS)
        self.send(b"")
        time.sleep(0.2)  # past the Escape wait: a misread key would have acted by now
        self.wait_match(self.menu, "the menu after ignored keys", 2)

    def step_number_entry(self):
        self.term.keys("4")
        self.send(b"4")
        height, width, mines = CUSTOM
        for row, keys, value in zip((6, 7, 8), NUMBER_ENTRY, CUSTOM):
            self.term.keys(*keys)
            self.ref.wait_until(lambda: self.ref.row_text(row).rstrip().endswith("="), 5,
                                f"the prompt on row {row}")
            self.send(str(value).encode() + b"\r")
        self.ref.wait_board(width, height)
        self.board = snapshot(self.ref)
        self.wait_match(self.board, f"the covered {width} x {height} board")

    def step_ignored_in_play(self):
        self.term.keys(*IGNORED_KEYS)
        time.sleep(0.2)
        self.wait_match(self.board, "the board after ignored keys", 2)
        # The cursor still answers, from where it was.
        self.term.keys("d")
        self.send(b"d")
        self.wait_match(snapshot(self.ref), "the red cursor one to the right")

    def step_keypad_enter_flags(self):
        self.term.keys("KP_Enter")
        self.send(b"\r")
        flagged = snapshot(self.ref)
        assert flagged != self.board, "no flag in the model"
        self.wait_match(flagged, "the flag from keypad Enter")
        self.term.keys("Return")
        self.send(b"\r")
        self.wait_match(snapshot(self.ref), "the flag taken away")

    def step_cross(self):
        self.term.keys("a", "space")
        self.send(b"a ")
        model = snapshot(self.ref)
        assert any(cell.char == " " and cell.bg == BRIGHT_WHITE for cells in model
                   for cell in cells), "the cross in the model has no solid block"
        self.wait_match(model, "the opened cross")

    def step_loss(self):
        x, y = self.mines[0]
        keys = "d" * (x - 1) + "s" * (y - 1) + " "
        self.term.type(keys)
        self.send(keys.encode())
        model = snapshot(self.ref)
        assert any(cell.char == "@" and cell.fg == RED for cells in model for cell in cells), \
            "no red @ in the model"
        self.wait_match(model, "the loss")

    def step_end_after_loss(self):
        self.term.keys("x")
        self.wait_exit(0)

    def step_escape_and_resize(self):
        self.start()
        self.wait_match(self.title, "the first title of the second run", 4)
        self.term.keys("x")
        self.term.keys("x")
        self.ref.skip_title(b"x")
        self.ref.wait_until(lambda: self.ref.row_text(5).strip() == "4: Custom", 5, "the menu")
        self.wait_match(self.menu, "the menu of the second run")
        self.term.keys("1")
        self.send(b"1")
        self.ref.wait_board(10, 10)
        board = snapshot(self.ref)
        self.wait_match(board, "the 10 x 10 board")

        status = 1 if self.term.profile.get("status_line") else 0
        self.term.resize_cells(60, 20)
        self.ref.resize(60, 20 - status)
        self.ref.settle(0.1)
        self.wait_match(snapshot(self.ref), "the too-small notice at 60 x 20")
        cols, rows = self.home
        self.term.resize_cells(cols, rows)
        self.ref.resize(cols, rows - status)
        self.ref.settle(0.1)
        self.wait_match(board, "the board after the resize back")

        self.term.keys("Escape")
        self.wait_exit(0)

    def step_sigterm(self):
        self.start()
        self.wait_match(self.title, "the first title of the third run", 4)
        os.kill(int(self.term.wait_file(f"pid.{self.run_number}")), signal.SIGTERM)
        self.wait_exit(128 + signal.SIGTERM)

    def step_cross_in_own_font(self):
        """A second window of the terminal with the font it picks itself (fontconfig's
        monospace, which on a desktop is often a font whose block glyph leaves gaps): the
        cross must still be solid, every pixel of its cells the block's colour."""
        term = self.open_terminal("-own-font", own_font=True)
        try:
            height, width, mines = CUSTOM
            term.run(f"{self.encoding}{faketime_env(self.fake_time)} "
                     f"{shlex.quote(qolt_binary())}; echo $? > status.tmp; mv status.tmp status")
            ref = Qolt(term.cols, term.rows, self.fake_time)
            self.refs.append(ref)
            ref.choose_custom_board(height, width, mines)
            ref.wait_board(width, height)
            ref.send(b" ")
            ref.settle()
            model = snapshot(ref)
            solid = [(r, c) for r, cells in enumerate(model, 1) for c, cell in enumerate(cells, 1)
                     if cell.char == " " and cell.bg == BRIGHT_WHITE]
            assert solid, "the cross in the model has no solid block"
            # Keys typed ahead wait for the game: the title's pauses end at a key pressed
            # while they last, and the menu and the entry take the rest in order.
            term.keys("x", "4")
            for value in CUSTOM:
                term.keys(*str(value), "Return")
            term.keys("space")
            white = term.grid.background(BRIGHT_WHITE)

            def gaps(pixels):
                return [(r, c) for r, c in solid
                        if near(term.grid.cell_pixels(pixels, r, c), white).mean() < 0.99]
            deadline = time.monotonic() + 8
            while (found := gaps(pixels := term.screenshot())):
                if time.monotonic() > deadline:
                    path = term.save_png(pixels, "the_cross_in_its_own_font")
                    raise AssertionError(f"the cross in the terminal's own font: {len(found)} "
                                         f"of {len(solid)} cells not solid, first {found[:4]}; "
                                         f"screenshot {path}")
                time.sleep(0.05)
            term.keys("Escape")
            assert int(term.wait_file("status", 10)) == 0
        finally:
            term.close()


STEPS = (
    ("title and its blink", Session.step_title),
    ("menu colours", Session.step_menu),
    ("keys ignored in the menu", Session.step_ignored_in_menu),
    ("editing keys in number entry, keypad Enter", Session.step_number_entry),
    ("keys ignored in play, then a move", Session.step_ignored_in_play),
    ("keypad Enter and Enter flag", Session.step_keypad_enter_flags),
    ("a cross of full blocks", Session.step_cross),
    ("a loss with red @", Session.step_loss),
    ("a key after the loss: stty as before", Session.step_end_after_loss),
    ("resize to 60 x 20 and back, Escape: stty as before", Session.step_escape_and_resize),
    ("SIGTERM: stty as before", Session.step_sigterm),
    ("a solid cross in the terminal's own font", Session.step_cross_in_own_font),
)


# Terminals whose own TERM entry says they report the mouse, and that do, to the clicks
# of X's pointer.
MOUSE_TERMINALS = ("xterm", "urxvt", "st")
X_LEFT, X_RIGHT = 1, 3


def play_by_clicks(session):
    """The custom board chosen, flagged, opened and lost by real clicks, beside the same
    clicks reported to the reference; then, the game over, a click that the terminal must
    no longer report."""
    session.start()
    term, ref = session.term, session.ref
    # Clicks on the title end its waits; in the menu the same blank cell does nothing.
    ref.wait_until(lambda: ref.title_showing() == 1, 5, "the first title")
    while ref.row_text(5).strip() != "4: Custom":
        ref.click(20, 70)
        time.sleep(0.1)
    ref.settle()
    menu = snapshot(ref)
    deadline = time.monotonic() + 10
    while session.faults(menu, term.screenshot()):
        assert time.monotonic() < deadline, "clicks on the title never brought the menu"
        term.click(20, 70)
        time.sleep(0.2)

    term.click(5, 35)
    ref.click(5, 35)
    height, width, _ = CUSTOM
    for row, value in zip((6, 7, 8), CUSTOM):
        ref.wait_until(lambda: ref.row_text(row).rstrip().endswith("="), 5, f"prompt {row}")
        term.keys(*str(value), "Return")
        session.send(str(value).encode() + b"\r")
    ref.wait_board(width, height)
    session.wait_match(snapshot(ref), "the board chosen by a click")

    safe = next((x, y) for y in range(height, 0, -1) for x in range(width, 0, -1)
                if (x, y) not in session.mines)
    # A flag taken away again: a thin white "*" is more than these shots can tell.
    for (x, y), button, what in ((session.mines[0], X_RIGHT, "a flag by the right button"),
                                 (session.mines[0], X_RIGHT, "the flag taken away"),
                                 (safe, X_LEFT, "a cross by the left button"),
                                 (session.mines[1], X_LEFT, "a loss by the left button")):
        term.click(y, x + COLUMN_OFFSET, button)
        ref.click(y, x + COLUMN_OFFSET, RIGHT if button == X_RIGHT else 0)
        ref.settle()
        session.wait_match(snapshot(ref), what)
    term.click(20, 70)
    session.wait_exit(0)

    # The shell's terminal again: a click there must come to no one as bytes.
    n = session.run_number
    term.run(f"stty raw -echo; timeout --foreground 2 cat > clicked.{n}; stty sane; "
             f"echo > clicked.done.{n}")
    time.sleep(0.5)
    term.click(10, 10)
    term.click(10, 10, X_RIGHT)
    term.wait_file(f"clicked.done.{n}")
    clicked = term.read_file(f"clicked.{n}")
    assert clicked == "", f"the terminal still reports the mouse: {clicked!r}"


def learn_custom_board():
    """The first time of day whose custom board opens safely at (1, 1), and its mines."""
    height, width, _ = CUSTOM
    for fake_time in FAKE_TIMES:
        q = Qolt(80, 25, fake_time)
        try:
            choose_custom(*CUSTOM)(q)
            q.wait_board(width, height)
            mines = Player(q, width, height).learn_mines()
            if mines:
                return fake_time, mines
        finally:
            q.close()
    raise AssertionError(f"no custom board among {FAKE_TIMES} could be learnt")


def run_session(name, encoding, fake_time, mines, steps=STEPS):
    """(step, "pass" | "fail" | "skip", detail) for every one of `steps`, run in order in one
    session of the terminal until one fails, and the wall time. The session ends whatever
    happens; a failure keeps its folders and says where."""
    started = time.monotonic()
    session = Session(name, fake_time, mines, encoding)
    results, failed, failure = [], None, None
    try:
        session.open()
        for step, method in steps:
            if failed:
                results.append((step, "skip", f"not run: {failed!r} failed before it"))
                continue
            try:
                method(session)
                results.append((step, "pass", ""))
            except Exception as e:  # noqa: BLE001 - every fault is the step's result
                failure = (str(e) if isinstance(e, AssertionError)
                           else traceback.format_exc()) + session.where_kept()
                results.append((step, "fail", failure))
                failed = step
    except xt.CannotStart as e:
        return [(step, "skip", f"{name} cannot start: {e}") for step, _ in steps], 0.0
    except Exception:  # noqa: BLE001 - a terminal that breaks while starting fails its run
        failure = traceback.format_exc() + session.where_kept()
        return [(step, "fail", failure) for step, _ in steps], time.monotonic() - started
    finally:
        session.close(failure)
    return results, time.monotonic() - started


def setUpModule():
    xt.end_dead_runs()


class EmulatorMatrixTest(unittest.TestCase):
    started = 0

    def test_every_terminal_through_every_step(self):
        fake_time, mines = learn_custom_board()
        names = list(xt.TERMINALS)
        only = os.environ.get("QOLT_X_TERMINALS")
        if only:
            names = [n for n in names if n in only.split(",")]
        runs = [(name, encoding) for name in names for encoding in ENCODINGS]
        jobs = int(os.environ.get("QOLT_X_JOBS", "4"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = {run: pool.submit(run_session, *run, fake_time, mines) for run in runs}
            outcomes = {run: future.result() for run, future in futures.items()}
        for name, encoding in runs:
            results, seconds = outcomes[(name, encoding)]
            if any(status != "skip" or "cannot start" not in detail
                   for _, status, detail in results):
                EmulatorMatrixTest.started += 1
            print(f"{name} ({xt.terminal_version(name)}), {encoding} encoding: {seconds:.1f} s",
                  file=sys.stderr)
            for step, status, detail in results:
                print(f"  {status:4} {step}", file=sys.stderr)
                with self.subTest(terminal=name, encoding=encoding, step=step):
                    if status == "skip":
                        self.skipTest(detail)
                    if status == "fail":
                        self.fail(detail)


class MouseInXTerminalsTest(unittest.TestCase):
    """Real clicks, kept apart from the matrix's steps: only terminals that report them."""

    def test_clicks_play_in_terminals_that_report_the_mouse(self):
        fake_time, mines = learn_custom_board()
        names = list(MOUSE_TERMINALS)
        only = os.environ.get("QOLT_X_TERMINALS")
        if only:
            names = [n for n in names if n in only.split(",")]

        def run(name):
            results, _ = run_session(name, "terminfo", fake_time, mines,
                                     (("clicks", play_by_clicks),))
            return results[0][1:]

        jobs = int(os.environ.get("QOLT_X_JOBS", "4"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            outcomes = dict(zip(names, pool.map(run, names)))
        for name in names:
            status, detail = outcomes[name]
            print(f"  {status:4} clicks in {name}", file=sys.stderr)
            with self.subTest(terminal=name):
                if status == "skip":
                    self.skipTest(detail)
                if status == "fail":
                    self.fail(detail)
            if status != "skip":
                EmulatorMatrixTest.started += 1


class LeftoversTest(unittest.TestCase):
    """Last: every case has ended what it started, and taken its folder away unless a
    failure kept it to be read."""

    def test_the_run_leaves_no_process_and_no_folder(self):
        processes = xt.processes_holding(f"{xt.RUN_PREFIX}-".encode())
        self.assertEqual(processes, [], "processes of this run still running")
        folders = [f for f in xt.run_folders() if not xt.kept(f)]
        self.assertEqual(folders, [], "folders of this run left behind")


def load_tests(loader, tests, pattern):
    return unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in
                              (EmulatorMatrixTest, MouseInXTerminalsTest, LeftoversTest))


if __name__ == "__main__":
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(0 if EmulatorMatrixTest.started else 77)
