#!/usr/bin/env python3
"""Makes the start positions of tools/match/ab-match.sh: ab-normal.fen and ab-capablanca.fen.

    tools/match/positions/make-ab-positions.py [--engine build/tessark] [--count 50] [--core 14]

Orthodox positions come from a list of common opening lines; Capablanca positions from short
random sequences of developing moves (fixed seed, so the same file comes out each time).
Every candidate is played by the engine from the start position in force mode (an "Illegal
move" answer drops it), its FEN is set up with setboard and must give the same perft(3)
as the moves played (so the FEN's castling rights and en-passant square are right), and a
one-second think from it must score within --margin centipawns of zero. The first --count
distinct positions that pass are written, one FEN a line.
"""
import argparse
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Common orthodox opening lines, 4 to 10 plies, in coordinate notation.
NORMAL_LINES = """
e2e4 e7e5 g1f3 b8c6 f1b5 a7a6
e2e4 e7e5 g1f3 b8c6 f1c4 f8c5
e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4
e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4
e2e4 e7e5 b1c3 g8f6 g2g3
e2e4 e7e5 g1f3 b8c6 b1c3 g8f6
e2e4 e7e5 g1f3 d7d6 d2d4 g8f6
e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3
e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6
e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 a7a6
e2e4 c7c5 b1c3 b8c6 g2g3 g7g6
e2e4 c7c5 c2c3 g8f6 e4e5 f6d5
e2e4 e7e6 d2d4 d7d5 b1c3 g8f6
e2e4 e7e6 d2d4 d7d5 e4e5 c7c5
e2e4 e7e6 d2d4 d7d5 b1d2 c7c5
e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5
e2e4 c7c6 d2d4 d7d5 e4e5 c8f5
e2e4 d7d6 d2d4 g8f6 b1c3 g7g6
e2e4 g7g6 d2d4 f8g7 b1c3 d7d6
e2e4 d7d5 e4d5 d8d5 b1c3 d5a5
e2e4 g8f6 e4e5 f6d5 d2d4 d7d6
d2d4 d7d5 c2c4 e7e6 b1c3 g8f6
d2d4 d7d5 c2c4 c7c6 g1f3 g8f6
d2d4 d7d5 c2c4 d5c4 g1f3 g8f6
d2d4 g8f6 c2c4 e7e6 b1c3 f8b4
d2d4 g8f6 c2c4 e7e6 g1f3 b7b6
d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6
d2d4 g8f6 c2c4 g7g6 b1c3 d7d5
d2d4 g8f6 c2c4 c7c5 d4d5 e7e6
d2d4 g8f6 c2c4 c7c5 d4d5 b7b5
d2d4 f7f5 g2g3 g8f6 f1g2 e7e6
d2d4 g8f6 g1f3 e7e6 c1g5 c7c5
d2d4 d7d5 g1f3 g8f6 c1f4 e7e6
d2d4 g8f6 c2c4 e7e6 g2g3 d7d5 f1g2 f8e7
c2c4 e7e5 b1c3 g8f6 g1f3 b8c6
c2c4 c7c5 b1c3 b8c6 g2g3 g7g6
c2c4 g8f6 b1c3 e7e6 e2e4 d7d5
g1f3 d7d5 g2g3 g8f6 f1g2 e7e6
g1f3 g8f6 c2c4 b7b6 g2g3 c8b7
e2e4 e7e5 g1f3 b8c6 f1b5 g8f6
e2e4 c7c5 g1f3 d7d6 f1b5 c8d7
e2e4 e7e5 g1f3 b8c6 f1c4 g8f6
d2d4 d7d5 c2c4 e7e6 b1c3 c7c5
d2d4 g8f6 c2c4 e7e6 g1f3 d7d5 b1c3 f8e7
e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6
e2e4 c7c5 g1f3 g7g6 d2d4 c5d4 f3d4 b8c6
b2b3 e7e5 c1b2 b8c6 e2e3 g8f6
d2d4 d7d5 c1f4 g8f6 e2e3 c7c5
c2c4 e7e6 b1c3 d7d5 d2d4 f8e7
g2g3 d7d5 f1g2 g8f6 g1f3 c7c6
e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f1c4 g8f6
d2d4 g8f6 c2c4 e7e6 g1f3 c7c5 d4d5 e6d5 c4d5 d7d6
e2e4 b7b6 d2d4 c8b7 b1d2 e7e6
e2e4 c7c6 c2c4 d7d5 e4d5 c6d5
d2d4 e7e6 c2c4 f8b4 c1d2 d8e7
e2e4 e7e5 g1f3 b8c6 c2c3 g8f6
c2c4 g8f6 g2g3 e7e6 f1g2 d7d5
e2e4 c7c5 g1f3 b8c6 f1b5 g7g6
d2d4 g8f6 c2c4 d7d6 b1c3 e7e5
e2e4 e7e6 d2d3 d7d5 b1d2 g8f6
""".strip().splitlines()


def capablanca_candidates(rng, count):
    """Random short sequences of developing moves from the Capablanca start (many illegal
    ones among them: the engine drops those)."""
    def mirror(move):
        return "".join(c if c.isalpha() else str(9 - int(c)) for c in move)

    pawns = []
    for f in "abcdefghij":
        pawns.append(f + "2" + f + "3")
        if f in "cdefgh":
            pawns += [f + "2" + f + "4"] * 2
    pieces = ["b1c3", "b1c3", "b1a3", "b1d2", "i1h3", "i1h3", "i1j3", "i1g2",
              "c1b3", "c1d3", "c1e2", "h1g3", "h1i3", "h1f2",
              "d1e2", "d1f3", "d1c2", "d1b3", "g1f2", "g1e3", "g1h2", "g1i3", "e1d2", "e1f2", "e1e2"]
    white = pawns + pieces
    black = [mirror(m) for m in white]
    for _ in range(count):
        plies = rng.choice([4, 6, 6])
        yield [rng.choice(white if i % 2 == 0 else black) for i in range(plies)]


class Board:
    """Just enough of a board to write the FEN after a line of coordinate moves; the
    engine checks legality."""

    def __init__(self, width):
        self.width = width
        back = "rnbqkbnr" if width == 8 else "rnabqkbcnr"
        self.sq = {}
        for i, p in enumerate(back):
            f = chr(97 + i)
            self.sq[f + "1"], self.sq[f + "2"] = p.upper(), "P"
            self.sq[f + "8"], self.sq[f + "7"] = p, "p"
        self.king_file = "e" if width == 8 else "f"
        self.rook_files = ("a", "h" if width == 8 else "j")
        self.castling = "KQkq"
        self.white = True
        self.ep = "-"
        self.halfmove = 0
        self.fullmove = 1

    def play(self, move):
        frm, to = move[:2], move[2:4]
        piece = self.sq.pop(frm)
        captured = self.sq.get(to)
        self.ep = "-"
        if piece.upper() == "K" and abs(ord(to[0]) - ord(frm[0])) >= 2:  # castling: rook jumps over
            kingside = to[0] > frm[0]
            rook_from = (self.rook_files[1] if kingside else self.rook_files[0]) + frm[1]
            rook_to = chr(ord(to[0]) - 1 if kingside else ord(to[0]) + 1) + frm[1]
            self.sq[rook_to] = self.sq.pop(rook_from)
        if piece.upper() == "P" and abs(int(to[1]) - int(frm[1])) == 2:
            mid = frm[0] + str((int(to[1]) + int(frm[1])) // 2)
            enemy = "p" if piece == "P" else "P"
            near = [chr(ord(to[0]) + d) + to[1] for d in (-1, 1)]
            if any(self.sq.get(s) == enemy for s in near):
                self.ep = mid
        self.sq[to] = piece
        for home, right in ((self.king_file + "1", "KQ"), (self.king_file + "8", "kq"),
                            (self.rook_files[0] + "1", "Q"), (self.rook_files[1] + "1", "K"),
                            (self.rook_files[0] + "8", "q"), (self.rook_files[1] + "8", "k")):
            if home in (frm, to):
                self.castling = "".join(c for c in self.castling if c not in right)
        self.halfmove = 0 if piece.upper() == "P" or captured else self.halfmove + 1
        if not self.white:
            self.fullmove += 1
        self.white = not self.white

    def fen(self):
        rows = []
        for rank in range(8, 0, -1):
            row, empty = "", 0
            for f in range(self.width):
                p = self.sq.get(chr(97 + f) + str(rank))
                if p is None:
                    empty += 1
                    continue
                if empty:
                    row += str(empty)
                    empty = 0
                row += p
            rows.append(row + (str(empty) if empty else ""))
        return "%s %s %s %s %d %d" % ("/".join(rows), "w" if self.white else "b", self.castling or "-",
                                      self.ep, self.halfmove, self.fullmove)


def talk(engine, core, commands, timeout=30, wait_for=None):
    """The engine's output lines for COMMANDS. With WAIT_FOR, "quit" is sent only once a line
    starting with it came (the engine stops a think at new input)."""
    pin = ["taskset", "-c", str(core)] if core is not None else []
    if wait_for is None:
        done = subprocess.run(pin + [engine], input="\n".join(commands) + "\nquit\n", capture_output=True,
                              text=True, timeout=timeout)
        return done.stdout.splitlines()
    proc = subprocess.Popen(pin + [engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write("\n".join(commands) + "\n")
    proc.stdin.flush()
    lines = []
    for line in proc.stdout:
        lines.append(line.rstrip("\n"))
        if line.startswith(wait_for):
            break
    proc.stdin.write("quit\n")
    proc.stdin.close()
    proc.wait(timeout=timeout)
    return lines


def check(engine, core, variant, moves, margin):
    """The FEN after MOVES, or None with the reason it was dropped."""
    board = Board(10 if variant == "capablanca" else 8)
    for m in moves:
        if m[:2] not in board.sq:
            return None, "no piece on " + m[:2]
        board.play(m)
    fen = board.fen()
    head = ["xboard", "new"] + (["variant capablanca"] if variant == "capablanca" else []) + ["force"]
    played = talk(engine, core, head + moves + ["perft 3"])
    if any("Illegal" in line for line in played):
        return None, "illegal: " + " ".join(line for line in played if "Illegal" in line)
    setup = talk(engine, core, head + ["setboard " + fen, "perft 3"])
    if any("Illegal" in line or "tellusererror" in line for line in setup):
        return None, "setboard refused " + fen
    if played[-1:] != setup[-1:]:
        return None, "perft(3) differs: moves %s, setboard %s (%s)" % (played[-1:], setup[-1:], fen)
    think = talk(engine, core, head + ["setboard " + fen, "st 1", "post", "go"], wait_for="move ")
    lines = [line.split() for line in think if line[:1] == " " and len(line.split()) > 4]
    if not lines:
        return None, "no thinking line"
    score = int(lines[-1][1])
    if abs(score) > margin:
        return None, "score %d" % score
    return fen, "score %d" % score


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--engine", default=os.path.join(root, "build", "tessark"))
    ap.add_argument("--count", type=int, default=50)
    ap.add_argument("--margin", type=int, default=50, help="largest |score| kept, centipawns")
    ap.add_argument("--core", type=int, default=14, help="core for the engine (taskset); -1: not pinned")
    ap.add_argument("--seed", type=int, default=15)
    args = ap.parse_args()
    core = None if args.core < 0 else args.core
    rng = random.Random(args.seed)
    for variant, candidates in (("normal", (line.split() for line in NORMAL_LINES)),
                                ("capablanca", capablanca_candidates(rng, 2000))):
        kept, seen = [], set()
        for moves in candidates:
            fen, why = check(args.engine, core, variant, moves, args.margin)
            if fen is None:
                if variant == "normal":
                    print("%s: dropped %s: %s" % (variant, " ".join(moves), why), file=sys.stderr)
                continue
            key = " ".join(fen.split()[:4])
            if key in seen:
                continue
            seen.add(key)
            kept.append(fen)
            print("%s %2d: %s  (%s; %s)" % (variant, len(kept), fen, " ".join(moves), why), file=sys.stderr)
            if len(kept) == args.count:
                break
        if len(kept) < args.count:
            sys.exit("%s: only %d positions passed" % (variant, len(kept)))
        with open(os.path.join(HERE, "ab-%s.fen" % variant), "w") as out:
            out.write("\n".join(kept) + "\n")


if __name__ == "__main__":
    main()
