// The sessions the end-to-end tests start, set up in one place: each front end's program
// as this tree built it, in the running test's own folder, and the Wine prefix the tests
// share for a system and scale.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "harness/program_session.h"
#include "harness/session.h"
#include "harness/weston_session.h"
#include "harness/wine_prefix.h"

namespace yaoheng::e2e {

// The test's own folder under `root`: "Suite.Name", a parameter's '/' made '_'.
inline std::string TestOutputDir(const std::string& root = YAOHENG_E2E_OUTPUT) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string slug = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(slug.begin(), slug.end(), '/', '_');
  return root + "/" + slug;
}

// The prefix for Windows programs run as the system `locale` names at `dpi`: one per
// scale and language (a prefix is made for one scale and keeps its language), and one of
// their own for programs that open on the X server itself rather than in the virtual
// desktop, where an X input method reaches them.
inline std::string TestWinePrefix(int dpi = 96,
                                  const std::string& locale = WinePrefix::kChineseLocale,
                                  bool virtual_desktop = true) {
  std::string prefix = std::string(YAOHENG_E2E_OUTPUT) + "/wineprefix";
  if (!virtual_desktop) prefix += "-xim";
  if (locale != WinePrefix::kChineseLocale) prefix += "-" + locale.substr(0, locale.find('.'));
  if (dpi != 96) prefix += "-" + std::to_string(dpi);
  return prefix;
}

// A start of `front_end`'s program on the X server for the running test.
inline SessionConfig TestSessionConfig(FrontEnd front_end, int dpi = 96,
                                       const std::string& wine_locale = WinePrefix::kChineseLocale,
                                       bool wine_virtual_desktop = true) {
  SessionConfig config;
  config.front_end = front_end;
  config.program =
      front_end == FrontEnd::kWine ? YAOHENG_E2E_WINDOWS_PROGRAM : YAOHENG_E2E_QT_PROGRAM;
  config.work_dir = TestOutputDir();
  config.dpi = dpi;
  config.wine_locale = wine_locale;
  config.wine_virtual_desktop = wine_virtual_desktop;
  config.wine_prefix = TestWinePrefix(dpi, wine_locale, wine_virtual_desktop);
  return config;
}

// A start of the Linux program on Wayland for the running test; `suffix` names a second
// start's folder.
inline WestonConfig TestWestonConfig(const std::string& suffix = "") {
  WestonConfig config;
  config.program = YAOHENG_E2E_QT_PROGRAM;
  config.work_dir = TestOutputDir() + suffix;
  return config;
}

// Every way the tests start a program and find its window: the Windows program under
// Wine and the Linux one, on the X server; the Linux one on Wayland.
enum class SessionKind { kWine, kQt, kWayland };

inline const char* SessionKindName(SessionKind kind) {
  switch (kind) {
    case SessionKind::kWine:
      return "Wine";
    case SessionKind::kQt:
      return "Qt";
    case SessionKind::kWayland:
      return "Wayland";
  }
  return "";
}
inline void PrintTo(SessionKind kind, std::ostream* out) { *out << SessionKindName(kind); }

// What the suites run on: every kind of session, and the front ends whose programs run on
// the X server itself.
inline const std::vector<SessionKind> kEverySession = {SessionKind::kWine, SessionKind::kQt,
                                                       SessionKind::kWayland};
inline const std::vector<FrontEnd> kOnTheXServer = {FrontEnd::kWine, FrontEnd::kQt};

// Starts in an emptied folder; null, with the reason as a failure, when it does not start.
template <typename Kind, typename Config>
std::unique_ptr<Kind> LaunchFreshAs(const Config& config) {
  std::error_code ec;
  std::filesystem::remove_all(config.work_dir, ec);
  std::string error;
  std::unique_ptr<Kind> session = Kind::Launch(config, &error);
  EXPECT_NE(session, nullptr) << error;
  return session;
}
inline std::unique_ptr<ProgramSession> LaunchFresh(const SessionConfig& config) {
  return LaunchFreshAs<ProgramSession>(config);
}
inline std::unique_ptr<WestonSession> LaunchFresh(const WestonConfig& config) {
  return LaunchFreshAs<WestonSession>(config);
}

// A session of `kind`; the Windows program runs as the system `wine_locale` names at
// `dpi`, the Linux one at `dpi` on the X server (on Wayland at weston's own scale).
inline std::unique_ptr<Session> LaunchFresh(
    SessionKind kind, int dpi = 96, const std::string& wine_locale = WinePrefix::kChineseLocale) {
  if (kind == SessionKind::kWayland) return LaunchFresh(TestWestonConfig());
  return LaunchFresh(TestSessionConfig(kind == SessionKind::kWine ? FrontEnd::kWine : FrontEnd::kQt,
                                       dpi, wine_locale));
}

}  // namespace yaoheng::e2e
