#include "app/uciloop.h"

#include <cstdio>
#include <cstring>

#include "app/output.h"
#include "app/timebudget.h"
#include "board/perft.h"
#include "board/text.h"
#include "search/skill.h"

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

// The search's report of a root improvement (or, in a search of several lines, of one line
// at the end of an iteration), as an "info" line: the xboard program's thinking line with
// the time in milliseconds, its "+" mark as "lowerbound", and the selective depth, the
// line's rank and the table's fill.
void UciLoop::improved(const RootReport& report) {
  const unsigned long long nodes = report.nodes;
  const unsigned long long nps = nodes * 1000 / (report.elapsed > 0 ? report.elapsed : 1);
  const int selDepth = report.selDepth > report.depth ? report.selDepth : report.depth;
  char scoreText[32];
  formatScore(report.score, scoreText, sizeof scoreText);
  char line[200 + PV_LENGTH * 8];
  int n = std::snprintf(
      line, 200, "info depth %d seldepth %d multipv %d score %s%s nodes %llu time %u nps %llu hashfull %d",
      report.depth, selDepth, report.multiPv, scoreText, report.score >= report.beta ? " lowerbound" : "", nodes,
      unsigned(report.elapsed), nps, report.hashfull);
  if (report.pv[0] != 0) {
    n += std::snprintf(line + n, sizeof line - size_t(n), " pv");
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
    char text[1024];
    const int n = std::snprintf(text, sizeof text,
                                "id name Tessark 0.3\n"
                                "id author the Tessark developers\n"
                                "option name Hash type spin default %d min 1 max %d\n"
                                "option name Clear Hash type button\n"
                                "option name Ponder type check default false\n"
                                "option name MultiPV type spin default 1 min 1 max %d\n"
                                "option name Skill Level type spin default %d min 0 max %d\n"
                                "option name UCI_LimitStrength type check default false\n"
                                "option name UCI_Elo type spin default %d min %d max %d\n"
                                "option name Move Overhead type spin default %d min 0 max %d\n"
                                "option name UCI_Variant type combo default chess var chess var capablanca\n"
                                "uciok\n",
                                DEFAULT_HASH_MB, MAX_HASH_MB, MAX_MULTI_PV, SKILL_LEVEL_MAX, SKILL_LEVEL_MAX,
                                SKILL_LEVEL_ELO[SKILL_LEVEL_MAX], SKILL_LEVEL_ELO[0], SKILL_LEVEL_ELO[SKILL_LEVEL_MAX],
                                DEFAULT_MOVE_OVERHEAD, MAX_MOVE_OVERHEAD);
    reply({text, size_t(n)});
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
  // A spin option's value: a whole number within its bounds, or an "info string" and no change.
  const auto spin = [&](long long low, long long high, int& into) {
    long long number = 0;
    if (!readWholeNumber(value, number) || number < low || number > high) {
      char bounds[64];
      std::snprintf(bounds, sizeof bounds, " (a whole number from %lld to %lld)", low, high);
      infoString({"bad value of ", name, ": \"", value, "\"", bounds});
      return false;
    }
    into = int(number);
    return true;
  };
  const auto check = [&](bool& into) {
    if (sameIgnoringCase(value, "true") || sameIgnoringCase(value, "false"))
      into = sameIgnoringCase(value, "true");
    else
      infoString({"bad value of ", name, ": \"", value, "\" (true or false)"});
  };
  if (sameIgnoringCase(name, "UCI_Variant")) {
    if (sameIgnoringCase(value, "chess")) {
      selectVariant(false);
    } else if (sameIgnoringCase(value, "capablanca")) {
      selectVariant(true);
    } else {
      infoString({"unknown value of UCI_Variant: ", value});
    }
  } else if (sameIgnoringCase(name, "Hash")) {
    int megabytes = 0;
    if (spin(1, MAX_HASH_MB, megabytes)) {
      hashMegabytes_ = megabytes;
      resizeTable(game_.capablanca());
    }
  } else if (sameIgnoringCase(name, "Clear Hash")) {
    game_.normalEngine().transpositionTable.clear();
    game_.capablancaEngine().transpositionTable.clear();
  } else if (sameIgnoringCase(name, "MultiPV")) {
    spin(1, MAX_MULTI_PV, multiPv_);
  } else if (sameIgnoringCase(name, "Skill Level")) {
    spin(0, SKILL_LEVEL_MAX, skillLevel_);
  } else if (sameIgnoringCase(name, "UCI_LimitStrength")) {
    check(limitStrength_);
  } else if (sameIgnoringCase(name, "UCI_Elo")) {
    spin(SKILL_LEVEL_ELO[0], SKILL_LEVEL_ELO[SKILL_LEVEL_MAX], elo_);
  } else if (sameIgnoringCase(name, "Move Overhead")) {
    spin(0, MAX_MOVE_OVERHEAD, moveOverhead_);
  } else if (sameIgnoringCase(name, "Ponder")) {
    bool ponder = false;  // the interface's business: it sends "go ponder" or it does not
    check(ponder);
  } else {
    infoString({"unknown option: ", name});
  }
}

void UciLoop::selectVariant(bool capablanca) {
  if (capablanca == game_.capablanca()) return;
  game_.selectVariant(capablanca);
  // The table of the size set follows the variant; the other engine's goes back to the
  // default, so that only one large table is held.
  resizeTable(capablanca);
  if (hashMegabytes_ > DEFAULT_HASH_MB) {
    TranspositionTable& other =
        capablanca ? game_.normalEngine().transpositionTable : game_.capablancaEngine().transpositionTable;
    other.resize(DEFAULT_HASH_MB);
  }
}

void UciLoop::resizeTable(bool capablanca) {
  TranspositionTable& table =
      capablanca ? game_.capablancaEngine().transpositionTable : game_.normalEngine().transpositionTable;
  const int megabytes = hashMegabytes_ < hashCapMegabytes ? hashMegabytes_ : hashCapMegabytes;
  if (table.entryCount == TranspositionTable::entriesIn(megabytes)) return;
  if (!table.resize(megabytes)) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", hashMegabytes_);
    infoString({"cannot allocate ", text, " MiB for the hash table: it has its default size"});
    hashMegabytes_ = DEFAULT_HASH_MB;
  }
}

namespace {

bool isGoWord(std::string_view word) {
  for (const std::string_view w : {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo", "depth",
                                   "nodes", "mate", "movetime", "infinite", "perft"})
    if (word == w) return true;
  return false;
}

}  // namespace

void UciLoop::readGo(std::string_view args, GoRequest& go) {
  go.infinite = go.perft = false;
  go.perftDepth = 0;
  SearchLimits& limits = go.limits;
  limits = SearchLimits{};
  long long sideTime[2] = {0, 0}, increment[2] = {0, 0};
  bool hasSideTime[2] = {false, false};
  long long moveTime = 0, depth = 0, movesToGo = 0, nodes = 0, mate = 0;
  bool hasMoveTime = false, hasDepth = false, hasNodes = false, hasMate = false, listedMoves = false;
  size_t i = 0;
  for (std::string_view word = nextWord(args, i); !word.empty(); word = nextWord(args, i)) {
    if (word == "infinite") {
      go.infinite = true;
    } else if (word == "ponder") {
      limits.ponder = true;
    } else if (word == "searchmoves") {
      // The moves run up to the next word of "go"; those that are no legal move are named.
      listedMoves = true;
      for (size_t k = i;; i = k) {
        const std::string_view text = nextWord(args, k);
        if (text.empty() || isGoWord(text)) break;
        const Move move = game_.legalMove(text);
        if (move == 0)
          infoString({"searchmoves: not a legal move: ", text});
        else if (limits.searchMoveCount < MOVE_LIST_CAPACITY)
          limits.searchMoves[limits.searchMoveCount++] = move;
      }
    } else if (isGoWord(word)) {
      const std::string_view text = nextWord(args, i);
      long long value = 0;
      if (!readWholeNumber(text, value)) {
        infoString({"go ", word, " needs a number, not \"", text, "\""});
      } else if (word == "wtime" || word == "btime") {
        const int side = word == "wtime" ? WHITE : BLACK;
        sideTime[side] = value;
        hasSideTime[side] = true;
      } else if (word == "winc" || word == "binc") {
        increment[word == "winc" ? WHITE : BLACK] = value;
      } else if (word == "movestogo") {
        movesToGo = value;
      } else if (word == "movetime") {
        moveTime = value;
        hasMoveTime = true;
      } else if (word == "depth") {
        depth = value;
        hasDepth = true;
      } else if (word == "nodes") {
        nodes = value;
        hasNodes = true;
      } else if (word == "mate") {
        mate = value;
        hasMate = true;
      } else if (word == "perft") {
        go.perftDepth = value;
        go.perft = true;
      }
    } else {
      infoString({"unknown go parameter: ", word});
    }
  }
  if (go.perft) return;
  if (listedMoves && limits.searchMoveCount == 0) infoString({"searchmoves: no legal move listed, all are searched"});
  if (hasMate && mate < 1) infoString({"go mate needs a number of moves from 1 on: searched without it"});

  // The budget: none for "infinite"; "movetime" as the xboard program's "st"; the side to
  // move's clock shared out by uciTimeBudget; a bare "depth", "nodes" or "mate" searches
  // to it whatever it takes; a bare "go" thinks as the xboard program does before any
  // "time". "ponder" keeps the budget for after "ponderhit", counted from the "go".
  const int side = game_.sideToMove(game_.capablanca());
  int32_t& budget = limits.budget;
  budget = INITIAL_TIME_BUDGET;
  if (!go.infinite && hasMoveTime)
    budget = timeBudgetFromMilliseconds(moveTime);
  else if (!go.infinite && hasSideTime[side])
    budget = uciTimeBudget(sideTime[side], increment[side], movesToGo, moveOverhead_);
  else if (go.infinite || hasDepth || hasNodes || hasMate)
    budget = INT32_MAX;
  // Depth 0 and below search one ply all the same: a position with a legal move always
  // gets one.
  const int cap = iterationCap < MAX_ITERATIONS ? iterationCap : MAX_ITERATIONS;
  limits.depth = !hasDepth || depth > cap ? cap : depth < 1 ? 1 : int(depth);
  limits.nodes = !hasNodes ? 0 : nodes < 1 ? 1 : uint64_t(nodes);
  limits.mateMoves = !hasMate || mate < 1 ? 0 : mate > MAX_ITERATIONS ? MAX_ITERATIONS : int(mate);
  limits.multiPv = multiPv_;
  limits.skillLevel = limitStrength_ ? levelForElo(elo_) : skillLevel_;
}

void UciLoop::perft(long long depth) {
  char line[64];
  struct Printer {
    UciLoop* loop;
    char* line;
  } printer{this, line};
  const uint64_t total = game_.perftDivide(
      depth > perftCap ? perftCap : int(depth),
      [](void* context, Move move, uint64_t leaves) {
        Printer& p = *static_cast<Printer*>(context);
        int n = p.loop->game_.formatMove(move, p.line);
        n += std::snprintf(p.line + n, 64 - size_t(n), ": %llu\n", static_cast<unsigned long long>(leaves));
        writeOutput(p.line, size_t(n));
      },
      &printer);
  const int n = std::snprintf(line, sizeof line, "\nNodes searched: %llu\n\n", static_cast<unsigned long long>(total));
  writeOutput(line, size_t(n));
}

void UciLoop::go(std::string_view args) {
  GoRequest& go = request_;
  readGo(args, go);
  if (go.perft) {
    perft(go.perftDepth);
    return;
  }
  infinite_ = go.infinite || go.limits.ponder;
  goInfinite_ = go.infinite;
  pondering_ = go.limits.ponder;
  stopRequested_ = quitRequested_ = false;
  holding_ = goWaiting_ = false;
  shownRootMove_ = 0;
  // Lines passed over during the last search may be for this one.
  if (reader_ != nullptr) reader_->lookAgain();
  // Mated or stalemated: no search; the score says which, as the game ends.
  Move moves[MOVE_LIST_CAPACITY];
  int count = 0;
  bool check = false;
  const GameEnd end = game_.standing(moves, count, check);
  SearchResult result;
  if (end == GameEnd::CHECKMATE)
    reply("info depth 0 score mate 0\n");
  else if (end == GameEnd::STALEMATE)
    reply("info depth 0 score cp 0\n");
  else
    result = game_.search(go.limits, *this);
  // An infinite search that ended by itself still waits for its "stop".
  if (reader_ != nullptr)
    while (infinite_ && !stopRequested_) {
      reader_->poll(judgeDuringSearch, this, true);
      if (!reader_->canReceive()) break;
    }
  infinite_ = goInfinite_ = pondering_ = false;
  finish(result);
}

void UciLoop::finish(const SearchResult& result) {
  // A search cut short between two reports gets a last line with the final figures (a
  // search of several lines has reported them at the cut).
  const bool severalLines = request_.limits.multiPv > 1 || skillLimited(request_.limits.skillLevel);
  if (result.interrupted && !severalLines && result.line.pv != nullptr) improved(result.line);
  char text[48] = "bestmove ";
  int n = 9;
  if (result.best != 0) {
    n += game_.formatMove(result.best, text + n);
    if (result.ponder != 0) {
      n += std::snprintf(text + n, sizeof text - size_t(n), " ponder ");
      n += game_.formatMove(result.ponder, text + n);
    }
  } else {
    n += std::snprintf(text + n, sizeof text - size_t(n), "0000");
  }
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
  if (command == "stop") {
    stopRequested_ = true;
    return true;
  }
  if (command == "ponderhit" && pondering_) {
    // The move pondered on is played: the search goes on under the go's own limits, its
    // budget counted from the "go".
    pondering_ = false;
    infinite_ = goInfinite_;
    game_.ponderHit();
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
  // After a second, each root move as the search takes it up.
  const SearchStatus status = game_.status();
  if (status.elapsed >= 1000 && status.rootMove != 0 && status.rootMove != shownRootMove_) {
    shownRootMove_ = status.rootMove;
    char line[96];
    int n = std::snprintf(line, sizeof line, "info depth %d currmove ", status.depth);
    n += game_.formatMove(status.rootMove, line + n);
    n += std::snprintf(line + n, sizeof line - size_t(n), " currmovenumber %d\n", status.moveCount - status.movesLeft);
    writeOutput(line, size_t(n));
  }
  if (reader_ == nullptr) return PollAnswer::GO_ON;
  reader_->poll(judgeDuringSearch, this);
  // A search that only "stop" ends cannot wait for it once nothing more can come.
  return stopRequested_ || (infinite_ && !reader_->canReceive()) ? PollAnswer::STOP : PollAnswer::GO_ON;
}

}  // namespace tessark
