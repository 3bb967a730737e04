#!/usr/bin/env python3
"""A referee for games between two UCI engines with real clocks.

polyglot passes no increments to a UCI engine, and Debian packages no UCI match runner, so
this script keeps the clocks itself: it sends each engine "position ... moves ..." and
"go wtime W btime B winc I binc I [movestogo M]", times the reply on its own clock, takes
the time off the mover's clock and adds the increment. A move that comes after the clock
has run out loses on time; the script reports every such loss. Stockfish (or
Fairy-Stockfish) judges every move: "go perft 1" lists the legal moves of the position,
and "d" says whether the side to move is in check. Draws by repetition, the fifty-move
rule and bare kings are the referee's own, from the FEN Stockfish prints.

    tools/match/referee.py -e1 build/tessark-uci -e2 /usr/games/sjaakii \\
        -tc 10+0.1 -n 40 -j 3 [-o1 'Skill Level=5'] [-o2 'Hash=16'] [-log FILE]

Time controls: "B+I" (seconds, increment in seconds), "M/B" (M moves in B seconds, the
clock filled again after every M moves of a side) or "st=S" (S seconds a move, "go
movetime"; a reply more than a second late counts as a time loss). Games start from the positions of
-positions (one FEN a line, default tools/match/positions/ab-normal.fen), each played twice with
the colours swapped; engine 1 is White in odd games. The summary gives engine 1's
wins-losses-draws, its score, the Elo difference with its 95% error bar, and every
abnormal end (time loss, illegal move, no reply, crash). Exit status 1 when engine 1 had one.
"""

import argparse
import math
import os
import queue
import shlex
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class Engine:
    """A UCI engine process whose output lines are read by a thread into a queue."""

    def __init__(self, command, options, name=None):
        self.command = command
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.name = name or os.path.basename(shlex.split(command)[0])
        self.send("uci")
        self.wait_for(lambda line: line == "uciok", 30)
        for option in options:
            key, _, value = option.partition("=")
            self.send(f"setoption name {key.strip()} value {value.strip()}")
        self.ready()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def wait_for(self, accept, timeout):
        """The first line that `accept` takes, with the lines before it; None on timeout or exit."""
        end = time.monotonic() + timeout
        seen = []
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None, seen
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None, seen
            if line is None:
                return None, seen
            if accept(line):
                return line, seen
            seen.append(line)

    def ready(self):
        self.send("isready")
        line, _ = self.wait_for(lambda l: l == "readyok", 30)
        return line is not None

    def quit(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Judge:
    """Stockfish as the judge of legality: the legal moves, the check, the FEN."""

    def __init__(self, command):
        self.engine = Engine(command, [])

    def look(self, start, moves):
        e = self.engine
        e.send(f"position {start} moves {' '.join(moves)}" if moves else f"position {start}")
        e.send("go perft 1")
        _, seen = e.wait_for(lambda l: l.startswith("Nodes searched"), 30)
        legal = {l.split(":")[0] for l in seen if ":" in l and not l.startswith("info")}
        e.send("d")
        line, seen = e.wait_for(lambda l: l.startswith("Checkers:"), 30)
        fen = next((l[5:].strip() for l in seen if l.startswith("Fen: ")), "")
        in_check = line is not None and line[len("Checkers:"):].strip() != ""
        return legal, in_check, fen


def bare_kings(fen):
    """No mate is possible: kings alone, or with one minor piece."""
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def parse_control(text):
    if text.startswith("st="):
        return {"base": 0, "inc": 0, "moves": 0, "movetime": float(text[3:]) * 1000}
    if "/" in text:
        moves, base = text.split("/")
        return {"base": float(base) * 1000, "inc": 0, "moves": int(moves), "movetime": 0}
    base, _, inc = text.partition("+")
    return {"base": float(base) * 1000, "inc": float(inc or 0) * 1000, "moves": 0, "movetime": 0}


def play(number, start, tc, white_cmd, black_cmd, white_opts, black_opts, judge_cmd, max_plies, log,
         side_times=None):
    """One game: the result ('1-0', '0-1', '1/2-1/2'), why, and the abnormal end if any."""
    engines = [Engine(white_cmd, white_opts), Engine(black_cmd, black_opts)]
    judge = Judge(judge_cmd)
    clocks = [tc["base"], tc["base"]]
    moves, keys = [], {}
    side0 = 0 if " b " not in start else 1  # the side to move first
    result, reason, fault = "1/2-1/2", "move limit", None
    slowest = [0.0, 0.0]
    least = [tc["base"], tc["base"]]
    for engine in engines:
        engine.send("ucinewgame")
        engine.ready()
    try:
        for ply in range(max_plies):
            side = (side0 + ply) % 2
            legal, in_check, fen = judge.look(start, moves)
            key = " ".join(fen.split()[:4])
            keys[key] = keys.get(key, 0) + 1
            if not legal:
                if in_check:
                    result, reason = ("0-1" if side == 0 else "1-0"), "mate"
                else:
                    result, reason = "1/2-1/2", "stalemate"
                break
            if keys[key] >= 3:
                result, reason = "1/2-1/2", "repetition"
                break
            if len(fen.split()) > 4 and int(fen.split()[4]) >= 100:
                result, reason = "1/2-1/2", "fifty moves"
                break
            if bare_kings(fen):
                result, reason = "1/2-1/2", "bare kings"
                break
            mover = engines[side]
            wtime, btime = int(max(clocks[0], 0)), int(max(clocks[1], 0))
            go = f"go wtime {wtime} btime {btime} winc {int(tc['inc'])} binc {int(tc['inc'])}"
            if tc["movetime"]:
                # A fixed time a move (each engine its own with -tc2): no clock to lose on;
                # a reply later than a second past the time is a fault all the same.
                movetime = tc["movetime"] if side_times is None else side_times[side]
                go = f"go movetime {int(movetime)}"
                clocks[side] = movetime + 1000
            if tc["moves"]:
                made = ply // 2  # the mover's moves so far
                go += f" movestogo {tc['moves'] - made % tc['moves']}"
            mover.send(f"position {start} moves {' '.join(moves)}" if moves else f"position {start}")
            began = time.monotonic()
            mover.send(go)
            line, _ = mover.wait_for(lambda l: l.startswith("bestmove"), clocks[side] / 1000 + 10)
            spent = (time.monotonic() - began) * 1000
            slowest[side] = max(slowest[side], spent)
            if line is None:
                fault = "crash" if mover.proc.poll() is not None else "no reply"
                result, reason = ("0-1" if side == 0 else "1-0"), fault
                break
            clocks[side] -= spent
            least[side] = min(least[side], clocks[side])
            if clocks[side] < 0:
                fault = "time"
                result, reason = ("0-1" if side == 0 else "1-0"), f"time ({-clocks[side]:.0f} ms over)"
                break
            clocks[side] += tc["inc"]
            if tc["movetime"]:
                clocks[side] = 0
            if tc["moves"]:
                made = ply // 2 + 1
                if made % tc["moves"] == 0:
                    clocks[side] += tc["base"]
            move = line.split()[1] if len(line.split()) > 1 else ""
            if move not in legal:
                fault = "illegal"
                result, reason = ("0-1" if side == 0 else "1-0"), f"illegal move {move}"
                break
            moves.append(move)
    finally:
        for engine in engines:
            engine.quit()
        judge.engine.quit()
    if log:
        log.write(f"game {number}: {engines[0].name} - {engines[1].name} {result} ({reason}), {len(moves)} plies, "
                  f"least clock {least[0]:.0f}/{least[1]:.0f} ms, slowest move {slowest[0]:.0f}/{slowest[1]:.0f} ms; "
                  f"{start} moves {' '.join(moves)}\n")
        log.flush()
    return result, reason, fault, least, slowest, len(moves)


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-e1", required=True, help="engine 1's command")
    parser.add_argument("-e2", required=True, help="engine 2's command")
    parser.add_argument("-o1", action="append", default=[], help="an option of engine 1, NAME=VALUE")
    parser.add_argument("-o2", action="append", default=[], help="an option of engine 2, NAME=VALUE")
    parser.add_argument("-tc", default="10+0.1", help="B+I seconds, or M/B")
    parser.add_argument("-tc2", help="engine 2's own time a move, st=S (with -tc st=S)")
    parser.add_argument("-n", type=int, default=2, help="games")
    parser.add_argument("-j", type=int, default=1, help="games at once")
    parser.add_argument("-positions", default=os.path.join(ROOT, "tools/match/positions/ab-normal.fen"))
    parser.add_argument("-first", type=int, default=0, help="the position to start from (0-based)")
    parser.add_argument("-judge", default="/usr/games/stockfish")
    parser.add_argument("-max-plies", type=int, default=400)
    parser.add_argument("-log", help="one line per game")
    args = parser.parse_args()

    tc = parse_control(args.tc)
    tc2 = parse_control(args.tc2) if args.tc2 else None
    if tc2 is not None and not (tc["movetime"] and tc2["movetime"]):
        parser.error("-tc2 is for fixed times a move: both controls st=S")
    with open(args.positions) as f:
        fens = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    log = open(args.log, "a") if args.log else sys.stdout
    jobs = []
    for g in range(args.n):
        fen = fens[(args.first + g // 2) % len(fens)]
        jobs.append((g + 1, f"fen {fen}", g % 2 == 0))
    results = [None] * len(jobs)
    lock = threading.Lock()
    pending = list(range(len(jobs)))

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                k = pending.pop(0)
            number, start, first_white = jobs[k]
            w, b = (args.e1, args.e2) if first_white else (args.e2, args.e1)
            wo, bo = (args.o1, args.o2) if first_white else (args.o2, args.o1)
            times = None
            if tc2 is not None:
                times = [tc["movetime"], tc2["movetime"]] if first_white else [tc2["movetime"], tc["movetime"]]
            outcome = play(number, start, tc, w, b, wo, bo, args.judge, args.max_plies, log, times)
            results[k] = (first_white,) + outcome

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.j))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    wins = losses = draws = 0
    faults = []
    points = []
    least_one = float("inf")
    for k, (first_white, result, reason, fault, least, slowest, plies) in enumerate(results):
        mine = 0 if first_white else 1  # engine 1's colour: 0 White, 1 Black
        if result == "1/2-1/2":
            draws += 1
            points.append(0.5)
        elif (result == "1-0") == (mine == 0):
            wins += 1
            points.append(1.0)
        else:
            losses += 1
            points.append(0.0)
        least_one = min(least_one, least[mine])
        if fault:
            who = "engine 1" if ((result == "0-1") == (mine == 0)) else "engine 2"
            faults.append(f"game {jobs[k][0]}: {who} {reason}")
    n = len(points)
    score = sum(points) / n
    deviation = math.sqrt(sum((p - score) ** 2 for p in points) / n) / math.sqrt(n) if n > 1 else 0
    low, high = elo(score - 1.96 * deviation), elo(score + 1.96 * deviation)
    own = [f for f in faults if ": engine 1 " in f]
    control = args.tc + (f" vs {args.tc2}" if args.tc2 else "")
    summary = (f"{control}: {n} games, engine 1 +{wins} -{losses} ={draws}, score {100 * score:.1f}%, "
               f"Elo {elo(score):+.0f} (95% {low:+.0f} .. {high:+.0f}), engine 1's least clock {least_one:.0f} ms, "
               f"abnormal ends: engine 1 {len(own)}, engine 2 {len(faults) - len(own)}")
    print(summary)
    if log is not sys.stdout:
        log.write(summary + "\n")
    for f in faults:
        print("!!! " + f)
    return 1 if own else 0


if __name__ == "__main__":
    sys.exit(main())
