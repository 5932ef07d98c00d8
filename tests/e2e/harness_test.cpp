// The harness's own process and Wine prefix handling, where a fault would make other
// tests fail for reasons of their own: a signal to a stranger's process, a set-up step
// that fails without saying why, two users of one prefix at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/process.h"
#include "harness/program_session.h"
#include "harness/wine_prefix.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

const std::string kOutput = std::string(YAOHENG_E2E_OUTPUT) + "/Harness";
// A real prefix, made once for the tests that need one (under its lock, like any other).
const std::string kPrefix = kOutput + "/prefix";

std::string Fresh(const std::string& name) {
  const std::string dir = kOutput + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() ? '\0' : text[paren + 2];
}

TEST(Harness, AnEndedChildKeepsItsNumberUntilStopEndsWhatItLeftInItsGroup) {
  const std::string dir = Fresh("process");
  LaunchOptions options;
  // The leader ends at once and leaves a process in its group.
  options.argv = {"sh", "-c", "sleep 300 & echo $! > '" + dir + "/left'; exit 3"};
  std::string error;
  std::optional<ChildProcess> child = ChildProcess::Start(options, &error);
  ASSERT_TRUE(child.has_value()) << error;
  const pid_t leader = child->pid();
  ASSERT_EQ(child->WaitForExit(seconds(30)), 3);
  EXPECT_EQ(child->DescribeExit(), "exit status 3");
  // Seen to have ended, but not reaped: while it is a zombie its number (its group's)
  // cannot be given to a new process, so the group's signal can reach no stranger.
  EXPECT_EQ(ProcessState(leader), 'Z');
  pid_t left = 0;
  std::ifstream(dir + "/left") >> left;
  ASSERT_GT(left, 0);
  EXPECT_EQ(getpgid(left), leader);
  child->Stop();
  EXPECT_TRUE(WaitUntil(seconds(30), [&] { return ProcessState(left) == '\0'; }))
      << "the process left in the group still runs";
  EXPECT_EQ(ProcessState(leader), '\0');
}

TEST(Harness, RunToCompletionSaysHowAFailedCommandEnded) {
  const struct {
    std::string script;
    std::string said;
  } cases[] = {{"exit 5", "exit status 5"},
               {"kill -KILL $$", "killed by signal 9 (Killed)"},
               {"kill -SEGV $$", "killed by signal 11 (Segmentation fault)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    LaunchOptions options;
    options.argv = {"sh", "-c", c.script};
    std::string error;
    EXPECT_NE(RunToCompletion(options, seconds(30), &error).value_or(0), 0);
    EXPECT_EQ(error, c.said);
  }
}

// A Wine tool that fails as a broken one would: a message on Wine's error channel, then
// a signal. The prefix's set-up must say both.
TEST(Harness, AFailedPrefixSetUpSaysHowTheStepEndedAndWhatWineSaid) {
  const std::string dir = Fresh("failing-setup");
  {
    std::ofstream tool(dir + "/wineboot");
    tool << "#!/bin/sh\necho \"WINEDEBUG=$WINEDEBUG\"\necho 'err:boot: no luck' >&2\n"
            "kill -KILL $$\n";
  }
  std::filesystem::permissions(dir + "/wineboot", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (dir + ":" + path).c_str(), 1);
  std::string error;
  std::unique_ptr<WinePrefix> prefix =
      WinePrefix::Open(dir + "/prefix", dir + "/setup.log", &error);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(prefix, nullptr);
  EXPECT_NE(error.find("wineboot --init failed"), std::string::npos) << error;
  EXPECT_NE(error.find("killed by signal 9"), std::string::npos) << error;
  EXPECT_NE(error.find("err:boot: no luck"), std::string::npos) << error;
  // The set-up steps run with Wine's error channel on.
  EXPECT_NE(error.find("WINEDEBUG=fixme-all,err+all"), std::string::npos) << error;
  // Half made: the next user makes it again rather than trusting it.
  EXPECT_FALSE(std::filesystem::exists(dir + "/prefix/.yaoheng-prefix"));
}

// Everything that starts Wine in a prefix takes the same lock: a shell-started run
// waits while the harness holds the prefix, and goes on when it is released.
TEST(Harness, AShellRunInAPrefixWaitsForTheHarnessThatHoldsIt) {
  const std::string dir = Fresh("shared-prefix");
  std::string error;
  std::unique_ptr<WinePrefix> prefix = WinePrefix::Open(kPrefix, dir + "/setup.log", &error);
  ASSERT_NE(prefix, nullptr) << error;
  ASSERT_TRUE(std::filesystem::exists(kPrefix + "/.yaoheng-prefix"));
  LaunchOptions run;
  run.argv = {YAOHENG_WINE_PREFIX_SCRIPT,
              "run",
              kPrefix,
              "sh",
              "-c",
              "echo \"$WINEPREFIX\" > '" + dir + "/ran'"};
  run.output_file = dir + "/run.log";
  std::optional<ChildProcess> child = ChildProcess::Start(run, &error);
  ASSERT_TRUE(child.has_value()) << error;
  // Nothing to wait for but time: the run must still be waiting for the lock.
  EXPECT_FALSE(WaitUntil(seconds(3), [&] { return !child->Running(); }));
  EXPECT_FALSE(std::filesystem::exists(dir + "/ran"));
  prefix.reset();
  EXPECT_EQ(child->WaitForExit(seconds(120)), 0);
  std::string seen;
  std::ifstream(dir + "/ran") >> seen;
  EXPECT_EQ(seen, kPrefix);
}

// Wine's processes start with the address layout fixed, whichever way they are started:
// with it placed at random, one start in about 2 000 dies before it has begun.
TEST(Harness, WineProcessesStartWithTheAddressLayoutFixed) {
  const std::string dir = Fresh("fixed-layout");
  const std::string probe = "cat /proc/self/personality > '" + dir + "/personality'";
  const struct {
    const char* how;
    std::vector<std::string> argv;
  } cases[] = {
      {"by the harness", WineCommand({"sh", "-c", probe})},
      {"by the prefix's script", {YAOHENG_WINE_PREFIX_SCRIPT, "run", kPrefix, "sh", "-c", probe}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(dir + "/personality");
    LaunchOptions options;
    options.argv = c.argv;
    options.output_file = dir + "/run.log";
    std::string error;
    ASSERT_EQ(RunToCompletion(options, seconds(120), &error), std::optional<int>(0)) << error;
    std::string personality;
    std::ifstream(dir + "/personality") >> personality;
    // ADDR_NO_RANDOMIZE, 0x0040000, in the hexadecimal the kernel writes.
    ASSERT_FALSE(personality.empty());
    EXPECT_NE(std::stoul(personality, nullptr, 16) & 0x0040000ul, 0ul) << personality;
  }
}

}  // namespace
}  // namespace yaoheng::e2e
