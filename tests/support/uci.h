// Support for the tests of tessark-uci: transcripts run through the built UCI program, and
// its "info" lines set beside the xboard program's thinking lines.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_process.h"

namespace tessark::test {

// The time and speed of every "info" line, the only fields that depend on the clock:
// " time N nps M" becomes " time T nps X"; the "currmove" lines, written once a search has
// run a second, are left out.
inline std::string withoutClock(const std::string& output) {
  const auto digitsFrom = [&](size_t at) {
    size_t end = at;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    return end;
  };
  std::string result;
  size_t from = 0;
  for (size_t at = output.find(" time "); at != std::string::npos; at = output.find(" time ", at + 1)) {
    const size_t timeEnd = digitsFrom(at + 6);
    if (timeEnd == at + 6 || output.compare(timeEnd, 5, " nps ") != 0) continue;
    const size_t npsEnd = digitsFrom(timeEnd + 5);
    if (npsEnd == timeEnd + 5) continue;
    result += output.substr(from, at - from) + " time T nps X";
    from = at = npsEnd;
  }
  result += output.substr(from);
  // The "currmove" lines, which come once a search has run a second, go as well.
  std::string kept;
  size_t start = 0;
  while (start < result.size()) {
    size_t end = result.find('\n', start);
    end = end == std::string::npos ? result.size() : end + 1;
    const std::string_view line(result.data() + start, end - start);
    if (!(line.rfind("info depth ", 0) == 0 && line.find(" currmove ") != std::string_view::npos)) kept.append(line);
    start = end;
  }
  return kept;
}

// What an "info" line and a "bestmove" say beyond the xboard program's thinking line and
// move: " seldepth N", " multipv 1", " hashfull N" and " ponder M" taken out (a "multipv"
// above 1 stays).
inline std::string withoutExtras(const std::string& output) {
  // Each field with its value (a word) but not the blank after it.
  const std::string fields[] = {" seldepth ", " multipv 1 ", " hashfull ", " ponder "};
  std::string result;
  size_t from = 0;
  for (;;) {
    size_t cut = std::string::npos, end = 0;
    for (const std::string& field : fields) {
      const size_t at = output.find(field, from);
      if (at == std::string::npos || at >= cut) continue;
      const bool valueInField = field.back() == ' ' && field.find_first_of("0123456789") != std::string::npos;
      size_t stop = at + field.size() - (valueInField ? 1 : 0);
      if (!valueInField)
        while (stop < output.size() && output[stop] != ' ' && output[stop] != '\n') ++stop;
      cut = at;
      end = stop;
    }
    if (cut == std::string::npos) break;
    result += output.substr(from, cut - from);
    from = end;
  }
  return result + output.substr(from);
}

// Runs a transcript through a fresh tessark-uci, checks that it ended by itself with status
// 0, and returns its output without the clock fields.
inline std::string uciConverseAll(const std::string& input, double timeoutSeconds = 120.0) {
  const EngineRun run = runEngine(input, timeoutSeconds, TESSARK_UCI_BINARY);
  EXPECT_FALSE(run.timedOut) << "transcript:\n" << input;
  EXPECT_EQ(run.exitStatus, 0) << "transcript:\n" << input;
  return withoutClock(run.output);
}

// The same without the extras (withoutExtras): what the xboard program's lines also say.
inline std::string uciConverse(const std::string& input, double timeoutSeconds = 120.0) {
  return withoutExtras(uciConverseAll(input, timeoutSeconds));
}

// A thinking line of the xboard program ("    %8d%c%c %-8d %-8u %-8llu PV") as the UCI
// program reports the same root improvement: depth, score in centipawns or in moves to
// mate, "lowerbound" for a fail-high mark, nodes and PV; the clock fields as withoutClock
// leaves them.
inline std::string asInfoLine(const std::string& thinkingLine) {
  std::istringstream in(thinkingLine.substr(0, 12) + " " + thinkingLine.substr(14));
  int depth = 0, score = 0;
  unsigned long long centiseconds = 0, nodes = 0;
  in >> depth >> score >> centiseconds >> nodes;
  const bool failHigh = thinkingLine.size() > 12 && thinkingLine[12] == '+';
  constexpr int mateThreshold = 31767, infinite = 32767;
  std::string scoreText = "cp " + std::to_string(score);
  if (score >= mateThreshold) scoreText = "mate " + std::to_string((infinite + 1 - score) / 2);
  if (score <= -mateThreshold) scoreText = "mate -" + std::to_string((infinite + score) / 2);
  std::string info = "info depth " + std::to_string(depth) + " score " + scoreText + (failHigh ? " lowerbound" : "") +
                     " nodes " + std::to_string(nodes) + " time T nps X";
  std::string move;
  bool first = true;
  while (in >> move) {
    info += (first ? " pv " : " ") + move;
    first = false;
  }
  return info;
}

// The xboard program's whole think output ("move X" last) as the UCI program's.
inline std::string asUciOutput(const std::string& thinkOutput) {
  std::string result;
  std::istringstream in(thinkOutput);
  std::string line;
  bool moved = false;
  while (std::getline(in, line)) {
    if (line.rfind("move ", 0) == 0) {
      result += "bestmove " + line.substr(5) + "\n";
      moved = true;
    } else {
      result += asInfoLine(line) + "\n";
    }
  }
  if (!moved) result += "bestmove 0000\n";
  return result;
}

}  // namespace tessark::test
