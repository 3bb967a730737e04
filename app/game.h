// The game under every front end: both engines, the selected variant, the game played on
// each board with its take-back record, the reply the last think expects, and a scratch
// position for trying position texts while a search holds the engine's own. The xboard
// program, the UCI program and the web page are each a parser and a printer over this.
//
// A front end never re-enters the game while it searches: its listener is told of every
// root improvement and asked at every clock check whether to go on, and during a search
// only the const questions below (and tryPosition, which touches only the scratch
// position) may be asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/think.h"
#include "board/gameend.h"
#include "search/engine.h"

namespace tessark {

constexpr const char* STANDARD_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* CAPABLANCA_START = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
// The 10-wide engine holds this position (a late endgame, White to move) from start-up until its first "new" or
// "setboard". Interfaces send "new" before any game, so none of them plays from it; it stays because the engine has
// always started so, and piped transcripts that select "capablanca" without "new" (recorded
// perft and search checks) count and think from it.
constexpr const char* CAPABLANCA_BOOT = "10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78";

// Builds the global tables of width 10, then width 8: keys, geometry, movement tables.
void initBoardTables();

// Where a running search stands, for a front end's status reply.
struct SearchStatus {
  int depth;         // the iteration running
  int movesLeft;     // root moves of this iteration still to search after the one in progress
  int moveCount;     // root moves
  uint32_t elapsed;  // milliseconds
  uint64_t nodes;
  Move rootMove;  // the root move being searched; 0 while the search stands at the root
};

// What a listener answers at a clock check.
enum class PollAnswer {
  GO_ON,
  STOP,  // end the search with the best move found so far
  DROP,  // end it: its result will not be used
};

class SearchListener {
 public:
  virtual void improved(const RootReport& report) = 0;
  virtual PollAnswer poll() = 0;

 protected:
  ~SearchListener() = default;
};

struct SearchResult {
  Move best = 0;         // 0: no legal move
  bool stopped = false;  // the listener ended the search
  bool dropped = false;  // and asked for it to be dropped
  // Ended before it ran out of iterations: by the listener, the clock or a node limit.
  bool interrupted = false;
  Move ponder = 0;  // the reply the line of the best move expects; 0 when it has none
  // The line of the best move as the search ends (pv null when there is none), valid
  // until the next search.
  RootReport line{};
};

class Game {
 public:
  Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  bool capablanca() const { return capablanca_; }
  void selectVariant(bool capablanca) { capablanca_ = capablanca; }
  // Both boards at their start, the normal variant selected.
  void newGame();
  // The selected board set up from position text, its game emptied; false (and nothing
  // changed) when the text is refused.
  bool setUp(std::string_view fen);
  // Only tries the text, on the scratch position: whether setUp would take it.
  bool tryPosition(std::string_view fen);
  // Plays the legal move the text names, as a move that can be taken back; false (and
  // nothing changed) when the text names none.
  bool play(std::string_view moveText);
  // Takes back the last move of the selected board's game, if there is one.
  bool takeBack();
  // Whether the text names a legal move (during a search, of the searched position);
  // changes nothing.
  bool namesLegalMove(std::string_view moveText);
  // The legal move the text names, 0 when none; changes nothing.
  Move legalMove(std::string_view moveText);
  // The game's standing on a board (the selected one unless `capablancaBoard` says which),
  // with its legal moves, in generation order, and its check; changes nothing.
  GameEnd standing(Move* moves, int& count, bool& check);
  GameEnd standing(bool capablancaBoard, Move* moves, int& count, bool& check);
  // The piece on each square of a board, a8 first, and the side to move.
  const PieceCode* squares(bool capablancaBoard) const;
  int sideToMove(bool capablancaBoard) const;
  uint64_t perft(int depth);
  // Perft divided by root move: visit(context, move, leaves) for each legal move in
  // generation order; returns the total, perft(depth).
  uint64_t perftDivide(int depth, void (*visit)(void* context, Move move, uint64_t leaves), void* context);
  // The move's text on the selected board (out: at least 6 bytes); its length.
  int formatMove(Move move, char* out) const;
  int width() const { return capablanca_ ? 10 : 8; }

  // Searches the selected board's position. The listener is told of each root improvement
  // and polled at every clock check (and once after iteration 1).
  SearchResult search(const SearchLimits& limits, SearchListener& listener);
  // The move pondered on has been played: the search under way ("ponder" in its limits)
  // now runs under its budget. May be called during a search.
  void ponderHit();
  // Plays the move that the last search (of this position) found, as a move that can be
  // taken back, and notes the reply it expected for hint().
  void playFound(Move move);
  // The reply the last think expects, while its position stands; 0 when none.
  Move hint() const;
  const SearchProgress& progress() const { return progress_; }
  SearchStatus status() const;

  Engine<8>& normalEngine();
  Engine<10>& capablancaEngine();

  // When not 0, every search stops as a move now does once it has entered this many nodes
  // (at the clock check), its first iteration included. The fuzz targets set it, so that an
  // input runs in milliseconds whatever position it sets up: one ply of a crowded 10 x 8
  // position can take seconds.
  uint64_t searchNodeCap = 0;

 private:
  template <int W>
  struct Board;
  template <class F>
  decltype(auto) onBoard(bool capablancaBoard, F&& f);
  template <class F>
  decltype(auto) onBoard(bool capablancaBoard, F&& f) const;
  template <int W>
  SearchResult searchOn(Board<W>& b, const SearchLimits& limits, SearchListener& listener);
  template <int W>
  static void reportImprovement(const Engine<W>& engine, int depth, int score, int beta);
  template <int W>
  static void reportLines(const Engine<W>& engine, int depth, int lineCount);
  static bool pollListener(void* context);

  struct ActiveSearch;

  std::unique_ptr<Board<8>> board8_;
  std::unique_ptr<Board<10>> board10_;
  bool capablanca_ = false;
  SearchProgress progress_;
  ActiveSearch* active_ = nullptr;  // while a search runs
};

}  // namespace tessark
