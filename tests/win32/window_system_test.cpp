// MainWindow as WindowSystemWin32 builds it, checked through user32 itself: frame and
// styles, geometry, stacking, fonts, the panel's events, and focus and keys through the
// real message queue. What the window shows on the screen is in painting_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "event_queue_win32.h"
#include "main_window_fixture.h"
#include "platform/ports.h"
#include "support/key_cases.h"
#include "ui/main_window.h"
#include "window_system_win32.h"

namespace yaoheng::platform::win32 {
namespace {

LOGFONTW FontRecord(HGDIOBJ font) {
  LOGFONTW record{};
  EXPECT_EQ(GetObjectW(font, sizeof(record), &record), static_cast<int>(sizeof(record)));
  return record;
}

LOGFONTW ControlFont(HWND control) {
  return FontRecord(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
}

void ExpectSameRecord(const LOGFONTW& actual, const LOGFONTW& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(actual.lfHeight, expected.lfHeight);
  EXPECT_EQ(actual.lfWidth, expected.lfWidth);
  EXPECT_EQ(actual.lfEscapement, expected.lfEscapement);
  EXPECT_EQ(actual.lfOrientation, expected.lfOrientation);
  EXPECT_EQ(actual.lfWeight, expected.lfWeight);
  EXPECT_EQ(actual.lfItalic, expected.lfItalic);
  EXPECT_EQ(actual.lfUnderline, expected.lfUnderline);
  EXPECT_EQ(actual.lfStrikeOut, expected.lfStrikeOut);
  EXPECT_EQ(actual.lfCharSet, expected.lfCharSet);
  EXPECT_EQ(actual.lfOutPrecision, expected.lfOutPrecision);
  EXPECT_EQ(actual.lfClipPrecision, expected.lfClipPrecision);
  EXPECT_EQ(actual.lfQuality, expected.lfQuality);
  EXPECT_EQ(actual.lfPitchAndFamily, expected.lfPitchAndFamily);
  EXPECT_STREQ(actual.lfFaceName, expected.lfFaceName);
}

// Whether the face the system maps a record to has glyphs for code page 936.
bool CoversCodePage936(const LOGFONTW& record) {
  const HFONT font = CreateFontIndirectW(&record);
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  FONTSIGNATURE signature{};
  const int char_set = GetTextCharsetInfo(dc, &signature, 0);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return char_set == GB2312_CHARSET || (signature.fsCsb[0] & FS_CHINESESIMP) != 0;
}

// The record a control's font is made from: where its face has no glyphs for the
// program's code page 936 (Wine without a Chinese locale, as these tests run), the font
// takes a face that has them and keeps every other field.
void ExpectMadeFrom(const LOGFONTW& actual, LOGFONTW expected, const char* what) {
  if (!CoversCodePage936(expected)) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(CoversCodePage936(actual));
    EXPECT_STRNE(actual.lfFaceName, expected.lfFaceName);
    std::wcscpy(expected.lfFaceName, actual.lfFaceName);
  }
  ExpectSameRecord(actual, expected, what);
}

std::vector<UINT> MenuCommands(HMENU menu) {
  std::vector<UINT> commands;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE | MIIM_ID;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item) &&
        (item.fType & MFT_SEPARATOR) == 0) {
      commands.push_back(item.wID);
    }
  }
  return commands;
}

TEST_F(MainWindowTest, FrameIsFixedWithTitleCloseBoxAndMoveOnly) {
  const LONG_PTR style = Style(Main());
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP), 0);
  EXPECT_NE(style & WS_VISIBLE, 0);
  // The window's own painting leaves its controls alone (RedrawsLeaveThePanelAlone).
  EXPECT_NE(style & WS_CLIPCHILDREN, 0);
  // Its own taskbar button: owned by nobody, no tool window, not on top of others.
  EXPECT_EQ(ExStyle(Main()) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), 0);
  EXPECT_EQ(GetWindow(Main(), GW_OWNER), nullptr);
  EXPECT_EQ(Text(Main()), L"曜衡匣");
  // Move and Close stay; what would size the window is gone. (Wine adds its own About.)
  const std::vector<UINT> commands = MenuCommands(GetSystemMenu(Main(), FALSE));
  const auto has = [&commands](UINT command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  };
  EXPECT_TRUE(has(SC_MOVE));
  EXPECT_TRUE(has(SC_CLOSE));
  for (const UINT sizing : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    EXPECT_FALSE(has(sizing)) << std::hex << sizing;
  }

  // Dragging an edge or a corner does not resize: the frame is a plain border.
  RECT outer{};
  GetWindowRect(Main(), &outer);
  const POINT edges[] = {{outer.left, (outer.top + outer.bottom) / 2},
                         {(outer.left + outer.right) / 2, outer.bottom - 1},
                         {outer.right - 1, outer.bottom - 1}};
  for (const POINT at : edges) {
    const LRESULT hit = SendMessageW(Main(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(hit < HTSIZEFIRST || hit > HTSIZELAST)
        << "hit " << hit << " at " << at.x << "," << at.y;
  }
}

TEST_F(MainWindowTest, BackgroundIsSilverAndBothIconsAreSet) {
  LOGBRUSH brush{};
  const auto background = reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(Main(), GCLP_HBRBACKGROUND));
  ASSERT_EQ(GetObjectW(background, sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
  EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(brush.lbColor, 0x00C0C0C0u);

  const auto large_icon = reinterpret_cast<HICON>(GetClassLongPtrW(Main(), GCLP_HICON));
  const auto small_icon = reinterpret_cast<HICON>(GetClassLongPtrW(Main(), GCLP_HICONSM));
  ASSERT_NE(large_icon, nullptr);
  ASSERT_NE(small_icon, nullptr);
  EXPECT_EQ(IconSize(large_icon), (Size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}));
  EXPECT_EQ(IconSize(small_icon),
            (Size{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}));
}

TEST_F(MainWindowTest, OuterRectIsFixedSizeCentredOnThePrimaryDisplay) {
  RECT outer{};
  ASSERT_TRUE(GetWindowRect(Main(), &outer));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  EXPECT_EQ(width, Description().outer_width);
  EXPECT_EQ(height, Description().outer_height);
  // Truncating division, on the whole display.
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

TEST_F(MainWindowTest, ControlsSitAtTheirRectanglesStackedInStoredOrder) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(Main(), &client));
  for (const ControlDescription& control : Description().controls) {
    SCOPED_TRACE(control.id);
    const HWND handle = Handle(control.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetParent(handle), Main());
    EXPECT_TRUE(IsWindowVisible(handle));
    RECT rect{};
    GetWindowRect(handle, &rect);
    MapWindowPoints(HWND_DESKTOP, Main(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, control.left);
    EXPECT_EQ(rect.top, control.top);
    EXPECT_EQ(rect.right - rect.left, control.width);
    EXPECT_EQ(rect.bottom - rect.top, control.height);
    // Whole inside the client area the frame leaves.
    EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right &&
                rect.bottom <= client.bottom);
  }
  // Top of the stack first.
  std::vector<UnitId> stack;
  for (HWND child = GetWindow(Main(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    stack.push_back(windows_.UnitOf(child));
  }
  EXPECT_EQ(stack, (std::vector<UnitId>{kButtonId, kPanelId, kLabelId, kEditBoxId}));
}

// Every window as the system sees it being made.
struct Created {
  int left;
  int top;
  LONG style;
  HWND parent;
};
std::vector<Created>* created_windows = nullptr;

LRESULT CALLBACK WatchCreation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && created_windows != nullptr) {
    const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
    created_windows->push_back({create->x, create->y, create->style, create->hwndParent});
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST(MainWindowBuildTest, ControlsAreMadeHiddenInReverseOrderThenShownWithTheWindow) {
  std::vector<Created> created;
  created_windows = &created;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &WatchCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  WindowSystemWin32 windows(GetModuleHandleW(nullptr));
  RecordingEvents events(windows);
  const bool built = windows.CreateMainWindow(Description(), events);
  UnhookWindowsHookEx(hook);
  created_windows = nullptr;
  ASSERT_TRUE(built);

  const HWND main = windows.main_window();
  std::vector<Created> children;
  for (const Created& window : created) {
    if (window.parent == main) children.push_back(window);
    if (window.parent == nullptr && (window.style & WS_CAPTION) == WS_CAPTION) {
      EXPECT_EQ(window.style & WS_VISIBLE, 0) << "MainWindow is made hidden";
    }
  }
  const std::vector<ControlDescription>& stored = Description().controls;
  ASSERT_EQ(children.size(), stored.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ControlDescription& control = stored[stored.size() - 1 - i];
    SCOPED_TRACE(control.id);
    EXPECT_EQ(children[i].left, control.left);
    EXPECT_EQ(children[i].top, control.top);
    EXPECT_EQ(children[i].style & WS_VISIBLE, 0);
    if (control.id == kEditBoxId) {
      EXPECT_NE(children[i].style & WS_BORDER, 0) << "plain frame";
    }
  }

  // Built: the controls are shown, the window not yet.
  EXPECT_FALSE(IsWindowVisible(main));
  for (const ControlDescription& control : stored) {
    EXPECT_NE(Style(windows.HandleOf(control.id)) & WS_VISIBLE, 0) << control.id;
  }
  windows.ShowMainWindow();
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_FALSE(IsZoomed(main));
}

struct ControlKind {
  UnitId unit;
  const wchar_t* window_class;  // nullptr: a class of the program's own
  const wchar_t* caption;
  LONG_PTR required;
  LONG_PTR forbidden;
};

TEST_F(MainWindowTest, ControlsHaveTheirKindsAndStyles) {
  constexpr LONG_PTR kFrames = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME;
  const ControlKind kinds[] = {
      // Sideways scrolling, the selection hidden without focus. No client edge: the box
      // draws the plain frame it was created with (WS_BORDER) itself and then drops
      // WS_BORDER from its style, so the frame is checked where it is created.
      {kEditBoxId, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL,
       ES_MULTILINE | ES_PASSWORD | ES_READONLY | ES_UPPERCASE | ES_LOWERCASE | ES_NUMBER |
           ES_NOHIDESEL | ES_CENTER | ES_RIGHT | WS_DISABLED},
      {kButtonId, L"Button", L"计算", WS_TABSTOP, BS_DEFPUSHBUTTON | WS_DISABLED},
      {kLabelId, nullptr, L"名称:", 0, WS_TABSTOP | kFrames | WS_DISABLED},
      {kPanelId, nullptr, L"", 0, WS_TABSTOP | kFrames | WS_DISABLED},
  };
  for (const ControlKind& kind : kinds) {
    SCOPED_TRACE(kind.unit);
    const HWND handle = Handle(kind.unit);
    const LONG_PTR style = Style(handle);
    EXPECT_EQ(style & kind.required, kind.required);
    EXPECT_EQ(style & kind.forbidden, 0);
    EXPECT_EQ(ExStyle(handle) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE), 0);
    EXPECT_EQ(Text(handle), kind.caption);
    if (kind.window_class != nullptr) {
      EXPECT_EQ(_wcsicmp(ClassName(handle).c_str(), kind.window_class), 0) << "class";
    } else {
      EXPECT_NE(_wcsicmp(ClassName(handle).c_str(), L"Static"), 0) << "class";
    }
  }
  EXPECT_NE(ClassName(Handle(kLabelId)), ClassName(Handle(kPanelId)));

  // An ordinary push button, not the default one.
  const HWND button = Handle(kButtonId);
  EXPECT_EQ(Style(button) & BS_TYPEMASK, BS_PUSHBUTTON);
  const LRESULT code = SendMessageW(button, WM_GETDLGCODE, 0, 0);
  EXPECT_NE(code & DLGC_UNDEFPUSHBUTTON, 0);
  EXPECT_EQ(code & DLGC_DEFPUSHBUTTON, 0);

  // Black on white, whatever colours the box's DC comes with: a high-contrast or dark
  // theme gives it the theme's, which would show behind the typed characters.
  const HWND edit = Handle(kEditBoxId);
  const HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, 0x00FFFF00);
  SetBkColor(dc, 0x00202020);
  const auto brush = reinterpret_cast<HGDIOBJ>(SendMessageW(
      Main(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  EXPECT_EQ(GetTextColor(dc), 0x00000000u);
  EXPECT_EQ(GetBkColor(dc), 0x00FFFFFFu);
  LOGBRUSH fill{};
  ASSERT_EQ(GetObjectW(brush, sizeof(fill), &fill), static_cast<int>(sizeof(fill)));
  EXPECT_EQ(fill.lbColor, 0x00FFFFFFu);
  DeleteDC(dc);
}

TEST_F(MainWindowTest, EditBoxStartsEmptyWithTheCaretAtTheStartAndNoLimit) {
  const HWND edit = Handle(kEditBoxId);
  DWORD start = 1;
  DWORD end = 1;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  // The platform's maximum for a single-line box, far above the default 32767.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  EXPECT_EQ(windows_.ReadEditText(kEditBoxId), u"");

  SetWindowTextW(edit, L"曜衡 abc");
  EXPECT_EQ(windows_.ReadEditText(kEditBoxId), u"曜衡 abc");
}

TEST_F(MainWindowTest, FontsFollowTheFontRules) {
  LOGFONTW name{};
  name.lfHeight = -14;
  name.lfWeight = FW_BOLD;
  name.lfCharSet = DEFAULT_CHARSET;  // stored as GB2312, made with the default set
  name.lfQuality = PROOF_QUALITY;
  ExpectMadeFrom(ControlFont(Handle(kEditBoxId)), name, "edit box");
  ExpectMadeFrom(ControlFont(Handle(kLabelId)), name, "label");

  // The button: the stock default GUI font itself, where it has the glyphs.
  const LOGFONTW stock = FontRecord(GetStockObject(DEFAULT_GUI_FONT));
  if (CoversCodePage936(stock)) {
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(kButtonId), WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
  } else {
    ExpectMadeFrom(ControlFont(Handle(kButtonId)), stock, "button");
  }

  // The panel: the default GUI font remade by the same rules.
  LOGFONTW gui = FontRecord(GetStockObject(DEFAULT_GUI_FONT));
  gui.lfCharSet = DEFAULT_CHARSET;
  gui.lfOutPrecision = OUT_DEFAULT_PRECIS;
  gui.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  gui.lfQuality = PROOF_QUALITY;
  gui.lfPitchAndFamily = DEFAULT_PITCH;
  const HWND panel = Handle(kPanelId);
  ExpectMadeFrom(ControlFont(panel), gui, "panel");

  // The panel's surface measures in that font.
  const HDC dc = GetDC(panel);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(panel, WM_GETFONT, 0, 0)));
  SIZE w{};
  GetTextExtentPoint32W(dc, L"W", 1, &w);
  SelectObject(dc, old);
  ReleaseDC(panel, dc);
  EXPECT_EQ(windows_.Surface(kPanelId).MeasureText("W"), (Size{w.cx, w.cy}));
}

TEST_F(MainWindowTest, PanelTellsTheShellAboutRepaintsAndSizeChanges) {
  DrawingSurface& surface = windows_.Surface(kPanelId);
  const ControlDescription& stored = *ui::FindControl(Description(), kPanelId);
  EXPECT_TRUE(surface.Exists());
  // The panel has no border: its client area is its whole stored rectangle.
  EXPECT_EQ(surface.ClientSize(), (Size{stored.width, stored.height}));
  events_.repaints.clear();

  const HWND panel = Handle(kPanelId);
  const RECT area{10, 20, 30, 40};
  InvalidateRect(panel, &area, TRUE);
  Pump();
  ASSERT_EQ(events_.repaints.size(), 1u);
  EXPECT_EQ(events_.repaints[0].panel, kPanelId);
  EXPECT_EQ(events_.repaints[0].area, (Rect{10, 20, 30, 40}));

  const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(panel, nullptr, 0, 0, stored.width, stored.height, keep);
  EXPECT_TRUE(events_.resized.empty()) << "same size";
  SetWindowPos(panel, nullptr, 0, 0, stored.width - 8, stored.height - 8, keep);
  EXPECT_EQ(events_.resized, (std::vector<UnitId>{kPanelId}));
  EXPECT_EQ(surface.ClientSize(), (Size{stored.width - 8, stored.height - 8}));
}

struct Closing {
  const char* how;
  void (*close)(WindowSystemWin32& windows);
  bool shell_hears;
};

TEST(MainWindowClosingTest, ClosingDestroysEverythingBeforeTheShellHears) {
  const Closing ways[] = {
      {"close request", [](WindowSystemWin32& w) { SendMessageW(w.main_window(), WM_CLOSE, 0, 0); },
       true},
      {"system menu",
       [](WindowSystemWin32& w) { SendMessageW(w.main_window(), WM_SYSCOMMAND, SC_CLOSE, 0); },
       true},
      {"release at the end", [](WindowSystemWin32& w) { w.DestroyAll(); }, false},
  };
  for (const Closing& way : ways) {
    SCOPED_TRACE(way.how);
    WindowSystemWin32 windows(GetModuleHandleW(nullptr));
    RecordingEvents events(windows);
    ASSERT_TRUE(windows.CreateMainWindow(Description(), events));
    windows.ShowMainWindow();
    way.close(windows);
    EXPECT_EQ(events.destroyed,
              way.shell_hears ? std::vector<UnitId>{kMainWindowId} : std::vector<UnitId>{});
    EXPECT_TRUE(events.left_when_destroyed.empty());
    for (const UnitId unit : {kMainWindowId, kEditBoxId, kLabelId, kPanelId, kButtonId}) {
      EXPECT_FALSE(windows.Exists(unit)) << unit;
    }
    EXPECT_FALSE(windows.Surface(kPanelId).Exists());
  }
}

// Whether a GDI object or an icon still exists.
bool Alive(HGDIOBJ object) { return GetObjectType(object) != 0; }
bool Alive(HICON icon) { return IconSize(icon) != Size{}; }

// The fonts the controls draw in that the window system made (not the stock one).
std::vector<HGDIOBJ> MadeFonts(const WindowSystemWin32& windows) {
  std::vector<HGDIOBJ> fonts;
  for (const UnitId unit : {kEditBoxId, kLabelId, kPanelId, kButtonId}) {
    const auto font =
        reinterpret_cast<HGDIOBJ>(SendMessageW(windows.HandleOf(unit), WM_GETFONT, 0, 0));
    if (font != GetStockObject(DEFAULT_GUI_FONT)) fonts.push_back(font);
  }
  return fonts;
}

TEST(WindowSystemLifetimeTest, WhatItMakesIsFreedWhenReplacedAndWhenItGoes) {
  HGDIOBJ class_brush = nullptr;
  HICON class_icons[2] = {};
  HICON window_icons[2] = {};
  {
    WindowSystemWin32 windows(GetModuleHandleW(nullptr));
    RecordingEvents events(windows);
    ASSERT_TRUE(windows.CreateMainWindow(Description(), events));
    const HWND main = windows.main_window();
    class_brush = reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(main, GCLP_HBRBACKGROUND));
    class_icons[0] = reinterpret_cast<HICON>(GetClassLongPtrW(main, GCLP_HICON));
    class_icons[1] = reinterpret_cast<HICON>(GetClassLongPtrW(main, GCLP_HICONSM));
    const auto window_icon = [main](WPARAM which) {
      return reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, which, 0));
    };
    const HICON first_icons[2] = {window_icon(ICON_BIG), window_icon(ICON_SMALL)};
    const std::vector<HGDIOBJ> first_fonts = MadeFonts(windows);
    // The edit box's white, as WM_CTLCOLOREDIT hands it out.
    const HDC dc = CreateCompatibleDC(nullptr);
    const auto edit_brush = reinterpret_cast<HGDIOBJ>(
        SendMessageW(main, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(windows.HandleOf(kEditBoxId))));
    DeleteDC(dc);
    ASSERT_FALSE(first_fonts.empty());  // the panel's at least
    for (const HGDIOBJ font : first_fonts) EXPECT_TRUE(Alive(font));
    for (const HICON icon : first_icons) EXPECT_TRUE(Alive(icon));
    EXPECT_TRUE(Alive(edit_brush));

    // Another scale: the fonts and the window's icons are made again, the old ones freed.
    const UINT to = windows.dpi() == 96 ? 144 : 96;
    RECT outer{};
    GetWindowRect(main, &outer);
    const RECT suggested{outer.left, outer.top,
                         outer.left + MulDiv(Description().outer_width, static_cast<int>(to), 96),
                         outer.top + MulDiv(Description().outer_height, static_cast<int>(to), 96)};
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    for (const HGDIOBJ font : first_fonts) EXPECT_FALSE(Alive(font));
    for (const HICON icon : first_icons) EXPECT_FALSE(Alive(icon));
    const std::vector<HGDIOBJ> fonts = MadeFonts(windows);
    for (const HGDIOBJ font : fonts) EXPECT_TRUE(Alive(font));
    window_icons[0] = window_icon(ICON_BIG);
    window_icons[1] = window_icon(ICON_SMALL);
    for (const HICON icon : window_icons) EXPECT_TRUE(Alive(icon));
    EXPECT_TRUE(Alive(edit_brush));

    // The windows go: their fonts and the edit box's brush with them.
    windows.DestroyAll();
    for (const HGDIOBJ font : fonts) EXPECT_FALSE(Alive(font));
    EXPECT_FALSE(Alive(edit_brush));
    EXPECT_TRUE(Alive(class_brush));
    for (const HICON icon : class_icons) EXPECT_TRUE(Alive(icon));
  }
  // The window system goes: its class with the class's brush, and every icon.
  EXPECT_FALSE(Alive(class_brush));
  for (const HICON icon : class_icons) EXPECT_FALSE(Alive(icon));
  for (const HICON icon : window_icons) EXPECT_FALSE(Alive(icon));
}

TEST_F(MainWindowTest, FocusStartsInTheEditBoxAndComesBackOnActivation) {
  EXPECT_EQ(GetActiveWindow(), Main());
  EXPECT_EQ(Focused(), kEditBoxId);

  SetFocus(Handle(kButtonId));
  const HWND other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ShowWindow(other, SW_SHOWNORMAL);
  Pump();
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(Focused(), 0u);

  SetActiveWindow(Main());
  Pump();
  EXPECT_EQ(GetActiveWindow(), Main());
  EXPECT_EQ(Focused(), kButtonId);
  DestroyWindow(other);
}

TEST_F(MainWindowTest, FocusGivenToTheWindowItselfGoesOnToAControl) {
  // As the system does when it restores the window (after Show desktop, say): the focus
  // to the top-level window, which passes it on, so that typing reaches a control.
  struct Case {
    const char* how;
    bool deactivate_first;
    UnitId focus_after;
  };
  const Case cases[] = {
      {"while active: the first of the focus order", false, kEditBoxId},
      {"coming back: the control that had it", true, kButtonId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetFocus(Handle(kButtonId));
    HWND other = nullptr;
    if (c.deactivate_first) {
      other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
      ASSERT_NE(other, nullptr);
      ShowWindow(other, SW_SHOWNORMAL);
      Pump();
      ASSERT_EQ(GetActiveWindow(), other);
    }
    SetFocus(Main());
    Pump();
    EXPECT_EQ(GetActiveWindow(), Main());
    EXPECT_EQ(Focused(), c.focus_after);
    if (other != nullptr) DestroyWindow(other);
  }
}

TEST_F(MainWindowTest, RedrawsLeaveThePanelAlone) {
  // The window's own background drawn again, its children not asked: the black panel
  // stays black, with no silver flash over it.
  const HWND panel = Handle(kPanelId);
  windows_.Surface(kPanelId).FillRect({0, 0, 408, 88}, 0x00000000);
  RedrawWindow(Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_UPDATENOW);
  const HDC dc = GetDC(panel);
  int silver = 0;
  for (int y = 0; y < 88; y += 4) {
    for (int x = 0; x < 408; x += 4) silver += GetPixel(dc, x, y) == 0x00C0C0C0 ? 1 : 0;
  }
  ReleaseDC(panel, dc);
  EXPECT_EQ(silver, 0);
}

TEST_F(MainWindowTest, ClicksOnThePanelOrTheLabelLeaveTheFocus) {
  struct Case {
    UnitId target;
    UnitId focus_after;
  };
  // The edit box shows that the clicks arrive: it takes the focus, as it should.
  const Case cases[] = {{kPanelId, kButtonId}, {kLabelId, kButtonId}, {kEditBoxId, kEditBoxId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    SetFocus(Handle(kButtonId));
    PostMessageW(Handle(c.target), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(Handle(c.target), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(Focused(), c.focus_after);
  }
  EXPECT_TRUE(events_.clicks.empty());
}

// A key press as the keyboard sends it to the focused control, with the modifiers held.
struct KeyCase {
  const char* name;
  UnitId focus_before;
  UINT key;
  bool shift, ctrl, alt;
  UnitId focus_after;  // 0: the window is gone
  std::size_t clicks;
};

void PressKey(HWND target, const KeyCase& c) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = c.shift ? 0x80 : 0;
  state[VK_CONTROL] = c.ctrl ? 0x80 : 0;
  state[VK_MENU] = c.alt ? 0x80 : 0;
  SetKeyboardState(state);
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(c.key, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM alt_bit = c.alt ? (1 << 29) : 0;
  const UINT down = c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const UINT up = c.alt ? WM_SYSKEYUP : WM_KEYUP;
  PostMessageW(target, down, c.key, 1 | scan | alt_bit);
  PostMessageW(target, up, c.key, 1 | scan | alt_bit | (1 << 30) | (1u << 31));
}

void ReleaseModifiers() {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = state[VK_CONTROL] = state[VK_MENU] = 0;
  SetKeyboardState(state);
}

// The virtual key of a key of the table.
UINT VirtualKeyOf(Key key) {
  switch (key) {
    case Key::kTab:
      return VK_TAB;
    case Key::kEscape:
      return VK_ESCAPE;
    case Key::kEnter:
      return VK_RETURN;
    case Key::kF1:
      return VK_F1;
    case Key::kSpace:
      return VK_SPACE;
    case Key::kOther:
      break;
  }
  return VK_F2;  // a key that types nothing
}

TEST(MainWindowKeysTest, KeysFollowTheWindowsTable) {
  std::vector<KeyCase> cases;
  for (const testing::KeyCase& c : testing::KeyTableCases()) {
    cases.push_back({c.name, c.focused, VirtualKeyOf(c.key), c.modifiers.shift, c.modifiers.ctrl,
                     c.modifiers.alt, c.FocusAfter(), c.Clicks() ? 1u : 0u});
  }
  // The system's own keys, outside the table.
  cases.push_back({"Alt+F4 closes", kEditBoxId, VK_F4, false, false, true, 0, 0});
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSystemWin32 windows(GetModuleHandleW(nullptr));
    RecordingEvents events(windows);
    EventQueueWin32 queue(windows);
    ASSERT_TRUE(windows.CreateMainWindow(Description(), events));
    windows.ShowMainWindow();
    SetFocus(windows.HandleOf(c.focus_before));
    PressKey(GetFocus(), c);
    while (queue.PeekNext() == EventQueue::Next::kOther) queue.TakeAndHandle();
    ReleaseModifiers();

    if (c.focus_after == 0) {
      EXPECT_FALSE(windows.Exists(kMainWindowId));
      EXPECT_EQ(events.destroyed, (std::vector<UnitId>{kMainWindowId}));
    } else {
      ASSERT_TRUE(windows.Exists(kMainWindowId));
      EXPECT_EQ(windows.UnitOf(GetFocus()), c.focus_after);
      EXPECT_EQ(windows.ReadEditText(kEditBoxId), u"") << "nothing typed";
    }
    EXPECT_EQ(events.clicks, std::vector<UnitId>(c.clicks, kButtonId));
  }
}

}  // namespace
}  // namespace yaoheng::platform::win32
