#include "app/commandloop.h"

#include <cstdio>
#include <cstring>

#include "app/output.h"
#include "app/think.h"
#include "board/perft.h"
#include "board/text.h"
#include "search/nodes.h"

namespace tessark {

namespace {

// Commands an interface sends as routine (at the start and end of games, or for options
// the engine does not have): taken without a reply, since a late "Illegal move" would be
// read as refusing the opponent's last move. A "?" outside a think comes too late to cut
// one short: it is taken the same way.
bool isAcceptedSilently(std::string_view word) {
  static constexpr std::string_view words[] = {"random",   "post",   "nopost", "hard",   "easy",
                                               "computer", "result", "name",   "rating", "ics",
                                               "draw",     "pause",  "resume", "nps",    "?"};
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

// Writes a whole reply at once, so that it reaches the interface in one piece.
void reply(std::string_view text) { writeOutput(text.data(), text.size()); }

void replyIllegalMove(std::string_view word) {
  char buffer[LINE_BUFFER_SIZE + 32];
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

void CommandLoop::run(std::FILE* in) {
  LineReader reader(fileno(in));
  reader_ = &reader;
  // The end of input ends the program as "quit" does.
  std::string_view line;
  while (reader.nextLine(line))
    if (!handleLine(line)) break;
  reader_ = nullptr;
}

bool CommandLoop::handleLine(std::string_view line) {
  std::string_view word, args;
  splitCommand(line, word, args);
  if (!handle(word, args) || quitRequested_) return false;
  // Analysis goes on after every command that stopped it or changed the position.
  if (analysing_ && !analysisCurrent_) analyse();
  return !quitRequested_;
}

PollAnswer CommandLoop::poll() {
  if (reader_ == nullptr) return outsidePoll != nullptr ? outsidePoll() : PollAnswer::GO_ON;
  LineReader& reader = *reader_;
  if (searching_ == Searching::ANALYSIS) {
    if (reader.poll(judgeDuringAnalysis, this)) return PollAnswer::DROP;
    // With the input ended and no line left, nobody reads the analysis any more.
    if (reader.ended() && !reader.lineWaiting()) {
      interruption_ = Interruption::DROP;
      return PollAnswer::DROP;
    }
    return PollAnswer::GO_ON;
  }
  // A "?" written before the think began waits for iteration 1 to end; then it is looked
  // for again.
  if (game_.progress().firstIterationDone && !lookedAgain_) {
    lookedAgain_ = true;
    reader.lookAgain();
  }
  if (reader.poll(judgeDuringThink, this))
    return interruption_ == Interruption::MOVE_NOW ? PollAnswer::STOP : PollAnswer::DROP;
  // The interface has gone away during the think: nobody waits for its move.
  if (reader.endedSinceMark()) {
    interruption_ = Interruption::QUIT;
    return PollAnswer::DROP;
  }
  // Lines written during the think fill the read-ahead, and what comes behind them cannot
  // be read until some are taken: the think ends with its move, and the lines follow.
  if (reader.filledSinceMark()) {
    interruption_ = Interruption::MOVE_NOW;
    return PollAnswer::STOP;
  }
  return PollAnswer::GO_ON;
}

LineReader::Verdict CommandLoop::judgeDuringThink(void* context, std::string_view text, bool late) {
  CommandLoop& loop = *static_cast<CommandLoop*>(context);
  std::string_view word, args;
  splitCommand(text, word, args);
  if (word == "?") {
    if (!late && !loop.game_.progress().firstIterationDone) return LineReader::Verdict::PASS;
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
  if (loop.takeDuringAnalysis(word, args)) return LineReader::Verdict::TAKE;
  loop.interruption_ = word == "quit" ? Interruption::QUIT : Interruption::DROP;
  return LineReader::Verdict::STOP;
}

bool CommandLoop::takeDuringAnalysis(std::string_view word, std::string_view args) {
  if (answerAside(word, args)) return true;
  // The position is in the middle of the search: texts are only tried, and those that
  // would change the position stop it.
  if (word == "setboard") {
    if (game_.tryPosition(args)) return false;
    reply("tellusererror Illegal position\n");
    return true;
  }
  static constexpr std::string_view commands[] = {"perft",  "quit",    "new",     "go",  "undo",
                                                  "remove", "variant", "analyze", "exit"};
  for (const std::string_view c : commands)
    if (word == c) return false;
  if (game_.namesLegalMove(word)) return false;
  replyIllegalMove(word);
  return true;
}

bool CommandLoop::answerAside(std::string_view word, std::string_view args) {
  if (word == "xboard" || word == "otim") {
    // Taken without a reply: the engine keeps no clock of the opponent's.
  } else if (word == "protover") {
    reply(
        "feature myname=\"Tessark 0.3\"\n"
        "feature variants=\"normal,capablanca\"\n"
        "feature setboard=1\n"
        "feature done=1\n");
  } else if (word == "time") {
    timeBudget_ = timeBudgetFromCentiseconds(readLeadingNumber(args));
  } else if (word == "level") {
    fixedTime_ = false;
  } else if (word == "st") {
    fixedTime_ = true;
    fixedTimeBudget_ = timeBudgetFromSeconds(readLeadingNumber(args));
  } else if (word == "sd") {
    const long long depth = readLeadingNumber(args);
    depthLimit_ = depth > MAX_ITERATIONS ? MAX_ITERATIONS : depth < 1 ? 1 : int(depth);
  } else if (word == ".") {
    // Outside an analysis it asks for nothing.
    if (analysing_) replyStatus();
  } else if (word == "hint") {
    if (const Move move = game_.hint(); move != 0) {
      char text[32] = "Hint: ";
      int n = 6 + game_.formatMove(move, text + 6);
      text[n++] = '\n';
      reply({text, size_t(n)});
    }
  } else if (word == "bk") {
    // The interface shows every line that begins with a blank, up to an empty line.
    reply(" Tessark has no opening book.\n\n");
  } else if (word == "accepted" || word == "rejected") {
    replyIllegalMove(word);
  } else if (word == "force") {
    forceMode_ = true;
  } else if (word == "white" || word == "black") {
    forceMode_ = false;
  } else {
    return isAcceptedSilently(word);
  }
  return true;
}

bool CommandLoop::handle(std::string_view word, std::string_view args) {
  if (answerAside(word, args)) {
  } else if (word == "perft") {
    const long long depth = readLeadingNumber(args);
    const int clamped = depth > PERFT_MAX_DEPTH ? PERFT_MAX_DEPTH : depth < 0 ? 0 : int(depth);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(game_.perft(clamped)));
    reply({text, size_t(n)});
  } else if (word == "quit") {
    return false;
  } else if (word == "setboard") {
    if (game_.setUp(args))
      analysisCurrent_ = false;
    else
      reply("tellusererror Illegal position\n");
  } else if (word == "new") {
    game_.newGame();
    forceMode_ = false;
    depthLimit_ = 0;
    analysisCurrent_ = false;
  } else if (word == "go") {
    thinkAndPlay();
    analysisCurrent_ = false;
  } else if (word == "undo") {
    game_.takeBack();
    analysisCurrent_ = false;
  } else if (word == "remove") {
    if (game_.takeBack()) game_.takeBack();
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
  } else if (word == "variant") {
    game_.selectVariant(args == "capablanca");
    analysisCurrent_ = false;
  } else if (!game_.play(word)) {
    replyIllegalMove(word);
  } else {
    analysisCurrent_ = false;
    if (!forceMode_ && !analysing_) thinkAndPlay();
  }
  return true;
}

SearchResult CommandLoop::search(int32_t timeBudget, Searching kind) {
  interruption_ = Interruption::NONE;
  lookedAgain_ = false;
  searching_ = kind;
  SearchLimits limits{timeBudget, depthLimit_};
  if (kind == Searching::THINK) limits.skillLevel = skillLevel_;
  const SearchResult result = game_.search(limits, *this);
  searching_ = Searching::NONE;
  return result;
}

// A think below full strength searches several lines; only the best is shown, as at full
// strength.
void CommandLoop::improved(const RootReport& report) {
  if (report.multiPv == 1) printThinkingLine(report, game_.width());
}

void CommandLoop::thinkAndPlay() {
  // Lines already written when the think begins wait for it; later ones can end it.
  if (reader_ != nullptr) reader_->markArrived();
  const SearchResult result = search(fixedTime_ ? fixedTimeBudget_ : timeBudget_, Searching::THINK);
  if (interruption_ == Interruption::QUIT) quitRequested_ = true;
  if (result.best == 0 || result.dropped) return;
  char text[16] = "move ";
  int n = 5 + game_.formatMove(result.best, text + 5);
  text[n++] = '\n';
  reply({text, size_t(n)});
  game_.playFound(result.best);
}

void CommandLoop::analyse() {
  // Input that arrived while the last command was handled comes first.
  analysisCurrent_ = true;
  searching_ = Searching::ANALYSIS;
  const bool waiting = reader_ != nullptr && poll() != PollAnswer::GO_ON;
  searching_ = Searching::NONE;
  if (waiting) {
    analysisCurrent_ = false;
    return;
  }
  const SearchResult result = search(INT32_MAX, Searching::ANALYSIS);
  analysisCurrent_ = !result.stopped;
}

void CommandLoop::replyStatus() {
  const SearchStatus s = game_.status();
  char text[128];
  const int n = std::snprintf(text, sizeof text, "stat01: %u %llu %d %d %d\n", unsigned((uint64_t(s.elapsed) + 9) / 10),
                              static_cast<unsigned long long>(s.nodes), s.depth, s.movesLeft, s.moveCount);
  reply({text, size_t(n)});
}

}  // namespace tessark
