#include "window_system_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "accessibility_win32.h"
#include "button_hover_win32.h"
#include "gdi_font.h"
#include "platform/codec.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace yaoheng::platform::win32 {
namespace {

constexpr wchar_t kMainWindowClass[] = L"YaohengMainWindow";
constexpr wchar_t kLabelClass[] = L"YaohengTransLabel";
constexpr wchar_t kPanelClass[] = L"YaohengDrawPanel";
// A fixed dialog frame with a title bar, a system menu and its close box, and no
// minimise or maximise box. The controls are excluded from the window's own painting,
// so the silver never flashes over the black panel.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

LOGFONTW ToLogFont(const LogFont& font) {
  LOGFONTW record{};
  record.lfHeight = font.height;
  record.lfWidth = font.width;
  record.lfEscapement = font.escapement;
  record.lfOrientation = font.orientation;
  record.lfWeight = font.weight;
  record.lfItalic = font.italic;
  record.lfUnderline = font.underline;
  record.lfStrikeOut = font.strike_out;
  record.lfCharSet = font.char_set;
  record.lfOutPrecision = font.out_precision;
  record.lfClipPrecision = font.clip_precision;
  record.lfQuality = font.quality;
  record.lfPitchAndFamily = font.pitch_and_family;
  const std::size_t length = std::min<std::size_t>(font.face_name.size(), LF_FACESIZE - 1);
  for (std::size_t i = 0; i < length; ++i) record.lfFaceName[i] = font.face_name[i];
  return record;
}

// The record of the system's default GUI font as it would be made for `dpi`. The stock
// object is made for the system's DPI; for another scale the same face is scaled from
// its size at 96 DPI, as the system scales its own fonts, so the face never changes.
LOGFONTW DefaultGuiLogFont(UINT dpi) {
  LOGFONTW record{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(record), &record);
  const int system_dpi = static_cast<int>(SystemDpi());
  if (static_cast<int>(dpi) != system_dpi) {
    const DpiScale scale(dpi);
    record.lfHeight = scale.ToDevice(MulDiv(record.lfHeight, kDesignDpi, system_dpi));
    record.lfWidth = scale.ToDevice(MulDiv(record.lfWidth, kDesignDpi, system_dpi));
  }
  return record;
}

// Every font object is made with the default character set, default precisions, proof
// quality and default pitch; the other fields are used as recorded.
LOGFONTW WithFontRules(LOGFONTW record) {
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfOutPrecision = OUT_DEFAULT_PRECIS;
  record.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  record.lfQuality = PROOF_QUALITY;
  record.lfPitchAndFamily = DEFAULT_PITCH;
  return record;
}

// The font's face as the system's font mapper chose it, and the code pages it covers.
struct ChosenFace {
  std::wstring name;
  bool covers_936 = false;
};
ChosenFace FaceOf(HFONT font) {
  ChosenFace chosen;
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return chosen;
  HGDIOBJ old = SelectObject(dc, FontOrDefault(font));
  wchar_t face[LF_FACESIZE] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, face) > 0) chosen.name = face;
  FONTSIGNATURE signature{};
  const int char_set = GetTextCharsetInfo(dc, &signature, 0);
  chosen.covers_936 = char_set == GB2312_CHARSET || (signature.fsCsb[0] & FS_CHINESESIMP) != 0;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return chosen;
}

// Every text of the program is code page 936. Where the face a record maps to has no
// glyphs for it (the default character set of an English or German system maps to a
// Latin face), the same record is made with the face the mapper picks for the
// simplified Chinese character set, if the system has one; every other field stays.
// On a Chinese system the first face covers the code page and nothing changes.
HFONT WithChineseGlyphs(HFONT made, LOGFONTW record) {
  if (FaceOf(made).covers_936) return made;
  LOGFONTW probe = record;
  probe.lfCharSet = GB2312_CHARSET;
  probe.lfFaceName[0] = L'\0';
  HFONT probe_font = CreateFontIndirectW(&probe);
  if (probe_font == nullptr) return made;
  const ChosenFace chinese = FaceOf(probe_font);
  DeleteObject(probe_font);
  if (!chinese.covers_936 || chinese.name.empty()) return made;  // no CJK face here
  const std::size_t length = std::min<std::size_t>(chinese.name.size(), LF_FACESIZE - 1);
  std::fill(std::begin(record.lfFaceName), std::end(record.lfFaceName), L'\0');
  std::copy_n(chinese.name.begin(), length, record.lfFaceName);
  HFONT fallback = CreateFontIndirectW(&record);
  if (fallback == nullptr) return made;
  if (made != nullptr) DeleteObject(made);
  return fallback;
}

// The rectangles an update region is made of; the bounding box when it has none.
std::vector<RECT> RegionRects(HRGN region, const RECT& bounds) {
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  std::vector<char> data(bytes);
  auto* header = reinterpret_cast<RGNDATA*>(data.data());
  if (bytes < sizeof(RGNDATAHEADER) || GetRegionData(region, bytes, header) != bytes ||
      header->rdh.nCount == 0) {
    return {bounds};
  }
  const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
  return std::vector<RECT>(rects, rects + header->rdh.nCount);
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace

WindowSystemWin32::WindowSystemWin32(HINSTANCE instance) : instance_(instance) {}

WindowSystemWin32::~WindowSystemWin32() {
  DestroyAll();
  if (classes_registered_) {
    UnregisterClassW(kMainWindowClass, instance_);
    UnregisterClassW(kLabelClass, instance_);
    UnregisterClassW(kPanelClass, instance_);
  }
  if (main_background_ != nullptr) DeleteObject(main_background_);
  if (large_icon_ != nullptr) DestroyIcon(large_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
  if (dpi_large_icon_ != nullptr) DestroyIcon(dpi_large_icon_);
  if (dpi_small_icon_ != nullptr) DestroyIcon(dpi_small_icon_);
}

bool WindowSystemWin32::RegisterClasses(Colour background) {
  if (classes_registered_) return true;
  // Both icons come from the one 72x72 image; the system scales it to each size.
  large_icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_YAOHENG), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  small_icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_YAOHENG), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  main_background_ = CreateSolidBrush(background);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);

  WNDCLASSEXW main_class{};
  main_class.cbSize = sizeof(main_class);
  main_class.lpfnWndProc = &MainWindowProc;
  main_class.hInstance = instance_;
  main_class.hIcon = large_icon_;
  main_class.hIconSm = small_icon_;
  main_class.hCursor = arrow;
  main_class.hbrBackground = main_background_;
  main_class.lpszClassName = kMainWindowClass;

  WNDCLASSEXW label_class{};
  label_class.cbSize = sizeof(label_class);
  label_class.lpfnWndProc = &LabelProc;
  label_class.hInstance = instance_;
  label_class.hCursor = arrow;
  label_class.lpszClassName = kLabelClass;

  WNDCLASSEXW panel_class{};
  panel_class.cbSize = sizeof(panel_class);
  panel_class.lpfnWndProc = &PanelProc;
  panel_class.hInstance = instance_;
  panel_class.hCursor = arrow;
  panel_class.lpszClassName = kPanelClass;

  if (RegisterClassExW(&main_class) == 0) return false;
  if (RegisterClassExW(&label_class) == 0 || RegisterClassExW(&panel_class) == 0) {
    UnregisterClassW(kMainWindowClass, instance_);
    UnregisterClassW(kLabelClass, instance_);
    return false;
  }
  classes_registered_ = true;
  return true;
}

bool WindowSystemWin32::CreateMainWindow(const WindowDescription& description,
                                         WindowEvents& events) {
  if (main_window_ != nullptr) return false;
  events_ = &events;
  main_id_ = description.id;
  destroying_silently_ = false;
  remembered_focus_ = nullptr;
  // The themed EDIT and BUTTON classes of Common Controls 6, which the manifest asks for.
  const INITCOMMONCONTROLSEX common_controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common_controls);
  if (!RegisterClasses(description.background)) return false;
  outer_width_ = description.outer_width;
  outer_height_ = description.outer_height;
  // Laid out for the monitor it opens on: the primary one, where it is centred.
  scale_ = DpiScale(DpiForPrimaryMonitor());
  controls_.clear();
  for (const ControlDescription& stored : description.controls) {
    auto control = std::make_unique<Control>();
    control->description = stored;
    control->system = this;
    controls_.push_back(std::move(control));
  }

  const DWORD style = kMainStyle;
  const DWORD ex_style = description.always_on_top ? WS_EX_TOPMOST : 0;
  const SIZE outer_size = OuterSize();
  const int width = outer_size.cx;
  const int height = outer_size.cy;
  // Centred on the whole primary display; int division truncates toward zero.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // WM_NCCREATE stores the handle in main_window_.
  if (CreateWindowExW(ex_style, kMainWindowClass, ToWide(description.title).c_str(), style, left,
                      top, width, height, nullptr, nullptr, instance_, this) == nullptr) {
    return false;
  }
  RECT outer{};
  GetWindowRect(main_window_, &outer);
  if (outer.right - outer.left != width || outer.bottom - outer.top != height) {
    SetWindowPos(main_window_, nullptr, outer.left, outer.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RemoveSizingCommands();
  SetIcons();

  // Created hidden, in reverse stored order...
  for (std::size_t i = controls_.size(); i-- > 0;) {
    if (!CreateControl(*controls_[i], static_cast<int>(i) + 1)) {
      DestroyAll();
      return false;
    }
  }
  // ...then stacked in stored order, the first stored on top, and shown.
  for (std::size_t i = controls_.size(); i-- > 0;) {
    SetWindowPos(controls_[i]->handle, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (const auto& control : controls_) {
    if (control->description.visible) ShowWindow(control->handle, SW_SHOWNA);
  }
  return true;
}

RECT WindowSystemWin32::DeviceRect(const ControlDescription& stored) const {
  const int left = scale_.ToDevice(stored.left);
  const int top = scale_.ToDevice(stored.top);
  return {left, top, left + scale_.ToDevice(stored.width), top + scale_.ToDevice(stored.height)};
}

SIZE WindowSystemWin32::ControlsExtent() const {
  SIZE extent{0, 0};
  for (const auto& control : controls_) {
    const RECT rect = DeviceRect(control->description);
    extent.cx = std::max(extent.cx, rect.right);
    extent.cy = std::max(extent.cy, rect.bottom);
  }
  return extent;
}

SIZE WindowSystemWin32::OuterSize() const {
  if (scale_.dpi() == kDesignDpi) return {outer_width_, outer_height_};
  // The frame does not grow in proportion on every system: the client area must still
  // hold every control.
  const SIZE needed = ControlsExtent();
  const RECT outer = OuterForClient({0, 0, needed.cx, needed.cy}, kMainStyle, 0, scale_.dpi());
  return ScaledOuterSize({outer_width_, outer_height_}, scale_,
                         {outer.right - outer.left, outer.bottom - outer.top});
}

void WindowSystemWin32::MakeControlFont(Control& control) {
  const ControlDescription& stored = control.description;
  HFONT made = nullptr;
  LOGFONTW record{};
  if (stored.font.has_value()) {
    record = ToLogFont(*stored.font);
    record.lfHeight = scale_.ToDevice(record.lfHeight);
    record.lfWidth = scale_.ToDevice(record.lfWidth);
    record = WithFontRules(record);
    made = CreateFontIndirectW(&record);
  } else if (stored.type == UnitType::kDrawPanel) {
    // The panel draws in the default GUI font remade with the font rules above; the
    // object is made once per DPI and used for every text operation.
    record = WithFontRules(DefaultGuiLogFont(scale_.dpi()));
    made = CreateFontIndirectW(&record);
  } else {
    // The other controls use the system's default GUI font itself, or at another DPI
    // the same face made for it.
    record = DefaultGuiLogFont(scale_.dpi());
    if (scale_.dpi() != SystemDpi()) made = CreateFontIndirectW(&record);
  }
  made = WithChineseGlyphs(made, record);
  if (control.owns_font) DeleteObject(control.font);
  control.font = made;
  control.owns_font = made != nullptr;
}

void WindowSystemWin32::SetIcons() {
  // Both icons come from the one 72x72 image, at the sizes the window's DPI asks for.
  const UINT dpi = scale_.dpi();
  HICON large = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_YAOHENG), IMAGE_ICON,
                                              SystemMetricForDpi(SM_CXICON, dpi),
                                              SystemMetricForDpi(SM_CYICON, dpi), 0));
  HICON small = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_YAOHENG), IMAGE_ICON,
                                              SystemMetricForDpi(SM_CXSMICON, dpi),
                                              SystemMetricForDpi(SM_CYSMICON, dpi), 0));
  SendMessageW(main_window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(main_window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (dpi_large_icon_ != nullptr) DestroyIcon(dpi_large_icon_);
  if (dpi_small_icon_ != nullptr) DestroyIcon(dpi_small_icon_);
  dpi_large_icon_ = large;
  dpi_small_icon_ = small;
}

void WindowSystemWin32::ApplyDpi(UINT dpi, const RECT& suggested) {
  scale_ = DpiScale(dpi);
  SetWindowPos(main_window_, nullptr, suggested.left, suggested.top,
               suggested.right - suggested.left, suggested.bottom - suggested.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the system does not scale the frame with the window (per-monitor v1), the
  // suggested rectangle can leave too little client area: grow by what is missing.
  RECT client{};
  GetClientRect(main_window_, &client);
  const SIZE needed = ControlsExtent();
  const LONG missing_x = std::max<LONG>(0, needed.cx - client.right);
  const LONG missing_y = std::max<LONG>(0, needed.cy - client.bottom);
  if (missing_x > 0 || missing_y > 0) {
    SetWindowPos(main_window_, nullptr, 0, 0, suggested.right - suggested.left + missing_x,
                 suggested.bottom - suggested.top + missing_y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetIcons();
  for (const auto& control : controls_) {
    if (control->handle == nullptr) continue;
    MakeControlFont(*control);
    const RECT rect = DeviceRect(control->description);
    // The panel hears of its new size here (WM_SIZE), so its text position starts over.
    SetWindowPos(control->handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    switch (control->description.type) {
      case UnitType::kEditBox:
      case UnitType::kButton:
        SendMessageW(control->handle, WM_SETFONT,
                     reinterpret_cast<WPARAM>(FontOrDefault(control->font)), FALSE);
        break;
      case UnitType::kDrawPanel:
        surfaces_[control->description.id].Attach(control->handle, control->font, scale_);
        break;
      case UnitType::kTransLabel:
      case UnitType::kWindow:
        break;
    }
  }
  // Everything is drawn again at the new scale; the panel turns black, as after any resize.
  RedrawWindow(main_window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool WindowSystemWin32::CreateControl(Control& control, int child_id) {
  const ControlDescription& stored = control.description;
  DWORD style = WS_CHILD;
  if (stored.tab_stop) style |= WS_TABSTOP;
  if (!stored.enabled) style |= WS_DISABLED;
  DWORD ex_style = 0;
  const wchar_t* window_class = nullptr;
  switch (stored.type) {
    case UnitType::kEditBox:
      // One line that scrolls sideways, a plain one-pixel frame, the selection hidden
      // while the box has no focus (no ES_NOHIDESEL).
      window_class = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | WS_BORDER;
      break;
    case UnitType::kButton:
      // An ordinary push button: BS_DEFPUSHBUTTON would make it look like the default.
      window_class = L"BUTTON";
      style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
      break;
    case UnitType::kTransLabel:
      // The main window draws the caption, uncut by the label's rectangle; transparent,
      // the label leaves that part of the window in the main window's own painting.
      window_class = kLabelClass;
      ex_style = WS_EX_TRANSPARENT;
      break;
    case UnitType::kDrawPanel:
      window_class = kPanelClass;
      break;
    case UnitType::kWindow:
      return false;
  }

  MakeControlFont(control);
  if (stored.type == UnitType::kEditBox && stored.back_colour != kDefaultColour) {
    control.back_brush = CreateSolidBrush(stored.back_colour);
  }
  const RECT rect = DeviceRect(stored);
  control.size = {rect.right - rect.left, rect.bottom - rect.top};

  // Our own classes pick up their Control in WM_NCCREATE; EDIT and BUTTON get nothing.
  const bool own_class =
      stored.type == UnitType::kTransLabel || stored.type == UnitType::kDrawPanel;
  const std::wstring caption = ToWide(stored.caption);
  HWND handle = CreateWindowExW(ex_style, window_class, caption.c_str(), style, rect.left, rect.top,
                                control.size.width, control.size.height, main_window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(child_id)), instance_,
                                own_class ? &control : nullptr);
  if (handle == nullptr) return false;
  control.handle = handle;

  switch (stored.type) {
    case UnitType::kEditBox:
      SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(control.font)), 0);
      // Zero lifts the default limit of 32767 characters to the platform's maximum for a
      // single-line box; the box sets no limit of its own.
      SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
      SendMessageW(handle, EM_SETSEL, 0, 0);  // caret at the start, nothing selected
      AttachReaderFacts(handle, FactsFor(stored));
      break;
    case UnitType::kButton:
      SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(control.font)), 0);
      AttachReaderFacts(handle, FactsFor(stored));
      SlowLeaveChecks(handle);
      break;
    case UnitType::kDrawPanel:
      Surface(stored.id);
      surfaces_[stored.id].Attach(handle, control.font, scale_);
      break;
    case UnitType::kTransLabel:
    case UnitType::kWindow:
      break;
  }
  return true;
}

void WindowSystemWin32::RemoveSizingCommands() {
  // The frame is fixed: the system menu keeps Move and Close only.
  HMENU menu = GetSystemMenu(main_window_, FALSE);
  if (menu == nullptr) return;
  for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

void WindowSystemWin32::ShowMainWindow() {
  if (main_window_ == nullptr) return;
  // Activation gives the focus to a control (WM_ACTIVATE below).
  ShowWindow(main_window_, SW_SHOWNORMAL);
  UpdateWindow(main_window_);
}

bool WindowSystemWin32::Exists(UnitId unit) const {
  const HWND handle = HandleOf(unit);
  return handle != nullptr && IsWindow(handle);
}

std::u16string WindowSystemWin32::ReadEditText(UnitId edit_box) const {
  const HWND handle = HandleOf(edit_box);
  if (handle == nullptr) return {};
  return FromWide(WindowText(handle));
}

DrawingSurface& WindowSystemWin32::Surface(UnitId panel) { return surfaces_[panel]; }

void WindowSystemWin32::DestroyAll() {
  if (main_window_ == nullptr) return;
  destroying_silently_ = true;
  DestroyWindow(main_window_);
}

bool WindowSystemWin32::IsProgramWindow(HWND window) const {
  return window != nullptr && main_window_ != nullptr &&
         (window == main_window_ || IsChild(main_window_, window));
}

UnitId WindowSystemWin32::UnitOf(HWND window) const {
  if (window == nullptr) return 0;
  if (window == main_window_) return main_id_;
  const Control* control = FindControl(window);
  return control != nullptr ? control->description.id : 0;
}

HWND WindowSystemWin32::HandleOf(UnitId unit) const {
  if (main_window_ != nullptr && unit == main_id_) return main_window_;
  const Control* control = FindControl(unit);
  return control != nullptr ? control->handle : nullptr;
}

void WindowSystemWin32::FocusUnit(UnitId unit, bool) {
  if (const HWND target = HandleOf(unit); target != nullptr) SetFocus(target);
}

void WindowSystemWin32::RequestClose() {
  // No closing handler is bound: the default WM_CLOSE destroys the window at once.
  if (main_window_ != nullptr) SendMessageW(main_window_, WM_CLOSE, 0, 0);
}

WindowSystemWin32::Control* WindowSystemWin32::FindControl(HWND window) const {
  if (window == nullptr) return nullptr;
  for (const auto& control : controls_) {
    if (control->handle == window) return control.get();
  }
  return nullptr;
}

WindowSystemWin32::Control* WindowSystemWin32::FindControl(UnitId unit) const {
  for (const auto& control : controls_) {
    if (control->description.id == unit) return control.get();
  }
  return nullptr;
}

void WindowSystemWin32::RestoreFocus() {
  HWND target = nullptr;
  if (remembered_focus_ != nullptr && IsWindow(remembered_focus_) &&
      IsChild(main_window_, remembered_focus_)) {
    target = remembered_focus_;
  } else if (events_ != nullptr) {
    target = HandleOf(events_->FirstFocus());
  }
  if (target != nullptr && target != main_window_) SetFocus(target);
}

void WindowSystemWin32::ForgetWindows() {
  for (auto& [unit, surface] : surfaces_) surface.Detach();
  for (const auto& control : controls_) {
    control->handle = nullptr;
    if (control->owns_font) DeleteObject(control->font);
    control->font = nullptr;
    control->owns_font = false;
    if (control->back_brush != nullptr) DeleteObject(control->back_brush);
    control->back_brush = nullptr;
  }
  main_window_ = nullptr;
  remembered_focus_ = nullptr;
}

LRESULT CALLBACK WindowSystemWin32::MainWindowProc(HWND window, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* system = static_cast<WindowSystemWin32*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(system));
    system->main_window_ = window;
  }
  auto* system = reinterpret_cast<WindowSystemWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (system == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return system->HandleMainWindowMessage(window, message, wparam, lparam);
}

LRESULT WindowSystemWin32::HandleMainWindowMessage(HWND window, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      const Control* control = FindControl(reinterpret_cast<HWND>(lparam));
      if (control != nullptr && control->description.type == UnitType::kButton &&
          HIWORD(wparam) == BN_CLICKED) {
        if (events_ != nullptr) events_->RaiseEvent(control->description.id, EventKind::kClick);
        return 0;
      }
      break;
    }
    case WM_CTLCOLOREDIT: {
      const Control* control = FindControl(reinterpret_cast<HWND>(lparam));
      if (control == nullptr) break;
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, control->description.text_colour);
      if (control->back_brush == nullptr) break;
      SetBkColor(dc, control->description.back_colour);
      return reinterpret_cast<LRESULT>(control->back_brush);
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) PaintLabels(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATE:
      // The focus is the window's own business: remember it on the way out and give it
      // back (or to the first control of the focus order) on the way in.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focused = GetFocus();
        remembered_focus_ = focused != nullptr && IsChild(window, focused) ? focused : nullptr;
      } else if (HIWORD(wparam) == 0) {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      // The window itself never keeps the focus: it goes on to a control.
      RestoreFocus();
      return 0;
    case WM_GETOBJECT:
      NoteReaderAsked();
      break;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale, or the scale changed.
      ApplyDpi(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      // The controls are gone by now; Exists() is false before the shell hears of it.
      ForgetWindows();
      if (!destroying_silently_ && events_ != nullptr) events_->WindowDestroyed(main_id_);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

WindowSystemWin32::Control* WindowSystemWin32::ControlOf(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void WindowSystemWin32::PaintLabels(HDC dc) const {
  for (const auto& control : controls_) {
    if (control->description.type != UnitType::kTransLabel || control->handle == nullptr ||
        !IsWindowVisible(control->handle)) {
      continue;
    }
    RECT place{};
    GetWindowRect(control->handle, &place);
    MapWindowPoints(nullptr, main_window_, reinterpret_cast<POINT*>(&place), 2);
    const SelectedFont font(dc, control->font);
    SetTextColor(dc, control->description.text_colour);
    if (control->description.text_back_colour == kDefaultColour) {
      SetBkMode(dc, TRANSPARENT);
    } else {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, control->description.text_back_colour);
    }
    // Left-aligned and vertically centred in the label's rectangle, one line, not cut
    // at its edges.
    std::wstring text = WindowText(control->handle);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  }
}

bool WindowSystemWin32::AnswerQuery(const Control* control, HWND window, UINT message,
                                    WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_GETFONT:
      // As the system's controls do: the font the control's text is drawn in (for the
      // panel, the one every text operation uses).
      *result =
          reinterpret_cast<LRESULT>(control != nullptr ? FontOrDefault(control->font) : nullptr);
      return true;
    case WM_GETOBJECT:
      if (control == nullptr) return false;
      // The panel's text reaches the system from the first reader on.
      if (control->description.type == UnitType::kDrawPanel) {
        control->system->surfaces_[control->description.id].TellReaders();
      }
      return AnswerGetObject(window, wparam, lparam, FactsFor(control->description), result);
    default:
      return false;
  }
}

LRESULT CALLBACK WindowSystemWin32::LabelProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  Control* control = ControlOf(window, message, lparam);
  LRESULT answer = 0;
  if (AnswerQuery(control, window, message, wparam, lparam, &answer)) return answer;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // no background of its own: the main window's silver shows
    case WM_PAINT: {
      // The main window draws the caption (PaintLabels); the label itself paints nothing.
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      // The caption may reach beyond the label: the main window draws it anew.
      if (const HWND parent = GetParent(window)) InvalidateRect(parent, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (control != nullptr) control->handle = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK WindowSystemWin32::PanelProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  Control* control = ControlOf(window, message, lparam);
  LRESULT answer = 0;
  if (AnswerQuery(control, window, message, wparam, lparam, &answer)) return answer;
  WindowEvents* events = control != nullptr ? control->system->events_ : nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the shell fills the area in WM_PAINT
    case WM_PAINT: {
      // The update region may be several separate areas: each is filled on its own,
      // never their bounding box, which would erase what lies between them. The region
      // is read before BeginPaint validates it.
      const HRGN region = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(window, region, FALSE);
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      // The shell fills each area through the surface, which draws with a DC of its own;
      // BeginPaint has validated the region already, so no repaint request repeats.
      if (events != nullptr) {
        PanelSurface& surface = control->system->surfaces_[control->description.id];
        for (const RECT& area : RegionRects(region, paint.rcPaint)) {
          surface.LimitFillsTo(&area);
          events->PanelRepaint(control->description.id,
                               control->system->scale_.CoveringDesign(area));
        }
        surface.LimitFillsTo(nullptr);
      }
      EndPaint(window, &paint);
      DeleteObject(region);
      return 0;
    }
    case WM_SIZE: {
      const Size now{LOWORD(lparam), HIWORD(lparam)};
      if (control != nullptr && now != control->size) {
        control->size = now;
        if (events != nullptr) events->PanelResized(control->description.id);
      }
      return 0;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (control != nullptr) {
        control->handle = nullptr;
        control->system->surfaces_[control->description.id].Detach();
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace yaoheng::platform::win32
