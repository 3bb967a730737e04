// The engine as a WebAssembly module: the same command loop as the console program, fed one
// line at a time by JavaScript (a page's worker, or node for the transcript checks), so
// that nothing ever waits for input. What the engine writes goes to standard output, which
// the JavaScript side collects byte by byte.
//
// JavaScript calls tessark_start() once (the first line or question starts the engine too,
// when it has not been); then, for each line, writes it into the buffer
// tessark_line_buffer() points to (LINE_BUFFER_SIZE bytes; a line as the console reader
// cuts it, its line end included or not) and calls tessark_line(length), which answers 0
// after "quit". tessark_set_skill(level) sets the playing strength of the thinks from then
// on, 0 to 20 (20, full strength, until then; an analysis always is): the page's levels,
// which no protocol command sets. tessark_state(capablanca) tells the page what a board
// shows: the pieces, whose turn it is, check, the legal moves and how the game stands.
//
// While a search runs, it asks Module.pollSearch() at each clock check: 0 goes on, 1 plays
// the best move found so far (as a "?" does in the console program), 2 drops the search
// (the page changed the position under an analysis). A page that only knows
// Module.pollMoveNow() (true: move now) is asked that instead.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "app/commandloop.h"
#include "app/input.h"
#include "app/movetext.h"
#include "board/types.h"

namespace {

using namespace tessark;

// clang-format off
EM_JS(int, pollSearchFromScript, (), {
  if (Module.pollSearch) return Module.pollSearch();
  return Module.pollMoveNow ? (Module.pollMoveNow() ? 1 : 0) : 0;
});
// clang-format on

PollAnswer pollSearch() {
  switch (pollSearchFromScript()) {
    case 1: return PollAnswer::STOP;
    case 2: return PollAnswer::DROP;
    default: return PollAnswer::GO_ON;
  }
}

CommandLoop* loop = nullptr;
char lineBuffer[LINE_BUFFER_SIZE];
// The state text: the board, a few words, up to MOVE_LIST_CAPACITY moves of six bytes.
char stateText[1024 + 6 * MOVE_LIST_CAPACITY];

// One JSON object: {"width":W,"board":"<N letters, rank 8 first, '.' empty>","turn":"w",
// "check":false,"moves":["e2e4",...],"result":"..."}. The result is "" while the game goes
// on, else "checkmate", "stalemate", "insufficient material", "fifty-move rule" or
// "repetition". Asking changes nothing the engine does next.
const char* describe(Game& game, bool capablanca) {
  const int width = capablanca ? 10 : 8;
  Move moves[MOVE_LIST_CAPACITY];
  int count = 0;
  bool check = false;
  const GameEnd end = game.standing(capablanca, moves, count, check);
  const PieceCode* board = game.squares(capablanca);
  char* out = stateText;
  out += std::sprintf(out, "{\"width\":%d,\"board\":\"", width);
  for (int square = 0; square < 8 * width; ++square) {
    const PieceCode code = board[square];
    const int kind = kindOf(code);
    *out++ = kind == 0 ? '.' : (code & BLACK_BIT) ? char(PIECE_LETTERS[kind] | 0x20) : PIECE_LETTERS[kind];
  }
  out += std::sprintf(out, "\",\"turn\":\"%c\",\"check\":%s,\"moves\":[",
                      game.sideToMove(capablanca) == WHITE ? 'w' : 'b', check ? "true" : "false");
  for (int i = 0; i < count; ++i) {
    if (i > 0) *out++ = ',';
    *out++ = '"';
    out += formatMove(moves[i], width, out);
    *out++ = '"';
  }
  std::sprintf(out, "],\"result\":\"%s\"}", gameEndText(end));
  return stateText;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tessark_start() {
  if (loop != nullptr) return;
  initBoardTables();
  static CommandLoop commandLoop;
  loop = &commandLoop;
  loop->outsidePoll = pollSearch;
}

EMSCRIPTEN_KEEPALIVE char* tessark_line_buffer() { return lineBuffer; }

EMSCRIPTEN_KEEPALIVE int tessark_line(int length) {
  tessark_start();
  if (length < 0) length = 0;
  if (length > LINE_BUFFER_SIZE) length = LINE_BUFFER_SIZE;
  return loop->handleLine(commandText(lineBuffer, size_t(length))) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tessark_set_skill(int level) {
  tessark_start();
  loop->setSkillLevel(level);
}

EMSCRIPTEN_KEEPALIVE const char* tessark_state(int capablanca) {
  tessark_start();
  return describe(loop->game(), capablanca != 0);
}

}  // extern "C"
