#!/usr/bin/env python3
"""Times two short commands in turn (A B, B A, A B, ...) and writes their figures as JSON: the
median wall time of each, and the median of the pairs' ratios A/B. Runs of a few milliseconds on a
shared machine drift by more than the difference looked for; a ratio taken pair by pair does not.

    paired.py OUT.json RUNS NAME_A NAME_B -- COMMAND_A... -- COMMAND_B...

Each command is started directly (no shell), its output thrown away; a few runs of each before
the counted ones are not counted.
"""
import json
import os
import statistics
import sys
import time

WARMUP = 3


def run(command, devnull):
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                       (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"paired.py: {command[0]} failed ({os.waitstatus_to_exitcode(status)})")
    return seconds


def main():
    out, runs, name_a, name_b = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rest = sys.argv[5:]
    if rest[:1] != ["--"] or "--" not in rest[1:]:
        sys.exit(__doc__)
    cut = rest.index("--", 1)
    a, b = rest[1:cut], rest[cut + 1:]
    devnull = os.open(os.devnull, os.O_WRONLY)
    for _ in range(WARMUP):
        run(a, devnull)
        run(b, devnull)
    times_a, times_b = [], []
    for i in range(runs):
        if i % 2 == 0:
            times_a.append(run(a, devnull))
            times_b.append(run(b, devnull))
        else:
            times_b.append(run(b, devnull))
            times_a.append(run(a, devnull))
    ratios = [x / y for x, y in zip(times_a, times_b)]
    with open(out, "w") as f:
        json.dump({name_a: statistics.median(times_a), name_b: statistics.median(times_b),
                   "ratio": statistics.median(ratios), "pairs": runs}, f)


if __name__ == "__main__":
    main()
