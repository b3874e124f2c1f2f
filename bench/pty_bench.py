#!/usr/bin/python3
"""Runs the real qolt in an 80 x 25 pseudo-terminal with scripted keys and reports what each
action costs in bytes and write() calls, and its wake-ups and CPU while waiting. The same
figures are taken for an ncurses peer in the same run. Standard library only; write() calls
are counted with strace, on whichever descriptor is the terminal (the game writes on the one
it opens itself). The timed figures (start-up, the cost of a frame, Escape, own memory)
come from the harness in C, qolt_pty_harness, which keeps Python out of the timed path.

    python3 bench/pty_bench.py --build build-bench
"""

import argparse
import json
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from e2e.pty_driver import (MENU, MINE, PROMPTS, TITLE_END, Failure,  # noqa: E402
                            PtySession, through_title, type_board_size)

ROWS, COLS = 25, 80


class Session(PtySession):
    """One program on its own pseudo-terminal, leading its session; every byte it shows is
    kept with its arrival time. With `trace_file`, strace logs its write() calls there."""

    def __init__(self, argv, env, trace_file=None):
        if trace_file is not None:
            # -ttt: wall-clock stamps, compared with the times keys were sent.
            # -y: each descriptor with its file, so that writes to the terminal are told apart.
            argv = ["strace", "-f", "-y", "-ttt", "-e", "trace=write", "-e", "signal=none", "-o",
                    trace_file, "--"] + argv
            argv[0] = shutil.which("strace") or "/usr/bin/strace"
        super().__init__(argv, env, COLS, ROWS)

    # The process -------------------------------------------------------------------------

    def proc_status(self, pid=None):
        fields = {}
        with open(f"/proc/{pid or self.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        return fields

    def cpu_sample(self, pid=None):
        """Context switches, utime+stime in ticks, and the scheduler's on-CPU time and run count."""
        pid = pid or self.pid
        status = self.proc_status(pid)
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
        after_name = stat[stat.rindex(")") + 2:].split()
        ticks = int(after_name[11]) + int(after_name[12])  # fields 14 and 15
        with open(f"/proc/{pid}/schedstat") as f:
            on_cpu_ns, _, timeslices = (int(v) for v in f.read().split())
        return {
            "voluntary": int(status["voluntary_ctxt_switches"]),
            "nonvoluntary": int(status["nonvoluntary_ctxt_switches"]),
            "ticks": ticks,
            "on_cpu_ns": on_cpu_ns,
            "timeslices": timeslices,
            "time": time.monotonic(),
        }

    def memory_kb(self, pid=None):
        status = self.proc_status(pid)
        return {"VmHWM": int(status["VmHWM"].split()[0]), "VmRSS": int(status["VmRSS"].split()[0])}


# write() calls per action, from strace's log ----------------------------------------------

WRITE_LINE = re.compile(r"^(\d+)\s+(\d+\.\d+) write\((\d+)<([^>]*)>, .*\) = (-?\d+)")


def traced_writes(trace_file):
    """(wall time, bytes written) of every write() to a terminal in the log, whichever
    descriptor it went through."""
    writes = []
    with open(trace_file, errors="replace") as f:
        for line in f:
            m = WRITE_LINE.match(line)
            if m and (m.group(4).startswith("/dev/pts/") or m.group(4).startswith("/dev/tty")):
                writes.append((float(m.group(2)), max(0, int(m.group(5)))))
    return writes


class Script:
    """Keys sent one action at a time; each action's output is read until it settles, so that
    every write() can be laid at the door of the key that caused it."""

    def __init__(self, session):
        self.session = session
        self.actions = []  # dicts: name, wall, offset, end (offset after it settled)

    def act(self, name, keys, until=None, quiet=0.15):
        s = self.session
        offset = len(s.output)
        _, wall = s.send(keys)
        if until is not None:
            s.wait_for(until, offset)
        s.settle(quiet=quiet)
        action = {"name": name, "keys": keys, "wall": wall, "offset": offset,
                  "end": len(s.output)}
        self.actions.append(action)
        return bytes(s.output[offset:])

    def attribute(self, trace_file):
        writes = traced_writes(trace_file)
        for i, action in enumerate(self.actions):
            until = self.actions[i + 1]["wall"] if i + 1 < len(self.actions) else float("inf")
            mine = [n for t, n in writes if action["wall"] <= t < until]
            action["writes"] = len(mine)
            action["written"] = sum(mine)
            action["bytes"] = action["end"] - action["offset"]
            action["shown"] = bytes(self.session.output[action["offset"]:action["end"]])
            if action["written"] != action["bytes"]:
                print(f"warning: {action['name']!r}: {action['written']} bytes written but "
                      f"{action['bytes']} read on the terminal", file=sys.stderr)
        return self.actions


def summary(actions, name):
    """Bytes and write calls of every action called `name`: samples, median and largest."""
    mine = [a for a in actions if a["name"] == name]
    if not mine:
        return None
    sizes = [a["bytes"] for a in mine]
    writes = [a["writes"] for a in mine]
    return {
        "samples": len(mine),
        "bytes_median": statistics.median(sizes),
        "bytes_max": max(sizes),
        "bytes_min": min(sizes),
        "writes_max": max(writes),
        "writes_min": min(writes),
        "example": mine[0]["shown"].decode("latin-1"),
        "largest": max(mine, key=lambda a: a["bytes"])["shown"].decode("latin-1"),
    }


# qolt -----------------------------------------------------------------------------------

def qolt_through_title(s, key_first=b"x", key_second=b"x"):
    """Cuts both title pauses short. A key that ends a pause stays for the menu, so keys the menu
    ignores are used unless a choice is wanted."""
    through_title(s, key_first, key_second)


def qolt_custom_board(script, height, width, mines):
    """Menu choice 4 and the three numbers, each key an action; the last Enter draws the board."""
    s = script.session
    s.wait_for(MENU)
    s.settle(quiet=0.05)
    script.act("menu choice", b"4", until=PROMPTS[0])
    type_board_size(s, height, width, mines, act=script.act)


def qolt_actions(qolt, env, tmp, mines, attempt):
    """One traced game on the 23 x 69 board: moves, flags, ignored keys, arrows, the cross and
    Escape. Returns the actions, or None when the opened cell held a mine."""
    trace = os.path.join(tmp, f"qolt-{mines}-{attempt}.trace")
    s = Session([qolt], env, trace_file=trace)
    script = Script(s)
    try:
        qolt_through_title(s)
        qolt_custom_board(script, 23, 69, mines)
        # Towards the middle of the board, a different cell on every attempt (the layout is
        # seeded from the clock's seconds, so a retry within the second has the same mines).
        for _ in range(30 + attempt):
            script.act("cursor move", b"d")
        for _ in range(10):
            script.act("cursor move", b"s")
        script.act("cursor move", b"a")
        script.act("cursor move", b"w")
        if mines > 1:
            script.act("flag", b"\r")
            script.act("flag", b"\r")  # and off again
        for _ in range(5):
            script.act("ignored key", b"x")
        for _ in range(3):
            script.act("arrow key (ignored)", b"\x1b[A", quiet=0.2)
        # An arrow split across two reads, well inside the Escape wait.
        offset = len(s.output)
        _, wall = s.send(b"\x1b")
        time.sleep(0.01)
        s.send(b"[B")
        s.settle(quiet=0.2)
        script.actions.append({"name": "arrow key split 10 ms (ignored)", "keys": b"\x1b[B",
                               "wall": wall, "offset": offset, "end": len(s.output)})
        if s.exited is not None:
            raise Failure("an arrow key was read as Escape")
        shown = script.act("open cross", b" ")
        if MINE in shown:
            s.send(b"x")  # the loss waits for a key
            s.wait_exit()
            return None
        script.act("escape (exit)", b"\x1b")
        s.wait_exit()
    finally:
        s.close()
    return script.attribute(trace)


def idle(s, seconds, pid=None):
    """Wake-ups and CPU of the program over `seconds` of no input."""
    before = s.cpu_sample(pid)
    time.sleep(seconds)
    after = s.cpu_sample(pid)
    return idle_between(before, after)


def idle_between(before, after):
    span = after["time"] - before["time"]
    return {
        "seconds": span,
        "voluntary": after["voluntary"] - before["voluntary"],
        "nonvoluntary": after["nonvoluntary"] - before["nonvoluntary"],
        "timeslices": after["timeslices"] - before["timeslices"],
        "cpu_ticks": after["ticks"] - before["ticks"],
        "cpu_ms": (after["on_cpu_ns"] - before["on_cpu_ns"]) / 1e6,
    }


def qolt_to_board(s, height, width, mines):
    """Through the title and the custom entry to the board, without tracing."""
    qolt_through_title(s)
    s.wait_for(MENU)
    s.settle(quiet=0.05)
    s.send(b"4")
    type_board_size(s, height, width, mines)
    s.wait_for(b"#", s.wait_for(PROMPTS[2]))
    s.settle(quiet=0.1)


def qolt_to_a_loss(s):
    """The 23 x 69 board with all but three cells mines, opened until a mine is; returns the
    offset at which the loss began to show."""
    qolt_to_board(s, 23, 69, 1584)
    for _ in range(10):
        offset = len(s.output)
        s.send(b" ")
        s.settle(quiet=0.1)
        if MINE in s.output[offset:]:
            return offset
        s.send(b"d")
        s.settle(quiet=0.05)
    raise Failure("no mine found to lose on")


def qolt_idle(qolt, env, seconds):
    """Every wait of the game: the title pause (a timer), the menu, number entry, play, and the
    waits for a key after a win and after a loss."""
    result = {}
    memory = {}
    s = Session([qolt], env)
    try:
        first = s.wait_for(TITLE_END)
        before = s.cpu_sample()
        s.wait_for(TITLE_END, first + 1)
        result["title pause (2 s timer)"] = idle_between(before, s.cpu_sample())
        s.send(b"x")
        s.wait_for(MENU)
        s.settle(quiet=0.1)
        result["menu"] = idle(s, seconds)
        offset = len(s.output)
        s.send(b"4")
        s.wait_for(PROMPTS[0], offset)
        s.settle(quiet=0.1)
        result["number entry"] = idle(s, seconds)
        type_board_size(s, 23, 69, 200)
        s.wait_for(b"#", s.wait_for(PROMPTS[2]))
        s.settle(quiet=0.1)
        result["play"] = idle(s, seconds)
        memory["23 x 69 board, in play"] = s.memory_kb()
        s.send(b"\x1b")
        s.wait_exit()
    finally:
        s.close()

    # 0 mines: the first Enter wins.
    s = Session([qolt], env)
    try:
        qolt_to_board(s, 2, 2, 0)
        offset = len(s.output)
        s.send(b"\r")
        s.wait_for(b"you win", offset)
        s.settle(quiet=0.1)
        result["after a win (key wait)"] = idle(s, seconds)
        memory["2 x 2 board, after the win"] = s.memory_kb()
        s.send(b"x")
        s.wait_exit()
    finally:
        s.close()

    s = Session([qolt], env)
    try:
        qolt_to_a_loss(s)
        result["after a loss (key wait)"] = idle(s, seconds)
        memory["23 x 69 board, 1584 mines shown"] = s.memory_kb()
        s.send(b"x")
        s.wait_exit()
    finally:
        s.close()
    return result, memory


# The peer -------------------------------------------------------------------------------

PEER_BOARD = [b"-f", b"-h", b"20", b"-w", b"20"]
PEER_SCREEN_END = b"Percentage"


def peer_argv(peer):
    return [peer] + [a.decode() for a in PEER_BOARD]


def peer_actions(peer, env, tmp):
    trace = os.path.join(tmp, "peer.trace")
    s = Session(peer_argv(peer), env, trace_file=trace)
    script = Script(s)
    try:
        s.wait_for(PEER_SCREEN_END)
        s.settle(quiet=0.2)
        for _ in range(8):
            script.act("cursor move", b"l")
        for _ in range(4):
            script.act("cursor move", b"j")
        script.act("cursor move", b"h")
        script.act("cursor move", b"k")
        script.act("flag", b"f")
        script.act("flag", b"f")
        for _ in range(5):
            script.act("ignored key", b"z")
        script.act("quit", b"q")
        s.wait_exit()
    finally:
        s.close()
    return script.attribute(trace)


def peer_idle(peer, env, seconds):
    s = Session(peer_argv(peer), env)
    result = {}
    try:
        s.wait_for(PEER_SCREEN_END)
        s.settle(quiet=0.2)
        result["play, before the first key"] = idle(s, seconds)
        offset = len(s.output)
        s.send(b"l")
        s.wait_for(b"\x1b", offset)
        s.settle(quiet=0.1)
        result["play, clock running"] = idle(s, seconds)
        s.send(b"q")
        s.wait_exit()
    finally:
        s.close()
    return result


# Report ---------------------------------------------------------------------------------

def fmt_action(d):
    if d is None:
        return "-"
    size = (f"{d['bytes_median']:g} bytes" if d["bytes_min"] == d["bytes_max"] else
            f"{d['bytes_min']}-{d['bytes_max']} bytes (median {d['bytes_median']:g})")
    writes = (f"{d['writes_max']}" if d["writes_min"] == d["writes_max"] else
              f"{d['writes_min']}-{d['writes_max']}")
    return f"{size}, {writes} write(s), {d['samples']} sample(s)"


def fmt_idle(d):
    per_second = d["timeslices"] / d["seconds"] if d["seconds"] > 0 else 0.0
    return (f"{d['timeslices']} wake-ups ({per_second:.2f}/s; {d['voluntary']} voluntary, "
            f"{d['nonvoluntary']} involuntary switches), {d['cpu_ticks']} ticks, "
            f"{d['cpu_ms']:.3f} ms on CPU, over {d['seconds']:.2f} s")


SECTIONS = ("actions", "idle", "peer")


def measure_qolt(args, qolt, env, tmp, sections, results):
    if "actions" in sections:
        cross_full = qolt_actions(qolt, env, tmp, 0, 0)
        typical = None
        for attempt in range(20):
            typical = qolt_actions(qolt, env, tmp, args.mines, attempt)
            if typical is not None:
                break
        if typical is None:
            raise Failure("every cell opened held a mine")
        q = {name: summary(typical, name) for name in
             ("cursor move", "flag", "ignored key", "arrow key (ignored)",
              "arrow key split 10 ms (ignored)", "typed digit", "board after the menu")}
        q["open cross, no mines (91 cells)"] = summary(cross_full, "open cross")
        q[f"open cross, {args.mines} mines"] = summary(typical, "open cross")
        q["escape (exit)"] = summary(typical, "escape (exit)")
        results["qolt_actions"] = q
    if "idle" in sections:
        results["qolt_idle"], results["qolt_memory_more"] = qolt_idle(qolt, env, args.idle)


def measure_peer(args, peer, env, tmp, results):
    p = peer_actions(peer, env, tmp)
    results["peer_actions"] = {name: summary(p, name)
                               for name in ("cursor move", "flag", "ignored key")}
    results["peer_idle"] = peer_idle(peer, env, args.idle)


def report(results, show_bytes):
    print(f"qolt: {results['qolt']} (locale {results['locale']}, terminal {COLS} x {ROWS})")
    if "qolt_actions" in results:
        print("Bytes and write() calls per action:")
        for name, d in results["qolt_actions"].items():
            print(f"  {name:34} {fmt_action(d)}")
    if "qolt_idle" in results:
        print("Waiting with no input:")
        for name, d in results["qolt_idle"].items():
            print(f"  {name:34} {fmt_idle(d)}")
        for name, m in results["qolt_memory_more"].items():
            print(f"Peak memory (VmHWM), {name}: {m['VmHWM']} kB")
    if results.get("peer_actions"):
        print(f"\npeer: {' '.join(peer_argv(results['peer']))}")
        for name, d in results["peer_actions"].items():
            print(f"  {name:34} {fmt_action(d)}")
        for name, d in results["peer_idle"].items():
            print(f"  idle, {name:28} {fmt_idle(d)}")
    if show_bytes:
        print("\nBytes of the first and of the largest sample of each action:")
        for who in ("qolt_actions", "peer_actions"):
            for name, d in results.get(who, {}).items():
                if d is None:
                    continue
                print(f"  {who[:-8]} {name}: {d['example'].encode('latin-1')!r}")
                if d["largest"] != d["example"]:
                    print(f"  {who[:-8]} {name} (largest): "
                          f"{d['largest'].encode('latin-1')!r}")


def add_program_arguments(parser, peer_help="the ncurses peer, driven as freesweep"):
    """The options every script here takes: which qolt, which peer, the locale, a JSON file."""
    parser.add_argument("--build", default="build-bench",
                        help="build directory holding qolt (relative to the repository)")
    parser.add_argument("--qolt", help="the qolt executable (instead of the one in --build)")
    parser.add_argument("--peer", default="/usr/games/freesweep", help=peer_help)
    parser.add_argument("--locale", default="C.UTF-8", help="LANG of the programs run")
    parser.add_argument("--json", help="also write every figure to this file")


def programs(args, script, peer_wanted=True):
    """qolt and the peer from the options; the peer None when not wanted or not there."""
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    qolt = args.qolt or os.path.join(repo, args.build, "qolt")
    if not os.access(qolt, os.X_OK):
        sys.exit(f"{script}: no executable {qolt}; build it first")
    peer = (args.peer or None) if peer_wanted else None
    if peer and not os.access(peer, os.X_OK):
        print(f"{script}: no peer at {peer}; measuring qolt alone", file=sys.stderr)
        peer = None
    return qolt, peer


def environment(tmp, locale):
    """What the programs run with; the peer keeps its preferences and times in a home of its
    own under `tmp`."""
    home = os.path.join(tmp, "home")
    os.makedirs(home)
    return {"TERM": "xterm-256color", "LANG": locale, "HOME": home,
            "PATH": "/usr/bin:/bin:/usr/games"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--only", default=",".join(SECTIONS),
                        help="comma-separated sections: " + ", ".join(SECTIONS))
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of each idle sample")
    parser.add_argument("--mines", type=int, default=200,
                        help="mines on the 23 x 69 board of the traced game")
    parser.add_argument("--show-bytes", action="store_true",
                        help="print the bytes of the actions")
    args = parser.parse_args()
    sections = set(args.only.split(","))
    if not sections <= set(SECTIONS):
        parser.error(f"--only takes {', '.join(SECTIONS)}")

    qolt, peer = programs(args, "pty_bench",
                          peer_wanted="peer" in sections)
    if shutil.which("strace") is None and ("actions" in sections or "peer" in sections):
        sys.exit("pty_bench: strace is needed to count write() calls (apt-get install strace)")

    tmp = tempfile.mkdtemp(prefix="qolt-bench-")
    env = environment(tmp, args.locale)
    results = {"qolt": qolt, "peer": peer, "locale": args.locale,
               "date": time.strftime("%Y-%m-%d %H:%M:%S %z")}
    try:
        measure_qolt(args, qolt, env, tmp, sections, results)
        if peer and "peer" in sections:
            measure_peer(args, peer, env, tmp, results)
    except Failure as failure:
        sys.exit(f"pty_bench: {failure}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    report(results, args.show_bytes)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)


if __name__ == "__main__":
    main()
