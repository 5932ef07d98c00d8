// What the scenarios check on the screen, the same on every kind of session (the program
// on X11, under Wine, on Wayland): the panel and the name box read from the pixels, keys
// typed through the X server, the program's end. A scenario's fixture owns its session
// and hands it to the checks through `s()`.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "harness/panel_reading.h"
#include "harness/session.h"
#include "test_sessions.h"

namespace yaoheng::e2e {

class SessionChecks : public ::testing::Test {
 protected:
  // The session the checks look at; a fixture gives its own kind.
  virtual Session& s() = 0;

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

  struct Ending {
    std::optional<int> status;
    // The most other windows seen at once while waiting; nullopt where the session
    // cannot see them.
    std::optional<int> other_windows;
    Clock::duration took{};
  };
  // Waits for the program to end, watching for any other window (a message box).
  Ending WaitForEnd(Clock::duration timeout = std::chrono::seconds(30)) {
    Ending ending;
    const auto start = Clock::now();
    WaitUntil(timeout, [&] {
      const std::optional<int> others = s().OtherVisibleWindows();
      if (others.has_value())
        ending.other_windows = std::max(ending.other_windows.value_or(0), *others);
      ending.status = s().WaitForExit(std::chrono::milliseconds(0));
      return ending.status.has_value();
    });
    ending.took = Clock::now() - start;
    return ending;
  }
};

// Keeps a picture of the screen for every failing check.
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

// The tests' main: every failing check leaves its screenshot.
inline int RunScenarios(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure());
  return RUN_ALL_TESTS();
}

}  // namespace yaoheng::e2e
