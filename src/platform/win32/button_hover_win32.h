// The hot state of a themed push button at a lower wake-up cost.
#pragma once

#include <windows.h>

namespace yaoheng::platform::win32 {

// From the moment the button has lit up under the pointer, its check for the pointer
// leaving runs every kLeaveCheckMs instead of at the button's own rate. The themed
// BUTTON asks TrackMouseEvent for a hover after 1 ms; Wine turns that into a timer that
// checks the pointer every 10 ms for as long as it rests on the button, and each check
// wakes the program (inside a run's pauses too). Windows reports the leaving without a
// timer, so there only the hover asked for here arrives, and is not passed on.
bool SlowLeaveChecks(HWND button);

// How long after the pointer has left the lit button Wine may take to notice.
constexpr DWORD kLeaveCheckMs = 50;

}  // namespace yaoheng::platform::win32
