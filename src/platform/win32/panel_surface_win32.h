// The GDI drawing surface of the Win32 front end's panel.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/ports.h"

namespace yaoheng::platform::win32 {

// The drawing surface of one panel control. Every call takes the panel's device context
// with GetDC, selects the panel's font, draws and releases the context again, so what
// it draws is on the screen when it returns, also outside WM_PAINT.
class PanelSurface final : public DrawingSurface {
 public:
  bool Exists() const override;
  Size ClientSize() const override;
  void FillRect(const Rect& area, Colour colour) override;
  Size MeasureText(std::string_view gbk) override;
  void DrawTextAt(Point at, std::string_view gbk, Colour colour) override;

  // Binds the surface to its native control and the font the control owns.
  void Attach(HWND panel, HFONT font);
  void Detach();

 private:
  HWND panel_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace yaoheng::platform::win32
