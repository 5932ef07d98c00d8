// What MainWindow puts on the screen, read back through GDI: the panel's repaint and the
// label's caption.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace yaoheng::platform::win32 {
namespace {

COLORREF PixelAt(HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

TEST_F(MainWindowTest, ARepaintFillsOnlyTheAreasAskedFor) {
  DrawingSurface& surface = windows_.Surface(kPanelId);
  events_.on_repaint = [&](UnitId, const Rect& area) { surface.FillRect(area, 0x00000000); };
  // A green line across the panel, then two small separate areas of it invalidated.
  constexpr COLORREF kGreen = 0x0000FF00;
  surface.FillRect({0, 0, 408, 88}, 0x00000000);
  surface.FillRect({0, 40, 408, 44}, kGreen);
  events_.repaints.clear();
  const HWND panel = Handle(kPanelId);
  const RECT first{10, 30, 30, 50};
  const RECT second{300, 30, 320, 50};
  InvalidateRect(panel, &first, TRUE);
  InvalidateRect(panel, &second, TRUE);
  Pump();

  std::vector<Rect> areas;
  for (const RecordingEvents::Repaint& repaint : events_.repaints) areas.push_back(repaint.area);
  EXPECT_EQ(areas, (std::vector<Rect>{{10, 30, 30, 50}, {300, 30, 320, 50}}));
  struct Case {
    int x;
    COLORREF colour;
  } cases[] = {{5, kGreen},   {10, 0},  {29, 0},  {30, kGreen},  {160, kGreen},
               {299, kGreen}, {300, 0}, {319, 0}, {320, kGreen}, {407, kGreen}};
  for (const Case& c : cases) EXPECT_EQ(PixelAt(panel, c.x, 42), c.colour) << "x " << c.x;
}

TEST_F(MainWindowTest, TheCaptionIsCentredInTheLabelWithNothingBehindIt) {
  // Read through the label's own DC: the main window draws the caption there.
  const HWND label = Handle(kLabelId);
  RECT place{};
  GetClientRect(label, &place);
  int ink_top = -1;
  int ink_bottom = -1;
  int ink = 0;
  int lighter = 0;  // pixels lighter than the silver, or of another hue
  for (int y = 0; y < place.bottom; ++y) {
    for (int x = 0; x < place.right; ++x) {
      const COLORREF colour = PixelAt(label, x, y);
      const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
      if (!(r == g && g == b) || r > 0xC0) {
        ++lighter;
      } else if (r < 0x80) {
        ++ink;
        if (ink_top < 0) ink_top = y;
        ink_bottom = y;
      }
    }
  }
  ASSERT_GT(ink, 20) << "no caption";
  EXPECT_EQ(lighter, 0) << "a box is filled behind the caption";
  // Vertically centred: as much room above the ink as below it, within a couple of rows
  // (the glyphs' own place in their cell).
  const int above = ink_top;
  const int below = place.bottom - 1 - ink_bottom;
  EXPECT_LE(std::abs(above - below), 4)
      << "ink rows " << ink_top << " to " << ink_bottom << " of " << place.bottom;
}

// MainWindow from the stored description with a longer caption on the label, and the
// name box moved out of the caption's way.
class LongCaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    description_ = Description();
    for (ControlDescription& control : description_.controls) {
      if (control.id == kLabelId) control.caption = u"名称名称名称名称:";
      if (control.id == kEditBoxId) control.left = 250, control.width = 140;
    }
    ASSERT_TRUE(windows_.CreateMainWindow(description_, events_));
    windows_.ShowMainWindow();
    while (queue_.PeekNext() == EventQueue::Next::kOther) queue_.TakeAndHandle();
  }

  WindowDescription description_;
  RecordingEvents events_{windows_};
  WindowSystemWin32 windows_{GetModuleHandleW(nullptr)};
  EventQueueWin32 queue_{windows_};
};

TEST_F(LongCaptionTest, TheCaptionShowsWholeOverTheSilverBeyondTheLabel) {
  // The label covers x 16 to 56 and y 14 to 46 of the client area; the caption runs on.
  const HWND main = windows_.main_window();
  int ink = 0;
  int other = 0;
  for (int y = 14; y < 46; ++y) {
    for (int x = 60; x < 240; ++x) {
      const COLORREF colour = PixelAt(main, x, y);
      const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
      if (r == g && g == b && r < 0x80) {
        ++ink;
      } else if (!(r == g && g == b)) {
        ++other;  // neither silver nor black text smoothed onto it
      }
    }
  }
  EXPECT_GT(ink, 50) << "the caption is cut at the label's edge";
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace yaoheng::platform::win32
