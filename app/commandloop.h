// The xboard front end: reads the interface's commands one line at a time and answers on
// standard output, over the game (app/game.h) that owns both engines. Every command works
// on the board of the selected variant; only "new" touches both.
//
// While a think or an analysis searches, the loop only reads and judges the input (see
// poll): what leaves the game alone is answered there and then, and anything else stops
// the search, or waits for its end, and is handled after it, in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/game.h"
#include "app/input.h"
#include "app/timebudget.h"
#include "search/limits.h"

namespace tessark {

class CommandLoop final : private SearchListener {
 public:
  CommandLoop() = default;
  // Reads commands from `in` until "quit" or the end of input. A think or an analysis looks
  // at the lines that arrive while it runs (see poll); lines written before it began wait
  // for its end.
  void run(std::FILE* in);
  // Handles one line (without its line end); false on "quit".
  bool handleLine(std::string_view line);

  // Asked at each clock check of a search when the loop does not read the input itself
  // (the web page's worker holds it): move now or drop the search.
  PollAnswer (*outsidePoll)() = nullptr;

  // The playing strength of the engine's thinks, 0 .. SKILL_LEVEL_MAX (search/skill.h); no
  // command sets it, only a caller (the web page's levels). Analysis is always at full
  // strength. Values outside the range are taken as the nearest end.
  void setSkillLevel(int level) { skillLevel_ = level < 0 ? 0 : level > SKILL_LEVEL_MAX ? SKILL_LEVEL_MAX : level; }
  int skillLevel() const { return skillLevel_; }

  Game& game() { return game_; }
  Engine<8>& normalEngine() { return game_.normalEngine(); }
  Engine<10>& capablancaEngine() { return game_.capablancaEngine(); }

 private:
  enum class Searching { NONE, THINK, ANALYSIS };
  // What the input asked of the search in progress.
  enum class Interruption { NONE, MOVE_NOW, DROP, QUIT };

  bool handle(std::string_view word, std::string_view args);
  // Answers a command that leaves the game alone, during a search or not; false for any
  // other command.
  bool answerAside(std::string_view word, std::string_view args);
  // Thinks and plays the move found, as a move that can be taken back; plays nothing when
  // a command that changes the game, or "quit", arrived during the think.
  void thinkAndPlay();
  // One analysis search of the position, to the depth limit or until a command that needs
  // the command loop arrives.
  void analyse();
  SearchResult search(int32_t timeBudget, Searching kind);
  // The reply to "." while analysing.
  void replyStatus();

  void improved(const RootReport& report) override;
  PollAnswer poll() override;
  static LineReader::Verdict judgeDuringThink(void* context, std::string_view text, bool late);
  static LineReader::Verdict judgeDuringAnalysis(void* context, std::string_view text, bool late);
  // A line that arrived during an analysis: answered there and then when it leaves the
  // analysed position alone (true); false for one that the search must stop for.
  bool takeDuringAnalysis(std::string_view word, std::string_view args);

  Game game_;
  bool forceMode_ = false;
  int32_t timeBudget_ = INITIAL_TIME_BUDGET;  // from the last "time"
  bool fixedTime_ = false;                    // "st" in force, until a "level"
  int32_t fixedTimeBudget_ = 0;
  int depthLimit_ = 0;  // "sd" (0: none), until a "new"
  int skillLevel_ = SKILL_LEVEL_MAX;

  LineReader* reader_ = nullptr;  // while run() reads
  Searching searching_ = Searching::NONE;
  Interruption interruption_ = Interruption::NONE;
  bool lookedAgain_ = false;  // the lines passed over in iteration 1 have been shown again
  bool quitRequested_ = false;

  bool analysing_ = false;
  // The last analysis search of the position ran to its end: nothing more to print until
  // the position changes.
  bool analysisCurrent_ = false;
};

}  // namespace tessark
