#include "process_win32.h"

#include <windows.h>

#include <string>

#include "platform/codec.h"
#include "wide_text.h"

namespace yaoheng::platform::win32 {

std::u16string ProcessWin32::ProgramFile() const {
  // GetModuleFileNameW truncates silently when the buffer is too small: grow and retry.
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return FromWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool ProcessWin32::SetWorkingDirectory(const std::u16string& folder) {
  return SetCurrentDirectoryW(ToWide(folder).c_str()) != 0;
}

void ProcessWin32::ShowErrorBox(std::string_view title_gbk, std::string_view text_gbk) {
  const std::wstring title = ToWide(GbkToUtf16(title_gbk));
  const std::wstring text = ToWide(GbkToUtf16(text_gbk));
  // Owned by no window, and task-modal: while it is up the thread's other top-level
  // windows (MainWindow, if it still stands) are disabled, so a click on them cannot
  // bring them in front of the notice; they still paint, and the shell calls no handler.
  // Brought to the front so it is not hidden behind.
  MessageBoxW(nullptr, text.c_str(), title.c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

void ProcessWin32::Exit(int status) {
  // The shell has released what it holds; -1 becomes the exit code 0xFFFFFFFF.
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace yaoheng::platform::win32
