// Prints the GDI and USER object counts of every running process with the given image
// name, for the soak of make bench:
//   bench_gui_resources.exe yaoheng.exe
// One line per process, "gdi N user M", or "unanswered error E" where GetGuiResources
// gives nothing (Wine has it as a stub). Exit status 1 when no such process runs.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"usage: %ls IMAGE.exe\n", argv[0]);
    return 2;
  }
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  int found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, argv[1]) != 0) continue;
    ++found;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    if (process == nullptr) {
      std::printf("unanswered error %lu\n", GetLastError());
      continue;
    }
    SetLastError(ERROR_SUCCESS);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    const DWORD error = GetLastError();
    // A process with a window has at least one object of each kind.
    if (gdi == 0 || user == 0) {
      std::printf("unanswered error %lu\n", error);
    } else {
      std::printf("gdi %lu user %lu\n", gdi, user);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found > 0 ? 0 : 1;
}
