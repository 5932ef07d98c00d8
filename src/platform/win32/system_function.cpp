#include "system_function.h"

#include <string>

namespace yaoheng::platform::win32 {

HMODULE LoadSystemLibrary(const wchar_t* name, LoadLibraryExFunction load) {
  if (const HMODULE module = load(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  // The flag is unknown to this Windows: the same folder, named in full.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += name;
  return load(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace yaoheng::platform::win32
