// The xboard front end's skill level, which only a caller of CommandLoop sets (the web
// page's levels): below full strength a think stops at the level's node cap and shows one
// line per iteration; an analysis stays at full strength, line for line.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/commandloop.h"
#include "search/skill.h"
#include "support/engine_process.h"
#include "support/tables.h"

namespace tessark {
namespace {

// Handles every line of `lines` (separated by '\n'); returns what the engine wrote.
std::string feed(CommandLoop& loop, const std::string& lines) {
  testing::internal::CaptureStdout();
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line)) loop.handleLine(line);
  return testing::internal::GetCapturedStdout();
}

struct Thinking {
  int depth;
  unsigned long long nodes;
};

// The depth and node count of each thinking line.
std::vector<Thinking> thinkingLines(const std::string& output) {
  std::vector<Thinking> out;
  for (const std::string& line : test::splitLines(output)) {
    if (line.rfind("    ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string depth, score, time;
    unsigned long long nodes = 0;
    fields >> depth >> score >> time >> nodes;
    out.push_back({std::stoi(depth), nodes});
  }
  return out;
}

TEST(XboardSkill, AThinkBelowFullStrengthStopsAtItsNodeCapAndShowsOneLineAnIteration) {
  test::ensureTables();
  struct Case {
    const char* name;
    const char* setUp;
  } cases[] = {
      {"orthodox start", "new\nforce\n"},
      {"10 x 8 middle game", "new\nvariant capablanca\nforce\ne2e4\ne7e5\nb1c3\nb8c6\n"},
  };
  for (const Case& c : cases)
    for (const int level : {0, 5, 12}) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      auto loop = std::make_unique<CommandLoop>();  // too big for the stack
      loop->setSkillLevel(level);
      // A time that the node cap ends long before.
      const std::string out = feed(*loop, std::string(c.setUp) + "st 100\ngo\n");
      const std::vector<Thinking> lines = thinkingLines(out);
      ASSERT_FALSE(lines.empty()) << out;
      EXPECT_NE(out.find("move "), std::string::npos) << out;
      // The lines of one iteration are reported together, with one node count.
      for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i - 1].depth, lines[i].depth) << out;
        EXPECT_LT(lines[i - 1].nodes, lines[i].nodes) << out;
      }
      EXPECT_LE(lines.back().nodes, skillNodeLimit(level)) << out;
    }
}

TEST(XboardSkill, AnAnalysisAndTheDefaultThinkAreAtFullStrength) {
  test::ensureTables();
  const std::string analysis = "new\nforce\ne2e4\nsd 5\nanalyze\nexit\n";
  const std::string think = "new\nforce\ne2e4\nsd 5\ngo\n";
  auto weak = std::make_unique<CommandLoop>();
  auto full = std::make_unique<CommandLoop>();
  auto clamped = std::make_unique<CommandLoop>();
  weak->setSkillLevel(0);
  clamped->setSkillLevel(SKILL_LEVEL_MAX + 7);
  EXPECT_EQ(clamped->skillLevel(), SKILL_LEVEL_MAX);
  const std::string fullAnalysis = feed(*full, analysis);
  EXPECT_GT(thinkingLines(fullAnalysis).back().nodes, skillNodeLimit(0));
  EXPECT_EQ(test::withoutThinkingTimes(feed(*weak, analysis)), test::withoutThinkingTimes(fullAnalysis));
  // A fresh engine: the analysis has filled the other's tables.
  EXPECT_EQ(test::withoutThinkingTimes(feed(*clamped, think)),
            test::withoutThinkingTimes(feed(*std::make_unique<CommandLoop>(), think)));
}

}  // namespace
}  // namespace tessark
