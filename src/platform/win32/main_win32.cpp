// The Windows program's entry point: builds the Win32 ports and runs the program on them.
#include <windows.h>

#include "app/program.h"
#include "event_queue_win32.h"
#include "process_win32.h"
#include "window_system_win32.h"

// The command line is ignored; the window is always shown in its normal state.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  yaoheng::platform::win32::WindowSystemWin32 windows(instance);
  yaoheng::platform::win32::EventQueueWin32 queue(windows);
  yaoheng::platform::win32::TickCounterWin32 ticks;
  yaoheng::platform::win32::ProcessWin32 process;
  yaoheng::platform::Platform platform{windows, queue, ticks, process};
  // RunProgram ends the process through ProcessWin32::Exit.
  return yaoheng::app::RunProgram(platform);
}
