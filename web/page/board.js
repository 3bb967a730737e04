// The board: W files by 8 ranks of squares, each a cell with data-square set to its name
// (a8, e2, j1), sized by the page's CSS to fit the screen. It shows a position (one letter
// per square, rank 8 first, '.' for an empty square), the legal target squares of a
// selected piece, the last move, a king in check and an arrow (the analysis's best move),
// and slides the piece of the last move into place. A person moves by clicking or tapping a
// piece and then a target square, by dragging the piece there, or from the keyboard: the
// arrow keys walk the squares, Enter or Space picks a piece up and puts it down, Escape
// lets it go. The board calls onMove(from, to) with the two square names and leaves the
// rest (promotion, legality) to the page.
'use strict';

class Board {
  static SLIDE_MS = 180;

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
    this.arrow = null;
    this.focus = null;  // the square that takes the keyboard
    this.drag = null;
    this.sliding = null;
    this.grid = document.createElement('div');
    this.grid.className = 'grid';
    this.grid.setAttribute('role', 'grid');
    this.overlay = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    this.overlay.setAttribute('class', 'arrows');
    this.overlay.setAttribute('aria-hidden', 'true');
    root.append(this.grid, this.overlay);
    root.addEventListener('pointerdown', (e) => this.pointerDown(e));
    root.addEventListener('keydown', (e) => this.keyDown(e));
    window.addEventListener('pointermove', (e) => this.pointerMove(e));
    window.addEventListener('pointerup', (e) => this.pointerUp(e));
    window.addEventListener('pointercancel', () => this.cancelDrag());
  }

  static squareName(file, row) { return String.fromCharCode(97 + file) + (8 - row); }

  // view: {width, board, moves (the legal move texts the person may play), movable,
  // lastMove ([from, to] or null), check (whether the side to move is in check), turn,
  // arrow ([from, to] or null), animate (whether to slide the last move's piece)}.
  show(view) {
    const before = this.cells;
    this.width = view.width;
    this.cells = view.board;
    this.movable = view.movable;
    this.lastMove = view.lastMove;
    this.arrow = view.arrow || null;
    this.targets = new Map();
    for (const m of view.movable ? view.moves : []) {
      const from = m.slice(0, 2);
      if (!this.targets.has(from)) this.targets.set(from, new Set());
      this.targets.get(from).add(m.slice(2, 4));
    }
    this.checkSquare = null;
    if (view.check) {
      const i = this.cells.indexOf(view.turn === 'w' ? 'K' : 'k');
      if (i >= 0) this.checkSquare = Board.squareName(i % this.width, Math.floor(i / this.width));
    }
    if (this.selected && !this.targets.has(this.selected)) this.selected = null;
    if (before !== this.cells) this.sliding = null;
    this.render();
    if (view.animate && view.lastMove && before !== this.cells) this.slide(view.lastMove[0], view.lastMove[1]);
  }

  setFlipped(flipped) {
    this.flipped = flipped;
    this.render();
  }

  cell(name) { return this.grid.querySelector(`[data-square="${name}"]`); }

  render() {
    const w = this.width;
    const targets = this.selected ? this.targets.get(this.selected) || new Set() : new Set();
    if (!this.focus || !this.focus.match(new RegExp(`^[a-${String.fromCharCode(96 + w)}][1-8]$`))) this.focus = 'e2';
    // The squares are drawn anew only when something on them changed.
    const key = [w, this.cells, this.flipped, this.selected, this.lastMove, this.checkSquare, [...targets].join(),
      this.focus].join('|');
    if (key === this.drawn) {
      this.drawArrow();
      return;
    }
    this.drawn = key;
    this.root.style.setProperty('--files', w);
    const hadFocus = this.root.contains(document.activeElement) && document.activeElement.dataset.square;
    this.grid.innerHTML = '';
    for (let r = 0; r < 8; ++r) {
      for (let f = 0; f < w; ++f) {
        const row = this.flipped ? 7 - r : r;
        const file = this.flipped ? w - 1 - f : f;
        const name = Board.squareName(file, row);
        const cell = document.createElement('div');
        cell.className = 'square ' + ((file + row) % 2 === 0 ? 'light' : 'dark');
        cell.dataset.square = name;
        cell.setAttribute('role', 'gridcell');
        cell.tabIndex = name === this.focus ? 0 : -1;
        if (this.lastMove && this.lastMove.includes(name)) cell.classList.add('last');
        if (name === this.selected) cell.classList.add('selected');
        if (name === this.checkSquare) cell.classList.add('check');
        const letter = this.cells[row * w + file];
        if (targets.has(name)) cell.classList.add(letter && letter !== '.' ? 'target-capture' : 'target');
        let label = name;
        if (letter && letter !== '.') {
          const piece = Pieces.element(letter);
          cell.appendChild(piece);
          cell.classList.add('occupied');
          label += ', ' + piece.title;
        }
        cell.setAttribute('aria-label', label);
        if (f === 0) cell.appendChild(this.label('rank', String(8 - row)));
        if (r === 7) cell.appendChild(this.label('file', String.fromCharCode(97 + file)));
        this.grid.appendChild(cell);
      }
    }
    this.drawArrow();
    if (this.sliding) this.animateSlide();
    if (hadFocus) this.cell(this.focus)?.focus();
  }

  // The square's centre in the overlay's units (one per square).
  centre(name) {
    const file = name.charCodeAt(0) - 97;
    const row = 8 - Number(name.slice(1));
    const x = (this.flipped ? this.width - 1 - file : file) + 0.5;
    const y = (this.flipped ? 7 - row : row) + 0.5;
    return [x, y];
  }

  drawArrow() {
    this.overlay.setAttribute('viewBox', `0 0 ${this.width} 8`);
    this.overlay.innerHTML = '';
    if (!this.arrow) return;
    const [x1, y1] = this.centre(this.arrow[0]);
    const [x2, y2] = this.centre(this.arrow[1]);
    const len = Math.hypot(x2 - x1, y2 - y1);
    const ux = (x2 - x1) / len;
    const uy = (y2 - y1) / len;
    const tip = [x2 - ux * 0.15, y2 - uy * 0.15];
    const neck = [tip[0] - ux * 0.4, tip[1] - uy * 0.4];
    const side = [-uy * 0.28, ux * 0.28];
    const ns = 'http://www.w3.org/2000/svg';
    const line = document.createElementNS(ns, 'line');
    Object.entries({ x1, y1, x2: neck[0], y2: neck[1], class: 'arrow-line' }).forEach(([k, v]) => line.setAttribute(k, v));
    const head = document.createElementNS(ns, 'polygon');
    head.setAttribute('class', 'arrow-head');
    head.setAttribute('points', [tip, [neck[0] + side[0], neck[1] + side[1]], [neck[0] - side[0], neck[1] - side[1]]]
      .map((p) => p.join(',')).join(' '));
    const g = document.createElementNS(ns, 'g');
    g.setAttribute('class', 'arrow');
    g.dataset.from = this.arrow[0];
    g.dataset.to = this.arrow[1];
    g.append(line, head);
    this.overlay.appendChild(g);
  }

  // Slides the piece now on `to` from `from`. A render while it slides (the page redraws
  // as the game goes on) picks the slide up where it was.
  slide(from, to) {
    if (matchMedia('(prefers-reduced-motion: reduce)').matches) return;
    this.sliding = { from, to, start: performance.now() };
    this.animateSlide();
  }

  animateSlide() {
    const s = this.sliding;
    const elapsed = s ? performance.now() - s.start : Infinity;
    if (elapsed >= Board.SLIDE_MS) {
      this.sliding = null;
      return;
    }
    const piece = this.cell(s.to)?.querySelector('.piece');
    const start = this.cell(s.from);
    if (!piece || !start) return;
    const a = start.getBoundingClientRect();
    const b = this.cell(s.to).getBoundingClientRect();
    const animation = piece.animate([{ transform: `translate(${a.left - b.left}px, ${a.top - b.top}px)` }, { transform: 'none' }],
      { duration: Board.SLIDE_MS, easing: 'ease-out' });
    animation.currentTime = elapsed;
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

  // A click, tap or Enter on a square: selects a piece, or plays the selected one there.
  press(name) {
    if (!this.movable) return false;
    if (this.selected && this.targets.get(this.selected)?.has(name)) {
      const from = this.selected;
      this.selected = null;
      this.render();
      this.onMove(from, name);
      return true;
    }
    if (this.targets.has(name)) {
      this.selected = this.selected === name ? null : name;
      this.render();
      return true;
    }
    if (this.selected) {
      this.selected = null;
      this.render();
    }
    return false;
  }

  keyDown(e) {
    const name = e.target.dataset && e.target.dataset.square;
    if (!name) return;
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    if (steps[e.key]) {
      e.preventDefault();
      const sign = this.flipped ? -1 : 1;
      const file = Math.min(this.width - 1, Math.max(0, name.charCodeAt(0) - 97 + steps[e.key][0] * sign));
      const rank = Math.min(8, Math.max(1, Number(name.slice(1)) + steps[e.key][1] * sign));
      this.focus = String.fromCharCode(97 + file) + rank;
      for (const c of this.grid.children) c.tabIndex = c.dataset.square === this.focus ? 0 : -1;
      this.drawn = null;
      this.cell(this.focus).focus();
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      this.focus = name;
      this.press(name);
    } else if (e.key === 'Escape' && this.selected) {
      this.selected = null;
      this.render();
    }
  }

  pointerDown(e) {
    if (e.button !== 0) return;
    const cell = e.target.closest('.square');
    if (!cell || !this.movable) return;
    const name = cell.dataset.square;
    this.focus = name;
    if (this.selected && this.targets.get(this.selected)?.has(name)) {
      this.press(name);
      return;
    }
    if (this.targets.has(name)) {
      e.preventDefault();
      const wasSelected = this.selected === name;
      this.selected = name;
      this.render();
      const piece = this.cell(name).querySelector('.piece');
      this.drag = { from: name, x: e.clientX, y: e.clientY, moved: false, wasSelected, ghost: null, piece };
    } else {
      this.press(name);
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

  cancelDrag() {
    if (!this.drag) return;
    if (this.drag.ghost) this.drag.ghost.remove();
    this.drag = null;
    this.drawn = null;
    this.render();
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
    this.drawn = null;
    this.render();
    if (to && this.targets.get(d.from)?.has(to)) this.onMove(d.from, to);
  }
}
