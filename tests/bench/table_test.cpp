#include <gtest/gtest.h>

#include <fstream>
#include <string>

// After Google Test: the harness's X headers have macros that clash with its names.
#include "figures.h"

namespace yaoheng::bench {
namespace {

using e2e::FrontEnd;

const std::vector<FrontEnd> kBoth = {FrontEnd::kQt, FrontEnd::kWine};

std::string WriteGoals(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// The row of the table that names `figure`, or "" when there is none.
std::string RowOf(const std::string& table, const std::string& figure) {
  const std::size_t at = table.find("\n| " + figure + " |");
  if (at == std::string::npos) return {};
  return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
}

TEST(BenchGoals, TheProjectsGoalsFileLoads) {
  std::string error;
  const std::optional<Goals> goals = Goals::Load(YAOHENG_BENCH_GOALS, kBoth, &error);
  ASSERT_TRUE(goals.has_value()) << error;
  // "both" is each front end's; a front end's own line is its alone.
  EXPECT_EQ(goals->For("pause", FrontEnd::kQt).Text(), "> 1000, <= 1040 ms");
  EXPECT_EQ(goals->For("pause", FrontEnd::kWine).Text(), "> 1000, <= 1040 ms");
  EXPECT_EQ(goals->For("cpu_with_helpers", FrontEnd::kQt).Text(), "-");
  EXPECT_TRUE(goals->For("cpu_with_helpers", FrontEnd::kWine).Judged());
  // The page's lines are web_bench.js's, not the desktop table's.
  EXPECT_FALSE(goals->For("web_cpu", FrontEnd::kQt).Judged());
  EXPECT_FALSE(goals->For("web_cpu", FrontEnd::kWine).Judged());
}

TEST(BenchGoals, GoalsAsTheFileWritesThem) {
  struct Case {
    const char* text;
    std::optional<double> above, at_most;
    const char* shown;
    double met, missed;
  };
  const Case cases[] = {
      {"<= 1.5 ms", std::nullopt, 1.5, "<= 1.5 ms", 1.5, 1.51},
      {"> 1000, <= 1040 ms", 1000, 1040, "> 1000, <= 1040 ms", 1001, 1000},
      {"<= 1 % growth", std::nullopt, 1, "<= 1 % growth", 0.5, 1.5},
      {"<= 1.2", std::nullopt, 1.2, "<= 1.2", 1.2, 1.3},
  };
  for (const Case& c : cases) {
    const Goal goal = ParseGoal(c.text);
    EXPECT_EQ(goal.above, c.above) << c.text;
    EXPECT_EQ(goal.at_most, c.at_most) << c.text;
    EXPECT_EQ(goal.Text(), c.shown) << c.text;
    EXPECT_TRUE(goal.Met(c.met)) << c.text;
    EXPECT_FALSE(goal.Met(c.missed)) << c.text;
  }
  for (const char* word : {"about 1000 ms", "report", "none", "flat"}) {
    EXPECT_FALSE(ParseGoal(word).Judged()) << word;
    EXPECT_EQ(ParseGoal(word).Text(), word);
  }
}

TEST(BenchGoals, ALineForNoFrontEndIsRefusedWithItsNumber) {
  const std::string path =
      WriteGoals("bad-goals.txt", "# goals\ncpu | qt | <= 1 ms\ncpu | mac | <= 2 ms\n");
  std::string error;
  EXPECT_FALSE(Goals::Load(path, kBoth, &error).has_value());
  EXPECT_NE(error.find(path + ":3:"), std::string::npos) << error;
  EXPECT_NE(error.find("qt, wine or both"), std::string::npos) << error;
}

StartRecord Start(double program_ms, double bare_ms, std::vector<double> cpu_ms) {
  StartRecord start;
  start.program = {program_ms, 2000};
  start.bare = {bare_ms, 1000};
  for (double cpu : cpu_ms) start.runs.push_back({cpu, 0.5, 1004, 2});
  return start;
}

TEST(BenchTable, RatiosPairFiguresOfOneStartAndVerdictsSayWhy) {
  std::string error;
  const std::optional<Goals> goals =
      Goals::Load(WriteGoals("goals.txt",
                             "startup_over_bare | both | <= 1.2 | the font machinery\n"
                             "cpu | qt | <= 1.5 ms |\n"
                             "cpu | wine | <= 20 ms |\n"),
                  kBoth, &error);
  ASSERT_TRUE(goals.has_value()) << error;
  Results r;
  r.repetitions = 3;
  r.runs_per_start = 2;
  FrontEndResults qt;
  qt.column = "Qt column";
  // Start by start 3.0, 1.0, 1.0: median 1.0. The medians' own ratio would be 30 / 20.
  qt.starts = {Start(30, 10, {1, 2}), Start(20, 20, {3}), Start(40, 40, {})};
  FrontEndResults wine;
  wine.front_end = FrontEnd::kWine;
  wine.column = "Wine column";
  wine.starts = {Start(300, 150, {4, 6})};
  r.front_ends = {qt, wine};
  const std::string table = Table(r, *goals);

  EXPECT_NE(table.find("| figure | goal | Qt column | Wine column |"), std::string::npos) << table;
  EXPECT_EQ(RowOf(table, "start-up / bare window"),
            "| start-up / bare window | <= 1.2 | 1.00 = 30 / 20 ms (met) | 2.00 = 300 / 150 ms "
            "(MISSED: the font machinery) |");
  // Runs of every start together; a goal each front end has its own of.
  EXPECT_EQ(RowOf(table, "CPU per run (program)"),
            "| CPU per run (program) | Qt <= 1.5 ms; Wine <= 20 ms | 2.0 ms (MISSED) | 5.0 ms "
            "(met) |");
  // A Wine figure is not taken for Qt; a figure without a goal is shown, not judged.
  EXPECT_EQ(RowOf(table, "CPU per run, Wine's server and desktop"),
            "| CPU per run, Wine's server and desktop | - | - | 0.5 ms |");
  // Without references taken there is nothing to pair.
  EXPECT_EQ(RowOf(table, "start-up / reference (same references)"),
            "| start-up / reference (same references) | - | n/a | n/a |");
  EXPECT_NE(table.find("(runs: Qt 3, Wine 2)"), std::string::npos) << table;
}

}  // namespace
}  // namespace yaoheng::bench
