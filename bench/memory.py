#!/usr/bin/python3
"""Measures what memory the real qolt costs, read per mapping from /proc/PID/smaps in an
80 x 25 pseudo-terminal: on the title, and on the largest board with every mine shown. The
same figures are taken for an ncurses peer on its board.

The game's own memory is every private dirty page (its heap, stack, data and the pages of the
libraries it wrote to) plus the private clean pages of its executable. The clean pages of a
shared library count as shared, even when this machine has no other process mapping them: on
a desktop, every C++ program shares them. Pss and resident memory are reported beside it.

    python3 bench/memory.py --build build-bench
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_bench import (MINE, PEER_SCREEN_END, TITLE_END, Failure, Session,  # noqa: E402
                       add_program_arguments, environment, peer_argv, programs, qolt_to_a_loss)

FIELDS = ("Rss", "Pss", "Private_Clean", "Private_Dirty")


def smaps(pid):
    """{mapping name: {field: kB}} summed over the mappings of each file; anonymous mappings
    are named by the kernel's label ([heap], [stack]) or "anonymous"."""
    mappings = {}
    current = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 5)
            if "-" in head[0] and len(head) >= 5 and ":" not in head[0]:
                name = head[5].strip() if len(head) == 6 else "anonymous"
                current = mappings.setdefault(name, dict.fromkeys(FIELDS, 0))
            elif head[0].rstrip(":") in FIELDS and current is not None:
                current[head[0].rstrip(":")] += int(head[1])
    return mappings


def memory(pid, executable):
    """The game's own memory and the totals beside it, in kB."""
    maps = smaps(pid)
    own_file = os.path.realpath(executable)
    private_dirty = sum(m["Private_Dirty"] for m in maps.values())
    own_clean = sum(m["Private_Clean"] for name, m in maps.items() if name == own_file)
    with open(f"/proc/{pid}/status") as f:
        status = dict(line.split(":", 1) for line in f)
    return {
        "own": private_dirty + own_clean,
        "private_dirty": private_dirty,
        "own_private_clean": own_clean,
        "pss": sum(m["Pss"] for m in maps.values()),
        "rss": sum(m["Rss"] for m in maps.values()),
        "VmHWM": int(status["VmHWM"].split()[0]),
        "mappings": maps,
    }


def mines_shown(data):
    """The mines in the bytes of a loss: each "@", and the repeats (CSI n b) that follow one."""
    repeats = sum(int(n or b"1") for n in re.findall(rb"@\x1b\[(\d*)b", data))
    return data.count(MINE) + repeats


def qolt_title_and_loss(qolt, env):
    """One run: memory on the first title, then on the 23 x 69 board with 1584 mines once a
    mine has been opened and every mine is shown."""
    s = Session([qolt], env)
    try:
        s.wait_for(TITLE_END)
        s.settle(quiet=0.1)
        title = memory(s.pid, qolt)
        offset = qolt_to_a_loss(s)
        shown = mines_shown(bytes(s.output[offset:]))
        if shown < 1584:
            raise Failure(f"the loss showed {shown} mines, not 1584")
        loss = memory(s.pid, qolt)
        s.send(b"x")  # the loss waits for a key
        s.wait_exit()
        return title, loss
    finally:
        s.close()


def peer_board(peer, env):
    s = Session(peer_argv(peer), env)
    try:
        s.wait_for(PEER_SCREEN_END)
        s.settle(quiet=0.2)
        result = memory(s.pid, peer)
        s.send(b"q")
        s.wait_exit()
        return result
    finally:
        s.close()


KEYS = ("own", "private_dirty", "own_private_clean", "pss", "rss", "VmHWM")


def medians(samples):
    return {k: statistics.median(m[k] for m in samples) for k in KEYS} | {
        "own_range": [min(m["own"] for m in samples), max(m["own"] for m in samples)],
        "runs": len(samples)}


def print_row(name, m):
    low, high = m["own_range"]
    print(f"{name:<44} {m['own']:>7g} ({low:g}-{high:g}) {m['private_dirty']:>7g} "
          f"{m['own_private_clean']:>7g} {m['pss']:>7g} {m['rss']:>7g} {m['VmHWM']:>7g}")


def print_mappings(name, sample):
    print(f"\n{name}, per mapping (kB):")
    print(f"  {'mapping':<52} {'Rss':>6} {'Pss':>6} {'P.clean':>7} {'P.dirty':>7}")
    rows = sorted(sample["mappings"].items(), key=lambda item: -item[1]["Rss"])
    for mapping, m in rows:
        if m["Rss"]:
            print(f"  {mapping[-52:]:<52} {m['Rss']:>6} {m['Pss']:>6} {m['Private_Clean']:>7} "
                  f"{m['Private_Dirty']:>7}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser, "the ncurses peer, driven as freesweep; '' for none")
    parser.add_argument("--runs", type=int, default=10, help="runs of each program")
    parser.add_argument("--limit", type=float,
                        help="fail when the median of qolt's own memory is above this (kB)")
    parser.add_argument("--mappings", action="store_true",
                        help="also print every mapping of the last run")
    args = parser.parse_args()
    qolt, peer = programs(args, "memory")

    # Pages of a file written moments ago, by the build, count as dirty until they reach the
    # disk, and would be taken for the game's own.
    for program in filter(None, (qolt, peer)):
        with open(program, "rb") as f:
            os.fsync(f.fileno())

    tmp = tempfile.mkdtemp(prefix="qolt-memory-")
    env = environment(tmp, args.locale)
    try:
        runs = [qolt_title_and_loss(qolt, env) for _ in range(args.runs)]
        peers = [peer_board(peer, env) for _ in range(args.runs)] if peer else []
    except Failure as failure:
        sys.exit(f"memory: {failure}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    results = {"qolt": qolt, "peer": peer, "locale": args.locale,
               "date": time.strftime("%Y-%m-%d %H:%M:%S %z"),
               "qolt_title": medians([t for t, _ in runs]),
               "qolt_loss": medians([lost for _, lost in runs])}
    if peers:
        results["peer_board"] = medians(peers)

    print(f"kB, medians of {args.runs} runs; own = private dirty + private clean of the "
          "executable")
    print(f"{'':<44} {'own (range)':>19} {'p.dirty':>7} {'p.clean':>7} {'Pss':>7} {'Rss':>7} "
          f"{'VmHWM':>7}")
    print_row("qolt, title", results["qolt_title"])
    print_row("qolt, 23 x 69 board, 1584 mines shown", results["qolt_loss"])
    if peers:
        print_row(f"{os.path.basename(peer)}, 20 x 20 board", results["peer_board"])
    if args.mappings:
        print_mappings("qolt, title", runs[-1][0])
        print_mappings("qolt, 23 x 69 board, 1584 mines shown", runs[-1][1])
        if peers:
            print_mappings(os.path.basename(peer), peers[-1])
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results | {"qolt_runs": runs, "peer_runs": peers}, f, indent=2)
    if args.limit is not None:
        worst = max(results["qolt_title"]["own"], results["qolt_loss"]["own"])
        if worst > args.limit:
            sys.exit(f"memory: qolt's own memory is {worst:g} kB, above {args.limit:g} kB")


if __name__ == "__main__":
    main()
