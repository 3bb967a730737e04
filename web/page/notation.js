// The game record: algebraic notation, FEN and PGN on both boards. The engine tells the page
// the legal moves and how each position stands; what is here turns those into the notation
// people read (e4, Nxf3+, O-O, b8=A, Cg3#), tracks the FEN fields the engine does not report
// (castling rights, the en-passant square, the move counters), and reads and writes PGN.
// A small attack test serves where no engine answer is at hand: the check sign in a
// principal variation and the set-up checks (a king in check that is not to move).
//
// Boards are strings of W x 8 letters, rank 8 first, '.' for an empty square (the engine's
// state.board); squares are indices into them (file + W * row, row 0 the eighth rank).
'use strict';

const Notation = (() => {
  const STARTS = {
    normal: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    capablanca: 'rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1',
  };

  const fileLetter = (f) => String.fromCharCode(97 + f);
  const squareName = (sq, W) => fileLetter(sq % W) + (8 - Math.floor(sq / W));
  function squareIndex(name, W) {
    const m = /^([a-j])([1-8])$/.exec(name);
    if (!m) return -1;
    const file = m[1].charCodeAt(0) - 97;
    return file < W ? file + W * (8 - Number(m[2])) : -1;
  }
  const isWhite = (letter) => letter !== '.' && letter === letter.toUpperCase();

  // A move text of the engine (e2e4, b7b8c, f1i1) as {from, to, promotion}.
  function parseMove(text, W) {
    const m = /^([a-j][1-8])([a-j][1-8])([qcarbn]?)$/.exec(text);
    if (!m) return null;
    return { from: squareIndex(m[1], W), to: squareIndex(m[2], W), promotion: m[3] };
  }

  // ---- FEN
  // {width, board, turn, castling, ep, halfmove, fullmove} of a FEN text, or null when its
  // placement is no board of 8 ranks of 8 or 10 squares.
  function parseFen(text) {
    const fields = text.trim().split(/\s+/);
    const ranks = (fields[0] || '').split('/');
    if (ranks.length !== 8) return null;
    let width = 0;
    let board = '';
    for (const rank of ranks) {
      let row = '';
      for (const m of rank.matchAll(/(\d+)|([pnbrqkacPNBRQKAC])|(.)/g)) {
        if (m[3]) return null;
        row += m[1] ? '.'.repeat(Number(m[1])) : m[2];
      }
      if (width === 0) width = row.length;
      if (row.length !== width) return null;
      board += row;
    }
    if (width !== 8 && width !== 10) return null;
    return {
      width, board,
      turn: fields[1] === 'b' ? 'b' : 'w',
      castling: fields[2] && fields[2] !== '-' ? fields[2] : '',
      ep: fields[3] && fields[3] !== '-' ? fields[3] : '-',
      halfmove: Math.max(0, parseInt(fields[4], 10) || 0),
      fullmove: Math.max(1, parseInt(fields[5], 10) || 1),
    };
  }

  function placement(board, W) {
    const ranks = [];
    for (let r = 0; r < 8; ++r) {
      let text = '';
      let empty = 0;
      for (const c of board.slice(r * W, r * W + W)) {
        if (c === '.') {
          ++empty;
          continue;
        }
        if (empty) text += empty;
        empty = 0;
        text += c;
      }
      if (empty) text += empty;
      ranks.push(text);
    }
    return ranks.join('/');
  }

  const fen = (p) => `${placement(p.board, p.width)} ${p.turn} ${p.castling || '-'} ${p.ep} ${p.halfmove} ${p.fullmove}`;

  // ---- attacks
  const KNIGHT = [[1, 2], [2, 1], [2, -1], [1, -2], [-1, -2], [-2, -1], [-2, 1], [-1, 2]];
  const KING = [[1, 0], [1, 1], [0, 1], [-1, 1], [-1, 0], [-1, -1], [0, -1], [1, -1]];
  const DIAGONAL = [[1, 1], [1, -1], [-1, 1], [-1, -1]];
  const STRAIGHT = [[1, 0], [-1, 0], [0, 1], [0, -1]];

  // Whether the side `white` attacks square sq of the board.
  function attacked(board, W, sq, white) {
    const f = sq % W;
    const r = Math.floor(sq / W);
    const at = (ff, rr) => (ff >= 0 && ff < W && rr >= 0 && rr < 8 ? board[ff + W * rr] : null);
    const mine = (c, kinds) => c && c !== '.' && isWhite(c) === white && kinds.includes(c.toUpperCase());
    const pawnRow = white ? r + 1 : r - 1;
    if (mine(at(f - 1, pawnRow), 'P') || mine(at(f + 1, pawnRow), 'P')) return true;
    for (const [df, dr] of KNIGHT) if (mine(at(f + df, r + dr), 'NAC')) return true;
    for (const [df, dr] of KING) if (mine(at(f + df, r + dr), 'K')) return true;
    const slide = (dirs, kinds) => dirs.some(([df, dr]) => {
      for (let ff = f + df, rr = r + dr; ; ff += df, rr += dr) {
        const c = at(ff, rr);
        if (c === null) return false;
        if (c !== '.') return mine(c, kinds);
      }
    });
    return slide(DIAGONAL, 'BQA') || slide(STRAIGHT, 'RQC');
  }

  function inCheck(board, W, white) {
    const king = board.indexOf(white ? 'K' : 'k');
    return king >= 0 && attacked(board, W, king, !white);
  }

  // ---- moves on a board
  // The move `text` on a board of width W: its squares and promotion, the piece that moves
  // (its letter, upper-case kind and colour) and whether it takes (en passant included).
  function describe(board, W, text) {
    const move = parseMove(text, W);
    const piece = board[move.from];
    const kind = piece.toUpperCase();
    const capture = board[move.to] !== '.' || (kind === 'P' && move.from % W !== move.to % W);
    return { move, piece, kind, white: isWhite(piece), capture };
  }

  // The board after a legal move: castling moves the rook too (the king goes two or more
  // files), a pawn that moves aslant onto an empty square takes en passant.
  function play(board, W, move) {
    const cells = board.split('');
    const piece = cells[move.from];
    const kind = piece.toUpperCase();
    const fromFile = move.from % W;
    const toFile = move.to % W;
    if (kind === 'K' && Math.abs(toFile - fromFile) >= 2) {
      const row = move.from - fromFile;
      const [rookFrom, rookTo] = toFile > fromFile ? [W - 1, toFile - 1] : [0, toFile + 1];
      cells[row + rookTo] = cells[row + rookFrom];
      cells[row + rookFrom] = '.';
    }
    if (kind === 'P' && fromFile !== toFile && cells[move.to] === '.') cells[move.from - fromFile + toFile] = '.';
    cells[move.to] = move.promotion ? (isWhite(piece) ? move.promotion.toUpperCase() : move.promotion) : piece;
    cells[move.from] = '.';
    return cells.join('');
  }

  // The FEN fields after a move: `p` the position before (parseFen's form), `after` the
  // engine's state after it (its legal moves tell whether en passant can be taken).
  function next(p, text, after) {
    const W = p.width;
    const { move, kind, white, capture } = describe(p.board, W, text);
    let castling = p.castling;
    const drop = (letters) => { castling = castling.replace(new RegExp(`[${letters}]`, 'g'), ''); };
    if (kind === 'K') drop(white ? 'KQ' : 'kq');
    for (const sq of [move.from, move.to]) {
      if (sq === 7 * W) drop('Q');
      if (sq === 8 * W - 1) drop('K');
      if (sq === 0) drop('q');
      if (sq === W - 1) drop('k');
    }
    const board = after ? after.board : play(p.board, W, move);
    let ep = '-';
    if (kind === 'P' && Math.abs(move.to - move.from) === 2 * W) {
      const between = (move.from + move.to) / 2;
      const name = squareName(between, W);
      // Named only when a pawn can take there, as most programs write it.
      if (!after || after.moves.some((m) => m.slice(2, 4) === name && board[squareIndex(m.slice(0, 2), W)].toUpperCase() === 'P')) ep = name;
    }
    return {
      width: W, board, turn: white ? 'b' : 'w', castling, ep,
      halfmove: kind === 'P' || capture ? 0 : p.halfmove + 1,
      fullmove: p.fullmove + (white ? 0 : 1),
    };
  }

  // ---- algebraic notation
  // The move `text` in the position `before` ({width, board, moves}: the engine's state, or
  // a board with the legal moves unknown, moves = null); `after` tells check and mate when
  // known, else the board is tested for check.
  function san(before, text, after) {
    const W = before.width;
    const { move, piece, kind, white, capture } = describe(before.board, W, text);
    let out;
    if (kind === 'K' && Math.abs(move.to % W - move.from % W) >= 2) {
      out = move.to % W > move.from % W ? 'O-O' : 'O-O-O';
    } else {
      const to = squareName(move.to, W);
      if (kind === 'P') {
        out = (capture ? fileLetter(move.from % W) + 'x' : '') + to + (move.promotion ? '=' + move.promotion.toUpperCase() : '');
      } else {
        // Other pieces of the same kind that can go to the same square.
        const rivals = (before.moves || [])
          .map((m) => parseMove(m, W))
          .filter((m) => m.to === move.to && m.from !== move.from && before.board[m.from] === piece);
        let which = '';
        if (rivals.length > 0) {
          if (!rivals.some((m) => m.from % W === move.from % W)) which = fileLetter(move.from % W);
          else if (!rivals.some((m) => Math.floor(m.from / W) === Math.floor(move.from / W))) which = String(8 - Math.floor(move.from / W));
          else which = squareName(move.from, W);
        }
        out = kind + which + (capture ? 'x' : '') + to;
      }
    }
    if (after) {
      if (after.result === 'checkmate') out += '#';
      else if (after.check) out += '+';
    } else if (inCheck(play(before.board, W, move), W, !white)) {
      out += '+';
    }
    return out;
  }

  // Strips what readers write differently: check and mate signs, annotations, "e.p.",
  // zeros for the castling letter O, and "=" before a promotion letter.
  function normalSan(text) {
    return text.replace(/[+#!?]+$/g, '').replace(/e\.p\.$/, '').replace(/0/g, 'O')
      .replace(/^([a-j](?:x[a-j])?[18])=?([QCARBN])$/i, (m, a, b) => a + '=' + b.toUpperCase());
  }

  // The engine's text of the legal move that `text` names in the state, or null.
  function findMove(state, text) {
    const wanted = normalSan(text.trim());
    if (wanted === '') return null;
    const coordinate = wanted.toLowerCase().replace(/[-=]/g, '');
    for (const m of state.moves) if (m === coordinate) return m;
    for (const m of state.moves) if (normalSan(san(state, m, null)) === wanted) return m;
    return null;
  }

  // ---- PGN
  function pgnTags(text) {
    const tags = {};
    for (const m of text.matchAll(/\[\s*(\w+)\s+"((?:[^"\\]|\\.)*)"\s*\]/g)) tags[m[1]] = m[2].replace(/\\(.)/g, '$1');
    return tags;
  }

  // The move texts of a PGN's main line (comments, variations, numbers, NAGs and the result
  // left out) and its tags.
  function readPgn(text) {
    const tags = pgnTags(text);
    let body = text.replace(/^\s*\[[^\]]*\]\s*$/gm, ' ');
    body = body.replace(/\{[^}]*\}/g, ' ').replace(/;[^\n]*/g, ' ');
    while (/\([^()]*\)/.test(body)) body = body.replace(/\([^()]*\)/g, ' ');
    const moves = body.split(/\s+/)
      .map((t) => t.replace(/^\d+\.+/, ''))
      .filter((t) => t !== '' && !/^\$\d+$/.test(t) && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(t) && !/^\d+\.*$/.test(t));
    return { tags, moves };
  }

  const escapeTag = (v) => String(v).replace(/\\/g, '\\\\').replace(/"/g, '\\"');

  // tags: [[name, value], ...] in order; sans: the moves in algebraic notation; firstTurn
  // and firstNumber: of the starting position; result: "1-0", "0-1", "1/2-1/2" or "*".
  function writePgn(tags, sans, firstTurn, firstNumber, result) {
    const head = tags.map(([k, v]) => `[${k} "${escapeTag(v)}"]`).join('\n');
    const words = [];
    let number = firstNumber;
    sans.forEach((s, i) => {
      const white = (i % 2 === 0) === (firstTurn === 'w');
      if (white) words.push(`${number}.`);
      else if (i === 0) words.push(`${number}...`);
      words.push(s);
      if (!white) ++number;
    });
    words.push(result);
    const lines = [];
    let line = '';
    for (const w of words) {
      if (line && line.length + 1 + w.length > 79) {
        lines.push(line);
        line = w;
      } else {
        line = line ? line + ' ' + w : w;
      }
    }
    lines.push(line);
    return `${head}\n\n${lines.join('\n')}\n`;
  }

  // Why a set-up position cannot come from a game, or null when it can. The engine reads
  // more than this (any placement), but a page that shows its verdicts needs a real position.
  function setupProblem(p) {
    const W = p.width;
    const count = (c) => p.board.split(c).length - 1;
    for (const [c, side] of [['K', 'White'], ['k', 'Black']]) {
      if (count(c) === 0) return `${side} has no king.`;
      if (count(c) > 1) return `${side} has more than one king.`;
    }
    if (/[pP]/.test(p.board.slice(0, W) + p.board.slice(7 * W))) return 'A pawn stands on the first or the last rank.';
    const notToMove = p.turn === 'w' ? 'b' : 'w';
    if (inCheck(p.board, W, notToMove === 'w')) {
      return `${notToMove === 'w' ? 'White' : 'Black'} is in check but it is ${p.turn === 'w' ? 'White' : 'Black'}'s move.`;
    }
    return null;
  }

  return {
    STARTS, squareName, squareIndex, parseMove, parseFen, fen, attacked, inCheck, play, next, san, findMove, readPgn,
    writePgn, setupProblem, placement,
  };
})();

if (typeof module !== 'undefined') module.exports = Notation;
