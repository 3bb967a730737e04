// The engine as a WebAssembly module: the same command loop as the console program, fed one
// line at a time by JavaScript (a page's worker, or node for the transcript checks), so
// that nothing ever waits for input. What the engine writes goes to standard output, which
// the JavaScript side collects byte by byte.
//
// JavaScript calls tessark_start() once (the first line or question starts the engine too,
// when it has not been); then, for each line, writes it into the buffer
// tessark_line_buffer() points to (LINE_BUFFER_SIZE bytes; a line as the console reader
// cuts it, its line end included or not) and calls tessark_line(length), which answers 0
// after "quit". tessark_state(capablanca) tells the page what a board shows: the pieces,
// whose turn it is, check, the legal moves and how the game stands.
//
// While a think runs, the engines ask Module.pollMoveNow() at each clock check: true
// plays the best move found so far, as a "?" read ahead does in the console program.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "app/commandloop.h"
#include "app/input.h"
#include "app/movetext.h"
#include "board/attacks.h"
#include "board/legal.h"
#include "board/position.h"

namespace {

using namespace tessark;

// clang-format off
EM_JS(int, pollMoveNowFromScript, (), {
  return Module.pollMoveNow ? (Module.pollMoveNow() ? 1 : 0) : 0;
});
// clang-format on

bool pollMoveNow(void*) { return pollMoveNowFromScript() != 0; }

CommandLoop* loop = nullptr;
char lineBuffer[LINE_BUFFER_SIZE];
// The state text: the board, a few words, up to MOVE_LIST_CAPACITY moves of six bytes.
char stateText[1024 + 6 * MOVE_LIST_CAPACITY];

// No pawn, rook, queen or compound piece left, and either at most one minor piece or
// bishops only, all on squares of one colour: no sequence of legal moves can end in mate.
template <int W>
bool deadPosition(const Position<W>& pos) {
  int knights = 0, bishops = 0, bishopColours = 0;
  for (int i = 0; i < pos.pieceCount; ++i) {
    const int square = pos.pieceList[i];
    switch (kindOf(pos.board[square])) {
      case KING: break;
      case KNIGHT: ++knights; break;
      case BISHOP:
        ++bishops;
        bishopColours |= 1 << ((square % W + square / W) & 1);
        break;
      default: return false;
    }
  }
  if (knights + bishops <= 1) return true;
  return knights == 0 && bishopColours != 3;
}

// The third occurrence of the position with the same side to move since the last set-up.
template <int W>
bool threefoldRepetition(const Position<W>& pos) {
  int earlier = 0;
  for (int i = pos.historyCount - 2; i >= 0; i -= 2)
    if (pos.history[i] == pos.hash && ++earlier == 2) return true;
  return false;
}

// One JSON object: {"width":W,"board":"<N letters, rank 8 first, '.' empty>","turn":"w",
// "check":false,"moves":["e2e4",...],"result":"..."}. The result is "" while the game goes
// on, else "checkmate", "stalemate", "insufficient material", "fifty-move rule" or
// "repetition". Making the legal list reorders the piece list; the order (and what the
// position knew of its check) is put back, so asking changes nothing the engine does next.
template <int W>
const char* describe(Position<W>& pos) {
  constexpr int N = Board<W>::N;
  int32_t pieceList[N], pieceIndex[N];
  std::memcpy(pieceList, pos.pieceList, sizeof pieceList);
  std::memcpy(pieceIndex, pos.pieceIndex, sizeof pieceIndex);
  const NodeFacts facts = pos;
  Move moves[MOVE_LIST_CAPACITY];
  const int count = legalMoves(pos, moves);
  const bool check = pos.kingSquare[pos.sideToMove] >= 0 && sideToMoveInCheck(pos);
  std::memcpy(pos.pieceList, pieceList, sizeof pieceList);
  std::memcpy(pos.pieceIndex, pieceIndex, sizeof pieceIndex);
  static_cast<NodeFacts&>(pos) = facts;

  const char* result = "";
  if (count == 0)
    result = check ? "checkmate" : "stalemate";
  else if (deadPosition(pos))
    result = "insufficient material";
  else if (pos.halfmoveClock >= 100)
    result = "fifty-move rule";
  else if (threefoldRepetition(pos))
    result = "repetition";

  char* out = stateText;
  out += std::sprintf(out, "{\"width\":%d,\"board\":\"", W);
  for (int square = 0; square < N; ++square) {
    const PieceCode code = pos.board[square];
    const int kind = kindOf(code);
    *out++ = kind == 0 ? '.' : (code & BLACK_BIT) ? char(PIECE_LETTERS[kind] | 0x20) : PIECE_LETTERS[kind];
  }
  out += std::sprintf(out, "\",\"turn\":\"%c\",\"check\":%s,\"moves\":[", pos.sideToMove == WHITE ? 'w' : 'b',
                      check ? "true" : "false");
  for (int i = 0; i < count; ++i) {
    if (i > 0) *out++ = ',';
    *out++ = '"';
    out += formatMove<W>(moves[i], out);
    *out++ = '"';
  }
  std::sprintf(out, "],\"result\":\"%s\"}", result);
  return stateText;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tessark_start() {
  if (loop != nullptr) return;
  initBoardTables();
  static CommandLoop commandLoop;
  loop = &commandLoop;
  Engine<8>& normal = loop->normalEngine();
  Engine<10>& capablanca = loop->capablancaEngine();
  normal.pollHook = capablanca.pollHook = pollMoveNow;
}

EMSCRIPTEN_KEEPALIVE char* tessark_line_buffer() { return lineBuffer; }

EMSCRIPTEN_KEEPALIVE int tessark_line(int length) {
  tessark_start();
  if (length < 0) length = 0;
  if (length > LINE_BUFFER_SIZE) length = LINE_BUFFER_SIZE;
  return loop->handleLine(commandText(lineBuffer, size_t(length))) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* tessark_state(int capablanca) {
  tessark_start();
  if (capablanca) return describe(loop->capablancaEngine().position);
  return describe(loop->normalEngine().position);
}

}  // extern "C"
