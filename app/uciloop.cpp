#include "app/uciloop.h"

#include <cstdio>
#include <cstring>

#include "app/commandloop.h"
#include "app/movetext.h"
#include "app/output.h"
#include "app/think.h"
#include "app/timebudget.h"
#include "board/makemove.h"
#include "board/text.h"
#include "search/clock.h"

namespace tessark {

namespace {

void reply(std::string_view text) { writeOutput(text.data(), text.size()); }

// One "info string" line made of the given pieces, written at once. A piece from the
// interface is at most a line, so the whole always fits.
void infoString(std::initializer_list<std::string_view> pieces) {
  static char buffer[2 * LINE_BUFFER_SIZE + 64];
  constexpr std::string_view prefix = "info string ";
  size_t n = prefix.size();
  std::memcpy(buffer, prefix.data(), n);
  for (const std::string_view piece : pieces) {
    const size_t room = sizeof buffer - 1 - n;
    const size_t length = piece.size() < room ? piece.size() : room;
    if (length > 0) std::memcpy(buffer + n, piece.data(), length);
    n += length;
  }
  buffer[n++] = '\n';
  reply({buffer, n});
}

// The next word of `text` from i (words are separated by spaces and tabs); i moves past it.
// An empty word when there is none left.
std::string_view nextWord(std::string_view text, size_t& i) {
  while (i < text.size() && isBlank(text[i])) ++i;
  const size_t start = i;
  while (i < text.size() && !isBlank(text[i])) ++i;
  return text.substr(start, i - start);
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Option names and values are compared without regard to case, as UCI has them.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A whole word as a decimal integer: an optional sign, then digits only, saturating at
// plus or minus 1e17. False when the word is no such number.
bool readWholeNumber(std::string_view word, long long& value) {
  constexpr long long limit = 100000000000000000LL;
  size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) ++i;
  const size_t digits = i;
  const long long magnitude = readDigits(word, i, limit);
  if (i == digits || i != word.size()) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// A score as UCI has it: "cp S", or "mate M" with M the moves (not plies) to the mate,
// negative when the side to move is the one mated.
int formatScore(int score, char* out, size_t room) {
  if (score >= MATE_THRESHOLD) return std::snprintf(out, room, "mate %d", (SCORE_INFINITE + 1 - score) / 2);
  if (score <= -MATE_THRESHOLD) return std::snprintf(out, room, "mate %d", -((SCORE_INFINITE + score) / 2));
  return std::snprintf(out, room, "cp %d", score);
}

// The search's report of a root improvement, as an "info" line: the xboard program's
// thinking line with the time in milliseconds, its "+" mark as "lowerbound".
template <int W>
void printInfo(const Engine<W>& engine, int depth, int score, int beta) {
  const Move* pv = engine.plyRecords[0].pv;
  const uint32_t elapsed = tickCount() - engine.searchStartTick;
  const unsigned long long nodes = engine.nodeCount;
  const unsigned long long nps = nodes * 1000 / (elapsed > 0 ? elapsed : 1);
  char scoreText[32];
  formatScore(score, scoreText, sizeof scoreText);
  char line[160 + PV_LENGTH * 8];
  int n = std::snprintf(line, 160, "info depth %d score %s%s nodes %llu time %u nps %llu", depth, scoreText,
                        score >= beta ? " lowerbound" : "", nodes, unsigned(elapsed), nps);
  if (pv[0] != 0) {
    std::memcpy(line + n, " pv", 3);
    n += 3;
    for (int i = 0; i < PV_LENGTH && pv[i] != 0; ++i) {
      line[n++] = ' ';
      n += formatMove<W>(pv[i], line + n);
    }
  }
  line[n++] = '\n';
  writeOutput(line, size_t(n));
}

template <int W>
const char* startPosition() {
  return W == 10 ? CAPABLANCA_START : STANDARD_START;
}

}  // namespace

UciLoop::UciLoop() {
  engine10_ = std::make_unique<Engine<10>>();
  engine8_ = std::make_unique<Engine<8>>();
  saved10_ = std::make_unique<Position<10>>();
  saved8_ = std::make_unique<Position<8>>();
  setupFromFen(engine8_->position, STANDARD_START);
  setupFromFen(engine10_->position, CAPABLANCA_START);
}

void UciLoop::run(int fd) {
  LineReader reader(fd);
  static char line[LINE_BUFFER_SIZE];
  reader_ = &reader;
  const auto poll = [](void* context) { return static_cast<UciLoop*>(context)->pollDuringSearch(); };
  engine8_->pollHook = engine10_->pollHook = poll;
  engine8_->pollContext = engine10_->pollContext = this;
  // The end of input ends the program as "quit" does.
  size_t length = 0;
  while (reader.nextLine(line, length))
    if (!handleLine({line, length})) break;
  engine8_->pollHook = engine10_->pollHook = nullptr;
  reader_ = nullptr;
}

bool UciLoop::handleLine(std::string_view line) {
  size_t i = 0;
  const std::string_view command = nextWord(line, i);
  while (i < line.size() && isBlank(line[i])) ++i;
  const std::string_view args = line.substr(i);
  if (capablanca_) return handle(*engine10_, command, args);
  return handle(*engine8_, command, args);
}

template <int W>
bool UciLoop::handle(Engine<W>& engine, std::string_view command, std::string_view args) {
  if (command == "uci") {
    reply(
        "id name Tessark 0.3\n"
        "id author the Tessark developers\n"
        "option name UCI_Variant type combo default chess var chess var capablanca\n"
        "uciok\n");
  } else if (command == "isready") {
    reply("readyok\n");
  } else if (command == "position") {
    setPosition(engine, args);
  } else if (command == "go") {
    go(engine, args);
    return !quitRequested_;
  } else if (command == "setoption") {
    setOption(args);
  } else if (command == "quit") {
    return false;
  } else if (command == "ucinewgame" || command == "stop" || command == "ponderhit" || command == "debug" ||
             command.empty()) {
    // A new game keeps the tables, as a game after "new" does in the xboard program; "stop"
    // and "ponderhit" come late when no search runs; a blank line says nothing.
  } else {
    infoString({"unknown command: ", command});
  }
  return true;
}

template <int W>
void UciLoop::setPosition(Engine<W>& engine, std::string_view args) {
  size_t i = 0;
  const std::string_view kind = nextWord(args, i);
  std::string_view fen;
  std::string_view moves;  // the text after the word "moves"
  bool hasMoves = false;
  if (kind == "startpos") {
    fen = startPosition<W>();
    const std::string_view next = nextWord(args, i);
    if (next == "moves") {
      hasMoves = true;
    } else if (!next.empty()) {
      infoString({"malformed position command: ", args});
      return;
    }
  } else if (kind == "fen") {
    const size_t fenStart = i;
    size_t fenEnd = args.size();
    for (size_t k = i;;) {
      size_t wordStart = k;
      while (wordStart < args.size() && isBlank(args[wordStart])) ++wordStart;
      const std::string_view word = nextWord(args, k);
      if (word.empty()) break;
      if (word == "moves") {
        fenEnd = wordStart;
        hasMoves = true;
        i = k;
        break;
      }
    }
    fen = trimBlanks(args.substr(fenStart, fenEnd - fenStart));
  } else {
    infoString({"malformed position command: ", args});
    return;
  }
  if (hasMoves) moves = args.substr(i);

  Position<W>& saved = savedPosition<W>();
  saved = engine.position;
  if (!setupFromFen(engine.position, fen)) {
    infoString({"illegal position: ", fen});
    return;
  }
  size_t k = 0;
  for (std::string_view word = nextWord(moves, k); !word.empty(); word = nextWord(moves, k)) {
    const Move move = parseMoveText(engine, word);
    if (move == 0) {
      engine.position = saved;
      infoString({"illegal move: ", word});
      return;
    }
    UndoRecord undo;
    makeMove(engine.position, move, undo);
  }
}

void UciLoop::setOption(std::string_view args) {
  size_t i = 0;
  if (nextWord(args, i) != "name") {
    infoString({"malformed setoption command: ", args});
    return;
  }
  // The name runs up to the word "value"; the value is the rest of the line.
  const size_t nameStart = i;
  size_t nameEnd = args.size();
  std::string_view value;
  for (size_t k = i;;) {
    const size_t before = k;
    const std::string_view word = nextWord(args, k);
    if (word.empty()) break;
    if (word == "value") {
      nameEnd = before;
      value = trimBlanks(args.substr(k));
      break;
    }
  }
  const std::string_view name = trimBlanks(args.substr(nameStart, nameEnd - nameStart));
  if (!sameIgnoringCase(name, "UCI_Variant")) {
    infoString({"unknown option: ", name});
  } else if (sameIgnoringCase(value, "chess")) {
    capablanca_ = false;
  } else if (sameIgnoringCase(value, "capablanca")) {
    capablanca_ = true;
  } else {
    infoString({"unknown value of UCI_Variant: ", value});
  }
}

template <int W>
void UciLoop::go(Engine<W>& engine, std::string_view args) {
  // Increments and movestogo are read but, as in the xboard program, the budget depends on
  // the remaining time alone.
  long long sideTime[2] = {0, 0};
  bool hasSideTime[2] = {false, false};
  long long moveTime = 0, depth = 0;
  bool hasMoveTime = false, hasDepth = false;
  bool infinite = false;
  bool ponder = false;
  size_t i = 0;
  for (std::string_view word = nextWord(args, i); !word.empty(); word = nextWord(args, i)) {
    if (word == "infinite") {
      infinite = true;
    } else if (word == "ponder") {
      ponder = true;
    } else if (word == "searchmoves") {
      infoString({"go searchmoves is not supported: all moves are searched"});
      break;
    } else if (word == "wtime" || word == "btime" || word == "winc" || word == "binc" || word == "movestogo" ||
               word == "movetime" || word == "depth" || word == "nodes" || word == "mate") {
      const std::string_view text = nextWord(args, i);
      long long value = 0;
      if (!readWholeNumber(text, value)) {
        infoString({"go ", word, " needs a number, not \"", text, "\""});
      } else if (word == "wtime" || word == "btime") {
        const int side = word == "wtime" ? WHITE : BLACK;
        sideTime[side] = value;
        hasSideTime[side] = true;
      } else if (word == "movetime") {
        moveTime = value;
        hasMoveTime = true;
      } else if (word == "depth") {
        depth = value;
        hasDepth = true;
      } else if (word == "nodes" || word == "mate") {
        infoString({"go ", word, " is not supported"});
      }
    } else {
      infoString({"unknown go parameter: ", word});
    }
  }

  // The budget: none for "infinite" and "ponder"; "movetime" as the xboard program's "st";
  // the side to move's remaining time as its "time" (in centiseconds); a bare "depth"
  // searches to that depth whatever it takes; a bare "go" thinks as the xboard program does
  // before any "time".
  const int side = engine.position.sideToMove;
  int32_t budget = INITIAL_TIME_BUDGET;
  if (infinite || ponder)
    budget = INT32_MAX;
  else if (hasMoveTime)
    budget = timeBudgetFromMilliseconds(moveTime);
  else if (hasSideTime[side])
    budget = timeBudgetFromCentiseconds(sideTime[side] / 10);
  else if (hasDepth)
    budget = INT32_MAX;
  // Depth 0 and below search one ply all the same: a position with a legal move always
  // gets one.
  const int cap = iterationCap < MAX_ITERATIONS ? iterationCap : MAX_ITERATIONS;
  engine.maxIterations = !hasDepth || depth > cap ? cap : depth < 1 ? 1 : int(depth);

  infinite_ = infinite || ponder;
  pondering_ = ponder;
  stopRequested_ = quitRequested_ = false;
  const Move best = searchBestMove(engine, budget, printInfo<W>);
  // An infinite search that ended by itself still waits for its "stop".
  if (reader_ != nullptr)
    while (infinite_ && !stopRequested_) {
      reader_->poll(judgeDuringSearch, this, true);
      if (!reader_->canReceive()) break;
    }
  infinite_ = pondering_ = holding_ = false;
  engine.maxIterations = MAX_ITERATIONS;

  char text[32] = "bestmove ";
  int n = 9;
  if (best != 0)
    n += formatMove<W>(best, text + n);
  else
    n += std::snprintf(text + n, sizeof text - size_t(n), "0000");
  text[n++] = '\n';
  writeOutput(text, size_t(n));
}

LineReader::Verdict UciLoop::judgeDuringSearch(void* context, std::string_view line, bool) {
  return static_cast<UciLoop*>(context)->lookDuringSearch(line) ? LineReader::Verdict::TAKE : LineReader::Verdict::PASS;
}

bool UciLoop::lookDuringSearch(std::string_view line) {
  size_t i = 0;
  const std::string_view command = nextWord(line, i);
  // A command that sets up or starts what comes next waits, and with it every later line,
  // so that a "stop" behind it is not taken for this search.
  if (holding_ || command == "position" || command == "go" || command == "setoption" || command == "ucinewgame" ||
      command == "uci") {
    holding_ = true;
    return false;
  }
  if (command == "stop" || (command == "ponderhit" && pondering_)) {
    stopRequested_ = true;
  } else if (command == "quit") {
    stopRequested_ = quitRequested_ = true;
  } else {
    // "isready", and what changes nothing ("debug", a late "ponderhit", an unknown word), is
    // answered at once.
    handleLine(line);
  }
  return true;
}

bool UciLoop::pollDuringSearch() {
  if (reader_ == nullptr) return false;
  reader_->poll(judgeDuringSearch, this);
  // A search that only "stop" ends cannot wait for it once nothing more can come.
  return stopRequested_ || (infinite_ && !reader_->canReceive());
}

}  // namespace tessark
