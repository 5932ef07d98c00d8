#include "window_system_win32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "accessibility_win32.h"
#include "button_hover_win32.h"
#include "owned_handles.h"
#include "platform/codec.h"
#include "resource_ids.h"
#include "wide_text.h"

namespace yaoheng::platform::win32 {

// A message a control is sent once, right after its window is made.
struct SetupMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

struct ControlKind {
  UnitType type;
  const wchar_t* window_class;
  // This front end's own class, registered with this procedure; the control's window
  // finds its Control in WM_NCCREATE and answers readers itself. nullptr: a class of
  // the system, which gets nothing at creation and its reader facts attached.
  WNDPROC own_procedure = nullptr;
  DWORD style = 0;  // beside WS_CHILD, and WS_TABSTOP and WS_DISABLED as described
  DWORD ex_style = 0;
  // Without a font of its own: the default GUI font remade by the font rules, instead
  // of the stock object.
  bool remakes_default_font = false;
  bool font_message = false;            // its window is told its font with WM_SETFONT
  bool drawing_surface = false;         // it draws through a PanelSurface, which has the font
  bool painted_by_main_window = false;  // its caption is drawn by PaintLabels
  bool back_brush = false;              // a described background colour, for WM_CTLCOLOREDIT
  bool raises_clicks = false;           // BN_CLICKED is its click
  bool slow_leave_checks = false;
  std::span<const SetupMessage> setup = {};
  // What readers see beside its name (see ReaderFacts).
  LONG reader_role = 0;
  DWORD reader_extra_state = 0;
  bool name_is_value = false;
  bool press = false;
};

namespace {

constexpr wchar_t kMainWindowClass[] = L"YaohengMainWindow";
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
  const WindowDc screen(nullptr);
  if (screen.get() == nullptr) return chosen;
  const SelectedFont selected(screen.get(), font);
  wchar_t face[LF_FACESIZE] = {};
  if (GetTextFaceW(screen.get(), LF_FACESIZE, face) > 0) chosen.name = face;
  FONTSIGNATURE signature{};
  const int char_set = GetTextCharsetInfo(screen.get(), &signature, 0);
  chosen.covers_936 = char_set == GB2312_CHARSET || (signature.fsCsb[0] & FS_CHINESESIMP) != 0;
  return chosen;
}

// Every text of the program is code page 936. Where the face a record maps to has no
// glyphs for it (the default character set of an English or German system maps to a
// Latin face), the same record is made with the face the mapper picks for the
// simplified Chinese character set, if the system has one; every other field stays.
// On a Chinese system the first face covers the code page and nothing changes.
// An empty `made` stands for the stock default GUI font.
OwnedFont WithChineseGlyphs(OwnedFont made, LOGFONTW record) {
  if (FaceOf(made.get()).covers_936) return made;
  LOGFONTW probe = record;
  probe.lfCharSet = GB2312_CHARSET;
  probe.lfFaceName[0] = L'\0';
  const OwnedFont probe_font(CreateFontIndirectW(&probe));
  if (probe_font == nullptr) return made;
  const ChosenFace chinese = FaceOf(probe_font.get());
  if (!chinese.covers_936 || chinese.name.empty()) return made;  // no CJK face here
  const std::size_t length = std::min<std::size_t>(chinese.name.size(), LF_FACESIZE - 1);
  std::fill(std::begin(record.lfFaceName), std::end(record.lfFaceName), L'\0');
  std::copy_n(chinese.name.begin(), length, record.lfFaceName);
  OwnedFont fallback(CreateFontIndirectW(&record));
  return fallback != nullptr ? std::move(fallback) : std::move(made);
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

// Registers a window class with the arrow cursor; empty where the system refuses. The
// system deletes a class's background brush with the class, so the class takes it.
RegisteredClass RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                                    OwnedBrush background = {}, HICON large_icon = nullptr,
                                    HICON small_icon = nullptr) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = large_icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background.get();
  window_class.lpszClassName = name;
  if (RegisterClassExW(&window_class) == 0) return RegisteredClass(nullptr, {instance});
  static_cast<void>(background.release());
  return RegisteredClass(name, {instance});
}

const ControlKind* KindOf(std::span<const ControlKind> kinds, UnitType type) {
  for (const ControlKind& kind : kinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;  // the main window is no control
}

ReaderFacts FactsFor(const ControlKind& kind, const ControlDescription& stored) {
  ReaderFacts facts;
  facts.name.assign(stored.reader_name.begin(), stored.reader_name.end());
  facts.role = kind.reader_role;
  facts.extra_state = kind.reader_extra_state;
  facts.name_is_value = kind.name_is_value;
  facts.press = kind.press;
  return facts;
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

std::span<const ControlKind> WindowSystemWin32::Kinds() {
  // Zero lifts the edit box's default limit of 32767 characters to the platform's
  // maximum for a single-line box (the box sets no limit of its own); the caret starts
  // at the start, nothing selected.
  static constexpr SetupMessage kEditSetup[] = {{EM_SETLIMITTEXT, 0, 0}, {EM_SETSEL, 0, 0}};
  static constexpr ControlKind kKinds[] = {
      // One line that scrolls sideways, a plain one-pixel frame, the selection hidden
      // while the box has no focus (no ES_NOHIDESEL).
      {.type = UnitType::kEditBox,
       .window_class = L"EDIT",
       .style = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER,
       .font_message = true,
       .back_brush = true,
       .setup = kEditSetup,
       .reader_role = ROLE_SYSTEM_TEXT},
      // An ordinary push button: BS_DEFPUSHBUTTON would make it look like the default.
      {.type = UnitType::kButton,
       .window_class = L"BUTTON",
       .style = BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE,
       .font_message = true,
       .raises_clicks = true,
       .slow_leave_checks = true,
       .reader_role = ROLE_SYSTEM_PUSHBUTTON,
       .press = true},
      // The main window draws the caption, uncut by the label's rectangle; transparent,
      // the label leaves that part of the window in the main window's own painting.
      {.type = UnitType::kTransLabel,
       .window_class = L"YaohengTransLabel",
       .own_procedure = &LabelProc,
       .ex_style = WS_EX_TRANSPARENT,
       .painted_by_main_window = true,
       .reader_role = ROLE_SYSTEM_STATICTEXT},
      // The panel draws in one font object, made once per DPI, for every text operation;
      // readers read its lines as its name and value.
      {.type = UnitType::kDrawPanel,
       .window_class = L"YaohengDrawPanel",
       .own_procedure = &PanelProc,
       .remakes_default_font = true,
       .drawing_surface = true,
       .reader_role = ROLE_SYSTEM_STATICTEXT,
       .reader_extra_state = STATE_SYSTEM_READONLY,
       .name_is_value = true},
  };
  return kKinds;
}

WindowSystemWin32::WindowSystemWin32(HINSTANCE instance) : instance_(instance) {}

// The windows go first; the classes, the icons and the fonts with the members.
WindowSystemWin32::~WindowSystemWin32() { DestroyAll(); }

bool WindowSystemWin32::RegisterClasses(Colour background) {
  if (!classes_.empty()) return true;
  class_icons_ = LoadIcons(SystemDpi());
  std::vector<RegisteredClass> classes;
  classes.push_back(RegisterWindowClass(instance_, kMainWindowClass, &MainWindowProc,
                                        OwnedBrush(CreateSolidBrush(background)),
                                        class_icons_.large.get(), class_icons_.small.get()));
  for (const ControlKind& kind : Kinds()) {
    if (kind.own_procedure == nullptr) continue;
    classes.push_back(RegisterWindowClass(instance_, kind.window_class, kind.own_procedure));
  }
  // All or none: those made are unregistered again.
  if (std::any_of(classes.begin(), classes.end(), [](const auto& made) { return !made; })) {
    return false;
  }
  classes_ = std::move(classes);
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

OwnedFont WindowSystemWin32::MakeControlFont(const Control& control) const {
  const ControlDescription& stored = control.description;
  OwnedFont made;
  LOGFONTW record{};
  if (stored.font.has_value()) {
    record = ToLogFont(*stored.font);
    record.lfHeight = scale_.ToDevice(record.lfHeight);
    record.lfWidth = scale_.ToDevice(record.lfWidth);
    record = WithFontRules(record);
    made.reset(CreateFontIndirectW(&record));
  } else if (control.kind->remakes_default_font) {
    record = WithFontRules(DefaultGuiLogFont(scale_.dpi()));
    made.reset(CreateFontIndirectW(&record));
  } else {
    // The system's default GUI font itself, or at another DPI the same face made for it.
    record = DefaultGuiLogFont(scale_.dpi());
    if (scale_.dpi() != SystemDpi()) made.reset(CreateFontIndirectW(&record));
  }
  return WithChineseGlyphs(std::move(made), record);
}

void WindowSystemWin32::ApplyFont(Control& control) {
  if (control.kind->font_message) {
    SendMessageW(control.handle, WM_SETFONT,
                 reinterpret_cast<WPARAM>(FontOrDefault(control.font.get())), FALSE);
  }
  if (control.kind->drawing_surface) {
    surfaces_[control.description.id].Attach(control.handle, control.font.get(), scale_);
  }
}

WindowSystemWin32::Icons WindowSystemWin32::LoadIcons(UINT dpi) const {
  // The system scales the one image to each size.
  const auto load = [&](int width_metric, int height_metric) {
    return OwnedIcon(static_cast<HICON>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDI_YAOHENG), IMAGE_ICON, SystemMetricForDpi(width_metric, dpi),
        SystemMetricForDpi(height_metric, dpi), LR_DEFAULTCOLOR)));
  };
  return {load(SM_CXICON, SM_CYICON), load(SM_CXSMICON, SM_CYSMICON)};
}

void WindowSystemWin32::SetIcons() {
  Icons icons = LoadIcons(scale_.dpi());
  SendMessageW(main_window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large.get()));
  SendMessageW(main_window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small.get()));
  window_icons_ = std::move(icons);  // the ones the window had are freed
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
    // The font it replaces lives until the new one is in use.
    const OwnedFont replaced = std::exchange(control->font, MakeControlFont(*control));
    const RECT rect = DeviceRect(control->description);
    // The panel hears of its new size here (WM_SIZE), so its text position starts over.
    SetWindowPos(control->handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyFont(*control);
  }
  // Everything is drawn again at the new scale; the panel turns black, as after any resize.
  RedrawWindow(main_window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool WindowSystemWin32::CreateControl(Control& control, int child_id) {
  const ControlDescription& stored = control.description;
  control.kind = KindOf(Kinds(), stored.type);
  if (control.kind == nullptr) return false;
  const ControlKind& kind = *control.kind;
  DWORD style = WS_CHILD | kind.style;
  if (stored.tab_stop) style |= WS_TABSTOP;
  if (!stored.enabled) style |= WS_DISABLED;

  control.font = MakeControlFont(control);
  if (kind.back_brush && stored.back_colour != kDefaultColour) {
    control.back_brush.reset(CreateSolidBrush(stored.back_colour));
  }
  const RECT rect = DeviceRect(stored);
  control.size = {rect.right - rect.left, rect.bottom - rect.top};

  const bool own_class = kind.own_procedure != nullptr;
  const std::wstring caption = ToWide(stored.caption);
  HWND handle = CreateWindowExW(kind.ex_style, kind.window_class, caption.c_str(), style, rect.left,
                                rect.top, control.size.width, control.size.height, main_window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(child_id)), instance_,
                                own_class ? &control : nullptr);
  if (handle == nullptr) return false;
  control.handle = handle;

  ApplyFont(control);
  for (const SetupMessage& setup : kind.setup) {
    SendMessageW(handle, setup.message, setup.wparam, setup.lparam);
  }
  if (!own_class) AttachReaderFacts(handle, FactsFor(kind, stored));
  if (kind.slow_leave_checks) SlowLeaveChecks(handle);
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
    control->font.reset();
    control->back_brush.reset();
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
      if (control != nullptr && control->kind->raises_clicks && HIWORD(wparam) == BN_CLICKED) {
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
      return reinterpret_cast<LRESULT>(control->back_brush.get());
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
    if (control->handle == nullptr || !control->kind->painted_by_main_window ||
        !IsWindowVisible(control->handle)) {
      continue;
    }
    RECT place{};
    GetWindowRect(control->handle, &place);
    MapWindowPoints(nullptr, main_window_, reinterpret_cast<POINT*>(&place), 2);
    const SelectedFont font(dc, control->font.get());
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
      *result = reinterpret_cast<LRESULT>(control != nullptr ? FontOrDefault(control->font.get())
                                                             : nullptr);
      return true;
    case WM_GETOBJECT:
      if (control == nullptr) return false;
      // The panel's text reaches the system from the first reader on.
      if (control->kind->drawing_surface) {
        control->system->surfaces_[control->description.id].TellReaders();
      }
      return AnswerGetObject(window, wparam, lparam, FactsFor(*control->kind, control->description),
                             result);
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
      const OwnedRegion region(CreateRectRgn(0, 0, 0, 0));
      GetUpdateRgn(window, region.get(), FALSE);
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      // The shell fills each area through the surface, which draws with a DC of its own;
      // BeginPaint has validated the region already, so no repaint request repeats.
      if (events != nullptr) {
        PanelSurface& surface = control->system->surfaces_[control->description.id];
        for (const RECT& area : RegionRects(region.get(), paint.rcPaint)) {
          surface.LimitFillsTo(&area);
          events->PanelRepaint(control->description.id,
                               control->system->scale_.CoveringDesign(area));
        }
        surface.LimitFillsTo(nullptr);
      }
      EndPaint(window, &paint);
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
