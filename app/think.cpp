#include "app/think.h"

#include <cstdio>

#include "app/movetext.h"
#include "app/output.h"
#include "board/makemove.h"
#include "search/clock.h"
#include "search/root.h"

namespace tessark {

template <int W>
Move searchBestMove(Engine<W>& engine, int32_t timeBudget, RootImprovement<W> report, SearchProgress* progress) {
  RootMove rootMoves[MOVE_LIST_CAPACITY];
  const int count = fillRootMoves(engine.position, rootMoves);
  SearchProgress scratch;
  SearchProgress& shown = progress != nullptr ? *progress : scratch;
  shown = {0, false, rootMoves, count};
  const uint32_t start = tickCount();
  Move bestMove = 0;
  engine.stopFlag = false;
  engine.nodeCount = 0;
  engine.searchStartTick = start;
  int previous = 0;
  const int iterations = engine.maxIterations < MAX_ITERATIONS ? engine.maxIterations : MAX_ITERATIONS;
  for (int i = 1; i <= iterations; ++i) {
    shown.depth = i;
    const int32_t budget = i == 1 && timeBudget < FIRST_ITERATION_FLOOR ? FIRST_ITERATION_FLOOR : timeBudget;
    const uint32_t span = uint32_t(budget);
    engine.deadlineTick = int32_t(start + span);
    Move reported = 0;
    int score;
    if (i == 1) {
      score = searchRoot(engine, reported, 1, count, rootMoves, -SCORE_INFINITE, SCORE_INFINITE, report);
    } else {
      const int lo = previous - ASPIRATION_MARGIN < -SCORE_INFINITE ? -SCORE_INFINITE : previous - ASPIRATION_MARGIN;
      const int hi = previous + ASPIRATION_MARGIN > SCORE_INFINITE ? SCORE_INFINITE : previous + ASPIRATION_MARGIN;
      score = searchRoot(engine, reported, i, count, rootMoves, lo, hi, report);
      if (score <= lo || score >= hi)
        score = searchRoot(engine, reported, i, count, rootMoves, -SCORE_INFINITE, SCORE_INFINITE, report);
    }
    if (reported != 0) bestMove = reported;
    if (engine.stopFlag) break;
    if (i == 1) {
      shown.firstIterationDone = true;
      if (engine.pollHook != nullptr && engine.pollHook(engine.pollContext)) {
        engine.stopFlag = true;
        break;
      }
    }
    previous = score;
  }
  // Stopped in iteration 1 before any root move had a score.
  if (bestMove == 0 && count > 0) bestMove = rootMoves[0].move;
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

template Move searchBestMove<8>(Engine<8>&, int32_t, RootImprovement<8>, SearchProgress*);
template Move searchBestMove<10>(Engine<10>&, int32_t, RootImprovement<10>, SearchProgress*);
template void playMove<8>(Engine<8>&, Move, UndoRecord*);
template void playMove<10>(Engine<10>&, Move, UndoRecord*);
template Move think<8>(Engine<8>&, int32_t, UndoRecord*);
template Move think<10>(Engine<10>&, int32_t, UndoRecord*);
template void printThinkingLine<8>(const Engine<8>&, int, int, int);
template void printThinkingLine<10>(const Engine<10>&, int, int, int);

}  // namespace tessark
