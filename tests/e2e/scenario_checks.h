// What the scenarios check on the screen, the same for a program on X11 (ProgramSession)
// as on Wayland (WestonSession): both read the panel and the name box from the pixels and
// type through the X server.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/panel_reading.h"
#include "harness/program_session.h"

namespace yaoheng::e2e {

// The test's own folder under `root`: "Suite.Name", a parameter's '/' made '_'.
inline std::string TestOutputDir(const std::string& root) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string slug = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(slug.begin(), slug.end(), '/', '_');
  return root + "/" + slug;
}

// A fixture's session and the checks on it; `Base` is the test framework's fixture.
template <typename Session, typename Base = ::testing::Test>
class ScenarioChecks : public Base {
 protected:
  Session& s() { return *session_; }

  // Starts a session in an emptied `config.work_dir`; null, with the reason as a
  // failure, when it does not start.
  template <typename Config>
  std::unique_ptr<Session> LaunchFresh(const Config& config) {
    std::error_code ec;
    std::filesystem::remove_all(config.work_dir, ec);
    std::string error;
    std::unique_ptr<Session> session = Session::Launch(config, &error);
    EXPECT_NE(session, nullptr) << error;
    return session;
  }

  // Waits until the panel shows exactly these lines; the last reading explains a miss,
  // and stays in `last` where one is given.
  ::testing::AssertionResult PanelShows(const std::vector<std::uint32_t>& lines,
                                        Clock::duration timeout = std::chrono::seconds(20),
                                        PanelReading* last = nullptr) {
    PanelReading reading;
    const bool shown = WaitUntil(timeout, [&] {
      reading = ReadLines(s().CapturePanel(), lines);
      return reading.matches;
    });
    if (last != nullptr) *last = reading;
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the panel does not show the expected lines\n"
                                         << reading.Describe() << "what it shows:\n"
                                         << DescribeSeenLines(SeeLines(s().CapturePanel()));
  }

  bool PanelBlack() {
    const Image panel = s().CapturePanel();
    for (int y = 0; y < panel.height(); ++y) {
      for (int x = 0; x < panel.width(); ++x) {
        if (!(panel.At(x, y) == Rgb{})) return false;
      }
    }
    return true;
  }

  // Types one letter into the name box and waits until the box shows more text, which
  // also proves that every key sent before it has been handled.
  ::testing::AssertionResult TypeIntoBox(const std::string& letter) {
    const int before = s().ReadNameBox().dark_columns;
    s().TypeText(letter);
    // The caret adds at most two columns; a letter adds more.
    if (WaitUntil(std::chrono::seconds(10),
                  [&] { return s().ReadNameBox().dark_columns >= before + 3; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << letter << "\" did not reach the name box";
  }

  std::unique_ptr<Session> session_;
};

// Keeps a picture of the screen for every failing check.
template <typename Session>
class ScreenshotOnFailure : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    Session* session = Session::Active();
    if (!result.failed() || session == nullptr) return;
    // The session's own folder: asking gtest for the test's name here would deadlock.
    const std::string path = session->work_dir() + "/failure-" + std::to_string(++count_) + ".png";
    std::string error;
    if (session->SaveScreenshot(path, &error)) {
      std::fprintf(stderr, "screenshot of the failing check: %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "no screenshot: %s\n", error.c_str());
    }
  }
  int count_ = 0;
};

// The tests' main: every failing check of a `Session` leaves its screenshot.
template <typename Session>
int RunScenarios(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure<Session>());
  return RUN_ALL_TESTS();
}

}  // namespace yaoheng::e2e
