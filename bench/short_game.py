#!/usr/bin/python3
"""The bytes of one whole short game on an 80 x 25 pseudo-terminal, step by step: qolt's title
twice, its menu, the 10 x 10 board, ten moves, an opening and Escape; and the same steps of the
ncurses peer's own (its first screen, ten moves, an opening, quitting) in the same run. The mines
are laid from a fixed time of day (libfaketime), so that the opened cell is the one that
bench/floor_report.cpp plays beside its floor model.

    python3 bench/short_game.py --build build-bench [--term xterm-256color] [--seconds 1]
"""

import argparse
import glob
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402  (the pty driver lives beside this script)

QOLT_MOVES = b"dddsssawds"
PEER_MOVES = b"llljjjhklj"


def step(s, steps, name, keys, until=None, quiet=0.15):
    offset = len(s.output)
    if keys:
        s.send(keys)
    if until is not None:
        s.wait_for(until, offset)
    s.settle(quiet=quiet)
    steps.append((name, len(s.output) - offset))


def qolt_game(qolt, env):
    s = pty_bench.Session([qolt], env)
    steps = []
    try:
        step(s, steps, "first title", b"", until=pty_bench.TITLE_END, quiet=0.05)
        step(s, steps, "second title", b"x", until=pty_bench.TITLE_END, quiet=0.05)
        step(s, steps, "menu", b"x", until=pty_bench.MENU)
        step(s, steps, "10 x 10 board", b"1")
        for key in QOLT_MOVES:
            step(s, steps, "move " + chr(key), bytes([key]))
        step(s, steps, "opening", b" ")
        if pty_bench.MINE in bytes(s.output[-200:]):
            raise pty_bench.Failure("the opened cell held a mine: choose other --seconds")
        offset = len(s.output)
        s.send(b"\x1b")
        s.wait_exit()
        s.settle(quiet=0.05)
        steps.append(("Escape", len(s.output) - offset))
    finally:
        s.close()
    return steps


def peer_game(peer, env):
    s = pty_bench.Session([peer, "-f", "-h", "10", "-w", "10"], env)
    steps = []
    try:
        step(s, steps, "first screen", b"", until=pty_bench.PEER_SCREEN_END, quiet=0.2)
        for key in PEER_MOVES:
            step(s, steps, "move " + chr(key), bytes([key]))
        step(s, steps, "opening", b" ")
        offset = len(s.output)
        s.send(b"q")
        s.wait_exit()
        s.settle(quiet=0.05)
        steps.append(("quit", len(s.output) - offset))
    finally:
        s.close()
    return steps


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--qolt", help="the qolt executable (instead of the one in --build)")
    parser.add_argument("--peer", default="/usr/games/freesweep")
    parser.add_argument("--term", default="xterm-256color", help="TERM of both programs")
    parser.add_argument("--seconds", type=int, default=1,
                        help="the time of day, in seconds since midnight, that lays the mines")
    args = parser.parse_args()
    qolt = args.qolt or os.path.join(os.path.dirname(here), args.build, "qolt")
    faketime = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not faketime:
        sys.exit("short_game: libfaketime not found (Debian's faketime)")
    tmp = tempfile.mkdtemp(prefix="qolt-short-")
    home = os.path.join(tmp, "home")
    os.makedirs(home)
    h, m, sec = args.seconds // 3600, args.seconds // 60 % 60, args.seconds % 60
    env = {"TERM": args.term, "LANG": "C.UTF-8", "HOME": home, "TZ": "UTC",
           "PATH": "/usr/bin:/bin:/usr/games", "LD_PRELOAD": faketime[0],
           "FAKETIME": f"@2026-01-01 {h:02d}:{m:02d}:{sec:02d}",
           "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
    try:
        games = [("qolt", qolt_game(qolt, env))]
        if os.access(args.peer, os.X_OK):
            games.append(("peer", peer_game(args.peer, dict(env, LD_PRELOAD=""))))
    except pty_bench.Failure as failure:
        sys.exit(f"short_game: {failure}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"TERM={args.term}, mines from {args.seconds} s after midnight")
    for name, steps in games:
        print(f"\n{name}")
        for what, size in steps:
            print(f"  {what:<14} {size:6d}")
        total = sum(size for _, size in steps)
        print(f"  {'whole game':<14} {total:6d}  ({total * 10 / 9600:.2f} s at 9,600 baud)")


if __name__ == "__main__":
    main()
