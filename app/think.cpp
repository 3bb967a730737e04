#include "app/think.h"

#include <cstdio>

#include "app/movetext.h"
#include "app/output.h"
#include "board/makemove.h"
#include "search/clock.h"
#include "search/root.h"

namespace tessark {

template <int W>
Move searchBestMove(Engine<W>& engine, int32_t timeBudget, RootImprovement<W> report) {
  RootMove rootMoves[MOVE_LIST_CAPACITY];
  const int count = fillRootMoves(engine.position, rootMoves);
  const uint32_t start = tickCount();
  Move bestMove = 0;
  engine.stopFlag = false;
  engine.nodeCount = 0;
  engine.searchStartTick = start;
  int previous = 0;
  const int iterations = engine.maxIterations < MAX_ITERATIONS ? engine.maxIterations : MAX_ITERATIONS;
  // Iteration 1 runs without the poll hook, so that it always ends with a move; the hook
  // is asked once right after it and then at every clock check.
  bool (*const pollHook)(void*) = engine.pollHook;
  engine.pollHook = nullptr;
  for (int i = 1; i <= iterations; ++i) {
    const uint32_t span = i == 1 ? uint32_t(FIRST_ITERATION_SPAN) : uint32_t(timeBudget);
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
    if (i == 1) {
      engine.pollHook = pollHook;
      if (pollHook != nullptr && pollHook(engine.pollContext)) engine.stopFlag = true;
    }
    if (engine.stopFlag) break;
    previous = score;
  }
  engine.pollHook = pollHook;
  return bestMove;
}

template <int W>
Move think(Engine<W>& engine, int32_t timeBudget, UndoRecord* played) {
  const Move bestMove = searchBestMove(engine, timeBudget, printThinkingLine<W>);
  if (bestMove == 0) return 0;
  char text[16] = "move ";
  int n = 5 + formatMove<W>(bestMove, text + 5);
  text[n++] = '\n';
  writeOutput(text, size_t(n));
  UndoRecord undo;
  makeMove(engine.position, bestMove, played != nullptr ? *played : undo);
  return bestMove;
}

template <int W>
void printThinkingLine(const Engine<W>& engine, int depth, int score, int beta) {
  const Move* pv = engine.plyRecords[0].pv;
  const uint32_t elapsed = tickCount() - engine.searchStartTick;
  const char mark = score >= beta ? '+' : ' ';
  // The whole line is formatted first and written at once.
  char line[64 + PV_LENGTH * 8];
  int n = std::snprintf(line, 64, "    %8d%c%c %-8d %-8u %-8llu ", depth, mark, mark, score,
                        unsigned((uint64_t(elapsed) + 9) / 10), static_cast<unsigned long long>(engine.nodeCount));
  for (int i = 0; i < PV_LENGTH && pv[i] != 0; ++i) {
    n += formatMove<W>(pv[i], line + n);
    line[n++] = ' ';
  }
  line[n++] = '\n';
  writeOutput(line, size_t(n));
}

template Move searchBestMove<8>(Engine<8>&, int32_t, RootImprovement<8>);
template Move searchBestMove<10>(Engine<10>&, int32_t, RootImprovement<10>);
template Move think<8>(Engine<8>&, int32_t, UndoRecord*);
template Move think<10>(Engine<10>&, int32_t, UndoRecord*);
template void printThinkingLine<8>(const Engine<8>&, int, int, int);
template void printThinkingLine<10>(const Engine<10>&, int, int, int);

}  // namespace tessark
