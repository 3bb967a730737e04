#!/usr/bin/env python3
"""Perft of random positions, counted by the engine and by Fairy-Stockfish, compared.

The positions come from games of random legal moves (the peer's legal moves) from a few start
positions of each variant: the start itself and positions rich in promotions, castling and en
passant. The peer writes each position's FEN; the engine counts it through "setboard" and
"perft". When two counts differ, the position is divided: every root move's count from the
engine (played in force mode, then "perft" one level less) is compared with the peer's, and
the moves that differ, or that the engine refuses, are listed.

Exit status: 0 when every count agrees, 1 on a difference, 2 on a usage error.
"""
import argparse
import random
import re
import subprocess
import sys

START_POSITIONS = {
    'normal': [
        'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
        'r3k2r/pPpp1ppp/8/3Pp3/8/8/PpPP1PPP/R3K2R w KQkq e6 0 1',
        '4k3/1P4P1/8/2pP4/8/8/1p4p1/4K3 w - c6 0 1',
        'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1',
    ],
    'capablanca': [
        'rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1',
        'r4k3r/pPpp1pppPp/10/3Pp5/10/10/PpPP1PPPpP/R4K3R w KQkq e6 0 1',
        '5k4/1P4P3/10/2pP6/10/10/1p4p3/5K4 w - c6 0 1',
        'r4k3r/10/10/2a4c2/2A4C2/10/10/R4K3R w KQkq - 0 1',
    ],
}
PEER_VARIANT = {'normal': 'chess', 'capablanca': 'capablanca'}
MOVE_LINE = re.compile(r'^([a-j]\d+[a-j]\d+[a-z]?): (\d+)$')


class Peer:
    """Fairy-Stockfish over UCI."""

    def __init__(self, program, variant):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.send('uci')
        self.read_until('uciok')
        self.send(f'setoption name UCI_Variant value {PEER_VARIANT[variant]}')
        self.sync()

    def send(self, line):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit('perft-crosscheck: the peer ended unexpectedly')
            lines.append(line.rstrip('\n'))
            if line.startswith(prefix):
                return lines

    def sync(self):
        self.send('isready')
        self.read_until('readyok')

    def divide(self, fen, depth):
        """The total and the count of each root move."""
        self.send(f'position fen {fen}')
        self.send(f'go perft {depth}')
        lines = self.read_until('Nodes searched')
        moves = {m.group(1): int(m.group(2)) for m in map(MOVE_LINE.match, lines) if m}
        return int(lines[-1].split(':')[1]), moves

    def fen_after(self, fen, move):
        self.send(f'position fen {fen} moves {move}')
        self.send('d')
        fen_line = self.read_until('Fen:')[-1]
        self.sync()
        return fen_line[len('Fen:'):].strip()

    def close(self):
        self.send('quit')
        self.process.wait()


def engine_lines(engine, variant, commands):
    """Runs the engine on the commands (after "new" and the variant) and returns its output."""
    text = 'new\n' + (f'variant {variant}\n' if variant != 'normal' else '')
    text += ''.join(c + '\n' for c in commands) + 'quit\n'
    result = subprocess.run([engine], input=text, capture_output=True, text=True, timeout=3600)
    return [line for line in result.stdout.split('\n') if line.strip()]


def report_divide(engine, variant, fen, depth, peer_moves):
    for move, expected in sorted(peer_moves.items()):
        lines = engine_lines(engine, variant, [f'setboard {fen}', 'force', move, f'perft {depth - 1}'])
        got = lines[-1] if lines else '(no output)'
        if lines and lines[0].startswith('Illegal move'):
            print(f'    {move}: refused by the engine ({lines[0]}), peer counts {expected}')
        elif got != str(expected):
            print(f'    {move}: engine {got}, peer {expected}')
    listed = set(peer_moves)
    lines = engine_lines(engine, variant, [f'setboard {fen}', 'perft 1'])
    print(f'    the peer lists {len(listed)} legal moves; the engine counts {lines[-1] if lines else "?"}')


def check_variant(args, variant, rng):
    peer = Peer(args.peer, variant)
    checked = differences = 0
    for _ in range(args.games):
        fen = rng.choice(START_POSITIONS[variant])
        fens = []
        for _ in range(args.plies):
            _, moves = peer.divide(fen, 1)
            if not moves:
                break
            fens.append(fen)
            fen = peer.fen_after(fen, rng.choice(sorted(moves)))
        counts = engine_lines(args.engine, variant,
                              [c for f in fens for c in (f'setboard {f}', f'perft {args.depth}')])
        if len(counts) != len(fens):
            print(f'{variant}: the engine answered {len(counts)} lines to {len(fens)} positions')
            differences += 1
            continue
        for position, count in zip(fens, counts):
            expected, peer_moves = peer.divide(position, args.depth)
            checked += 1
            if count != str(expected):
                differences += 1
                print(f'{variant}: {position}: engine {count}, peer {expected}')
                report_divide(args.engine, variant, position, args.depth, peer_moves)
    peer.close()
    print(f'{variant}: {checked} positions at depth {args.depth}, {differences} differences')
    return differences


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('-e', '--engine', default='build/tessark')
    parser.add_argument('-p', '--peer', default='/usr/games/fairy-stockfish')
    parser.add_argument('-v', '--variant', choices=['normal', 'capablanca', 'both'], default='both')
    parser.add_argument('-g', '--games', type=int, default=10, help='random games per variant')
    parser.add_argument('-n', '--plies', type=int, default=60, help='plies per game at most')
    parser.add_argument('-d', '--depth', type=int, default=3)
    parser.add_argument('-s', '--seed', type=int, default=1)
    args = parser.parse_args()
    if args.depth < 1 or args.games < 0 or args.plies < 0:
        parser.error('depth must be at least 1, games and plies at least 0')
    rng = random.Random(args.seed)
    variants = ['normal', 'capablanca'] if args.variant == 'both' else [args.variant]
    differences = sum(check_variant(args, v, rng) for v in variants)
    return 1 if differences else 0


if __name__ == '__main__':
    sys.exit(main())
