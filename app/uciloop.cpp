#include "app/uciloop.h"

#include <cstdio>
#include <cstring>

#include <bit>

#include "app/commandloop.h"
#include "app/movetext.h"
#include "app/output.h"
#include "app/think.h"
#include "app/timebudget.h"
#include "board/attacks.h"
#include "board/makemove.h"
#include "board/perft.h"
#include "board/text.h"
#include "search/clock.h"
#include "search/skill.h"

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

// One "info" line of a search: depth, selective depth, the line's number, its score (with
// "lowerbound" when it failed high), nodes, time in milliseconds, speed, how full the
// table is, and the line's moves.
template <int W>
void printLine(const Engine<W>& engine, int depth, int multiPv, int score, bool lowerBound, const Move* moves) {
  const uint32_t elapsed = tickCount() - engine.searchStartTick;
  const unsigned long long nodes = engine.nodeCount;
  const unsigned long long nps = nodes * 1000 / (elapsed > 0 ? elapsed : 1);
  const int selDepth = engine.selDepth > depth ? engine.selDepth : depth;
  char scoreText[32];
  formatScore(score, scoreText, sizeof scoreText);
  char line[200 + PV_LENGTH * 8];
  int n = std::snprintf(line, 200,
                        "info depth %d seldepth %d multipv %d score %s%s nodes %llu time %u nps %llu hashfull %d",
                        depth, selDepth, multiPv, scoreText, lowerBound ? " lowerbound" : "", nodes, unsigned(elapsed),
                        nps, engine.transpositionTable.permilleFull());
  if (moves[0] != 0) {
    std::memcpy(line + n, " pv", 3);
    n += 3;
    for (int i = 0; i < PV_LENGTH && moves[i] != 0; ++i) {
      line[n++] = ' ';
      n += formatMove<W>(moves[i], line + n);
    }
  }
  line[n++] = '\n';
  writeOutput(line, size_t(n));
}

// The search's report of a root improvement, as an "info" line: the xboard program's
// thinking line with the time in milliseconds, its "+" mark as "lowerbound".
template <int W>
void printInfo(const Engine<W>& engine, int depth, int score, int beta) {
  printLine(engine, depth, 1, score, score >= beta, engine.plyRecords[0].pv);
}

// The lines of a search of several, at the end of an iteration.
template <int W>
void printLines(const Engine<W>& engine, int, int lineCount) {
  for (int k = 0; k < lineCount; ++k) {
    const PvLine& line = engine.pvLines[k];
    if (line.depth > 0) printLine(engine, line.depth, k + 1, line.score, false, line.moves);
  }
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
    if (sameIgnoringCase(value, "true") || sameIgnoringCase(value, "false")) {
      into = sameIgnoringCase(value, "true");
    } else {
      infoString({"bad value of ", name, ": \"", value, "\" (true or false)"});
    }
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
      resizeTable(capablanca_);
    }
  } else if (sameIgnoringCase(name, "Clear Hash")) {
    engine8_->transpositionTable.clear();
    engine10_->transpositionTable.clear();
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
  if (capablanca == capablanca_) return;
  capablanca_ = capablanca;
  // The table of the size set follows the variant; the other engine's goes back to the
  // default, so that only one large table is held.
  resizeTable(capablanca);
  if (hashMegabytes_ > DEFAULT_HASH_MB) {
    TranspositionTable& other = capablanca ? engine8_->transpositionTable : engine10_->transpositionTable;
    other.resize(DEFAULT_HASH_MB);
  }
}

void UciLoop::resizeTable(bool capablanca) {
  TranspositionTable& table = capablanca ? engine10_->transpositionTable : engine8_->transpositionTable;
  const int32_t wanted = int32_t(std::bit_floor((uint64_t(hashMegabytes_) << 20) / sizeof(HashEntry)));
  if (table.entryCount == wanted) return;
  if (!table.resize(hashMegabytes_)) {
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

template <int W>
void printPerft(Engine<W>& engine, long long depth) {
  char line[64];
  const uint64_t total = perftDivide(
      depth > PERFT_MAX_DEPTH ? PERFT_MAX_DEPTH : int(depth), engine.position, [&](Move move, uint64_t leaves) {
        int n = formatMove<W>(move, line);
        n += std::snprintf(line + n, sizeof line - size_t(n), ": %llu\n", static_cast<unsigned long long>(leaves));
        writeOutput(line, size_t(n));
      });
  const int n = std::snprintf(line, sizeof line, "\nNodes searched: %llu\n\n", static_cast<unsigned long long>(total));
  writeOutput(line, size_t(n));
}

}  // namespace

template <int W>
void UciLoop::go(Engine<W>& engine, std::string_view args) {
  long long sideTime[2] = {0, 0}, increment[2] = {0, 0};
  bool hasSideTime[2] = {false, false};
  long long moveTime = 0, depth = 0, movesToGo = 0, nodes = 0, mate = 0, perftDepth = 0;
  bool hasMoveTime = false, hasDepth = false, hasNodes = false, hasMate = false, hasPerft = false;
  bool infinite = false;
  bool ponder = false;
  SearchLimits& limits = engine.limits;
  limits.searchMoveCount = 0;
  bool listedMoves = false;
  size_t i = 0;
  for (std::string_view word = nextWord(args, i); !word.empty(); word = nextWord(args, i)) {
    if (word == "infinite") {
      infinite = true;
    } else if (word == "ponder") {
      ponder = true;
    } else if (word == "searchmoves") {
      // The moves run up to the next word of "go"; those that are no legal move are named.
      listedMoves = true;
      for (size_t k = i;; i = k) {
        const std::string_view text = nextWord(args, k);
        if (text.empty() || isGoWord(text)) break;
        const Move move = parseMoveText(engine, text);
        if (move == 0) {
          infoString({"searchmoves: not a legal move: ", text});
        } else if (limits.searchMoveCount < MOVE_LIST_CAPACITY) {
          limits.searchMoves[limits.searchMoveCount++] = move;
        }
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
        perftDepth = value;
        hasPerft = true;
      }
    } else {
      infoString({"unknown go parameter: ", word});
    }
  }
  if (hasPerft) {
    printPerft(engine, perftDepth);
    return;
  }
  if (listedMoves && limits.searchMoveCount == 0) infoString({"searchmoves: no legal move listed, all are searched"});

  // The budget: none for "infinite"; "movetime" as the xboard program's "st"; the side to
  // move's clock shared out by uciTimeBudget; a bare "depth", "nodes" or "mate" searches
  // to it whatever it takes; a bare "go" thinks as the xboard program does before any
  // "time". "ponder" keeps the budget for after "ponderhit", counted from the "go".
  const int side = engine.position.sideToMove;
  int32_t budget = INITIAL_TIME_BUDGET;
  if (infinite)
    budget = INT32_MAX;
  else if (hasMoveTime)
    budget = timeBudgetFromMilliseconds(moveTime);
  else if (hasSideTime[side])
    budget = uciTimeBudget(sideTime[side], increment[side], movesToGo, moveOverhead_);
  else if (hasDepth || hasNodes || hasMate)
    budget = INT32_MAX;
  // Depth 0 and below search one ply all the same: a position with a legal move always
  // gets one.
  const int cap = iterationCap < MAX_ITERATIONS ? iterationCap : MAX_ITERATIONS;
  engine.maxIterations = !hasDepth || depth > cap ? cap : depth < 1 ? 1 : int(depth);
  limits.nodes = !hasNodes ? 0 : nodes < 1 ? 1 : uint64_t(nodes);
  limits.mateMoves = !hasMate || mate < 1 ? 0 : mate > MAX_ITERATIONS ? MAX_ITERATIONS : int(mate);
  if (hasMate && mate < 1) infoString({"go mate needs a number of moves from 1 on: searched without it"});
  limits.multiPv = multiPv_;
  limits.skillLevel = limitStrength_ ? levelForElo(elo_) : skillLevel_;

  infinite_ = infinite || ponder;
  goInfinite_ = infinite;
  pondering_ = ponder;
  engine.pondering = ponder;
  stopRequested_ = quitRequested_ = false;
  // The search finds no move only when there is none (the move list is not made here:
  // making and taking back every move reorders the piece list, and the search with it).
  const Move best = searchBestMove(engine, budget, printInfo<W>, nullptr, printLines<W>);
  const bool noMove = best == 0;
  // Mated or stalemated: the score says which, as the game ends.
  if (noMove) reply(sideToMoveInCheck(engine.position) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
  // A search cut short between two reports gets a last line with the final figures.
  const bool severalLines = limits.multiPv > 1 || skillLimited(limits.skillLevel);
  if (!noMove && engine.stopFlag && !severalLines && engine.pvLines[0].depth > 0)
    printLine(engine, engine.pvLines[0].depth, 1, engine.pvLines[0].score, false, engine.pvLines[0].moves);
  // An infinite search that ended by itself still waits for its "stop".
  if (reader_ != nullptr)
    while (infinite_ && !stopRequested_) {
      reader_->poll(judgeDuringSearch, this, true);
      if (!reader_->canReceive()) break;
    }
  infinite_ = goInfinite_ = pondering_ = holding_ = false;
  engine.pondering = false;
  engine.maxIterations = MAX_ITERATIONS;
  limits = SearchLimits{};

  char text[48] = "bestmove ";
  int n = 9;
  if (best != 0) {
    n += formatMove<W>(best, text + n);
    // The move expected in reply: the second of the line the move leads.
    const PvLine* line = nullptr;
    for (int k = 0; k < MAX_MULTI_PV && engine.pvLines[k].depth > 0; ++k)
      if (engine.pvLines[k].moves[0] == best) {
        line = &engine.pvLines[k];
        break;
      }
    if (line != nullptr && line->moves[1] != 0) {
      std::memcpy(text + n, " ponder ", 8);
      n += 8;
      n += formatMove<W>(line->moves[1], text + n);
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
  // A command that sets up or starts what comes next waits, and with it every later line,
  // so that a "stop" behind it is not taken for this search.
  if (holding_ || command == "position" || command == "go" || command == "setoption" || command == "ucinewgame" ||
      command == "uci") {
    holding_ = true;
    return false;
  }
  if (command == "stop") {
    stopRequested_ = true;
  } else if (command == "ponderhit" && pondering_) {
    // The move pondered on is played: the search goes on under the go's own limits, its
    // budget counted from the "go".
    pondering_ = false;
    infinite_ = goInfinite_;
    engine8_->pondering = engine10_->pondering = false;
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
