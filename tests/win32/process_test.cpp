// The Win32 process port's error box, caught as user32 opens it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "process_win32.h"

namespace yaoheng::platform::win32 {
namespace {

class ErrorBoxTest : public MainWindowTest {};

// The fatal-error notice: caught as it opens, read, and dismissed with its OK button.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  HWND owner = nullptr;
  std::vector<int> buttons;
  HICON icon = nullptr;
  HWND main_window = nullptr;
  HWND box = nullptr;
  bool main_window_enabled = false;
};
SeenBox* seen_box = nullptr;

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM) {
  const std::wstring window_class = ClassName(child);
  if (_wcsicmp(window_class.c_str(), L"Button") == 0) {
    if (IsWindowVisible(child)) seen_box->buttons.push_back(GetDlgCtrlID(child));
  } else if (_wcsicmp(window_class.c_str(), L"Static") == 0) {
    if ((Style(child) & SS_TYPEMASK) == SS_ICON) {
      seen_box->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else if (!Text(child).empty()) {
      seen_box->text = Text(child);
    }
  }
  return TRUE;
}

// The box is told by its activation, which a task-modal box has while it is still being
// set up (disabling the other windows hands it the activation): it is read once shown.
LRESULT CALLBACK WatchForBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && seen_box != nullptr && seen_box->box == nullptr &&
      reinterpret_cast<HWND>(wparam) != seen_box->main_window) {
    seen_box->box = reinterpret_cast<HWND>(wparam);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A thread timer, run by the box's own loop.
void CALLBACK ReadShownBox(HWND, UINT, UINT_PTR, DWORD) {
  if (seen_box == nullptr || seen_box->box == nullptr || !IsWindowVisible(seen_box->box) ||
      !seen_box->title.empty()) {
    return;
  }
  const HWND box = seen_box->box;
  seen_box->title = Text(box);
  seen_box->owner = GetWindow(box, GW_OWNER);
  seen_box->main_window_enabled = IsWindowEnabled(seen_box->main_window) != 0;
  EnumChildWindows(box, &ReadBoxChild, 0);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(ErrorBoxTest, ErrorBoxIsOwnedByNoWindowWithErrorIconAndOk) {
  SeenBox box;
  box.main_window = Main();
  seen_box = &box;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &WatchForBox, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ReadShownBox);
  ProcessWin32 process;
  // "错误" and "运行时出错!" in code page 936.
  process.ShowErrorBox("\xB4\xED\xCE\xF3", "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!");
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook);
  seen_box = nullptr;

  EXPECT_EQ(box.title, L"错误");
  EXPECT_EQ(box.text, L"运行时出错!");
  EXPECT_EQ(box.owner, nullptr) << "not even MainWindow, which stands";
  EXPECT_EQ(box.buttons, (std::vector<int>{IDOK}));
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_FALSE(box.main_window_enabled) << "task-modal: MainWindow takes no input meanwhile";
  EXPECT_TRUE(IsWindowEnabled(Main())) << "MainWindow takes input again afterwards";
}

// Both windows stand centred, one over the other. A click on the part of MainWindow that
// the notice leaves free must neither activate MainWindow nor bring it to the front:
// otherwise it covers the notice, whose own loop then waits unseen.
struct ClickWhileUp {
  HWND main_window = nullptr;
  HWND box = nullptr;
  POINT clicked{};
  HWND under_click = nullptr;
  int ticks = 0;
  HWND foreground_after = nullptr;
  HWND active_after = nullptr;
  HWND at_box_centre = nullptr;
};
ClickWhileUp* click_while_up = nullptr;

LRESULT CALLBACK RememberBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && click_while_up != nullptr && click_while_up->box == nullptr &&
      reinterpret_cast<HWND>(wparam) != click_while_up->main_window) {
    click_while_up->box = reinterpret_cast<HWND>(wparam);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A thread timer, run by the notice's own loop. Timer messages come only once the queue
// holds nothing else, so every tick after the click sees it handled.
void CALLBACK ClickThenLook(HWND, UINT, UINT_PTR, DWORD) {
  ClickWhileUp& c = *click_while_up;
  if (c.box == nullptr || !IsWindowVisible(c.box)) return;
  ++c.ticks;
  if (c.ticks == 1) {
    RECT client{};
    RECT box_rect{};
    GetClientRect(c.main_window, &client);
    GetWindowRect(c.box, &box_rect);
    // The first point of MainWindow's silver background, along its top from the left,
    // that the notice does not cover. (Not the title bar: a press there starts a move.)
    c.clicked = {4, 4};
    ClientToScreen(c.main_window, &c.clicked);
    while (PtInRect(&box_rect, c.clicked) && c.clicked.x < box_rect.right + 8) c.clicked.x += 8;
    c.under_click = GetAncestor(WindowFromPoint(c.clicked), GA_ROOT);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& i : input) {
      i.type = INPUT_MOUSE;
      i.mi.dx = MulDiv(c.clicked.x, 65535, width - 1);
      i.mi.dy = MulDiv(c.clicked.y, 65535, height - 1);
      i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
    return;
  }
  if (c.ticks < 5) return;
  c.foreground_after = GetForegroundWindow();
  c.active_after = GetActiveWindow();
  RECT box_rect{};
  GetWindowRect(c.box, &box_rect);
  c.at_box_centre = GetAncestor(
      WindowFromPoint({(box_rect.left + box_rect.right) / 2, (box_rect.top + box_rect.bottom) / 2}),
      GA_ROOT);
  PostMessageW(c.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(ErrorBoxTest, ClickOnMainWindowLeavesTheNoticeInFrontAndMainWindowInactive) {
  ClickWhileUp c;
  c.main_window = Main();
  click_while_up = &c;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &RememberBox, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ClickThenLook);
  ProcessWin32 process;
  process.ShowErrorBox("\xB4\xED\xCE\xF3", "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!");
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook);
  click_while_up = nullptr;

  ASSERT_NE(c.box, nullptr);
  ASSERT_GE(c.ticks, 5) << "the notice was dismissed before the check";
  ASSERT_EQ(c.under_click, Main())
      << "the click (" << c.clicked.x << ", " << c.clicked.y << ") fell on MainWindow";
  EXPECT_EQ(c.foreground_after, c.box);
  EXPECT_EQ(c.active_after, c.box);
  EXPECT_EQ(c.at_box_centre, c.box) << "the notice stays in front of MainWindow";
}

}  // namespace
}  // namespace yaoheng::platform::win32
