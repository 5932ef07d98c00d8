// System DLLs loaded from the system folder only, also on a Windows that refuses
// LOAD_LIBRARY_SEARCH_SYSTEM32 (7 and Vista without KB2533623): the real loader under a
// wrapper that refuses the flag as such a Windows does, and records every call.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "system_function.h"

namespace yaoheng::platform::win32 {
namespace {

struct Call {
  std::wstring name;
  DWORD flags;
};
std::vector<Call> g_calls;
DWORD g_refused_error = 0;  // what a call with LOAD_LIBRARY_SEARCH_SYSTEM32 fails with

HMODULE WINAPI RefusingLoader(LPCWSTR name, HANDLE file, DWORD flags) {
  g_calls.push_back({name, flags});
  if ((flags & LOAD_LIBRARY_SEARCH_SYSTEM32) != 0 && g_refused_error != 0) {
    SetLastError(g_refused_error);
    return nullptr;
  }
  return LoadLibraryExW(name, file, flags);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

TEST(SystemLibraryTest, LoadsFromTheSystemFolderWhetherOrNotTheFlagIsKnown) {
  struct Case {
    const char* windows;
    DWORD refused_error;
    std::vector<DWORD> expected_flags;
  };
  const Case cases[] = {
      {"with the flag", 0, {LOAD_LIBRARY_SEARCH_SYSTEM32}},
      {"refusing the flag",
       ERROR_INVALID_PARAMETER,
       {LOAD_LIBRARY_SEARCH_SYSTEM32, LOAD_WITH_ALTERED_SEARCH_PATH}},
  };
  for (const Case& c : cases) {
    for (const wchar_t* dll : {L"oleacc.dll", L"oleaut32.dll", L"shcore.dll"}) {
      SCOPED_TRACE(std::string(c.windows) + ", " + std::string(dll, dll + wcslen(dll)));
      g_calls.clear();
      g_refused_error = c.refused_error;
      const HMODULE module = LoadSystemLibrary(dll, RefusingLoader);
      ASSERT_NE(module, nullptr);
      EXPECT_EQ(Lower(ModulePath(module)), Lower(SystemFolder() + L"\\" + dll));
      std::vector<DWORD> flags;
      for (const Call& call : g_calls) flags.push_back(call.flags);
      EXPECT_EQ(flags, c.expected_flags);
      // The second try names the file in full: no search that could find a planted one.
      if (g_calls.size() == 2) {
        EXPECT_EQ(Lower(g_calls[1].name), Lower(SystemFolder() + L"\\" + dll));
      }
      FreeLibrary(module);
    }
  }
}

// Only the refused flag leads to a second try, and that one in the system folder too: a
// DLL the system folder lacks is looked for nowhere else.
TEST(SystemLibraryTest, AMissingLibraryIsNotLookedForElsewhere) {
  g_calls.clear();
  g_refused_error = 0;
  EXPECT_EQ(LoadSystemLibrary(L"yaoheng-no-such-library.dll", RefusingLoader), nullptr);
  EXPECT_EQ(g_calls.size(), 1u);
  g_calls.clear();
  g_refused_error = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(LoadSystemLibrary(L"yaoheng-no-such-library.dll", RefusingLoader), nullptr);
  EXPECT_EQ(g_calls.size(), 2u);
}

}  // namespace
}  // namespace yaoheng::platform::win32
