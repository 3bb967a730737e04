#!/usr/bin/env python3
"""Checks tessark-uci the way an OpenBench client does.

The client builds an engine with "make EXE=NAME" in the engine's folder, runs "NAME bench"
and reads its output from the last line up: every character that is neither a letter nor
a digit becomes a blank, and the first line that matches gives the node count (the bench
signature, which must be the same on every machine) and the first that matches gives the
speed:

    nodes:  (\\d+\\s+nodes)|(nodes\\s+\\d+)|(nodes searched\\s+\\d+)
    speed:  (\\d+\\s+nps)|(nps\\s+\\d+)|(nodes second\\s+\\d+)

    tools/check/openbench.py [--make] [--expect N] [BINARY]

BINARY defaults to build/tessark-uci; with --make it is built first by "make EXE=..." into
a temporary folder, as the client does. --expect N checks the node count against N (the
"Bench:" figure of bench/search-bench); without it, two runs must agree. The bench must end
within 60 seconds. Exit status 0 when all holds, 1 otherwise.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NODES = re.compile(r"(\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+)", re.IGNORECASE)
SPEED = re.compile(r"(\d+\s+nps)|(nps\s+\d+)|(nodes second\s+\d+)", re.IGNORECASE)


def parse(output):
    """The node count and speed as the client reads them, or None for what it cannot find."""
    nodes = speed = None
    for line in reversed(output.strip().splitlines()):
        line = re.sub(r"[^a-zA-Z0-9 ]+", " ", line)
        found_nodes, found_speed = NODES.search(line), SPEED.search(line)
        if found_nodes and nodes is None:
            nodes = int(re.sub(r"[^0-9]", "", found_nodes.group()))
        if found_speed and speed is None:
            speed = int(re.sub(r"[^0-9]", "", found_speed.group()))
    return nodes, speed


def bench(binary):
    start = time.monotonic()
    run = subprocess.run([binary, "bench"], capture_output=True, text=True, timeout=60)
    seconds = time.monotonic() - start
    if run.returncode != 0:
        sys.exit(f"openbench: {binary} bench ended with status {run.returncode}")
    return run.stdout, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "tessark-uci"))
    parser.add_argument("--make", action="store_true", help="build it with make EXE=... first")
    parser.add_argument("--expect", type=int, help="the node count it must print")
    args = parser.parse_args()

    binary = args.binary
    if args.make:
        folder = tempfile.mkdtemp(prefix="openbench-")
        binary = os.path.join(folder, "Tessark-check")
        build = subprocess.run(["make", f"EXE={binary}", f"BUILD={folder}/build"], cwd=ROOT, capture_output=True,
                               text=True)
        if build.returncode != 0:
            sys.exit(f"openbench: make EXE={binary} failed:\n{build.stdout[-2000:]}{build.stderr[-2000:]}")
        print(f"make EXE={binary}: built")

    output, seconds = bench(binary)
    nodes, speed = parse(output)
    print(output.strip().splitlines()[-1])
    print(f"OpenBench reads: bench {nodes}, nps {speed}, in {seconds:.1f} s")
    ok = nodes is not None and speed is not None and speed > 0 and seconds < 60
    if args.expect is not None:
        ok = ok and nodes == args.expect
    else:
        again, _ = bench(binary)
        ok = ok and parse(again)[0] == nodes
    print("openbench: " + ("all holds" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
