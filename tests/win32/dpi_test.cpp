// MainWindow at the display's scale: the window description's 96-DPI lengths come out
// scaled by dpi/96 in device pixels, the panel's surface still speaks 96-DPI pixels, a
// DPI change relays the window out, and the controls wear the system's visual style.
// The same binary runs in prefixes set to 96, 144 and 192 DPI (LogPixels).
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <uxtheme.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dpi_win32.h"
#include "main_window_fixture.h"

namespace yaoheng::platform::win32 {
namespace {

const ControlDescription& Stored(UnitId unit) {
  for (const ControlDescription& control : Description().controls) {
    if (control.id == unit) return control;
  }
  ADD_FAILURE() << "no control " << unit;
  return Description().controls.front();
}

class DpiTest : public MainWindowTest {
 protected:
  // Every length the description gives, as the window at `dpi` must show it.
  void ExpectLaidOutAt(UINT dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    const auto scaled = [dpi](int length) { return MulDiv(length, static_cast<int>(dpi), 96); };
    RECT client{};
    GetClientRect(Main(), &client);
    for (const ControlDescription& control : Description().controls) {
      SCOPED_TRACE(control.id);
      RECT rect{};
      GetWindowRect(Handle(control.id), &rect);
      MapWindowPoints(HWND_DESKTOP, Main(), reinterpret_cast<POINT*>(&rect), 2);
      EXPECT_EQ(rect.left, scaled(control.left));
      EXPECT_EQ(rect.top, scaled(control.top));
      EXPECT_EQ(rect.right - rect.left, scaled(control.width));
      EXPECT_EQ(rect.bottom - rect.top, scaled(control.height));
      // The frame at this scale leaves room for the whole control.
      EXPECT_LE(rect.right, client.right);
      EXPECT_LE(rect.bottom, client.bottom);
    }

    for (const UnitId unit : {kEditBoxId, kLabelId}) {
      LOGFONTW record{};
      GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(unit), WM_GETFONT, 0, 0)),
                 sizeof(record), &record);
      EXPECT_EQ(record.lfHeight, scaled(Stored(unit).font->height)) << unit;
    }
    // The button and the panel: the system's default GUI font at this scale.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi));
    for (const UnitId unit : {kButtonId, kPanelId}) {
      LOGFONTW record{};
      GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(unit), WM_GETFONT, 0, 0)),
                 sizeof(record), &record);
      EXPECT_EQ(record.lfHeight, metrics.lfMessageFont.lfHeight) << unit;
    }

    // The layers above still see the panel in 96-DPI pixels.
    EXPECT_EQ(windows_.Surface(kPanelId).ClientSize(),
              (Size{Stored(kPanelId).width, Stored(kPanelId).height}));
  }
};

HICON WindowIcon(HWND window, WPARAM which) {
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

// Pixels of `colour` in a device rectangle of the panel, read back from the screen. Text
// may be anti-aliased (a face for Chinese is): a glyph pixel is the colour scaled by its
// coverage, and counts from half coverage on.
bool OfColour(COLORREF pixel, COLORREF colour) {
  const int p[] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
  const int c[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  const double scale = static_cast<double>(p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) /
                       std::max(1, c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (scale < 0.5) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - scale * c[i]) > 24) return false;
  }
  return true;
}

int PixelsOf(HWND panel, const RECT& area, COLORREF colour) {
  const HDC dc = GetDC(panel);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (OfColour(GetPixel(dc, x, y), colour)) ++count;
    }
  }
  ReleaseDC(panel, dc);
  return count;
}

TEST_F(DpiTest, WindowIsLaidOutAtItsMonitorsScale) {
  const UINT dpi = GetDpiForWindow(Main());
  EXPECT_EQ(windows_.dpi(), dpi);
  ExpectLaidOutAt(dpi);
  // The outer size scaled too (Wine's frame at each scale leaves room for the panel), and
  // centred on the primary display in its device pixels.
  RECT outer{};
  GetWindowRect(Main(), &outer);
  EXPECT_EQ(outer.right - outer.left, MulDiv(Description().outer_width, static_cast<int>(dpi), 96));
  EXPECT_EQ(outer.bottom - outer.top,
            MulDiv(Description().outer_height, static_cast<int>(dpi), 96));
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
  // Icons at the sizes of this scale.
  EXPECT_EQ(IconSize(WindowIcon(Main(), ICON_BIG)),
            (Size{GetSystemMetricsForDpi(SM_CXICON, dpi), GetSystemMetricsForDpi(SM_CYICON, dpi)}));
  EXPECT_EQ(
      IconSize(WindowIcon(Main(), ICON_SMALL)),
      (Size{GetSystemMetricsForDpi(SM_CXSMICON, dpi), GetSystemMetricsForDpi(SM_CYSMICON, dpi)}));
}

TEST_F(DpiTest, DpiChangeRelaysTheWindowOutAndItStaysUsable) {
  const UINT from = windows_.dpi();
  // Up from 96, down from a larger scale: either way the window stays on the 1024x768 screen.
  const UINT to = from == 96 ? 144 : 96;
  RECT outer{};
  GetWindowRect(Main(), &outer);
  // What the system suggests: the same top-left corner, the size at the new scale.
  const RECT suggested{outer.left, outer.top,
                       outer.left + MulDiv(Description().outer_width, static_cast<int>(to), 96),
                       outer.top + MulDiv(Description().outer_height, static_cast<int>(to), 96)};
  events_.resized.clear();
  SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
  Pump();

  EXPECT_EQ(windows_.dpi(), to);
  ExpectLaidOutAt(to);
  // Where the system suggested it; larger only where its frame left too little room.
  RECT now{};
  GetWindowRect(Main(), &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  EXPECT_GE(now.right, suggested.right);
  EXPECT_GE(now.bottom, suggested.bottom);
  EXPECT_EQ(
      IconSize(WindowIcon(Main(), ICON_SMALL)),
      (Size{GetSystemMetricsForDpi(SM_CXSMICON, to), GetSystemMetricsForDpi(SM_CYSMICON, to)}));
  // The panel was resized, so its text position starts over, and it was repainted whole.
  EXPECT_EQ(events_.resized, std::vector<UnitId>{kPanelId});
  ASSERT_FALSE(events_.repaints.empty());
  EXPECT_EQ(events_.repaints.back().area,
            (Rect{0, 0, Stored(kPanelId).width, Stored(kPanelId).height}));

  // A line drawn afterwards lands at the new scale: inside the scaled first line band,
  // in its colour, and nothing of it in the 96-DPI band's lower neighbour.
  DrawingSurface& surface = windows_.Surface(kPanelId);
  surface.FillRect({0, 0, surface.ClientSize().width, surface.ClientSize().height}, 0x00000000);
  constexpr COLORREF kWhite = 0x00FFFFFF;
  surface.DrawTextAt({4, 20}, "WWWW", kWhite);
  const Size extent = surface.MeasureText("WWWW");
  const DpiScale scale(to);
  const RECT band{0, scale.ToDevice(20), scale.ToDevice(4 + extent.width + 2),
                  scale.ToDevice(20 + extent.height)};
  EXPECT_GT(PixelsOf(Handle(kPanelId), band, kWhite), 0);
  EXPECT_EQ(PixelsOf(Handle(kPanelId), RECT{0, 0, band.right, scale.ToDevice(19)}, kWhite), 0);
}

TEST_F(DpiTest, RepaintOffTheDesignScaleFillsOnlyTheAreaAsked) {
  // At 150 % the 96-DPI area that covers a device area reaches a pixel beyond it on each
  // side; the fill must not.
  if (windows_.dpi() != 144) {
    RECT outer{};
    GetWindowRect(Main(), &outer);
    const RECT suggested{outer.left, outer.top,
                         outer.left + MulDiv(Description().outer_width, 144, 96),
                         outer.top + MulDiv(Description().outer_height, 144, 96)};
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    Pump();
  }
  ASSERT_EQ(windows_.dpi(), 144u);
  DrawingSurface& surface = windows_.Surface(kPanelId);
  const Size size = surface.ClientSize();
  constexpr COLORREF kWhite = 0x00FFFFFF;
  events_.on_repaint = [&surface](UnitId, const Rect& area) { surface.FillRect(area, 0); };
  const HWND panel = Handle(kPanelId);
  // The second area ends between two 96-DPI pixels: the covering area must reach its
  // last row and column too, or a sliver of the old panel stays.
  for (const RECT& area : {RECT{10, 10, 20, 20}, RECT{11, 11, 22, 22}}) {
    SCOPED_TRACE(std::to_string(area.left) + "-" + std::to_string(area.right));
    surface.FillRect({0, 0, size.width, size.height}, kWhite);
    InvalidateRect(panel, &area, FALSE);
    UpdateWindow(panel);
    const HDC dc = GetDC(panel);
    const int left = area.left;
    const int right = area.right;
    const int middle = (left + right) / 2;
    for (const int at : {left, right - 1}) {
      EXPECT_EQ(GetPixel(dc, at, middle), 0u) << "x " << at;
      EXPECT_EQ(GetPixel(dc, middle, at), 0u) << "y " << at;
    }
    for (const int beside : {left - 1, right}) {
      EXPECT_EQ(GetPixel(dc, beside, middle), kWhite) << "x " << beside;
      EXPECT_EQ(GetPixel(dc, middle, beside), kWhite) << "y " << beside;
    }
    ReleaseDC(panel, dc);
  }
}

// The 96-DPI area a repaint of device pixels asks for: the smallest that covers all of
// them, exactly, on either side of zero.
TEST(DpiScaleTest, CoveringDesignIsTheSmallestAreaThatCoversTheDevicePixels) {
  for (const UINT dpi : {96u, 120u, 144u, 168u, 192u, 240u}) {
    const DpiScale scale(dpi);
    const long long d = dpi;
    for (int low = -31; low <= 61; low += 3) {
      const int high = low + 1 + (low & 7);
      const Rect design = scale.CoveringDesign(RECT{low, low + 1, high, high + 1});
      SCOPED_TRACE(std::to_string(dpi) + " DPI, device " + std::to_string(low) + " to " +
                   std::to_string(high));
      // Design pixel n covers device [n * dpi / 96, (n + 1) * dpi / 96).
      const auto starts_at_or_before = [&](int n, long long device) {
        return n * d <= device * 96 && device * 96 < (n + 1) * d;
      };
      const auto ends_at_or_after = [&](int n, long long device) {
        return (n - 1) * d < device * 96 && device * 96 <= n * d;
      };
      EXPECT_TRUE(starts_at_or_before(design.left, low)) << "left " << design.left;
      EXPECT_TRUE(starts_at_or_before(design.top, low + 1)) << "top " << design.top;
      EXPECT_TRUE(ends_at_or_after(design.right, high)) << "right " << design.right;
      EXPECT_TRUE(ends_at_or_after(design.bottom, high + 1)) << "bottom " << design.bottom;
    }
  }
}

// Where the system's frame at a scale is not the 96-DPI frame scaled, the scaled outer
// size may leave less client area than the controls need: the window grows to hold them
// (Wine's frame scales in proportion, so only this rule shows it).
TEST(DpiScaleTest, ScaledOuterSizeGrowsToHoldTheControls) {
  struct Case {
    const char* frame;
    UINT dpi;
    SIZE holding;
    SIZE expected;
  };
  const SIZE design{414, 222};
  const Case cases[] = {
      {"in proportion", 144, {615, 330}, {621, 333}},
      {"wider than in proportion", 144, {640, 330}, {640, 333}},
      {"taller than in proportion", 144, {615, 350}, {621, 350}},
      {"larger both ways", 192, {840, 460}, {840, 460}},
      {"at 96 DPI, in proportion", 96, {414, 222}, {414, 222}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const SIZE size = ScaledOuterSize(design, DpiScale(c.dpi), c.holding);
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
  }
}

TEST_F(DpiTest, EditBoxAndButtonDrawWithTheSystemsVisualStyle) {
  // Common Controls 6 gives the two system controls a theme; the classic ones have none.
  EXPECT_NE(GetWindowTheme(Handle(kEditBoxId)), nullptr);
  EXPECT_NE(GetWindowTheme(Handle(kButtonId)), nullptr);
}

}  // namespace
}  // namespace yaoheng::platform::win32
