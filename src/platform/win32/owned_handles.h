// Handles of this front end that free themselves: GDI objects, icons, device contexts,
// window classes, and a font selected into a device context for a scope.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace yaoheng::platform::win32 {

struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DestroyIconHandle {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct UnregisterClassOf {
  HINSTANCE instance = nullptr;
  void operator()(const wchar_t* name) const { UnregisterClassW(name, instance); }
};

// A font, brush or region, deleted with its owner.
template <typename Handle>
using OwnedGdi = std::unique_ptr<std::remove_pointer_t<Handle>, DeleteGdiObject>;
using OwnedFont = OwnedGdi<HFONT>;
using OwnedBrush = OwnedGdi<HBRUSH>;
using OwnedRegion = OwnedGdi<HRGN>;
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, DestroyIconHandle>;
// A window class of the program by its name, unregistered with its owner.
using RegisteredClass = std::unique_ptr<const wchar_t, UnregisterClassOf>;

// The device context of a window from GetDC (nullptr: the screen's), released at the end
// of a scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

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
