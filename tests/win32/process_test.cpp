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
  bool main_window_enabled = false;
};
SeenBox* seen_box = nullptr;

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM) {
  const std::wstring window_class = ClassName(child);
  if (_wcsicmp(window_class.c_str(), L"Button") == 0) {
    seen_box->buttons.push_back(GetDlgCtrlID(child));
  } else if (_wcsicmp(window_class.c_str(), L"Static") == 0) {
    if ((Style(child) & SS_TYPEMASK) == SS_ICON) {
      seen_box->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else if (!Text(child).empty()) {
      seen_box->text = Text(child);
    }
  }
  return TRUE;
}

LRESULT CALLBACK WatchForBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && seen_box != nullptr && seen_box->title.empty()) {
    const auto box = reinterpret_cast<HWND>(wparam);
    seen_box->title = Text(box);
    seen_box->owner = GetWindow(box, GW_OWNER);
    seen_box->main_window_enabled = IsWindowEnabled(seen_box->main_window) != 0;
    EnumChildWindows(box, &ReadBoxChild, 0);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(ErrorBoxTest, ErrorBoxIsOwnedByNoWindowWithErrorIconAndOk) {
  SeenBox box;
  box.main_window = Main();
  seen_box = &box;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &WatchForBox, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ProcessWin32 process;
  // "错误" and "运行时出错!" in code page 936.
  process.ShowErrorBox("\xB4\xED\xCE\xF3", "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!");
  UnhookWindowsHookEx(hook);
  seen_box = nullptr;

  EXPECT_EQ(box.title, L"错误");
  EXPECT_EQ(box.text, L"运行时出错!");
  EXPECT_EQ(box.owner, nullptr) << "not even MainWindow, which stands";
  EXPECT_EQ(box.buttons, (std::vector<int>{IDOK}));
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_TRUE(box.main_window_enabled) << "not task-modal: MainWindow goes on taking events";
}

}  // namespace
}  // namespace yaoheng::platform::win32
