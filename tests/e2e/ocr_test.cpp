// The words of the window as a sighted user reads them, read back by OCR after a run:
// the Linux program on X11 and on Wayland, and the Windows program under Wine as a
// Chinese system at three scales and as an English one, where its fonts must still find
// Chinese glyphs. And that Wine is the system it is said to be: a Chinese one on code
// page 936.
// Before any X header: X's macros clash with the ports' names.
#include "ui/main_window.h"
// Then the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "harness/expected_run.h"
#include "harness/process.h"
#include "harness/program_session.h"
#include "harness/session.h"
#include "harness/stored_window.h"
#include "ocr_checks.h"
#include "scenario_checks.h"
#include "test_sessions.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

struct System {
  SessionKind kind;
  int dpi;
  const char* locale;  // Wine only: the system it runs as
};

std::string SystemName(const System& system) {
  std::string name = SessionKindName(system.kind);
  if (system.kind == SessionKind::kWine) {
    name += std::string("_") + system.locale;
    name = name.substr(0, name.find('.'));
  }
  return name + "_" + std::to_string(system.dpi) + "dpi";
}

void PrintTo(const System& system, std::ostream* out) { *out << SystemName(system); }

class WindowReads : public SessionChecks, public ::testing::WithParamInterface<System> {
 protected:
  Session& s() override { return *session_; }

  void SetUp() override {
    const System& system = GetParam();
    // Under Wine in the prefixes of the other tests, the system's and the scale's.
    session_ = LaunchFresh(system.kind, system.dpi,
                           *system.locale != '\0' ? system.locale : WinePrefix::kChineseLocale);
    ASSERT_NE(session_, nullptr);
  }

  std::unique_ptr<Session> session_;
};

TEST_P(WindowReads, LabelButtonAndEveryPanelLineAfterARun) {
  // A name whose comment is one line: the panel shows four.
  const ExpectedRun expected = ExpectRun(NameBytes("abc"));
  ASSERT_EQ(expected.lines.size(), 4u);
  s().ClickAt(StoredNameBox().Centre());
  ASSERT_TRUE(TypeIntoBox("abc"));
  s().ClickButton();
  const ::testing::AssertionResult shown = PanelShows(expected.lines, seconds(20));
  std::string error;
  EXPECT_TRUE(s().SaveWindowShot(s().work_dir() + "/window.png", &error)) << error;
  ASSERT_TRUE(shown);
  ExpectWindowReadsAsWords(s(), expected);
}

INSTANTIATE_TEST_SUITE_P(Systems, WindowReads,
                         ::testing::Values(System{SessionKind::kQt, 96, ""},
                                           System{SessionKind::kWayland, 96, ""},
                                           System{SessionKind::kWine, 96, "zh_CN.UTF-8"},
                                           System{SessionKind::kWine, 144, "zh_CN.UTF-8"},
                                           System{SessionKind::kWine, 192, "zh_CN.UTF-8"},
                                           System{SessionKind::kWine, 96, "en_US.UTF-8"}),
                         [](const ::testing::TestParamInfo<System>& info) {
                           return SystemName(info.param);
                         });

// Wine as the system its locale names, not an English one with Chinese fonts: the ANSI
// code page Wine has set for the system, read in the prefix the tests above use.
TEST(WineSystem, RunsWithTheCodePageOfItsLocale) {
  struct Case {
    const char* locale;
    const char* code_page;
  };
  const Case cases[] = {{"zh_CN.UTF-8", "936"}, {"en_US.UTF-8", "1252"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::string work = TestOutputDir();
    std::filesystem::create_directories(work);
    std::string error;
    const std::string prefix_path = TestWinePrefix(96, c.locale);
    const std::unique_ptr<WinePrefix> prefix =
        WinePrefix::Open(prefix_path, work + "/wineboot.log", &error, 96, c.locale);
    ASSERT_NE(prefix, nullptr) << error;
    LaunchOptions query;
    query.argv =
        WineCommand({"wine", "reg", "query",
                     "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage", "/v", "ACP"});
    query.environment = prefix->Environment();
    query.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    query.output_file =
        work + "/acp-" + std::filesystem::path(prefix_path).filename().string() + ".txt";
    std::filesystem::remove(query.output_file);  // the output is appended
    const std::optional<int> status = RunToCompletion(query, seconds(120), &error);
    ASSERT_EQ(status, std::optional<int>(0)) << error;
    std::ifstream output(query.output_file);
    const std::string said((std::istreambuf_iterator<char>(output)), {});
    // "    ACP    REG_SZ    936"
    EXPECT_NE(said.find(std::string("REG_SZ    ") + c.code_page + "\r"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace yaoheng::e2e

int main(int argc, char** argv) { return yaoheng::e2e::RunScenarios(argc, argv); }
