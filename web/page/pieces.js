// The pieces, drawn for this page as SVG on a 100 x 100 grid: a light body with dark lines
// for White, a dark body with light lines for Black. The archbishop and the chancellor are
// each one figure: the archbishop a knight's head under a bishop's mitre (its cleft and its
// ball), the chancellor a knight's head rising out of a rook's battlements, so that both of
// their moves read at a glance.
'use strict';

const Pieces = (() => {
  const names = {
    K: 'king', Q: 'queen', R: 'rook', B: 'bishop', N: 'knight', P: 'pawn', A: 'archbishop', C: 'chancellor',
  };
  const base = 'M24 90 H76 Q80 90 80 86 V82 Q80 77 74 77 H26 Q20 77 20 82 V86 Q20 90 24 90 Z';
  // A knight's head facing left; `dy` lifts it.
  const head = (dy) => `M38 ${77 - dy} C36 ${64 - dy} 42 ${56 - dy} 50 ${50 - dy} C44 ${49 - dy} 36 ${53 - dy} 30 ${57 - dy}` +
    ` C25 ${54 - dy} 23 ${47 - dy} 27 ${42 - dy} C34 ${32 - dy} 40 ${24 - dy} 46 ${20 - dy} L48 ${11 - dy}` +
    ` L55 ${18 - dy} C70 ${22 - dy} 78 ${42 - dy} 72 ${77 - dy} Z`;
  // Each piece: body paths (filled), detail lines (stroked only), circles [cx, cy, r].
  const shapes = {
    P: { body: ['M37 77 Q39 56 45 48 H55 Q61 56 63 77 Z', base], circles: [[50, 36, 13]] },
    R: {
      body: ['M31 77 L34 42 H66 L69 77 Z', 'M27 42 V20 H37 V29 H45 V20 H55 V29 H63 V20 H73 V42 Z', base],
      lines: ['M34 52 H66'],
    },
    B: {
      body: ['M50 15 C67 28 69 49 61 63 H39 C31 49 33 28 50 15 Z', 'M36 63 H64 L67 77 H33 Z', base],
      lines: ['M57 30 L46 43'], circles: [[50, 11, 6]],
    },
    N: { body: [head(0), base], circles: [[44, 31, 3]] },
    Q: {
      body: ['M31 77 L19 31 L36 49 L38 22 L50 45 L62 22 L64 49 L81 31 L69 77 Z', base],
      lines: ['M30 66 H70'], circles: [[19, 27, 5], [38, 18, 5], [62, 18, 5], [81, 27, 5]],
    },
    K: {
      body: ['M33 77 C25 62 23 45 36 41 C45 38 48 46 50 53 C52 46 55 38 64 41 C77 45 75 62 67 77 Z',
        'M45 8 H55 V17 H64 V26 H55 V38 H45 V26 H36 V17 H45 Z', base],
      lines: ['M31 66 H69'],
    },
    // A knight's head on a bishop's collar, with the bishop's cleft and ball.
    A: {
      body: [{ d: head(0), transform: 'translate(11 4) scale(0.78)' }, 'M33 62 H67 L70 77 H30 Z', base],
      lines: ['M62 26 L51 40'], circles: [[45, 29, 2.6], [50, 9, 5.5]],
    },
    // Knight's head on top of a battlement.
    C: {
      body: [head(16), 'M26 77 V52 H35 V59 H45 V52 H55 V59 H65 V52 H74 V77 Z', base],
      circles: [[44, 15, 3]],
    },
  };

  const cache = new Map();
  function svg(kind, white) {
    const key = kind + (white ? 'w' : 'b');
    if (!cache.has(key)) {
      const s = shapes[kind];
      const fill = white ? '#f8f6f0' : '#2b2b2b';
      const ink = white ? '#1b1b1b' : '#101010';
      const detail = white ? '#1b1b1b' : '#e8e4da';
      let out = `<svg viewBox="0 0 100 100" aria-hidden="true" focusable="false"><g fill="${fill}" stroke="${ink}"` +
        ' stroke-width="3.5" stroke-linejoin="round" stroke-linecap="round">';
      for (const d of s.body) out += typeof d === 'string' ? `<path d="${d}"/>` : `<path d="${d.d}" transform="${d.transform}"/>`;
      for (const [cx, cy, r] of s.circles || []) out += `<circle cx="${cx}" cy="${cy}" r="${r}"/>`;
      out += '</g>';
      for (const d of s.lines || []) out += `<path d="${d}" fill="none" stroke="${detail}" stroke-width="3.5" stroke-linecap="round"/>`;
      out += '</svg>';
      cache.set(key, out);
    }
    return cache.get(key);
  }

  // An element showing the piece of FEN letter `letter` (upper case White, lower case Black).
  function element(letter) {
    const kind = letter.toUpperCase();
    const white = letter === kind;
    const piece = document.createElement('span');
    piece.className = 'piece ' + (white ? 'w' : 'b') + kind;
    piece.title = (white ? 'White ' : 'Black ') + names[kind];
    piece.innerHTML = svg(kind, white);
    return piece;
  }

  return { element, names, svg };
})();
