/*
 * Answers DPI questions for windows, the primary monitor and the system, and does the size
 * arithmetic that follows from them. Each query tries user32's per-DPI function first, or shcore's
 * for the primary monitor, and steps down when it is absent or fails: window or monitor, then
 * SystemDpi, then the screen's device context, then 96.
 */
#include "dpi_win32.h"

#include <algorithm>

#include "owned_handles.h"
#include "system_function.h"

namespace yaoheng::platform::win32 {
namespace {

// user32's per-DPI functions, or nullptr where the system has none.
struct PerDpiFunctions {
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
  UINT(WINAPI* dpi_for_system)() = nullptr;
  int(WINAPI* system_metrics_for_dpi)(int, UINT) = nullptr;
  BOOL(WINAPI* adjust_rect_for_dpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

// The lookup runs once, on the first call; later calls reuse the same pointers. Every caller must
// test a pointer for nullptr before using it.
const PerDpiFunctions& Functions() {
  static const PerDpiFunctions functions = [] {
    PerDpiFunctions found;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    Resolve(user32, "GetDpiForWindow", found.dpi_for_window);
    Resolve(user32, "GetDpiForSystem", found.dpi_for_system);
    Resolve(user32, "GetSystemMetricsForDpi", found.system_metrics_for_dpi);
    Resolve(user32, "AdjustWindowRectExForDpi", found.adjust_rect_for_dpi);
    return found;
  }();
  return functions;
}

UINT ScreenDpi() {
  const WindowDc screen(nullptr);
  const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

Rect DpiScale::CoveringDesign(const RECT& area) const {
  // length * 96 / dpi rounded down; rounded up it is the negated rounding down of -length.
  const auto floor_design = [this](long long length) {
    // At 144 DPI a left edge of 10 gives 960 / 144, so 6. Division truncates toward zero, so a
    // negative remainder means the quotient is one too high: -11 gives -1056 / 144 = -7 and
    // becomes -8.
    const long long scaled = length * kDesignDpi;
    const long long quotient = scaled / dpi_;
    return static_cast<int>(scaled % dpi_ < 0 ? quotient - 1 : quotient);
  };
  // A right edge of 11 at 144 DPI becomes -(-8) = 8, so the area grows outward on every side.
  const auto ceil_design = [&](long long length) { return -floor_design(-length); };
  return {floor_design(area.left), floor_design(area.top), ceil_design(area.right),
          ceil_design(area.bottom)};
}

// Each dimension is decided on its own: 400 x 300 at 144 DPI scales to 600 x 450, and a holding
// size of 610 x 440 makes it 610 x 450.
SIZE ScaledOuterSize(SIZE design, const DpiScale& scale, SIZE holding) {
  return {std::max<LONG>(scale.ToDevice(design.cx), holding.cx),
          std::max<LONG>(scale.ToDevice(design.cy), holding.cy)};
}

UINT DpiForWindow(HWND window) {
  const auto& functions = Functions();
  if (functions.dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = functions.dpi_for_window(window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

UINT DpiForPrimaryMonitor() {
  // shcore is needed only here, once per window laid out, and is let go again: under Wine
  // its pages would otherwise stay in the program's memory for good.
  UINT dpi_x = 0;
  if (const HMODULE shcore = LoadSystemLibrary(L"shcore.dll")) {
    HRESULT(WINAPI * dpi_for_monitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
    Resolve(shcore, "GetDpiForMonitor", dpi_for_monitor);
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpi_y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (dpi_for_monitor == nullptr || primary == nullptr ||
        FAILED(dpi_for_monitor(primary, kEffectiveDpi, &dpi_x, &dpi_y))) {
      // Zero marks failure, whatever the call may have written, and selects SystemDpi below.
      dpi_x = 0;
    }
    FreeLibrary(shcore);
  }
  return dpi_x != 0 ? dpi_x : SystemDpi();
}

UINT SystemDpi() {
  const auto& functions = Functions();
  if (functions.dpi_for_system != nullptr) {
    const UINT dpi = functions.dpi_for_system();
    if (dpi != 0) return dpi;
  }
  return ScreenDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
  const auto& functions = Functions();
  if (functions.system_metrics_for_dpi != nullptr) {
    return functions.system_metrics_for_dpi(index, dpi);
  }
  // GetSystemMetrics is taken as measured at the system DPI, so 17 at 96 becomes 26 at 144.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

RECT OuterForClient(const RECT& client, DWORD style, DWORD ex_style, UINT dpi) {
  RECT outer = client;
  const auto& functions = Functions();
  if (functions.adjust_rect_for_dpi != nullptr &&
      functions.adjust_rect_for_dpi(&outer, style, FALSE, ex_style, dpi)) {
    return outer;
  }
  // Start again from the client rectangle, since the failed call may have changed outer.
  outer = client;
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  return outer;
}

}  // namespace yaoheng::platform::win32
