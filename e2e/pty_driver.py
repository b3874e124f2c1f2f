"""One program on a pseudo-terminal of its own: started, sent keys, every byte it writes
logged with its arrival time, and waited on with a timeout on every wait.

Standard library only, so that the benchmarks can use it without the emulator of the
end-to-end tests. A reader thread takes the output as it comes and hands it to an optional
callback (an emulator's screen); the waits sleep on a condition that the threads signal.
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_LEADER = os.path.join(HERE, "session_leader.py")

# What the game shows, as bytes on the terminal.
TITLE_END = b"orlenk"
MENU = b"Select your difficulty level"
MINE = b"@"
# The trailing blank of each prompt may already be on the screen, and then is not written.
PROMPTS = (b"height =", b"width =", b"number of bombs =")


class Failure(AssertionError):
    """The program on the terminal did not do what was expected of it in time."""


class PtySession:
    """`argv` on a fresh pty of `cols` x `rows`.

    job_control=False: the program itself leads the terminal's session; `exec_time` is
    the monotonic time just before its exec and `exited` that of its end, as its parent
    sees them (for timing start-up and exit).
    job_control=True: a session leader stands where a shell would, with the program in a
    foreground process group of its own, so that it can be stopped and continued; its
    changes of state are kept in `events`.
    """

    def __init__(self, argv, env, cols=80, rows=25, job_control=False, on_output=None):
        self.cols, self.rows = cols, rows
        self.pid = None
        self.exec_time = None
        self.returncode = None  # exit code, or minus the signal that ended the program
        self.status = None  # the raw wait status (job_control=False)
        self.exited = None
        self.events = []  # (time, "pid" | "stopped" | "continued" | "exit" | "signal", value)
        self.sent = []  # (time, bytes)
        self.output = bytearray()
        self.chunk_starts = []  # (offset in output, arrival time)
        self.last_output = time.monotonic()
        self.last_input = time.monotonic()
        self._on_output = on_output
        self.lock = threading.Condition()
        self._stop = threading.Event()
        self._leader = None
        self._reports_ended = False  # the leader's last report read (job_control=True)

        self.master, self.slave = os.openpty()
        self.set_size(cols, rows, self.slave)
        self.termios_before = termios.tcgetattr(self.slave)
        # Reading before the program starts: its first bytes are timed as they come.
        self._threads = [threading.Thread(target=self._read_output, daemon=True)]
        self._threads[0].start()
        try:
            watcher = (self._start_under_leader if job_control else self._start_as_leader)(
                argv, env)
        except BaseException:
            self.close()
            raise
        self._threads.append(threading.Thread(target=watcher, daemon=True))
        self._threads[-1].start()
        if job_control:
            with self.lock:
                # The leader's pid line is read by another thread: a program that ends at once
                # can take the leader with it before that line is read, so what is waited for
                # is the line or the end of the leader's reports, not the leader's end.
                started = lambda: self.pid is not None or self._reports_ended
                if not self.lock.wait_for(started, timeout=10) or self.pid is None:
                    said = bytes(self.output[-200:])
                    self.close()
                    raise Failure(f"{argv[0]} did not start (the leader's status "
                                  f"{self._leader.poll()}; on the terminal: {said!r})")

    # ----- starting

    def _start_as_leader(self, argv, env):
        stamp_read, stamp_write = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(self.master)
                os.close(stamp_read)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                if self.slave > 2:
                    os.close(self.slave)
                # The last thing before exec: start-up is counted from here. The pipe is
                # close-on-exec, so the parent also learns that exec happened.
                os.write(stamp_write, struct.pack("d", time.monotonic()))
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(stamp_write)
        stamp = os.read(stamp_read, 8)
        rest = os.read(stamp_read, 1)
        os.close(stamp_read)
        if len(stamp) != 8 or rest:
            os.waitpid(pid, 0)
            raise Failure(f"cannot start {argv[0]}")
        self.exec_time = struct.unpack("d", stamp)[0]
        self.pid = pid

        def wait_for_the_end():
            _, status = os.waitpid(pid, 0)
            with self.lock:
                self.exited = time.monotonic()
                self.status = status
                self.returncode = (-os.WTERMSIG(status) if os.WIFSIGNALED(status)
                                   else os.WEXITSTATUS(status))
                self.lock.notify_all()
        return wait_for_the_end

    def _start_under_leader(self, argv, env):
        status_r, status_w = os.pipe()
        self._leader = subprocess.Popen(
            [sys.executable, SESSION_LEADER, str(status_w)] + list(argv),
            stdin=self.slave, stdout=self.slave, stderr=self.slave, pass_fds=(status_w,),
            start_new_session=True, env=env, close_fds=True)
        os.close(status_w)

        def read_status():
            with os.fdopen(status_r, "r") as status:
                for line in status:
                    kind, _, value = line.strip().partition(" ")
                    number = int(value) if value else None
                    with self.lock:
                        now = time.monotonic()
                        self.events.append((now, kind, number))
                        if kind == "pid":
                            self.pid = number
                        elif kind in ("exit", "signal"):
                            self.returncode = number if kind == "exit" else -number
                            self.exited = now
                        self.lock.notify_all()
            with self.lock:
                self._reports_ended = True
                self.lock.notify_all()
        return read_status

    def _read_output(self):
        while not self._stop.is_set():
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            with self.lock:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                now = time.monotonic()
                self.chunk_starts.append((len(self.output), now))
                self.output += data
                self.last_output = now
                if self._on_output is not None:
                    self._on_output(data)
                self.lock.notify_all()

    # ----- driving

    def send(self, data):
        """Writes keys to the terminal; returns the (monotonic, wall-clock) time of the write."""
        if isinstance(data, str):
            data = data.encode()
        wall, now = time.time(), time.monotonic()
        self.sent.append((now, data))
        self.last_input = now
        os.write(self.master, data)
        return now, wall

    def write_to_terminal(self, data):
        """Output from another program on the same terminal (a shell while the program is
        stopped)."""
        os.write(self.slave, data)

    def signal(self, sig):
        self.last_input = time.monotonic()
        os.kill(self.pid, sig)

    def set_size(self, cols, rows, fd=None):
        """A resize: the kernel tells the foreground group with SIGWINCH."""
        self.cols, self.rows = cols, rows
        self.last_input = time.monotonic()
        fcntl.ioctl(self.master if fd is None else fd, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, cols, 0, 0))

    def termios_now(self):
        return termios.tcgetattr(self.slave)

    @staticmethod
    def _pending(fd):
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]

    # ----- waiting

    def wait_until(self, predicate, timeout=5.0, what="the output to change", describe=None):
        """Until `predicate()` holds, tested under the lock whenever something has come;
        a Failure naming `what` (and `describe()`) when `timeout` seconds pass first."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while not predicate():
                left = deadline - time.monotonic()
                if left <= 0:
                    detail = describe() if describe else (
                        f"last bytes: {bytes(self.output[-200:])!r}")
                    raise Failure(f"timed out after {timeout} s waiting for {what}; {detail}")
                self.lock.wait(min(left, 0.02))

    def wait_for(self, pattern, start=0, timeout=5.0):
        """Until `pattern` (bytes) shows at or after offset `start`; returns its offset."""
        found = []

        def shown():
            at = self.output.find(pattern, start)
            if at >= 0:
                found.append(at)
                return True
            if self._ended_and_drained(0.1):
                raise Failure(f"the program ended before showing {pattern!r}")
            return False
        self.wait_until(shown, timeout, repr(pattern))
        return found[0]

    def settle(self, quiet=0.05, timeout=5.0):
        """Until the program has read every key sent (unless it has ended) and nothing has
        come for `quiet` seconds since then, or since the last signal or resize."""
        def calm():
            now = time.monotonic()
            keys_read = self.exited is not None or self._pending(self.slave) == 0
            return (keys_read and self._pending(self.master) == 0
                    and now - self.last_output >= quiet and now - self.last_input >= quiet)
        self.wait_until(calm, timeout, "the program to fall quiet")

    def _ended_and_drained(self, quiet):
        return (self.exited is not None and self._pending(self.master) == 0
                and time.monotonic() - max(self.exited, self.last_output) >= quiet)

    def wait_exit(self, timeout=5.0):
        """The program's end and what it wrote last; its exit code, or minus its signal."""
        self.wait_until(lambda: self.exited is not None, timeout, "the program to end")
        # What it wrote last may still be on its way through the pty.
        self.wait_until(lambda: self._ended_and_drained(0.05), 2.0, "the last output to arrive")
        return self.returncode

    def arrival(self, offset):
        """The time at which the byte at `offset` arrived."""
        when = None
        for start, at in self.chunk_starts:
            if start > offset:
                break
            when = at
        return when

    def event_time(self, kind):
        with self.lock:
            return next((t for t, k, _ in self.events if k == kind), None)

    def stopped(self):
        last = [k for _, k, _ in self.events if k in ("stopped", "continued")]
        return bool(last) and last[-1] == "stopped"

    # ----- the end

    def close(self):
        """Kills the program if it still runs, and lets go of the terminal. Once only: the
        descriptors' numbers may belong to another session by a second call."""
        if self._stop.is_set():
            return
        self._stop.set()
        if self.exited is None and self.pid is not None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self._leader is not None:
            try:
                self._leader.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._leader.kill()
                self._leader.wait(timeout=5)
        for thread in self._threads:
            thread.join(timeout=5)
        os.close(self.master)
        os.close(self.slave)


def through_title(session, first=b"x", second=b"x"):
    """Cuts both title pauses short. A key that ends a pause stays for the menu, so keys the
    menu ignores go unless a choice is wanted."""
    shown = session.wait_for(TITLE_END)
    session.send(first)
    session.wait_for(TITLE_END, shown + 1)
    session.send(second)


def type_board_size(session, height, width, mines, act=None):
    """The custom entry once choice 4 has been made: each number after its prompt shows, and
    Enter; the last Enter draws the board. With `act(name, keys, until=None)` each key goes
    through it on its own (to follow them one by one); otherwise a number and its Enter go
    in one write."""
    session.wait_for(PROMPTS[0])
    for value, prompt in zip((height, width, mines), PROMPTS[1:] + (None,)):
        digits = str(value).encode()
        if act is None:
            start = len(session.output)
            session.send(digits + b"\r")
            if prompt is not None:
                session.wait_for(prompt, start)
            continue
        for digit in digits:
            act("typed digit", bytes([digit]))
        act("number entered" if prompt else "board after the menu", b"\r", until=prompt)
