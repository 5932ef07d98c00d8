// Both programs on a scaled display (150 % and 200 %): the window grows with the scale,
// and a run for a name shows its four lines whole inside the panel, each in its colour.
// A picture of each window is kept in the test's output folder.
// Before any X header: X's macros clash with the ports' names.
#include "ui/main_window.h"
// Then the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "harness/expected_run.h"
#include "harness/panel_reading.h"
#include "harness/program_session.h"
#include "harness/stored_window.h"
#include "scenario_checks.h"
#include "test_sessions.h"

namespace yaoheng::e2e {
namespace {

using std::chrono::seconds;

class ScaledDisplay : public SessionChecks,
                      public ::testing::WithParamInterface<std::tuple<FrontEnd, int>> {
 protected:
  FrontEnd front_end() const { return std::get<0>(GetParam()); }
  int dpi() const { return std::get<1>(GetParam()); }
  ProgramSession& s() override { return *session_; }

  void SetUp() override {
    session_ = LaunchFresh(TestSessionConfig(front_end(), dpi()));
    ASSERT_NE(session_, nullptr);
  }

  std::unique_ptr<ProgramSession> session_;
};

TEST_P(ScaledDisplay, RunShowsItsFourLinesWholeInTheirColours) {
  ProgramSession& s = this->s();
  // The panel was found at its scaled size; the controls stand inside the window.
  const Rect panel = Scaled(StoredPanel(), dpi());
  EXPECT_EQ(s.layout().panel.width, panel.width);
  EXPECT_EQ(s.layout().panel.height, panel.height);
  if (front_end() == FrontEnd::kWine) {
    // Wine draws the frame: the outer size is the described one, scaled.
    const platform::WindowDescription& stored = ui::MainWindowDescription();
    EXPECT_EQ(s.layout().outer.width, ScaledLength(stored.outer_width, dpi()));
    EXPECT_EQ(s.layout().outer.height, ScaledLength(stored.outer_height, dpi()));
  }
  EXPECT_LE(s.layout().panel.Bottom(), s.layout().outer.Bottom());
  if (front_end() == FrontEnd::kQt) {
    // The name box's one-pixel frame lies on whole device pixels: across its top edge a
    // column shows silver, then black, then white, and no grey of a frame cut in half.
    const Rect box = Scaled(StoredNameBox(), dpi());
    const Point top = s.InClient(Point{box.x + box.width / 2, box.y});
    const Image edge = s.x().Capture({top.x, top.y - 2, 1, 2 + ScaledLength(3, dpi())});
    for (int y = 0; y < edge.height(); ++y) {
      const Rgb p = edge.At(0, y);
      EXPECT_TRUE(p == (Rgb{0xC0, 0xC0, 0xC0}) || p == Rgb{} || p == (Rgb{0xFF, 0xFF, 0xFF}))
          << "row " << y << " of the frame's edge is " << int{p.r} << "," << int{p.g} << ","
          << int{p.b};
    }
  }

  const ExpectedRun expected = ExpectRun(NameBytes("abc"));
  s.ClickAt(StoredNameBox().Centre());
  s.TypeText("abc");
  s.ClickButton();
  PanelReading reading;
  const ::testing::AssertionResult shown = PanelShows(expected.lines, seconds(20), &reading);
  std::string error;
  const std::string shot = s.work_dir() + "/window.png";
  EXPECT_TRUE(s.SaveWindowShot(shot, &error)) << error;
  ASSERT_TRUE(shown);
  // Whole: every line's band lies inside the panel, and nothing is drawn below them.
  for (const BandReading& band : reading.bands) {
    EXPECT_TRUE(band.required);
    EXPECT_LE(band.end_row, s.layout().panel.height);
  }
  EXPECT_EQ(reading.stray, 0);
  std::printf("%s at %d DPI: pitch %d, window %s, picture %s\n", FrontEndName(front_end()), dpi(),
              reading.pitch, RectText(s.layout().outer).c_str(), shot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, ScaledDisplay,
                         ::testing::Combine(::testing::ValuesIn(kOnTheXServer),
                                            ::testing::Values(144, 192)),
                         [](const ::testing::TestParamInfo<std::tuple<FrontEnd, int>>& info) {
                           return std::string(FrontEndName(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "dpi";
                         });

}  // namespace
}  // namespace yaoheng::e2e
