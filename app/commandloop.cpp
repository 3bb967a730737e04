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
#include "search/clock.h"

namespace tessark {

namespace {

template <int W>
void initTablesOfWidth() {
  initZobristKeys<W>();
  initBoardGeometry<W>();
  buildMoveTables<W>();
  buildSliderAttacks<W>();
}

// Commands an interface sends as routine (at the start and end of games, or for options
// the engine does not have): taken without a reply, since a late "Illegal move" would be
// read as refusing the opponent's last move. A "?" outside a think comes too late to cut
// one short, and a "." outside an analysis asks for nothing: both are taken the same way.
bool isAcceptedSilently(std::string_view word) {
  static constexpr std::string_view words[] = {"random", "post", "nopost", "hard", "easy", "computer",
                                               "result", "name", "rating", "ics",  "draw", "pause",
                                               "resume", "nps",  "?",      "."};
  for (const std::string_view w : words)
    if (word == w) return true;
  return false;
}

// Commands that change the game under a think: one that arrives while the engine thinks on
// its own move ends the think without a move.
bool changesTheGame(std::string_view word) {
  static constexpr std::string_view words[] = {"new",    "setboard", "variant", "force", "undo",
                                               "remove", "white",    "black",   "edit"};
  for (const std::string_view w : words)
    if (word == w) return true;
  return false;
}

// Commands that only set a value or answer, whatever the position: an analysis takes them
// while it runs.
bool leavesThePositionAlone(std::string_view word) {
  static constexpr std::string_view words[] = {"xboard", "protover", "time",  "otim",  "level", "st",       "sd",
                                               "hint",   "bk",       "force", "white", "black", "accepted", "rejected"};
  for (const std::string_view w : words)
    if (word == w) return true;
  return isAcceptedSilently(word);
}

// A line's first word and its argument text.
void splitCommand(std::string_view line, std::string_view& word, std::string_view& args) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  const size_t wordStart = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  word = line.substr(wordStart, i - wordStart);
  while (i < line.size() && isBlank(line[i])) ++i;
  args = line.substr(i);
}

// A position to try "setboard" texts on while the engine's own is being searched.
template <int W>
Position<W> trialPosition;
// A copy of the analysed position, on which its moves are made to note their keys.
template <int W>
Position<W> analysedCopy;

// The first two moves of the last thinking line printed: a think stopped early ends with
// the principal variation of the iteration that it cut short, which may have been emptied.
template <int W>
Move printedLine[2];

template <int W>
void printAndNoteLine(const Engine<W>& engine, int depth, int score, int beta) {
  printThinkingLine(engine, depth, score, beta);
  printedLine<W>[0] = engine.plyRecords[0].pv[0];
  printedLine<W>[1] = printedLine<W>[0] != 0 ? engine.plyRecords[0].pv[1] : 0;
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
  reader_ = &reader;
  engine8_->pollHook = engine10_->pollHook = pollInput;
  engine8_->pollContext = engine10_->pollContext = this;
  // The end of input ends the program as "quit" does.
  size_t length = 0;
  while (reader.nextLine(line, length))
    if (!handleLine({line, length})) break;
  engine8_->pollHook = engine10_->pollHook = nullptr;
  engine8_->pollContext = engine10_->pollContext = nullptr;
  reader_ = nullptr;
}

bool CommandLoop::handleLine(std::string_view line) {
  std::string_view word, args;
  splitCommand(line, word, args);
  const bool more = capablanca_ ? handle(*engine10_, word, args) : handle(*engine8_, word, args);
  if (!more || quitRequested_) return false;
  // Analysis goes on after every command that stopped it or changed the position (not
  // from within a search: a command taken during one leaves the analysis as it is).
  if (analysing_ && !analysisCurrent_ && searching_ == Searching::NONE) {
    if (capablanca_)
      analyse(*engine10_);
    else
      analyse(*engine8_);
  }
  return !quitRequested_;
}

bool CommandLoop::pollInput(void* context) {
  CommandLoop& loop = *static_cast<CommandLoop*>(context);
  LineReader& reader = *loop.reader_;
  if (loop.searching_ == Searching::ANALYSIS) {
    if (reader.poll(judgeDuringAnalysis, &loop)) return true;
    // With the input ended and no line left, nobody reads the analysis any more.
    if (reader.ended() && !reader.lineWaiting()) {
      loop.interruption_ = Interruption::DROP;
      return true;
    }
    return false;
  }
  // A "?" written before the think began waits for iteration 1 to end; then it is looked
  // for again.
  if (loop.progress_.firstIterationDone && !loop.lookedAgain_) {
    loop.lookedAgain_ = true;
    reader.lookAgain();
  }
  return reader.poll(judgeDuringThink, &loop);
}

LineReader::Verdict CommandLoop::judgeDuringThink(void* context, std::string_view text, bool late) {
  CommandLoop& loop = *static_cast<CommandLoop*>(context);
  std::string_view word, args;
  splitCommand(text, word, args);
  if (word == "?") {
    if (!late && !loop.progress_.firstIterationDone) return LineReader::Verdict::PASS;
    loop.interruption_ = Interruption::MOVE_NOW;
    return LineReader::Verdict::TAKE_AND_STOP;
  }
  // Everything written before the think began waits for its end, as it always has.
  if (!late) return LineReader::Verdict::PASS;
  if (word == "quit") {
    loop.interruption_ = Interruption::QUIT;
    return LineReader::Verdict::STOP;
  }
  if (changesTheGame(word)) {
    loop.interruption_ = Interruption::DROP;
    return LineReader::Verdict::STOP;
  }
  return LineReader::Verdict::PASS;
}

LineReader::Verdict CommandLoop::judgeDuringAnalysis(void* context, std::string_view text, bool late) {
  CommandLoop& loop = *static_cast<CommandLoop*>(context);
  // Lines written before the analysis began (a piped transcript) wait for each of its
  // searches to end, when a depth limit gives them an end. Without one they act at once:
  // interfaces write bursts (one that stops an analysis and starts the next writes "exit",
  // the new position and "analyze" in one go), and an analysis without end would leave
  // them waiting for ever.
  if (!late && loop.depthLimit_ != 0) return LineReader::Verdict::PASS;
  std::string_view word, args;
  splitCommand(text, word, args);
  const bool taken =
      loop.capablanca_ ? loop.takeDuringAnalysis<10>(text, word, args) : loop.takeDuringAnalysis<8>(text, word, args);
  if (taken) return LineReader::Verdict::TAKE;
  loop.interruption_ = word == "quit" ? Interruption::QUIT : Interruption::DROP;
  return LineReader::Verdict::STOP;
}

template <int W>
bool CommandLoop::takeDuringAnalysis(std::string_view text, std::string_view word, std::string_view args) {
  if (leavesThePositionAlone(word)) {
    handleLine(text);
    return true;
  }
  // The engine's position is in the middle of the search: texts are tried elsewhere, and
  // only those that would change the position stop it.
  if (word == "setboard") {
    if (setupFromFen(trialPosition<W>, args)) return false;
    reply("tellusererror Illegal position\n");
    return true;
  }
  static constexpr std::string_view commands[] = {"perft",  "quit",    "new",     "go",  "undo",
                                                  "remove", "variant", "analyze", "exit"};
  for (const std::string_view c : commands)
    if (word == c) return false;
  if (findMoveText<W>(word, analysisMoves_, analysisMoveCount_) != 0) return false;
  replyIllegalMove(word);
  return true;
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
    if (setupFromFen(engine.position, args)) {
      gameMoves<W>().clear();
      analysisCurrent_ = false;
    } else {
      reply("tellusererror Illegal position\n");
    }
  } else if (word == "new") {
    setupFromFen(engine10_->position, CAPABLANCA_START);
    setupFromFen(engine8_->position, STANDARD_START);
    moves10_->clear();
    moves8_->clear();
    capablanca_ = false;
    forceMode_ = false;
    depthLimit_ = 0;
    analysisCurrent_ = false;
  } else if (word == "go") {
    thinkAndPlay(engine);
    analysisCurrent_ = false;
  } else if (word == "level") {
    fixedTime_ = false;
  } else if (word == "st") {
    fixedTime_ = true;
    fixedTimeBudget_ = timeBudgetFromSeconds(readLeadingNumber(args));
  } else if (word == "sd") {
    const long long depth = readLeadingNumber(args);
    depthLimit_ = depth > MAX_ITERATIONS ? MAX_ITERATIONS : depth < 1 ? 1 : int(depth);
  } else if (word == "undo") {
    gameMoves<W>().takeBack(engine.position);
    analysisCurrent_ = false;
  } else if (word == "remove") {
    if (gameMoves<W>().takeBack(engine.position)) gameMoves<W>().takeBack(engine.position);
    analysisCurrent_ = false;
  } else if (word == "analyze") {
    analysing_ = true;
    analysisCurrent_ = false;
    // What was written before the analysis began may wait for its searches to end
    // (judgeDuringAnalysis).
    if (reader_ != nullptr) reader_->markArrived();
  } else if (word == "exit") {
    if (analysing_) forceMode_ = true;
    analysing_ = false;
  } else if (word == ".") {
    if (analysing_) replyStatus(engine);
  } else if (word == "hint") {
    // While an analysis searches, its position is the copy's.
    const Prediction& p = prediction<W>();
    const uint64_t key = searching_ == Searching::NONE ? engine.position.hash : analysedCopy<W>.hash;
    if (p.reply != 0 && p.key == key) {
      char text[32] = "Hint: ";
      int n = 6 + formatMove<W>(p.reply, text + 6);
      text[n++] = '\n';
      reply({text, size_t(n)});
    }
  } else if (word == "bk") {
    // The interface shows every line that begins with a blank, up to an empty line.
    reply(" Tessark has no opening book.\n\n");
  } else if (word == "accepted" || word == "rejected") {
    replyIllegalMove(word);
  } else if (isAcceptedSilently(word)) {
  } else if (word == "force") {
    forceMode_ = true;
  } else if (word == "variant") {
    capablanca_ = args == "capablanca";
    analysisCurrent_ = false;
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
    analysisCurrent_ = false;
    if (!forceMode_ && !analysing_) thinkAndPlay(engine);
  }
  return true;
}

template <int W>
Move CommandLoop::search(Engine<W>& engine, int32_t timeBudget, Searching kind) {
  interruption_ = Interruption::NONE;
  lookedAgain_ = false;
  searching_ = kind;
  // "sd" lowers the engine's own cap, never raises it.
  const int cap = engine.maxIterations;
  if (depthLimit_ != 0 && depthLimit_ < cap) engine.maxIterations = depthLimit_;
  printedLine<W>[0] = printedLine<W>[1] = 0;
  const Move move = searchBestMove(engine, timeBudget, printAndNoteLine<W>, &progress_);
  engine.maxIterations = cap;
  searching_ = Searching::NONE;
  return move;
}

template <int W>
void CommandLoop::thinkAndPlay(Engine<W>& engine) {
  GameMoves<W>& moves = gameMoves<W>();
  typename GameMoves<W>::Entry& slot = moves.prepare(engine.position);
  // Lines already written when the think begins wait for it; later ones can end it.
  if (reader_ != nullptr) reader_->markArrived();
  const Move move = search(engine, fixedTime_ ? fixedTimeBudget_ : timeBudget_, Searching::THINK);
  if (interruption_ == Interruption::QUIT) quitRequested_ = true;
  if (move == 0 || interruption_ == Interruption::DROP || interruption_ == Interruption::QUIT) return;
  // The reply the last line printed expects, for "hint" once the opponent is to move.
  const Move expected = printedLine<W>[0] == move ? printedLine<W>[1] : 0;
  playMove(engine, move, &slot.undo);
  moves.commit();
  prediction<W>() = {engine.position.hash, expected};
}

template <int W>
void CommandLoop::analyse(Engine<W>& engine) {
  // The legal moves and the keys after each (and after each and a pass, as the null move
  // plays it), made on a copy so that the search sees the very position a think would.
  Position<W>& copy = analysedCopy<W>;
  copy = engine.position;
  analysisMoveCount_ = fillRootMoves(copy, analysisMoves_);
  analysisHistoryCount_ = copy.historyCount;
  for (int i = 0; i < analysisMoveCount_; ++i) {
    UndoRecord undo, pass;
    makeMove(copy, analysisMoves_[i].move, undo);
    analysisKeys_[i][0] = analysisKeys_[i][1] = copy.hash;
    if (makeMove(copy, Move(0), pass)) {
      analysisKeys_[i][1] = copy.hash;
      unmakeMove(copy, pass);
    }
    unmakeMove(copy, undo);
  }
  // Input that arrived while the last command was handled comes first.
  analysisCurrent_ = true;
  searching_ = Searching::ANALYSIS;
  const bool waiting = reader_ != nullptr && pollInput(this);
  searching_ = Searching::NONE;
  if (waiting) {
    analysisCurrent_ = false;
    return;
  }
  search(engine, INT32_MAX, Searching::ANALYSIS);
  analysisCurrent_ = !engine.stopFlag;
}

template <int W>
void CommandLoop::replyStatus(const Engine<W>& engine) {
  // The moves of this depth still to search: those after the root move in progress, which
  // the game history names (the key after it), or all of them at the root itself.
  int left = 0;
  if (const RootMove* list = progress_.rootMoves; list != nullptr) {
    const Position<W>& pos = engine.position;
    const int below = pos.historyCount - analysisHistoryCount_;
    left = progress_.count;
    if (below >= 1 && analysisHistoryCount_ + 2 <= HISTORY_CAPACITY) {
      const uint64_t key = below == 1 ? pos.hash : pos.history[analysisHistoryCount_ + 1];
      Move current = 0;
      for (int i = 0; i < analysisMoveCount_ && current == 0; ++i)
        if (analysisKeys_[i][0] == key || analysisKeys_[i][1] == key) current = analysisMoves_[i].move;
      for (int i = 0; i < progress_.count; ++i)
        if (list[i].move == current) left = progress_.count - 1 - i;
    }
  }
  const uint32_t elapsed = tickCount() - engine.searchStartTick;
  char text[128];
  const int n =
      std::snprintf(text, sizeof text, "stat01: %u %llu %d %d %d\n", unsigned((uint64_t(elapsed) + 9) / 10),
                    static_cast<unsigned long long>(engine.nodeCount), progress_.depth, left, progress_.count);
  reply({text, size_t(n)});
}

}  // namespace tessark
