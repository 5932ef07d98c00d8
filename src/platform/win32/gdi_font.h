// The font a control of this front end draws in, selected into a device context.
#pragma once

#include <windows.h>

namespace yaoheng::platform::win32 {

// nullptr stands for the stock default GUI font.
inline HFONT FontOrDefault(HFONT font) {
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Selects a font into a device context for the life of a scope.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, FontOrDefault(font))) {}
  ~SelectedFont() { SelectObject(dc_, old_); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace yaoheng::platform::win32
