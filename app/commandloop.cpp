#include "app/commandloop.h"

#include <cstring>

#include "app/movetext.h"
#include "app/output.h"
#include "app/think.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movetables.h"
#include "board/perft.h"
#include "board/sliderattacks.h"
#include "board/text.h"
#include "board/zobrist.h"

namespace tessark {

namespace {

template <int W>
void initTablesOfWidth() {
  initZobristKeys<W>();
  initBoardGeometry<W>();
  buildMoveTables<W>();
  if constexpr (W == 8) buildSliderAttacks();
}

// Commands an interface sends as routine (at the start and end of games, after the
// feature lines, or for options the engine does not have): taken without a reply, since
// a late "Illegal move" would be read as refusing the opponent's last move. A "?" outside
// a think comes too late to cut one short, and is taken the same way.
bool isAcceptedSilently(std::string_view word) {
  static constexpr std::string_view words[] = {"accepted", "rejected", "random", "post",   "nopost", "hard", "easy",
                                               "computer", "result",   "name",   "rating", "ics",    "draw", "bk",
                                               "pause",    "resume",   "sd",     "nps",    "hint",   "?"};
  for (const std::string_view w : words)
    if (word == w) return true;
  return false;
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

// A decimal number as the C library reads one (leading white space, a sign), saturating at
// plus or minus 1e17 instead of wrapping.
long long readLeadingNumber(std::string_view text) {
  // Far beyond any meaningful value, and small enough that ten times it fits as well.
  constexpr long long limit = 100000000000000000LL;
  size_t i = 0;
  return readNumber(text, i, limit);
}

}  // namespace

void initBoardTables() {
  initTablesOfWidth<10>();
  initTablesOfWidth<8>();
}

CommandLoop::CommandLoop() {
  engine10_ = std::make_unique<Engine<10>>();
  engine8_ = std::make_unique<Engine<8>>();
  moves10_ = std::make_unique<GameMoves<10>>();
  moves8_ = std::make_unique<GameMoves<8>>();
  setupFromFen(engine8_->position, STANDARD_START);
  setupFromFen(engine10_->position, CAPABLANCA_START);
  setupFromFen(engine10_->position, CAPABLANCA_BOOT);
}

void CommandLoop::run(std::FILE* in) {
  static LineReader reader(fileno(in));
  static char line[LINE_BUFFER_SIZE];
  const auto moveNow = [](void* context) { return static_cast<LineReader*>(context)->pollMoveNow(); };
  engine8_->pollHook = engine10_->pollHook = moveNow;
  engine8_->pollContext = engine10_->pollContext = &reader;
  // The end of input ends the program as "quit" does.
  size_t length = 0;
  while (reader.nextLine(line, length))
    if (!handleLine({line, length})) break;
  engine8_->pollHook = engine10_->pollHook = nullptr;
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
    reply(
        "feature myname=\"Tessark 0.3\"\n"
        "feature variants=\"normal,capablanca\"\n"
        "feature setboard=1\n"
        "feature done=1\n");
  } else if (word == "perft") {
    const long long depth = readLeadingNumber(args);
    const int clamped = depth > PERFT_MAX_DEPTH ? PERFT_MAX_DEPTH : depth < 0 ? 0 : int(depth);
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(perft(clamped, engine.position)));
    reply({text, size_t(n)});
  } else if (word == "quit") {
    return false;
  } else if (word == "time") {
    timeBudget_ = timeBudgetFromCentiseconds(readLeadingNumber(args));
  } else if (word == "otim") {
  } else if (word == "setboard") {
    if (setupFromFen(engine.position, args))
      gameMoves<W>().clear();
    else
      reply("tellusererror Illegal position\n");
  } else if (word == "new") {
    setupFromFen(engine10_->position, CAPABLANCA_START);
    setupFromFen(engine8_->position, STANDARD_START);
    moves10_->clear();
    moves8_->clear();
    capablanca_ = false;
    forceMode_ = false;
  } else if (word == "go") {
    thinkAndPlay(engine);
  } else if (word == "level") {
    fixedTime_ = false;
  } else if (word == "st") {
    fixedTime_ = true;
    fixedTimeBudget_ = timeBudgetFromSeconds(readLeadingNumber(args));
  } else if (word == "undo") {
    gameMoves<W>().takeBack(engine.position);
  } else if (word == "remove") {
    if (gameMoves<W>().takeBack(engine.position)) gameMoves<W>().takeBack(engine.position);
  } else if (isAcceptedSilently(word)) {
  } else if (word == "force") {
    forceMode_ = true;
  } else if (word == "variant") {
    capablanca_ = args == "capablanca";
  } else if (word == "white" || word == "black") {
    forceMode_ = false;
  } else {
    // The order of the piece list before the text is read (reading it reorders the list).
    GameMoves<W>& moves = gameMoves<W>();
    typename GameMoves<W>::Entry& slot = moves.prepare(engine.position);
    const Move move = parseMoveText(engine, word);
    if (move == 0) {
      replyIllegalMove(word);
      return true;
    }
    makeMove(engine.position, move, slot.undo);
    moves.commit();
    if (!forceMode_) thinkAndPlay(engine);
  }
  return true;
}

template <int W>
void CommandLoop::thinkAndPlay(Engine<W>& engine) {
  GameMoves<W>& moves = gameMoves<W>();
  typename GameMoves<W>::Entry& slot = moves.prepare(engine.position);
  if (think(engine, fixedTime_ ? fixedTimeBudget_ : timeBudget_, &slot.undo) != 0) moves.commit();
}

}  // namespace tessark
