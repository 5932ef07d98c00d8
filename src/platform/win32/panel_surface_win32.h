// The GDI drawing surface of the Win32 front end's panel.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "dpi_win32.h"
#include "platform/ports.h"

namespace yaoheng::platform::win32 {

// The drawing surface of one panel control. Every call takes the panel's device context
// with GetDC, selects the panel's font, draws and releases the context again, so what
// it draws is on the screen when it returns, also outside WM_PAINT. Positions and sizes
// cross it in the description's 96-DPI pixels; the surface maps them to the panel's
// device pixels.
class PanelSurface final : public DrawingSurface {
 public:
  bool Exists() const override;
  Size ClientSize() const override;
  void FillRect(const Rect& area, Colour colour) override;
  Size MeasureText(std::string_view gbk) override;
  void DrawTextAt(Point at, std::string_view gbk, Colour colour) override;
  // Until a reader has asked for an object, the lines are only kept here: a program that
  // is never read hands nothing to the system for them.
  void SetReadableLines(const std::vector<std::string>& gbk_lines, std::size_t added) override;
  // A reader asks for the panel: the system gets the text it missed.
  void TellReaders();

  // Binds the surface to its native control, the font the control owns and the scale
  // of the monitor it is on.
  void Attach(HWND panel, HFONT font, DpiScale scale);
  void Detach();
  // While one area of a repaint is filled, fills stay inside it (device pixels): off 96
  // DPI, the 96-DPI area that covers it reaches up to a device pixel further. nullptr
  // lifts the limit.
  void LimitFillsTo(const RECT* device_area);

 private:
  HWND panel_ = nullptr;
  std::wstring text_;      // the readable lines, joined by CR LF
  bool text_told_ = true;  // the panel's window text is text_
  HFONT font_ = nullptr;
  DpiScale scale_;
  bool limited_ = false;
  RECT limit_{};
};

}  // namespace yaoheng::platform::win32
