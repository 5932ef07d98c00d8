// The Win32 windows of the program: MainWindow as a top-level window of its own class,
// its controls as child windows (EDIT, BUTTON, and two classes of this front end for the
// transparent label and the drawing panel). What each type of control is as a window
// is one row of a table (ControlKind, in the .cpp).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dpi_win32.h"
#include "owned_handles.h"
#include "panel_surface_win32.h"
#include "platform/description.h"
#include "platform/ports.h"

namespace yaoheng::platform::win32 {

// What a type of control is as a native window: its class, styles, font, reader facts.
struct ControlKind;

class WindowSystemWin32 final : public WindowSystem {
 public:
  explicit WindowSystemWin32(HINSTANCE instance);
  ~WindowSystemWin32() override;
  WindowSystemWin32(const WindowSystemWin32&) = delete;
  WindowSystemWin32& operator=(const WindowSystemWin32&) = delete;

  bool CreateMainWindow(const WindowDescription& description, WindowEvents& events) override;
  void ShowMainWindow() override;
  bool Exists(UnitId unit) const override;
  std::u16string ReadEditText(UnitId edit_box) const override;
  DrawingSurface& Surface(UnitId panel) override;
  void DestroyAll() override;
  void FocusUnit(UnitId unit, bool backwards) override;
  void RequestClose() override;

  // What the message loop's keyboard pre-translation needs.
  // Whether `window` is MainWindow or one of its controls.
  bool IsProgramWindow(HWND window) const;
  // The unit of a native window of the program; 0 for any other window or none.
  UnitId UnitOf(HWND window) const;
  // The native window of a unit; nullptr if it does not exist.
  HWND HandleOf(UnitId unit) const;
  HWND main_window() const { return main_window_; }
  // The shell's events; nullptr until CreateMainWindow.
  WindowEvents* events() const { return events_; }
  // The DPI the window is laid out for: its monitor's, or the last WM_DPICHANGED's.
  UINT dpi() const { return scale_.dpi(); }

 private:
  struct Control {
    ControlDescription description;
    const ControlKind* kind = nullptr;  // set when its window is made
    HWND handle = nullptr;
    OwnedFont font;         // empty: the stock default GUI font
    OwnedBrush back_brush;  // its background, where the kind and the description ask for one
    Size size;              // panel: the client size last reported to the shell
    WindowSystemWin32* system = nullptr;
  };
  // The window's large and small icon.
  struct Icons {
    OwnedIcon large;
    OwnedIcon small;
  };

  // The table of control kinds, one row per type of control.
  static std::span<const ControlKind> Kinds();

  static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The Control a window of the label or panel class was created for.
  static Control* ControlOf(HWND window, UINT message, LPARAM lparam);
  // What the label and the panel answer alike: the font they draw in and, for a
  // reader, their object. False where the message goes on to DefWindowProc.
  static bool AnswerQuery(const Control* control, HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam, LRESULT* result);
  LRESULT HandleMainWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Draws the labels' captions on the main window, where nothing cuts them at the label.
  void PaintLabels(HDC dc) const;

  bool RegisterClasses(Colour background);
  bool CreateControl(Control& control, int child_id);
  // The control's rectangle in the device pixels of the current DPI.
  RECT DeviceRect(const ControlDescription& stored) const;
  // The client area that holds every control at the current DPI, in device pixels.
  SIZE ControlsExtent() const;
  // The window's outer size at the current DPI.
  SIZE OuterSize() const;
  // The control's font for the current DPI.
  OwnedFont MakeControlFont(const Control& control) const;
  // Hands the control's font to its window or its surface.
  void ApplyFont(Control& control);
  // Both icons from the program's icon resource, at the sizes `dpi` asks for.
  Icons LoadIcons(UINT dpi) const;
  // The window's icons at the sizes of the current DPI.
  void SetIcons();
  // Lays the window out again for `dpi`, in the outer rectangle the system suggests.
  void ApplyDpi(UINT dpi, const RECT& suggested);
  void RemoveSizingCommands();
  void RestoreFocus();
  Control* FindControl(HWND window) const;
  Control* FindControl(UnitId unit) const;
  // The window and its controls are gone: forget their handles and free their GDI objects.
  void ForgetWindows();

  HINSTANCE instance_;
  WindowEvents* events_ = nullptr;
  UnitId main_id_ = 0;
  HWND main_window_ = nullptr;
  int outer_width_ = 0;  // at 96 DPI, as described
  int outer_height_ = 0;
  DpiScale scale_;
  Icons class_icons_;   // at the system's DPI
  Icons window_icons_;  // at the window's own DPI
  // MainWindow's and those of the control kinds; declared after the icons, so that the
  // classes go first.
  std::vector<RegisteredClass> classes_;
  // Set by DestroyAll: the windows go without telling the shell.
  bool destroying_silently_ = false;
  // The control that had the focus when MainWindow was last deactivated.
  HWND remembered_focus_ = nullptr;
  // In stored order.
  std::vector<std::unique_ptr<Control>> controls_;
  // By panel unit; a std::map so the references handed out stay valid.
  std::map<UnitId, PanelSurface> surfaces_;
};

}  // namespace yaoheng::platform::win32
