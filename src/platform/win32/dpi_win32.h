// Display scaling for the Win32 front end. The layers above speak the window
// description's pixels, which are pixels at 96 DPI; this front end turns them into the
// device pixels of the monitor the window is on, at its edge, and back.
//
// The per-DPI functions of user32 exist from Windows 10 (1607) on; they are looked up at
// run time so that the program still starts on older systems, where it then behaves as
// a system-DPI program.
#pragma once

#include <windows.h>

#include "platform/ports.h"

namespace yaoheng::platform::win32 {

inline constexpr UINT kDesignDpi = 96;

// Lengths at 96 DPI to lengths at `dpi` and back, rounded as MulDiv rounds (half away
// from zero). At 96 every value passes unchanged.
class DpiScale {
 public:
  DpiScale() = default;
  explicit DpiScale(UINT dpi) : dpi_(dpi == 0 ? kDesignDpi : dpi) {}

  UINT dpi() const { return dpi_; }
  int ToDevice(int length) const { return MulDiv(length, static_cast<int>(dpi_), kDesignDpi); }
  int ToDesign(int length) const { return MulDiv(length, kDesignDpi, static_cast<int>(dpi_)); }
  RECT ToDevice(const Rect& area) const {
    return {ToDevice(area.left), ToDevice(area.top), ToDevice(area.right), ToDevice(area.bottom)};
  }
  // The smallest area in design pixels that covers every device pixel of `area`.
  Rect CoveringDesign(const RECT& area) const;

 private:
  UINT dpi_ = kDesignDpi;
};

// A window's outer size at `scale`: its 96-DPI outer size `design` scaled, grown to
// `holding`, the outer size whose client area holds every control at that scale, where
// the frame does not scale in proportion and would leave too little room.
SIZE ScaledOuterSize(SIZE design, const DpiScale& scale, SIZE holding);

// The DPI of a window's monitor, as the system tells a per-monitor aware program.
UINT DpiForWindow(HWND window);
// The DPI of the primary monitor, for laying out a window before it exists.
UINT DpiForPrimaryMonitor();
// The DPI the system's stock objects (DEFAULT_GUI_FONT) were made for.
UINT SystemDpi();
int SystemMetricForDpi(int index, UINT dpi);
// The outer rectangle for a client rectangle, with the frame the system draws at `dpi`.
RECT OuterForClient(const RECT& client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace yaoheng::platform::win32
