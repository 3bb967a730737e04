// The pieces, drawn with the chess symbols of the system's fonts: each piece is its solid
// symbol filled in the piece's colour with the outlined symbol over it, so White's pieces
// are white with black lines and Black's are black. The archbishop (A) and the chancellor
// (C) have no symbol of their own: each is drawn as its two components side by side, the
// bishop or the rook at the back and the knight in front, so that both of its moves read
// at a glance.
'use strict';

const Pieces = (() => {
  const outlined = { K: '\u2654', Q: '\u2655', R: '\u2656', B: '\u2657', N: '\u2658', P: '\u2659' };
  const solid = { K: '\u265A', Q: '\u265B', R: '\u265C', B: '\u265D', N: '\u265E', P: '\u265F' };
  const compounds = { A: 'B', C: 'R' };
  const names = {
    K: 'king', Q: 'queen', R: 'rook', B: 'bishop', N: 'knight', P: 'pawn', A: 'archbishop', C: 'chancellor',
  };
  // U+FE0E asks for the text form of a symbol, not an emoji.
  const text = '\uFE0E';

  function glyph(kind, white, extraClass) {
    const span = document.createElement('span');
    span.className = 'glyph ' + extraClass;
    const fill = document.createElement('span');
    fill.className = white ? 'fill white' : 'fill black';
    fill.textContent = solid[kind] + text;
    span.appendChild(fill);
    if (white) {
      const line = document.createElement('span');
      line.className = 'line';
      line.textContent = outlined[kind] + text;
      span.appendChild(line);
    }
    return span;
  }

  // An element showing the piece of FEN letter `letter` (upper case White, lower case Black).
  function element(letter) {
    const kind = letter.toUpperCase();
    const white = letter === kind;
    const piece = document.createElement('span');
    piece.className = 'piece ' + (white ? 'w' : 'b') + kind;
    piece.title = (white ? 'White ' : 'Black ') + names[kind];
    if (compounds[kind]) {
      piece.classList.add('compound');
      piece.appendChild(glyph(compounds[kind], white, 'back'));
      piece.appendChild(glyph('N', white, 'front'));
    } else {
      piece.appendChild(glyph(kind, white, 'whole'));
    }
    return piece;
  }

  return { element, names };
})();
