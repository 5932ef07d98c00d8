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

}  // namespace yaoheng::platform::win32
