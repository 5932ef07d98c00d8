// Plays one run of the program on a private X server, as `make run` does where there is
// no display: types the name, clicks 计算, waits for the run's last line, keeps a picture
// of the window and says what the panel showed. With --wine the program is yaoheng.exe,
// started under Wine in the given prefix (the release tests run installed copies so).
//
//   yaoheng_headless_run [--wine PREFIX] PROGRAM NAME OUTPUT.png
#include <cstdio>
#include <filesystem>
#include <string>

#include "harness/expected_run.h"
#include "harness/panel_reading.h"
#include "harness/program_session.h"

using namespace yaoheng::e2e;

namespace {

// What the X keyboard types directly; anything else arrives by the clipboard.
bool Typeable(const std::string& name) {
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* self = argv[0];
  SessionConfig config;
  config.front_end = FrontEnd::kQt;
  if (argc == 6 && std::string(argv[1]) == "--wine") {
    config.front_end = FrontEnd::kWine;
    config.wine_prefix = std::filesystem::absolute(argv[2]).string();
    argc -= 2;
    argv += 2;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s [--wine PREFIX] PROGRAM NAME OUTPUT.png\n", self);
    return 2;
  }
  const std::string name = argv[2];
  const std::filesystem::path output = std::filesystem::absolute(argv[3]);
  config.program = argv[1];
  config.work_dir = (output.parent_path() / "headless-run").string();
  std::string error;
  std::unique_ptr<ProgramSession> session = ProgramSession::Launch(config, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "cannot start the program: %s\n", error.c_str());
    return 1;
  }
  if (name.empty()) {
    // Nothing to type: the run is for the empty name.
  } else if (Typeable(name)) {
    session->TypeText(name);
  } else if (!session->Paste(name, &error)) {
    std::fprintf(stderr, "cannot paste the name: %s\n", error.c_str());
    return 1;
  }
  // Let the name reach the box before the click reads it.
  WaitUntil(std::chrono::seconds(10),
            [&] { return name.empty() || session->ReadNameBox().dark_columns > 2; });
  session->ClickButton();
  const ExpectedRun expected = ExpectRun(NameBytes(name));
  PanelReading reading;
  const bool shown = WaitUntil(std::chrono::seconds(20), [&] {
    reading = ReadLines(session->CapturePanel(), expected.lines);
    return reading.matches;
  });
  if (!session->SaveWindowShot(output.string(), &error)) {
    std::fprintf(stderr, "cannot write the screenshot: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", output.string().c_str());
  std::printf("the panel after one run for \"%s\" (score %d):\n", name.c_str(), expected.score);
  if (shown) {
    for (std::size_t i = 0; i < reading.bands.size(); ++i) {
      const BandReading& band = reading.bands[i];
      if (band.expected == kNoLine) {
        std::printf("  rows %2d-%2d: (empty line)\n", band.first_row, band.end_row - 1);
        continue;
      }
      std::printf("  rows %2d-%2d: %s, %d pixels of its ink (peak coverage %.2f): %s\n",
                  band.first_row, band.end_row - 1, ColourRefText(band.expected).c_str(), band.ink,
                  band.peak, expected.texts[i].c_str());
    }
  } else {
    std::printf("%s", DescribeSeenLines(SeeLines(session->CapturePanel())).c_str());
    std::fprintf(stderr, "the run did not show the lines it should:\n%s",
                 reading.Describe().c_str());
    return 1;
  }
  return 0;
}
