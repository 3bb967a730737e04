#include "app/think.h"

#include <cstdio>
#include <utility>

#include "app/movetext.h"
#include "app/output.h"
#include "board/makemove.h"
#include "search/clock.h"
#include "search/root.h"
#include "search/skill.h"

namespace tessark {

namespace {

template <int W>
void ignoreImprovement(const Engine<W>&, int, int, int) {}

// Keeps the root moves that the limits allow, in their order; returns how many.
int restrictRoot(const SearchLimits& limits, RootMove* rootMoves, int count) {
  if (limits.searchMoveCount == 0) return count;
  int kept = 0;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < limits.searchMoveCount; ++k)
      if (limits.searchMoves[k] == rootMoves[i].move) {
        rootMoves[kept++] = rootMoves[i];
        break;
      }
  return kept;
}

// Brings the root move `move` of list[0 .. count) to the front, the others keeping their order.
void bringToFront(RootMove* list, int count, Move move) {
  for (int k = 0; k < count; ++k)
    if (list[k].move == move) {
      const RootMove found = list[k];
      for (int j = k; j > 0; --j) list[j] = list[j - 1];
      list[0] = found;
      return;
    }
}

// The score a root move had when it was reported.
int scoreOf(const RootMove* list, int count, Move move) {
  for (int k = 0; k < count; ++k)
    if (list[k].move == move) return list[k].searchScore;
  return -SCORE_INFINITE;
}

template <int W>
void recordLine(Engine<W>& engine, PvLine& line, int depth, int score) {
  line.depth = depth;
  line.score = score;
  const Move* pv = engine.plyRecords[0].pv;
  int n = 0;
  for (; n < PV_LENGTH && pv[n] != 0; ++n) line.moves[n] = pv[n];
  if (n < PV_LENGTH) line.moves[n] = 0;
}

// The lines best first; a line with no move yet goes last. Equal scores keep their order.
void sortLines(PvLine* lines, int count) {
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0; --j) {
      const PvLine& a = lines[j - 1];
      const PvLine& b = lines[j];
      const bool before = b.moves[0] != 0 && (a.moves[0] == 0 || b.score > a.score);
      if (!before) break;
      std::swap(lines[j - 1], lines[j]);
    }
}

}  // namespace

template <int W>
Move searchBestMove(Engine<W>& engine, int32_t timeBudget, RootImprovement<W> report, SearchProgress* progress,
                    LinesReport<W> linesReport) {
  RootMove rootMoves[MOVE_LIST_CAPACITY];
  const SearchLimits& limits = engine.limits;
  const int count = restrictRoot(limits, rootMoves, fillRootMoves(engine.position, rootMoves));
  SearchProgress scratch;
  SearchProgress& shown = progress != nullptr ? *progress : scratch;
  shown = {0, false, rootMoves, count, 0};
  const uint32_t start = tickCount();
  Move bestMove = 0;
  engine.stopFlag = false;
  engine.nodeCount = 0;
  engine.searchStartTick = start;
  engine.selDepth = 0;
  // A skill level searches at least SKILL_LINES lines under its node cap; the lines shown
  // are those asked for.
  const bool weaker = skillLimited(limits.skillLevel);
  const int asked = limits.multiPv < 1 ? 1 : limits.multiPv > MAX_MULTI_PV ? MAX_MULTI_PV : limits.multiPv;
  int lines = weaker && asked < SKILL_LINES ? SKILL_LINES : asked;
  if (lines > count) lines = count > 0 ? count : 1;
  const int shownLines = asked < lines ? asked : lines;
  const uint64_t skillNodes = skillNodeLimit(limits.skillLevel);
  // The node limit holds from iteration 2 on: iteration 1 always gives every root move a
  // score, so that the move played has one, as under the tightest time budget.
  uint64_t nodeLimit = limits.nodes != 0 ? limits.nodes : UINT64_MAX;
  if (skillNodes != 0 && skillNodes < nodeLimit) nodeLimit = skillNodes;
  engine.nodeLimit = UINT64_MAX;
  for (int l = 0; l < lines; ++l) engine.pvLines[l] = {0, 0, {0}};
  // With one line the root improvements are reported as they come; with several, each
  // iteration's lines at its end.
  const RootImprovement<W> improvement = lines == 1 && report != nullptr ? report : ignoreImprovement<W>;
  int previous = 0;
  const int iterations = engine.maxIterations < MAX_ITERATIONS ? engine.maxIterations : MAX_ITERATIONS;
  for (int i = 1; i <= iterations; ++i) {
    shown.depth = i;
    const int32_t budget = i == 1 && timeBudget < FIRST_ITERATION_FLOOR ? FIRST_ITERATION_FLOOR : timeBudget;
    const uint32_t span = uint32_t(budget);
    engine.deadlineTick = int32_t(start + span);
    if (i == 2) {
      engine.nodeLimit = nodeLimit;
      scheduleNodeLimitCheck(engine);
    }
    bool changed = false;
    int score = 0;
    // Line l is the best of the root moves after the l lines before it.
    for (int l = 0; l < lines; ++l) {
      RootMove* list = rootMoves + l;
      const int n = count - l;
      shown.lineStart = l;
      const int around = l == 0 ? previous : engine.pvLines[l].score;
      Move reported = 0;
      if (i == 1) {
        score = searchRoot(engine, reported, 1, n, list, -SCORE_INFINITE, SCORE_INFINITE, improvement);
      } else {
        const int lo = around - ASPIRATION_MARGIN < -SCORE_INFINITE ? -SCORE_INFINITE : around - ASPIRATION_MARGIN;
        const int hi = around + ASPIRATION_MARGIN > SCORE_INFINITE ? SCORE_INFINITE : around + ASPIRATION_MARGIN;
        score = searchRoot(engine, reported, i, n, list, lo, hi, improvement);
        if (score <= lo || score >= hi)
          score = searchRoot(engine, reported, i, n, list, -SCORE_INFINITE, SCORE_INFINITE, improvement);
      }
      if (l == 0 && reported != 0) bestMove = reported;
      if (engine.stopFlag) {
        // The first line keeps what the cut iteration found (the move's score as it was
        // reported); the others keep the iteration before.
        if (l == 0 && reported != 0) {
          if (lines > 1) bringToFront(list, n, reported);
          recordLine(engine, engine.pvLines[0], i, scoreOf(list, n, reported));
          changed = true;
        }
        break;
      }
      // With one line the root order is the search's own; with several, each line's move
      // goes before the moves the next line searches.
      if (lines > 1) bringToFront(list, n, reported);
      if (lines > 1 || reported != 0) {
        recordLine(engine, engine.pvLines[l], i, score);
        changed = true;
      }
      if (l == 0) previous = score;
    }
    if (lines > 1) {
      sortLines(engine.pvLines, lines);
      if (changed && linesReport != nullptr) linesReport(engine, i, shownLines);
    }
    if (engine.stopFlag) break;
    if (i == 1) {
      shown.firstIterationDone = true;
      if (engine.pollHook != nullptr && engine.pollHook(engine.pollContext)) {
        engine.stopFlag = true;
        break;
      }
    }
    // A mate in the number of moves asked for, or fewer, is proven.
    const int best = lines > 1 ? engine.pvLines[0].score : previous;
    if (limits.mateMoves > 0 && best >= SCORE_INFINITE + 1 - 2 * limits.mateMoves) break;
  }
  if (lines > 1 && engine.pvLines[0].moves[0] != 0) {
    const int chosen = pickSkillLine(engine.pvLines, lines, limits.skillLevel, engine.skillRandom);
    bestMove = engine.pvLines[chosen].moves[0];
  }
  // Stopped in iteration 1 before any root move had a score.
  if (bestMove == 0 && count > 0) bestMove = rootMoves[0].move;
  engine.nodeLimit = UINT64_MAX;
  shown.rootMoves = nullptr;
  return bestMove;
}

template <int W>
void playMove(Engine<W>& engine, Move move, UndoRecord* played) {
  char text[16] = "move ";
  int n = 5 + formatMove<W>(move, text + 5);
  text[n++] = '\n';
  writeOutput(text, size_t(n));
  UndoRecord undo;
  makeMove(engine.position, move, played != nullptr ? *played : undo);
}

template <int W>
Move think(Engine<W>& engine, int32_t timeBudget, UndoRecord* played) {
  const Move bestMove = searchBestMove(engine, timeBudget, printThinkingLine<W>);
  if (bestMove != 0) playMove(engine, bestMove, played);
  return bestMove;
}

void printThinkingLine(const RootReport& report, int width) {
  const char mark = report.score >= report.beta ? '+' : ' ';
  // The whole line is formatted first and written at once.
  char line[64 + PV_LENGTH * 8];
  int n = std::snprintf(line, 64, "    %8d%c%c %-8d %-8u %-8llu ", report.depth, mark, mark, report.score,
                        unsigned((uint64_t(report.elapsed) + 9) / 10), static_cast<unsigned long long>(report.nodes));
  for (int i = 0; i < PV_LENGTH && report.pv[i] != 0; ++i) {
    n += formatMove(report.pv[i], width, line + n);
    line[n++] = ' ';
  }
  line[n++] = '\n';
  writeOutput(line, size_t(n));
}

template <int W>
void printThinkingLine(const Engine<W>& engine, int depth, int score, int beta) {
  printThinkingLine(
      {depth, score, beta, tickCount() - engine.searchStartTick, engine.nodeCount, engine.plyRecords[0].pv}, W);
}

template Move searchBestMove<8>(Engine<8>&, int32_t, RootImprovement<8>, SearchProgress*, LinesReport<8>);
template Move searchBestMove<10>(Engine<10>&, int32_t, RootImprovement<10>, SearchProgress*, LinesReport<10>);
template void playMove<8>(Engine<8>&, Move, UndoRecord*);
template void playMove<10>(Engine<10>&, Move, UndoRecord*);
template Move think<8>(Engine<8>&, int32_t, UndoRecord*);
template Move think<10>(Engine<10>&, int32_t, UndoRecord*);
template void printThinkingLine<8>(const Engine<8>&, int, int, int);
template void printThinkingLine<10>(const Engine<10>&, int, int, int);

}  // namespace tessark
