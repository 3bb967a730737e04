// The board: W files by 8 ranks of squares, each a button-like cell with data-square set to
// its name (a8, e2, j1). It shows a position (one letter per square, rank 8 first, '.' for
// an empty square), the legal target squares of a selected piece, the last move and a king
// in check. A person moves by clicking a piece and then a target square, or by dragging
// the piece there; the board calls onMove(from, to) with the two square names and leaves
// the rest (promotion, legality) to the page.
'use strict';

class Board {
  constructor(root, onMove) {
    this.root = root;
    this.onMove = onMove;
    this.width = 8;
    this.cells = '';
    this.flipped = false;
    this.targets = new Map();  // from-square -> set of to-squares
    this.movable = false;
    this.selected = null;
    this.lastMove = null;
    this.checkSquare = null;
    this.drag = null;
    root.addEventListener('pointerdown', (e) => this.pointerDown(e));
    window.addEventListener('pointermove', (e) => this.pointerMove(e));
    window.addEventListener('pointerup', (e) => this.pointerUp(e));
  }

  static squareName(file, row) { return String.fromCharCode(97 + file) + (8 - row); }

  // position: {width, board}; moves: the legal move texts; movable: whether the person may
  // move now; lastMove: [from, to] or null; check: whether the side to move is in check.
  show(position, moves, movable, lastMove, check, turn) {
    this.width = position.width;
    this.cells = position.board;
    this.movable = movable;
    this.lastMove = lastMove;
    this.targets = new Map();
    for (const m of moves) {
      const from = m.match(/^[a-j]\d/)[0];
      const to = m.slice(from.length).match(/^[a-j]\d/)[0];
      if (!this.targets.has(from)) this.targets.set(from, new Set());
      this.targets.get(from).add(to);
    }
    this.checkSquare = null;
    if (check) {
      const king = turn === 'w' ? 'K' : 'k';
      const i = this.cells.indexOf(king);
      if (i >= 0) this.checkSquare = Board.squareName(i % this.width, Math.floor(i / this.width));
    }
    if (this.selected && !(movable && this.targets.has(this.selected))) this.selected = null;
    this.render();
  }

  setFlipped(flipped) {
    this.flipped = flipped;
    this.render();
  }

  render() {
    const w = this.width;
    this.root.style.setProperty('--files', w);
    this.root.innerHTML = '';
    const targets = this.selected ? this.targets.get(this.selected) || new Set() : new Set();
    for (let r = 0; r < 8; ++r) {
      for (let f = 0; f < w; ++f) {
        const row = this.flipped ? 7 - r : r;
        const file = this.flipped ? w - 1 - f : f;
        const name = Board.squareName(file, row);
        const cell = document.createElement('div');
        cell.className = 'square ' + ((file + row) % 2 === 0 ? 'light' : 'dark');
        cell.dataset.square = name;
        if (this.lastMove && this.lastMove.includes(name)) cell.classList.add('last');
        if (name === this.selected) cell.classList.add('selected');
        if (name === this.checkSquare) cell.classList.add('check');
        const letter = this.cells[row * w + file];
        if (targets.has(name)) cell.classList.add(letter && letter !== '.' ? 'target-capture' : 'target');
        if (letter && letter !== '.') {
          cell.appendChild(Pieces.element(letter));
          cell.classList.add('occupied');
        }
        if (f === 0) cell.appendChild(this.label('rank', String(8 - row)));
        if (r === 7) cell.appendChild(this.label('file', String.fromCharCode(97 + file)));
        this.root.appendChild(cell);
      }
    }
  }

  label(kind, text) {
    const span = document.createElement('span');
    span.className = 'coord ' + kind;
    span.textContent = text;
    return span;
  }

  squareAt(x, y) {
    const el = document.elementFromPoint(x, y);
    const cell = el && el.closest ? el.closest('.square') : null;
    return cell && this.root.contains(cell) ? cell.dataset.square : null;
  }

  pointerDown(e) {
    if (e.button !== 0) return;
    const cell = e.target.closest('.square');
    if (!cell || !this.movable) return;
    const name = cell.dataset.square;
    if (this.selected && this.targets.get(this.selected)?.has(name)) {
      const from = this.selected;
      this.selected = null;
      this.render();
      this.onMove(from, name);
      return;
    }
    if (this.targets.has(name)) {
      e.preventDefault();
      const wasSelected = this.selected === name;
      this.selected = name;
      this.render();
      const piece = this.root.querySelector(`[data-square="${name}"] .piece`);
      this.drag = { from: name, x: e.clientX, y: e.clientY, moved: false, wasSelected, ghost: null, piece };
    } else if (this.selected) {
      this.selected = null;
      this.render();
    }
  }

  pointerMove(e) {
    const d = this.drag;
    if (!d) return;
    if (!d.moved && Math.hypot(e.clientX - d.x, e.clientY - d.y) < 4) return;
    if (!d.moved) {
      d.moved = true;
      d.ghost = d.piece.cloneNode(true);
      d.ghost.classList.add('ghost');
      d.ghost.style.width = d.piece.offsetWidth + 'px';
      d.ghost.style.height = d.piece.offsetHeight + 'px';
      document.body.appendChild(d.ghost);
      d.piece.classList.add('dragged');
    }
    d.ghost.style.left = e.clientX - d.piece.offsetWidth / 2 + 'px';
    d.ghost.style.top = e.clientY - d.piece.offsetHeight / 2 + 'px';
  }

  pointerUp(e) {
    const d = this.drag;
    if (!d) return;
    this.drag = null;
    if (d.ghost) d.ghost.remove();
    if (!d.moved) {
      // A click: a second click on the selected piece puts it down again.
      if (d.wasSelected) {
        this.selected = null;
        this.render();
      }
      return;
    }
    const to = this.squareAt(e.clientX, e.clientY);
    this.selected = null;
    this.render();
    if (to && this.targets.get(d.from)?.has(to)) this.onMove(d.from, to);
  }
}
