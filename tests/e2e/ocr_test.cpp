// The words of the window as a sighted user reads them, read back by OCR after a run:
// the Linux program on X11, and the Windows program under Wine as a Chinese system at
// three scales and as an English one, where its fonts must still find Chinese glyphs.
// And that Wine is the system it is said to be: a Chinese one on code page 936.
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
#include "harness/stored_window.h"
#include "ocr_checks.h"
#include "scenario_checks.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

struct System {
  FrontEnd front_end;
  int dpi;
  const char* locale;  // Wine only: the system it runs as
};

std::string SystemName(const System& system) {
  std::string name = FrontEndName(system.front_end);
  if (system.front_end == FrontEnd::kWine) {
    name += std::string("_") + system.locale;
    name = name.substr(0, name.find('.'));
  }
  return name + "_" + std::to_string(system.dpi) + "dpi";
}

void PrintTo(const System& system, std::ostream* out) { *out << SystemName(system); }

class WindowReads : public ScenarioChecks<ProgramSession, ::testing::TestWithParam<System>> {
 protected:
  void SetUp() override {
    const System& system = GetParam();
    SessionConfig config;
    config.front_end = system.front_end;
    config.program =
        system.front_end == FrontEnd::kWine ? YAOHENG_E2E_WINDOWS_PROGRAM : YAOHENG_E2E_QT_PROGRAM;
    config.work_dir = TestOutputDir(YAOHENG_E2E_OUTPUT);
    config.dpi = system.dpi;
    // The prefixes of the other tests: one per scale for the Chinese system, and one
    // of its own for the English one (a prefix keeps its language).
    const std::string locale = system.locale;
    config.wine_locale = locale;
    config.wine_prefix = std::string(YAOHENG_E2E_OUTPUT) + "/wineprefix";
    if (locale != WinePrefix::kChineseLocale) {
      config.wine_prefix += "-" + locale.substr(0, locale.find('.'));
    }
    if (system.dpi != 96) config.wine_prefix += "-" + std::to_string(system.dpi);
    session_ = LaunchFresh(config);
    ASSERT_NE(session_, nullptr);
  }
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
  ExpectWindowReadsAsWords(s(), expected, s().dpi());
}

INSTANTIATE_TEST_SUITE_P(Systems, WindowReads,
                         ::testing::Values(System{FrontEnd::kQt, 96, ""},
                                           System{FrontEnd::kWine, 96, "zh_CN.UTF-8"},
                                           System{FrontEnd::kWine, 144, "zh_CN.UTF-8"},
                                           System{FrontEnd::kWine, 192, "zh_CN.UTF-8"},
                                           System{FrontEnd::kWine, 96, "en_US.UTF-8"}),
                         [](const ::testing::TestParamInfo<System>& info) {
                           return SystemName(info.param);
                         });

// Wine as the system its locale names, not an English one with Chinese fonts: the ANSI
// code page Wine has set for the system, read in the prefix the tests above use.
TEST(WineSystem, RunsWithTheCodePageOfItsLocale) {
  struct Case {
    const char* locale;
    const char* prefix;
    const char* code_page;
  };
  const Case cases[] = {{"zh_CN.UTF-8", "wineprefix", "936"},
                        {"en_US.UTF-8", "wineprefix-en_US", "1252"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::string work = TestOutputDir(YAOHENG_E2E_OUTPUT);
    std::filesystem::create_directories(work);
    std::string error;
    const std::unique_ptr<WinePrefix> prefix =
        WinePrefix::Open(std::string(YAOHENG_E2E_OUTPUT) + "/" + c.prefix, work + "/wineboot.log",
                         &error, 96, c.locale);
    ASSERT_NE(prefix, nullptr) << error;
    LaunchOptions query;
    query.argv = {"wine", "reg", "query", "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage",
                  "/v",   "ACP"};
    query.environment = prefix->Environment();
    query.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    query.output_file = work + "/acp-" + c.prefix + ".txt";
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

int main(int argc, char** argv) {
  return yaoheng::e2e::RunScenarios<yaoheng::e2e::ProgramSession>(argc, argv);
}
