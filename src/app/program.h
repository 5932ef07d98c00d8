// What a front end's entry point calls: the whole life of the program on a platform.
#pragma once

#include "platform/ports.h"

namespace yaoheng::app {

// Starts the program (working directory, window description, MainWindow, event loop),
// ends it and hands the exit status to platform.process.Exit: 0 after a normal end,
// -1 after a fatal error. Returns the status only where Exit returns (a test platform).
int RunProgram(platform::Platform& platform);

}  // namespace yaoheng::app
