#include "app/uciloop.h"

#include <cstdio>
#include <cstring>

#include "app/output.h"
#include "app/timebudget.h"
#include "board/text.h"

namespace tessark {

namespace {

void reply(std::string_view text) { writeOutput(text.data(), text.size()); }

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

}  // namespace

void UciLoop::infoString(std::initializer_list<std::string_view> pieces) {
  constexpr std::string_view prefix = "info string ";
  size_t n = prefix.size();
  std::memcpy(infoText_, prefix.data(), n);
  for (const std::string_view piece : pieces) {
    const size_t room = sizeof infoText_ - 1 - n;
    const size_t length = piece.size() < room ? piece.size() : room;
    if (length > 0) std::memcpy(infoText_ + n, piece.data(), length);
    n += length;
  }
  infoText_[n++] = '\n';
  reply({infoText_, n});
}

// The search's report of a root improvement, as an "info" line: the xboard program's
// thinking line with the time in milliseconds, its "+" mark as "lowerbound".
void UciLoop::improved(const RootReport& report) {
  const unsigned long long nodes = report.nodes;
  const unsigned long long nps = nodes * 1000 / (report.elapsed > 0 ? report.elapsed : 1);
  char scoreText[32];
  formatScore(report.score, scoreText, sizeof scoreText);
  char line[160 + PV_LENGTH * 8];
  int n = std::snprintf(line, 160, "info depth %d score %s%s nodes %llu time %u nps %llu", report.depth, scoreText,
                        report.score >= report.beta ? " lowerbound" : "", nodes, unsigned(report.elapsed), nps);
  if (report.pv[0] != 0) {
    std::memcpy(line + n, " pv", 3);
    n += 3;
    for (int i = 0; i < PV_LENGTH && report.pv[i] != 0; ++i) {
      line[n++] = ' ';
      n += game_.formatMove(report.pv[i], line + n);
    }
  }
  line[n++] = '\n';
  writeOutput(line, size_t(n));
}

void UciLoop::run(int fd) {
  LineReader reader(fd, LineReader::Lines::WHOLE);
  reader_ = &reader;
  // The end of input ends the program as "quit" does.
  std::string_view line;
  while (reader.nextLine(line))
    if (!handleLine(line)) break;
  reader_ = nullptr;
}

bool UciLoop::handleLine(std::string_view line) {
  size_t i = 0;
  const std::string_view command = nextWord(line, i);
  while (i < line.size() && isBlank(line[i])) ++i;
  return handle(command, line.substr(i));
}

bool UciLoop::answerAside(std::string_view command) {
  if (command == "isready") {
    reply("readyok\n");
  } else if (command == "ucinewgame" || command == "stop" || command == "ponderhit" || command == "debug" ||
             command.empty()) {
    // A new game keeps the tables, as a game after "new" does in the xboard program; "stop"
    // and "ponderhit" come late when no search runs; a blank line says nothing.
  } else if (command == "uci" || command == "position" || command == "go" || command == "setoption" ||
             command == "quit") {
    return false;
  } else {
    infoString({"unknown command: ", command});
  }
  return true;
}

bool UciLoop::handle(std::string_view command, std::string_view args) {
  if (command == "uci") {
    reply(
        "id name Tessark 0.3\n"
        "id author the Tessark developers\n"
        "option name UCI_Variant type combo default chess var chess var capablanca\n"
        "uciok\n");
  } else if (command == "position") {
    setPosition(args);
  } else if (command == "go") {
    go(args);
    return !quitRequested_;
  } else if (command == "setoption") {
    setOption(args);
  } else if (command == "quit") {
    return false;
  } else {
    answerAside(command);
  }
  return true;
}

void UciLoop::setPosition(std::string_view args) {
  size_t i = 0;
  const std::string_view kind = nextWord(args, i);
  std::string_view fen;
  std::string_view moves;  // the text after the word "moves"
  bool hasMoves = false;
  if (kind == "startpos") {
    fen = game_.capablanca() ? CAPABLANCA_START : STANDARD_START;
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

  if (!game_.setUp(fen)) {
    infoString({"illegal position: ", fen});
    return;
  }
  // A refused move ends the moves: the position is the one those before it reach.
  size_t k = 0;
  for (std::string_view word = nextWord(moves, k); !word.empty(); word = nextWord(moves, k)) {
    if (!game_.play(word)) {
      infoString({"illegal move: ", word});
      return;
    }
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
    game_.selectVariant(false);
  } else if (sameIgnoringCase(value, "capablanca")) {
    game_.selectVariant(true);
  } else {
    infoString({"unknown value of UCI_Variant: ", value});
  }
}

// What a "go" asks for, read from its parameters; what cannot be read is named in an
// "info string" and left out.
UciLoop::GoRequest UciLoop::readGo(std::string_view args) {
  GoRequest go;
  size_t i = 0;
  for (std::string_view word = nextWord(args, i); !word.empty(); word = nextWord(args, i)) {
    if (word == "infinite") {
      go.infinite = true;
    } else if (word == "ponder") {
      go.ponder = true;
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
        go.sideTime[side] = value;
        go.hasSideTime[side] = true;
      } else if (word == "movetime") {
        go.moveTime = value;
        go.hasMoveTime = true;
      } else if (word == "depth") {
        go.depth = value;
        go.hasDepth = true;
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
  const int side = game_.sideToMove(game_.capablanca());
  int32_t& budget = go.limits.budget;
  budget = INITIAL_TIME_BUDGET;
  if (go.infinite || go.ponder)
    budget = INT32_MAX;
  else if (go.hasMoveTime)
    budget = timeBudgetFromMilliseconds(go.moveTime);
  else if (go.hasSideTime[side])
    budget = timeBudgetFromCentiseconds(go.sideTime[side] / 10);
  else if (go.hasDepth)
    budget = INT32_MAX;
  // Depth 0 and below search one ply all the same: a position with a legal move always
  // gets one.
  const int cap = iterationCap < MAX_ITERATIONS ? iterationCap : MAX_ITERATIONS;
  go.limits.depth = !go.hasDepth || go.depth > cap ? cap : go.depth < 1 ? 1 : int(go.depth);

  return go;
}

void UciLoop::go(std::string_view args) {
  const GoRequest go = readGo(args);
  infinite_ = go.infinite || go.ponder;
  pondering_ = go.ponder;
  stopRequested_ = quitRequested_ = false;
  holding_ = goWaiting_ = false;
  // Lines passed over during the last search may be for this one.
  if (reader_ != nullptr) reader_->lookAgain();
  // Mated or stalemated: no search, and "bestmove 0000".
  Move moves[MOVE_LIST_CAPACITY];
  int count = 0;
  bool check = false;
  const GameEnd end = game_.standing(moves, count, check);
  Move best = 0;
  if (end != GameEnd::CHECKMATE && end != GameEnd::STALEMATE) best = game_.search(go.limits, *this).best;
  // An infinite search that ended by itself still waits for its "stop".
  if (reader_ != nullptr)
    while (infinite_ && !stopRequested_) {
      reader_->poll(judgeDuringSearch, this, true);
      if (!reader_->canReceive()) break;
    }
  infinite_ = pondering_ = false;

  char text[32] = "bestmove ";
  int n = 9;
  if (best != 0)
    n += game_.formatMove(best, text + n);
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
  // A "go" waits for this search to end, and every line behind it waits for that "go":
  // a "stop" there is the next search's.
  if (goWaiting_) return false;
  if (command == "quit") {
    stopRequested_ = quitRequested_ = true;
    return true;
  }
  if (command == "isready") return answerAside(command);
  if (command == "stop" || (command == "ponderhit" && pondering_)) {
    stopRequested_ = true;
    return true;
  }
  // A command that sets up or starts what comes next waits for the search to end, and what
  // follows it keeps its order behind it.
  if (command == "position" || command == "go" || command == "setoption" || command == "ucinewgame" ||
      command == "uci") {
    holding_ = true;
    goWaiting_ = command == "go";
    return false;
  }
  if (holding_) return false;
  // What changes nothing ("debug", a late "ponderhit", an unknown word) is answered at once.
  return answerAside(command);
}

PollAnswer UciLoop::poll() {
  if (reader_ == nullptr) return PollAnswer::GO_ON;
  reader_->poll(judgeDuringSearch, this);
  // A search that only "stop" ends cannot wait for it once nothing more can come.
  return stopRequested_ || (infinite_ && !reader_->canReceive()) ? PollAnswer::STOP : PollAnswer::GO_ON;
}

}  // namespace tessark
