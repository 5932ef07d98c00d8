// Functions of system DLLs that not every supported Windows has, looked up at run time
// so that the program still starts without them.
#pragma once

#include <windows.h>

namespace yaoheng::platform::win32 {

// Sets `function` to `name` from `module`: nullptr where the function is missing. Leaves
// it as it is where the module is.
template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
  if (module == nullptr) return;
  // GetProcAddress returns a generic function pointer; the cast through void* is the
  // documented way to give it its real type.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using LoadLibraryExFunction = HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD);

// Loads `name` (a file name, no folder) from the system folder only, never a file of that
// name planted beside the program or in the working directory. Windows 7 and Vista
// without update KB2533623 refuse LOAD_LIBRARY_SEARCH_SYSTEM32 as an invalid parameter;
// there the DLL is loaded by its full path in the system folder, its own dependencies
// looked up from there first. nullptr where it cannot be loaded. `load` is the loader
// (LoadLibraryExW; tests give one that refuses the flag).
HMODULE LoadSystemLibrary(const wchar_t* name, LoadLibraryExFunction load = LoadLibraryExW);

}  // namespace yaoheng::platform::win32
