#include "app/commandloop.h"

#include <cstring>

#include "app/output.h"
#include "app/movetext.h"
#include "app/think.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movetables.h"
#include "board/perft.h"
#include "board/text.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

template <int W>
void initTablesOfWidth() {
  initZobristKeys<W>();
  initBoardGeometry<W>();
  buildMoveTables<W>();
}

// Writes a whole reply at once, so that it reaches the interface in one piece.
void reply(std::string_view text) { writeOutput(text.data(), text.size()); }

void replyIllegalMove(std::string_view word) {
  static char buffer[LINE_BUFFER_SIZE + 32];
  constexpr std::string_view prefix = "Illegal move: ";
  std::memcpy(buffer, prefix.data(), prefix.size());
  std::memcpy(buffer + prefix.size(), word.data(), word.size());
  buffer[prefix.size() + word.size()] = '\n';
  reply({buffer, prefix.size() + word.size() + 1});
}

}  // namespace

void initBoardTables() {
  initTablesOfWidth<10>();
  initTablesOfWidth<8>();
}

long long readLeadingNumber(std::string_view text) {
  // Far beyond any meaningful value, and small enough that ten times it fits as well.
  constexpr long long limit = 100000000000000000LL;
  size_t i = 0;
  return readNumber(text, i, limit);
}

int32_t timeBudgetFromCentiseconds(long long centiseconds) {
  // Beyond 1e17 the budget is clamped anyway; below it the product fits in 64 bits.
  constexpr long long bound = 100000000000000000LL;
  centiseconds = centiseconds > bound ? bound : centiseconds < -bound ? -bound : centiseconds;
  const long long budget = centiseconds * 10 / 25 - 100;
  if (budget < 0) return 0;
  if (budget > INT32_MAX) return INT32_MAX;
  return int32_t(budget);
}

CommandLoop::CommandLoop() {
  engine10_ = std::make_unique<Engine<10>>();
  engine8_ = std::make_unique<Engine<8>>();
  setupFromFen(engine8_->position, STANDARD_START);
  setupFromFen(engine10_->position, CAPABLANCA_START);
  setupFromFen(engine10_->position, CAPABLANCA_BOOT);
}

void CommandLoop::run(std::FILE* in) {
  static char line[LINE_BUFFER_SIZE];
  // The end of input ends the program as "quit" does.
  while (std::fgets(line, LINE_BUFFER_SIZE, in) != nullptr) {
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
    if (!handleLine({line, length})) return;
  }
}

bool CommandLoop::handleLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  const size_t wordStart = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  const std::string_view word = line.substr(wordStart, i - wordStart);
  while (i < line.size() && isBlank(line[i])) ++i;
  const std::string_view args = line.substr(i);
  if (capablanca_) return handle(*engine10_, word, args);
  return handle(*engine8_, word, args);
}

template <int W>
bool CommandLoop::handle(Engine<W>& engine, std::string_view word, std::string_view args) {
  if (word == "xboard") {
  } else if (word == "protover") {
    reply("feature myname=\"Tessark 0.3\"\n"
          "feature variants=\"normal,capablanca\"\n"
          "feature setboard=1\n"
          "feature done=1\n");
  } else if (word == "perft") {
    const long long depth = readLeadingNumber(args);
    const int clamped = depth > PERFT_MAX_DEPTH ? PERFT_MAX_DEPTH : depth < 0 ? 0 : int(depth);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%llu\n",
                                static_cast<unsigned long long>(perft(clamped, engine)));
    reply({text, size_t(n)});
  } else if (word == "quit") {
    return false;
  } else if (word == "time") {
    timeBudget_ = timeBudgetFromCentiseconds(readLeadingNumber(args));
  } else if (word == "otim") {
  } else if (word == "setboard") {
    if (!setupFromFen(engine.position, args)) reply("tellusererror Illegal position\n");
  } else if (word == "new") {
    setupFromFen(engine10_->position, CAPABLANCA_START);
    setupFromFen(engine8_->position, STANDARD_START);
    capablanca_ = false;
    forceMode_ = false;
  } else if (word == "go") {
    think(engine, timeBudget_);
  } else if (word == "level") {
  } else if (word == "force") {
    forceMode_ = true;
  } else if (word == "variant") {
    capablanca_ = args == "capablanca";
  } else if (word == "white" || word == "black") {
    forceMode_ = false;
  } else if (const Move move = parseMoveText(engine, word); move != 0) {
    UndoRecord undo;
    makeMove(engine.position, move, undo);
    if (!forceMode_) think(engine, timeBudget_);
  } else {
    replyIllegalMove(word);
  }
  return true;
}

}  // namespace tessark
