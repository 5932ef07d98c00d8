// A screen reader's view of the real yaoheng.exe through MSAA, from a process of its own
// as a reader is: each control's client object from AccessibleObjectFromWindow, and an
// out-of-context WinEvent hook on the program's process.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Handles messages (the hook's events arrive through them) until `done` holds or 30
// seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
  // The deadline comes from the steady clock, so a change of the system time can neither shorten
  // nor stretch the wait.
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Checked only once the queue is drained, so `done` sees what every event delivered so far has
    // recorded.
    if (done()) return true;
    // Wakes early for a new message, but after 20 ms at the latest, because `done` may depend on
    // another process's state, whose change need not send this thread a message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return done();
}

// Owns one COM reference and releases it at the end of the scope. A copy would release the same
// reference twice, so it is handed on by pointer.
struct Object {
  IAccessible* accessible = nullptr;
  ~Object() {
    if (accessible != nullptr) accessible->Release();
  }
};

// The child argument that asks about the object itself and not one of its children. A VT_I4 holds
// no allocation, so callers need no VariantClear.
VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// Takes ownership of `text` and frees it. A null BSTR gives an empty string, and SysFreeString
// accepts null too.
std::wstring Take(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// The result code is not looked at: a call that leaves `name` null reads as an empty name, the
// same as an object without one.
std::wstring Name(IAccessible* object) {
  BSTR name = nullptr;
  object->get_accName(Self(), &name);
  return Take(name);
}

std::wstring Value(IAccessible* object) {
  BSTR value = nullptr;
  object->get_accValue(Self(), &value);
  return Take(value);
}

std::wstring DefaultAction(IAccessible* object) {
  BSTR action = nullptr;
  object->get_accDefaultAction(Self(), &action);
  return Take(action);
}

// -1 stands for a failed call or a role not given as a number, so it matches none of the expected
// ROLE_SYSTEM constants.
LONG Role(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(object->get_accRole(Self(), &role)) || role.vt != VT_I4) return -1;
  return role.lVal;
}

// A failure gives 0, no bit set, so a test for a state flag fails as well.
LONG State(IAccessible* object) {
  VARIANT state;
  VariantInit(&state);
  if (FAILED(object->get_accState(Self(), &state)) || state.vt != VT_I4) return 0;
  return state.lVal;
}

// Joins the first `count` lines with a line break between them and none at the end: two of {a, b,
// c} give "a\r\nb", and 0 gives an empty string. `count` must not exceed the number of lines.
std::wstring Lines(const std::vector<std::wstring>& lines, std::size_t count) {
  std::wstring text;
  for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? L"\r\n" : L"") + lines[i];
  return text;
}

// The panel's name changes, as the hook saw them, with the name read at each.
std::vector<std::wstring>* g_panel_events = nullptr;
HWND g_panel = nullptr;

// Being out of context, the hook calls this on the test's own thread while it handles messages, so
// the globals need no lock. The name is read at delivery, not at the change, and may already hold
// later lines.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
  if (event != EVENT_OBJECT_NAMECHANGE || window != g_panel || object != OBJID_CLIENT ||
      child != CHILDID_SELF || g_panel_events == nullptr) {
    return;
  }
  IAccessible* accessible = nullptr;
  VARIANT which;
  VariantInit(&which);
  // Stays if the object cannot be reached: the event still counts, but its text matches no
  // expected line.
  std::wstring name = L"?";
  if (SUCCEEDED(AccessibleObjectFromEvent(window, object, child, &accessible, &which))) {
    name = Name(accessible);
    accessible->Release();
  }
  g_panel_events->push_back(name);
}

// One running program serves all the tests of the suite, so its handles are static and a test
// finds the panel as the one before left it.
class MsaaClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t exe[MAX_PATH] = {};
    GetEnvironmentVariableW(L"YAOHENG_EXE", exe, MAX_PATH);
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
    // line, hence a buffer of its own and not a literal.
    std::wstring command = L"\"" + std::wstring(exe) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process_))
        << "cannot start " << std::string(command.begin(), command.end());
    ASSERT_TRUE(PumpUntil([] {
      HWND found = FindWindowW(L"YaohengMainWindow", nullptr);
      DWORD pid = 0;
      if (found != nullptr) GetWindowThreadProcessId(found, &pid);
      // Another instance may own a window of the same class; only a visible one of the process
      // started here ends the wait.
      if (pid != process_.dwProcessId || !IsWindowVisible(found)) return false;
      main_ = found;
      return true;
    })) << "no window";
    edit_ = FindWindowExW(main_, nullptr, L"Edit", nullptr);
    button_ = FindWindowExW(main_, nullptr, L"Button", nullptr);
    label_ = FindWindowExW(main_, nullptr, L"YaohengTransLabel", nullptr);
    panel_ = FindWindowExW(main_, nullptr, L"YaohengDrawPanel", nullptr);
    g_panel = panel_;
    hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &OnEvent,
                            process_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  }

  static void TearDownTestSuite() {
    // Unhooked first, while COM is still up, since OnEvent makes COM calls.
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    g_panel_events = nullptr;
    if (main_ != nullptr) PostMessageW(main_, WM_CLOSE, 0, 0);
    if (process_.hProcess != nullptr) {
      EXPECT_EQ(WaitForSingleObject(process_.hProcess, 30000), WAIT_OBJECT_0);
      // Starts as a failure, so an exit code that could not be read does not pass for 0.
      DWORD status = 1;
      GetExitCodeProcess(process_.hProcess, &status);
      EXPECT_EQ(status, 0u);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    CoUninitialize();
  }

  // Returns through `object` because ASSERT_ macros need a void function. A failed one leaves only
  // this function, with `accessible` still null.
  static void ClientObject(HWND window, Object* object) {
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object->accessible)),
              S_OK);
  }

  static PROCESS_INFORMATION process_;
  static HWND main_, edit_, button_, label_, panel_;
  static HWINEVENTHOOK hook_;
};

PROCESS_INFORMATION MsaaClient::process_{};
HWND MsaaClient::main_ = nullptr;
HWND MsaaClient::edit_ = nullptr;
HWND MsaaClient::button_ = nullptr;
HWND MsaaClient::label_ = nullptr;
HWND MsaaClient::panel_ = nullptr;
HWINEVENTHOOK MsaaClient::hook_ = nullptr;

TEST_F(MsaaClient, EveryControlHasTheRoleAndNameAReaderExpects) {
  ASSERT_NE(main_, nullptr);
  // The top level's window object (OBJID_WINDOW, role window) is the system's own, which
  // Wine 8 leaves without role or name; its client object carries the title.
  struct Case {
    HWND* control;
    LONG role;
    std::wstring name;
  } cases[] = {
      {&main_, ROLE_SYSTEM_CLIENT, L"曜衡匣"},     {&edit_, ROLE_SYSTEM_TEXT, L"名称"},
      {&button_, ROLE_SYSTEM_PUSHBUTTON, L"计算"}, {&label_, ROLE_SYSTEM_STATICTEXT, L"名称:"},
      {&panel_, ROLE_SYSTEM_STATICTEXT, {}},  // no name (an empty literal here trips a false
                                              // read warning of GCC 12 under LTO)
  };
  for (const Case& c : cases) {
    Object object;
    ClientObject(*c.control, &object);
    if (object.accessible == nullptr) continue;
    EXPECT_EQ(Role(object.accessible), c.role) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(Name(object.accessible), c.name) << c.role;
  }
  Object button;
  ClientObject(button_, &button);
  EXPECT_EQ(DefaultAction(button.accessible), L"Press");
  Object panel;
  ClientObject(panel_, &panel);
  EXPECT_TRUE(State(panel.accessible) & STATE_SYSTEM_READONLY);
}

TEST_F(MsaaClient, EachRunFillsThePanelsNameLineByLineWithAnEventPerLine) {
  ASSERT_NE(main_, nullptr);
  struct Run {
    const wchar_t* name;
    std::vector<std::wstring> lines;
  } runs[] = {
      {L"abc",
       {L"正在计算你的人品....", L"计算完成,你的人品是:7", L"正在准备对你进行评论",
        L"评论:无可救药，你可以想想怎么安排后事了"}},
      // A comment that holds a line break is two lines.
      {L"dg",
       {L"正在计算你的人品....", L"计算完成,你的人品是:1", L"正在准备对你进行评论",
        L"评论:你的人品简直差到了，空前绝后",
        L"。狗见狗咬，人见人杀，蚂蚁见了都会搬动千军万马来！"}},
  };
  Object button;
  ClientObject(button_, &button);
  Object panel;
  ClientObject(panel_, &panel);
  Object edit;
  ClientObject(edit_, &edit);
  std::vector<std::wstring> events;
  g_panel_events = &events;
  bool after_a_run = false;
  for (const Run& run : runs) {
    events.clear();
    // The system carries WM_SETTEXT's string across the process boundary, and SendMessageW returns
    // only after the box has handled it, so the press that follows finds the new name.
    SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(run.name));
    ASSERT_EQ(button.accessible->accDoDefaultAction(Self()), S_OK);
    // For the second run that is five lines plus the clearing, 6 events; for the first, 4.
    const std::wstring all = Lines(run.lines, run.lines.size());
    // One event when the last run's lines went, then one per line.
    const std::size_t expected = run.lines.size() + (after_a_run ? 1 : 0);
    // Waits for both, as the name is read directly while the events come through the queue and can
    // lag behind it.
    EXPECT_TRUE(PumpUntil([&] {
      return Name(panel.accessible) == all && events.size() >= expected;
    })) << events.size()
        << " events";
    EXPECT_EQ(Value(panel.accessible), all);
    // The wait accepts more events than expected; this does not, and it also keeps the indexing
    // below within the lines.
    ASSERT_EQ(events.size(), expected);
    // Each event finds the text grown by its line, never a line ahead of it missing.
    const std::size_t first = after_a_run ? 1 : 0;
    for (std::size_t i = first; i < events.size(); ++i) {
      // In the second run event 0 is the clearing and is passed over; event 1 must begin with one
      // line, event 5 with all five.
      const std::wstring upto = Lines(run.lines, i - first + 1);
      // Only the beginning is compared, since further lines may have been added before the event
      // was delivered.
      EXPECT_EQ(events[i].compare(0, upto.size(), upto), 0) << "event " << i;
    }
    after_a_run = true;
  }
  g_panel_events = nullptr;
}

}  // namespace
