/*
 * Keeps an 8-wide and a 10-wide board side by side and hands work to the selected one, or to the
 * one asked for, through onBoard, so that one generic lambda serves both widths. A search runs
 * from search through searchOn into searchBestMove, which calls back into static functions that
 * find the listener through the engine's pollContext. Moves are recorded in two steps: prepare
 * before the piece order can change, commit after makeMove. playFound has no prepare of its own
 * and relies on the one in searchOn.
 */
#include "app/game.h"

#include <type_traits>
#include <utility>

#include "app/movetext.h"
#include "app/takeback.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movetables.h"
#include "board/ordersnapshot.h"
#include "board/perft.h"
#include "board/sliderattacks.h"
#include "board/zobrist.h"
#include "search/clock.h"
#include "search/root.h"

namespace tessark {

namespace {

template <int W>
void initTablesOfWidth() {
  initZobristKeys<W>();
  initBoardGeometry<W>();
  buildMoveTables<W>();
  buildSliderAttacks<W>();
}

}  // namespace

void initBoardTables() {
  initTablesOfWidth<10>();
  initTablesOfWidth<8>();
}

// Everything the game keeps for one board width.
template <int W>
struct Game::Board {
  static constexpr int WIDTH = W;
  Engine<W> engine;
  GameMoves<W> moves;
  Position<W> scratch{};
  // The reply the last think expects, and the key of the position it expects it in.
  Move expectedReply = 0;
  // Nothing clears the expected reply on a new game, a set-up or a take-back; hint compares this
  // key instead, so a stale reply stays hidden.
  uint64_t expectedKey = 0;
  // The first two moves of the last line the last search reported: a search stopped early
  // ends with the principal variation of the iteration it cut short, which may be empty.
  Move lastLine[2] = {0, 0};
  uint64_t searchedKey = 0;  // the key of the position the last search began in
};

struct Game::ActiveSearch {
  SearchListener& listener;
  // A reference, so that pollListener, which does not know the engine's width, reads the live
  // count.
  const uint64_t& nodes;  // the searching engine's count
  uint64_t nodeCap;       // searchNodeCap when the search began
  PollAnswer answer = PollAnswer::GO_ON;
  Move line[2] = {0, 0};
};

Game::Game() : board8_(std::make_unique<Board<8>>()), board10_(std::make_unique<Board<10>>()) {
  setupFromFen(board8_->engine.position, STANDARD_START);
  setupFromFen(board10_->engine.position, CAPABLANCA_START);
  setupFromFen(board10_->engine.position, CAPABLANCA_BOOT);
}

// Defined here because unique_ptr can delete a Board only where the type is complete, and the
// header merely declares it.
Game::~Game() = default;

// The one place that picks a board by its width.
template <class F>
decltype(auto) Game::onBoard(bool capablancaBoard, F&& f) {
  // Both calls meet in one conditional expression, so f has to give compatible types for the two
  // widths.
  return capablancaBoard ? f(*board10_) : f(*board8_);
}

template <class F>
decltype(auto) Game::onBoard(bool capablancaBoard, F&& f) const {
  // unique_ptr does not pass its own constness on to what it points to; as_const keeps const
  // questions from changing a board.
  return capablancaBoard ? f(std::as_const(*board10_)) : f(std::as_const(*board8_));
}

Engine<8>& Game::normalEngine() { return board8_->engine; }
Engine<10>& Game::capablancaEngine() { return board10_->engine; }

void Game::newGame() {
  setupFromFen(board10_->engine.position, CAPABLANCA_START);
  setupFromFen(board8_->engine.position, STANDARD_START);
  board10_->moves.clear();
  board8_->moves.clear();
  capablanca_ = false;
}

bool Game::setUp(std::string_view fen) {
  return onBoard(capablanca_, [&](auto& b) {
    if (!setupFromFen(b.engine.position, fen)) return false;
    // The record is emptied only once the text is taken: its undo entries belong to the old
    // position and would corrupt the new one.
    b.moves.clear();
    return true;
  });
}

bool Game::tryPosition(std::string_view fen) {
  return onBoard(capablanca_, [&](auto& b) { return setupFromFen(b.scratch, fen); });
}

bool Game::play(std::string_view moveText) {
  return onBoard(capablanca_, [&](auto& b) {
    auto& pos = b.engine.position;
    // The order of the piece list before the text is read (matching it reorders the list).
    auto& slot = b.moves.prepare(pos);
    const Move move = parseMoveText(b.engine, moveText);
    if (move == 0) {
      // Without a commit the prepared slot stays out of the record, so restoring the order is all
      // that a refused text needs.
      slot.order.restore(pos);
      return false;
    }
    makeMove(pos, move, slot.undo);
    b.moves.commit();
    return true;
  });
}

bool Game::takeBack() {
  return onBoard(capablanca_, [&](auto& b) { return b.moves.takeBack(b.engine.position); });
}

bool Game::namesLegalMove(std::string_view moveText) { return legalMove(moveText) != 0; }

Move Game::legalMove(std::string_view moveText) {
  return onBoard(capablanca_, [&](auto& b) {
    constexpr int W = std::remove_reference_t<decltype(b)>::WIDTH;
    // While root moves are listed, the text is matched against them and the engine's position,
    // which the search may have moved on from the root, is left alone.
    if (progress_.rootMoves != nullptr) return findMoveText<W>(moveText, progress_.rootMoves, progress_.count);
    OrderSnapshot<W> order;
    order.save(b.engine.position);
    const Move move = parseMoveText(b.engine, moveText);
    // Restored whether or not a move was found, since this only asks; play keeps the new order
    // when it succeeds.
    order.restore(b.engine.position);
    return move;
  });
}

GameEnd Game::standing(Move* moves, int& count, bool& check) { return standing(capablanca_, moves, count, check); }

GameEnd Game::standing(bool capablancaBoard, Move* moves, int& count, bool& check) {
  return onBoard(capablancaBoard, [&](auto& b) { return gameEnd(b.engine.position, moves, count, check); });
}

const PieceCode* Game::squares(bool capablancaBoard) const {
  return onBoard(capablancaBoard, [](const auto& b) -> const PieceCode* { return b.engine.position.board; });
}

int Game::sideToMove(bool capablancaBoard) const {
  return onBoard(capablancaBoard, [](const auto& b) { return int(b.engine.position.sideToMove); });
}

uint64_t Game::perft(int depth) {
  return onBoard(capablanca_, [&](auto& b) { return tessark::perft(depth, b.engine.position); });
}

uint64_t Game::perftDivide(int depth, void (*visit)(void* context, Move move, uint64_t leaves), void* context) {
  return onBoard(capablanca_, [&](auto& b) {
    return tessark::perftDivide(depth, b.engine.position,
                                [&](Move move, uint64_t leaves) { visit(context, move, leaves); });
  });
}

int Game::formatMove(Move move, char* out) const { return tessark::formatMove(move, width(), out); }

template <int W>
void Game::reportImprovement(const Engine<W>& engine, int depth, int score, int beta) {
  ActiveSearch& active = *static_cast<ActiveSearch*>(engine.pollContext);
  const Move* pv = engine.plyRecords[0].pv;
  active.line[0] = pv[0];
  // A zero move ends a line, so whatever stands behind an empty one must not be taken for a reply.
  active.line[1] = pv[0] != 0 ? pv[1] : 0;
  active.listener.improved({depth, score, beta, tickCount() - engine.searchStartTick, engine.nodeCount, pv, 1,
                            engine.selDepth, engine.transpositionTable.permilleFull()});
}

// A search of several lines reports each iteration's lines at its end, best first, each
// as a report of its own; a line holds no bound.
template <int W>
void Game::reportLines(const Engine<W>& engine, int, int lineCount) {
  ActiveSearch& active = *static_cast<ActiveSearch*>(engine.pollContext);
  // Read once, so that all lines of one iteration carry the same time.
  const uint32_t elapsed = tickCount() - engine.searchStartTick;
  const int hashfull = engine.transpositionTable.permilleFull();
  for (int k = 0; k < lineCount; ++k) {
    const PvLine& line = engine.pvLines[k];
    if (line.depth == 0) continue;
    if (k == 0) {
      active.line[0] = line.moves[0];
      active.line[1] = line.moves[0] != 0 ? line.moves[1] : 0;
    }
    // The rank counts from 1, so the best line arrives as 1, just as in reportImprovement, and a
    // listener can show that one alone.
    active.listener.improved({line.depth, line.score, SCORE_INFINITE, elapsed, engine.nodeCount, line.moves, k + 1,
                              engine.selDepth, hashfull});
  }
}

bool Game::pollListener(void* context) {
  ActiveSearch& active = *static_cast<ActiveSearch*>(context);
  // The node cap comes first: with a cap of 5000, a check at 4999 nodes still asks the listener,
  // and one at 5000 stops without asking. A cap of 0 leaves every answer to the listener.
  const PollAnswer answer =
      active.nodeCap != 0 && active.nodes >= active.nodeCap ? PollAnswer::STOP : active.listener.poll();
  if (answer == PollAnswer::GO_ON) return false;
  // The hook can only say whether to stop; the kind of stop is kept here for searchOn to tell STOP
  // from DROP.
  active.answer = answer;
  return true;
}

template <int W>
SearchResult Game::searchOn(Board<W>& b, const SearchLimits& limits, SearchListener& listener) {
  Engine<W>& engine = b.engine;
  // The order the move found is played from, should it be played.
  b.moves.prepare(engine.position);
  b.searchedKey = engine.position.hash;
  ActiveSearch active{listener, engine.nodeCount, searchNodeCap};
  active_ = &active;
  engine.pollHook = pollListener;
  engine.pollContext = &active;
  // A depth limit lowers the engine's own cap for this search, never raises it.
  const int cap = engine.maxIterations;
  // With a cap of 18, a limit of 12 gives 12, a limit of 30 leaves 18, and 0 sets no limit.
  if (limits.depth > 0 && limits.depth < cap) engine.maxIterations = limits.depth;
  engine.limits = limits;
  // Held apart from the limits so that ponderHit can clear it while the search runs.
  engine.pondering = limits.ponder;
  const Move best = searchBestMove(engine, limits.budget, reportImprovement<W>, &progress_, reportLines<W>);
  engine.pondering = false;
  engine.maxIterations = cap;
  // The context points at a local of this function, so it and active_ must be reset before
  // returning.
  engine.pollHook = nullptr;
  engine.pollContext = nullptr;
  active_ = nullptr;
  b.lastLine[0] = active.line[0];
  b.lastLine[1] = active.line[1];
  // STOP sets stopped alone, DROP sets stopped and dropped. Reaching the node cap counts as
  // stopped too, since pollListener records it as STOP.
  SearchResult result{best, active.answer != PollAnswer::GO_ON, active.answer == PollAnswer::DROP, engine.stopFlag};
  // The line of the move found (one of several when a skill level chose it).
  for (int k = 0; k < MAX_MULTI_PV && engine.pvLines[k].depth > 0; ++k) {
    const PvLine& line = engine.pvLines[k];
    if (line.moves[0] != best) continue;
    result.ponder = line.moves[1];
    result.line = {line.depth, line.score, SCORE_INFINITE,  tickCount() - engine.searchStartTick,    engine.nodeCount,
                   line.moves, k + 1,      engine.selDepth, engine.transpositionTable.permilleFull()};
    break;
  }
  engine.limits = SearchLimits{};
  return result;
}

void Game::ponderHit() {
  // Both flags are cleared without asking which engine searches; searchOn sets the flag afresh for
  // each search, so the idle engine loses nothing.
  board8_->engine.pondering = false;
  board10_->engine.pondering = false;
}

SearchResult Game::search(const SearchLimits& limits, SearchListener& listener) {
  return onBoard(capablanca_, [&](auto& b) { return searchOn(b, limits, listener); });
}

void Game::playFound(Move move) {
  onBoard(capablanca_, [&](auto& b) {
    auto& pos = b.engine.position;
    // The last reported line may begin with another move, as when a skill level chose a lesser
    // one; its reply would then answer a move that was not played.
    b.expectedReply = b.lastLine[0] == move ? b.lastLine[1] : 0;
    // Fills the entry searchOn prepared, which holds the piece order from before the search, so
    // this must follow a search of the same position.
    makeMove(pos, move, b.moves.entries[b.moves.next].undo);
    b.moves.commit();
    b.expectedKey = pos.hash;
  });
}

Move Game::hint() const {
  return onBoard(capablanca_, [&](const auto& b) {
    // During a search the engine's own hash follows the moves being tried, so the key noted at the
    // start stands in for it.
    const uint64_t key = active_ != nullptr ? b.searchedKey : b.engine.position.hash;
    return b.expectedReply != 0 && b.expectedKey == key ? b.expectedReply : Move(0);
  });
}

SearchStatus Game::status() const {
  return onBoard(capablanca_, [&](const auto& b) {
    const auto& engine = b.engine;
    int left = 0;
    // rootMoveIndex counts from lineStart. With lineStart 2, rootMoveIndex 3 and 30 root moves,
    // the index is 5 and 24 moves are left; a negative rootMoveIndex means no root move is in
    // progress, and all 30 are left.
    const int index = engine.rootMoveIndex < 0 ? -1 : progress_.lineStart + engine.rootMoveIndex;
    if (progress_.rootMoves != nullptr) left = index < 0 ? progress_.count : progress_.count - 1 - index;
    const Move current = progress_.rootMoves != nullptr && index >= 0 ? progress_.rootMoves[index].move : 0;
    return SearchStatus{progress_.depth,  left,   progress_.count, tickCount() - engine.searchStartTick,
                        engine.nodeCount, current};
  });
}

}  // namespace tessark
